/*
 * Trims by finding the outermost characters to keep and copying what lies between; text made up of
 * trimmed characters alone gives an empty string.
 */
#include "core/utils/strings.h"

#include <cstdio>

#include <wx/string.h>

namespace pv {

std::string Trim(std::string_view text, std::string_view chars) {
    auto begin = text.find_first_not_of(chars);
    if (begin == std::string_view::npos) return {};
    // For "  a b " the kept characters run from 2 to 4, so the length is 4 - 2 + 1 = 3.
    return std::string(text.substr(begin, text.find_last_not_of(chars) - begin + 1));
}

std::string TrimRight(std::string_view text, std::string_view chars) {
    auto end = text.find_last_not_of(chars);
    return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

std::string Pad2(int n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", n);
    return buffer;
}

std::filesystem::path ToPath(const wxString& text) { return std::filesystem::path(text.utf8_string()); }

}  // namespace pv
