// Small text helpers shared by the core and the tools.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

class wxString;

namespace pv {

inline constexpr std::string_view WHITE_SPACE = " \t\r\n\f\v";

// The text without leading and trailing characters of `chars` (white space by default).
std::string Trim(std::string_view text, std::string_view chars = WHITE_SPACE);
// The text without trailing characters of `chars`.
std::string TrimRight(std::string_view text, std::string_view chars = WHITE_SPACE);
// "07": at least two digits.
std::string Pad2(int n);
// A toolkit string (UTF-8 inside) as a path.
std::filesystem::path ToPath(const wxString& text);

}  // namespace pv
