// UTF-8 to code points and back, and character counts (what the program calls characters).
#pragma once

#include <string>
#include <string_view>

namespace pv {

std::u32string ToU32(std::string_view utf8);
std::string ToUtf8(std::u32string_view text);
std::size_t CodePoints(std::string_view utf8);

}  // namespace pv
