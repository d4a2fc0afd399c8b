// References to the canon written in page texts of the editions that quote it, such as
// "(๑๙/๔๒๐/๑๖๕๘-๑๖๖๐)": finding them, the references line, and reading a link back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/userdata/theme_palette.h"

namespace pv::read {

// Every reference "a/b/c" in text order, each group made of Thai digits, white space, en
// dashes, hyphens and commas; trimmed of white space, parentheses and commas.
std::vector<std::string> FindReferences(const std::string& text);

// The references line: "อ้างอิง:" and a link per reference, on the background colour.
std::string ReferencesHtml(const std::vector<std::string>& references, const ThemeColours& theme);

struct ReferenceTarget {
    int volume = 0, item = 0;
};
// The pivot volume (first part) and item (the first number of the third part) of a link address;
// none when either is not a whole number.
std::optional<ReferenceTarget> ParseReference(const std::string& address);

}  // namespace pv::read
