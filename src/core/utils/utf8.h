// UTF-8 to code points and back, and character counts (what the program calls characters).
#pragma once

#include <string>
#include <string_view>

namespace pv {

std::u32string ToU32(std::string_view utf8);
std::string ToUtf8(std::u32string_view text);
std::size_t CodePoints(std::string_view utf8);
// The text with the Latin letters A-Z made small, as the searches match them (SQLite's LIKE folds
// those alone); every other character, and so every position, stays.
std::u32string FoldAsciiCase(std::u32string text);

}  // namespace pv

namespace pv {

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

}  // namespace pv
