/*
 * Builds the text key of a reading panel and splits it again, rejecting a key whose index is not
 * wholly a number.
 */
#include "core/read/panel_keys.h"

#include <charconv>
#include <stdexcept>

namespace pv::read {

std::string MakeKey(std::string_view code, int index) { return std::string(code) + ":" + std::to_string(index); }

std::pair<std::optional<std::string>, int> SplitKey(const std::optional<std::string>& key) {
    if (!key) return {std::nullopt, 0};
    // The last colon divides the key, so a code may hold colons itself: "a:b:3" gives "a:b" and 3.
    auto colon = key->rfind(':');
    if (colon == std::string::npos) throw std::invalid_argument("panel key without colon: " + *key);
    int index = 0;
    const char* first = key->data() + colon + 1;
    const char* last = key->data() + key->size();
    auto [ptr, ec] = std::from_chars(first, last, index);
    // from_chars stops quietly at the first character it cannot use, so "x:2y" is caught only by
    // comparing ptr with last.
    if (ec != std::errc() || ptr != last || first == last)
        throw std::invalid_argument("panel key with a bad index: " + *key);
    return {key->substr(0, colon), index};
}

}  // namespace pv::read
