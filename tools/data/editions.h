// Writes the fourteen edition databases and the resource tables from a corpus.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "corpus.h"

namespace pv::data {

// Where a numbered paragraph begins on a page, for finding the paragraph under the caret.
struct ItemStart {
    int volume = 0, page = 0, item = 0;
    std::size_t offset = 0;  // characters before it in the page's text
};

struct BuildReport {
    std::map<std::string, long> pages;  // edition code -> stored pages
    std::map<std::string, int> volumes;
    // The root editions whose paragraphs have commentaries: their items' places on their pages.
    std::map<std::string, std::vector<ItemStart>> itemStarts;
};

BuildReport WriteEditions(const Corpus& corpus, const std::filesystem::path& out);

// Romanct volume of a source book (two pairs of books share a volume); 0 for unknown files.
int RomanVolumeOfFile(const std::string& file);

}  // namespace pv::data
