// The description of every edition, in one table of named rows: code, database and record layout,
// names, volumes, section boundaries and colours, what its search and reading window offer, and
// its numbers in the phone applications' backups. Every list of editions (the choices, the
// comparison targets, the bookmark tables, the patched files, the data builder's layouts) is
// derived from it. An edition's behaviour lives beside its kind: its page engine in
// read/edition_engines.*, a search model of its own (when it needs one) in search/edition_models.*.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue/database_layouts.h"

namespace pv {

// The colours of the three sections on result pages.
inline constexpr std::array<const char*, 3> SECTION_COLOURS = {"#1e90ff", "#ff4500", "#a020f0"};
// The last volume of each section of the canon in 45 volumes.
inline constexpr std::array<int, 3> CANON_SECTIONS = {8, 33, 45};
inline constexpr std::array<int, 3> NO_SECTIONS = {0, 0, 0};

// How a search statement selects pages: by the volumes chosen in the window, or by "v:" terms
// naming books among the keywords.
enum class SearchForm { Volumes, BookTerms };

// How the reading window lists the books: entries rearranged to "number, name", entries as they
// are written, the tree of the five books, the tree of the script edition.
enum class BookListForm { Rearranged, AsWritten, FiveBooksTree, ScriptTree };

struct Edition {
    DatabaseLayout layout;  // code, database file, table and record layout

    // The edition choices. An edition without a display name is readable but never offered.
    const char* displayName = nullptr;
    const char* shortName = nullptr;
    // Its text is a Thai translation: a data set made from the Pali sources alone holds a
    // stand-in for it (the Thai-script Pali of the same passages), which the data set says.
    bool translation = false;
    // Its place in CODES, the order of the editions' stored tables (bookmarks) and of lists by
    // code: given once, kept when rows move in the table.
    int codeIndex = -1;
    bool compared = false;  // offered as the other side of a comparison
    // Its database takes the published corrections: its place among the patched databases (the
    // order in which steps are published and listed); -1 when it is never patched.
    int patchIndex = -1;

    // Volumes the search offers and searches (indices 0 .. volumes - 1); 0 without a search.
    int volumes = 0;
    // The last volume of each of the three sections, as the book list and the reading side count
    // them (position 2 is the number of volumes in the book list).
    std::array<int, 3> sections = CANON_SECTIONS;
    // The same as the search page counts them (summary, colours, volume dialog); all 0 for an
    // edition whose result pages have no sections.
    std::array<int, 3> searchSections = CANON_SECTIONS;
    std::array<const char*, 3> colours = SECTION_COLOURS;
    // The message id shown when a search finds nothing; "%s" stands for the keywords.
    const char* notFoundText = nullptr;
    SearchForm searchForm = SearchForm::Volumes;
    bool buddhawaj = false;  // the search can be limited to the Buddha's words
    // The edition whose book names its result pages show; nullptr: its own.
    const char* bookNamesOf = nullptr;
    bool romanScript = false;  // its text is Pali in Roman letters, not Thai script
    // Its text is Pali (in either script): a search may match loosely, and a query in the other
    // script is converted to the edition's.
    bool paliText = false;
    // The pivot: the edition whose pages every other edition's pages map to (item by item), and
    // on which the citations of every scheme are placed.
    bool pivot = false;
    // Its Latin letters are matched whatever their case, in the excerpts and the marked hits of a
    // page too, as the search found them (an English translation).
    bool caseless = false;

    // The reading window.
    BookListForm bookList = BookListForm::Rearranged;
    bool withReferences = false;  // its pages quote the canon: a references line under the page
    bool siamItemChoice = false;  // offers to read item numbers as the Siam edition numbers them
    bool itemJump = true;         // the item field jumps to an item
    bool compareChoice = true;    // the comparison choice is enabled

    // Built from a licensed source of its own (its folder in the corpus), through the edition
    // format: a data set built without that source lacks the edition's database.
    const char* source = nullptr;
    // It explains the paragraphs of this root edition, in the same script: the commentary
    // (level 1) or the sub-commentary (level 2), linked paragraph by paragraph to the pivot.
    const char* commentaryOf = nullptr;
    int commentaryLevel = 0;
    // It translates this root edition segment by segment, its pages following the root's pages
    // (the segments that begin on a root page make its page), in this language ("en", "th").
    const char* translationOf = nullptr;
    const char* language = nullptr;

    // The edition's number in the phone applications' backups; -1 when it has none.
    int iosNumber = -1;
    int androidNumber = -1;

    const char* Code() const { return layout.code; }
    bool Offered() const { return displayName != nullptr; }
    bool Patched() const { return patchIndex >= 0; }
    bool Searched() const { return volumes > 0; }
    bool HasSearchSections() const { return searchSections[2] > 0; }
    // A data set may lack it (it is built from a source of its own when that source is there).
    bool FromOwnSource() const { return source != nullptr; }
};

// Every edition, in the order of the edition choice; the editions never offered come last.
const std::vector<Edition>& Editions();
// The edition of a code; nullptr when there is none.
const Edition* FindEdition(std::string_view code);
// The edition of a code; throws std::out_of_range naming an unknown code.
const Edition& EditionOf(std::string_view code);
// The pivot edition (the one with `pivot` set).
const Edition& PivotEdition();
// The edition whose database is `file`; nullptr when there is none.
const Edition* EditionOfDatabase(std::string_view file);

// The commentary of a root edition at a level (1 commentary, 2 sub-commentary); nullptr when
// none explains it.
const Edition* CommentaryOf(std::string_view rootCode, int level);

// The translations of a root edition, in table order.
std::vector<const Edition*> TranslationsOf(std::string_view rootCode);

// The codes of the offered editions, in the order of the edition choice.
extern const std::vector<std::string> CODES;
// Indices into CODES of the edition choice and of the comparison choice.
extern const std::vector<int> LANGS_ORDER;
extern const std::vector<int> COMPARE_ORDER;
// Their display names.
extern const std::vector<std::string> LANGS;
extern const std::vector<std::string> COMPARE_CHOICES;
// The phone applications' edition numbers.
extern const std::map<int, std::string> IOS_CODE_TABLE;
extern const std::map<int, std::string> ANDROID_CODE_TABLE;

// Every edition code that has a database and an engine (the offered ones, then the others).
std::vector<std::string> AllEditionCodes();
// Database file name of an edition code, empty when the code is unknown.
std::string DatabaseOfCode(std::string_view code);
// The short name of an edition code; throws std::invalid_argument when it has none.
std::string ShortNameOf(std::string_view code);

}  // namespace pv
