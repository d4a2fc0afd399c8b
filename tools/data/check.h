// Verifies a data folder: files, tables and columns, item tables against the pages, page counts,
// page maps, Roman mapping tables and the references of thaipb.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pv::data {

// Every problem found, one line each; empty when the folder is sound.
std::vector<std::string> CheckDataFolder(const std::filesystem::path& dir);

}  // namespace pv::data
