// UTF-8 to code points and back, and character counts (what the program calls characters).
#pragma once

#include <string>
#include <string_view>

namespace pv {

std::u32string ToU32(std::string_view utf8);
std::string ToUtf8(std::u32string_view text);
std::size_t CodePoints(std::string_view utf8);

}  // namespace pv

namespace pv {

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

}  // namespace pv
