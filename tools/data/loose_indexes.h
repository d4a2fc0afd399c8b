// The word indexes of loose searches (core/search/loose_index.h): one beside the database of each
// Pali edition, made from the pages just written.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "core/search/loose_index.h"

namespace pv::data {

// Writes the index of every edition whose text is Pali and whose database is in `out`; the
// editions are indexed at once, one thread each. Returns each edition's summary by code.
std::map<std::string, search::LooseIndexSummary> WriteLooseIndexes(const std::filesystem::path& out);

}  // namespace pv::data
