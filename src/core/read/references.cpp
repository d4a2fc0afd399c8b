/*
 * Finds references of three slash-separated groups in a page text, writes them as links and reads
 * a link's address back into a volume and an item. The trimmed reference serves as both the
 * address and the visible text of its link, so ParseReference splits the same form that
 * FindReferences produced. The scanning runs on code points, so that one Thai digit is one
 * element.
 */
#include "core/read/references.h"

#include "core/read/page_markup.h"
#include "core/search/highlighter.h"
#include "core/utils/thai_text.h"
#include "core/utils/utf8.h"

namespace pv::read {

namespace {
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f' || c == U'\v'; }

// A character that may stand in a group of a reference.
bool InGroup(char32_t c) {
    return (c >= U'\u0E50' && c <= U'\u0E59') || c == U'\u2013' || c == U'-' || c == U',' || IsSpace(c);
}

std::u32string Strip(std::u32string s, const std::u32string& chars) {
    auto first = s.find_first_not_of(chars);
    if (first == std::u32string::npos) return {};
    auto last = s.find_last_not_of(chars);
    return s.substr(first, last - first + 1);
}

const std::u32string SPACES = U" \t\n\r\f\v";

}  // namespace

std::vector<std::string> FindReferences(const std::string& utf8) {
    std::u32string text = ToU32(utf8);
    std::vector<std::string> found;
    // Gives the index of the first character from `from` on that cannot stand in a group; getting
    // `from` itself back means the group is empty.
    auto run = [&](std::size_t from) {
        while (from < text.size() && InGroup(text[from])) ++from;
        return from;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end1 = run(i);
        if (end1 > i && end1 < text.size() && text[end1] == U'/') {
            std::size_t end2 = run(end1 + 1);
            if (end2 > end1 + 1 && end2 < text.size() && text[end2] == U'/') {
                std::size_t end3 = run(end2 + 1);
                if (end3 > end2 + 1) {
                    std::u32string reference = text.substr(i, end3 - i);
                    // The order matters: in "๑/๒/๓, " the comma is at the end only once the space
                    // after it is gone. The last pass removes white space that stood inside a
                    // stripped comma.
                    for (const auto& chars :
                         {SPACES, std::u32string(U")"), std::u32string(U"("), std::u32string(U","), SPACES})
                        reference = Strip(reference, chars);
                    found.push_back(ToUtf8(reference));
                    // Going on after the third group keeps references from overlapping: "๑/๒/๓/๔"
                    // gives only "๑/๒/๓".
                    i = end3;
                    continue;
                }
            }
        }
        ++i;
    }
    return found;
}

std::string ReferencesHtml(const std::vector<std::string>& references, const ThemeColours& theme) {
    std::string html = "<html>" + BodyTag(theme) + "อ้างอิง:&nbsp;&nbsp;";
    for (const auto& reference : references) {
        std::string escaped = search::EscapeHtml(reference);
        html += "<a href=\"" + escaped + "\">" + escaped + "</a>&nbsp;&nbsp;";
    }
    return html + "</body></html>";
}

std::optional<ReferenceTarget> ParseReference(const std::string& address) {
    std::vector<std::u32string> parts;
    std::u32string text = ToU32(address), part;
    for (char32_t c : text) {
        if (c == U'/') {
            parts.push_back(Strip(part, SPACES));
            part.clear();
        } else {
            part += c;
        }
    }
    // No slash follows the last part, so the loop has not stored it yet.
    parts.push_back(Strip(part, SPACES));
    if (parts.size() < 3) return std::nullopt;
    const std::u32string& third = parts[2];
    // A range counts as its first number: "๑๖๕๘-๑๖๖๐" gives item 1658. Without a separator `stop`
    // is npos and substr takes the whole part.
    auto stop = third.find_first_of(U"\u2013-, \t\n\r\f\v");
    auto volume = ParseWholeNumber(ToUtf8(parts[0]));
    auto item = ParseWholeNumber(ToUtf8(third.substr(0, stop)));
    if (!volume || !item) return std::nullopt;
    return ReferenceTarget{*volume, *item};
}

}  // namespace pv::read
