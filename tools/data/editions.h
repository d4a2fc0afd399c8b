// Writes the fourteen edition databases and the resource tables from a corpus.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "corpus.h"

namespace pv::data {

struct BuildReport {
    std::map<std::string, long> pages;  // edition code -> stored pages
    std::map<std::string, int> volumes;
};

BuildReport WriteEditions(const Corpus& corpus, const std::filesystem::path& out);

// Romanct volume of a source book (two pairs of books share a volume); 0 for unknown files.
int RomanVolumeOfFile(const std::string& file);

}  // namespace pv::data
