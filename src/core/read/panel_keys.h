// The key of a reading panel: the edition code and the compare-panel index, "%s:%d". The main
// panel has no key.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace pv::read {

// Panel key "%s:%d" of an edition code and a compare-panel index.
std::string MakeKey(std::string_view code, int index);
// (code, index) of a panel key; (nullopt, 0) for the main panel (no key). A key without a colon
// or with a non-numeric index throws std::invalid_argument.
std::pair<std::optional<std::string>, int> SplitKey(const std::optional<std::string>& key);

}  // namespace pv::read
