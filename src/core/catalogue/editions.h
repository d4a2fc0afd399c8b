// The description of every edition, in one table: code, database and record layout, volumes,
// section boundaries and colours, and the factories of its page engine, search model and search
// worker. Engines, search workers, search models and the data builder all read it, so adding or
// changing an edition touches this table and the edition's own classes only.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/database_layouts.h"

namespace pv {

class Engine;
namespace search {
class Model;
class ModelDelegate;
class SearchDelegate;
class SearchThread;
}  // namespace search

// The colours of the three sections on result pages.
inline constexpr std::array<const char*, 3> SECTION_COLOURS = {"#1e90ff", "#ff4500", "#a020f0"};

struct Edition {
    using EngineFactory = std::unique_ptr<Engine> (*)();
    using SearchModelFactory = std::unique_ptr<search::Model> (*)(std::weak_ptr<search::ModelDelegate>);
    using SearchThreadFactory = std::unique_ptr<search::SearchThread> (*)(
        std::string keywords, std::vector<int> volumes, std::weak_ptr<search::SearchDelegate> delegate, bool buddhawaj);

    DatabaseLayout layout;  // code, database file, table and record layout
    // Volumes the search offers and searches (indices 0 .. volumes - 1); 0 without a search.
    int volumes;
    // The last volume of each of the three sections, as the book list and the reading side count
    // them (position 2 is the number of volumes in the book list).
    std::array<int, 3> sections;
    // The same as the search page counts them (summary, colours, volume dialog); all 0 for an
    // edition whose result pages have no sections.
    std::array<int, 3> searchSections;
    std::array<const char*, 3> colours;
    EngineFactory makeEngine;
    SearchModelFactory makeSearchModel;    // nullptr: not searched from the search window
    SearchThreadFactory makeSearchThread;  // nullptr: no search worker
    bool romanScript = false;              // its text is Pali in Roman letters, not Thai script

    const char* Code() const { return layout.code; }
    bool HasSearchSections() const { return searchSections[2] > 0; }
};

// The fourteen editions.
const std::vector<Edition>& Editions();
// The edition of a code; nullptr when there is none.
const Edition* FindEdition(std::string_view code);
// The edition of a code; throws std::out_of_range naming an unknown code.
const Edition& EditionOf(std::string_view code);

}  // namespace pv
