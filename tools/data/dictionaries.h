// The three dictionary databases: pali-english from the Pali-English Dictionary, p2t_dict with
// its head words in Thai script (Pali glyph forms) and the English meaning, and a small Thai
// dictionary of our own writing.
#pragma once

#include <filesystem>

namespace pv::data {

// Returns the number of Pali-English entries written.
long WriteDictionaries(const std::filesystem::path& corpusDir, const std::filesystem::path& out);
void WriteDemoDictionaries(const std::filesystem::path& out);

}  // namespace pv::data
