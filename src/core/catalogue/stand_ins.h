// Which editions of a data set hold a stand-in: the Thai-script Pali of the same passages in
// place of a Thai translation that the sources lack. The data builder lists them in the data
// folder; a data set with the real translations lists none (or has no list at all).
#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace pv {

inline constexpr const char* STAND_INS_FILE = "stand_ins.json";

// Writes {"stand_ins": [codes...]} into the data folder `dir`.
void WriteStandIns(const std::filesystem::path& dir, const std::set<std::string>& codes);
// The codes listed in the data folder `dir`; none when the list is missing or cannot be read.
std::set<std::string> ReadStandIns(const std::filesystem::path& dir);

}  // namespace pv
