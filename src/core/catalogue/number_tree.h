// A fast reader for the JSON resource tables that are trees of numeric keys over numbers
// (ct_items.json, map_cst.json, map_cst_r.json): no document is built; each leaf is handed over
// with the keys on its path and its numbers, arrays flattened.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace pv {

using NumberLeaf = std::function<void(const std::vector<int>& keys, const std::vector<int>& numbers)>;

// Throws std::runtime_error on malformed JSON, a key that is not a whole number, or a value
// that is not a number, an array of numbers (nested arrays allowed) or an object.
void ReadNumberTree(std::string_view json, const NumberLeaf& leaf);

}  // namespace pv
