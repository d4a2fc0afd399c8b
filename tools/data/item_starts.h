// Writes where the root editions' numbered paragraphs begin on their pages (item_starts.sqlite),
// which the reading window asks for the paragraph under the caret.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "editions.h"

namespace pv::data {

void WriteItemStarts(const std::filesystem::path& out, const std::map<std::string, std::vector<ItemStart>>& starts);

}  // namespace pv::data
