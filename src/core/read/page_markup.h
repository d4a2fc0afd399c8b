// What a reading panel draws over a page text: the styles of the formatter tokens, the keyword
// hits with their sizes, the item marks, and the small HTML pages of the titles and labels.
// Positions are character (code point) offsets into the page text, end-exclusive.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/userdata/theme_palette.h"

namespace pv::read {

struct FormatToken {
    std::string tag;
    int start = 0, end = 0;
};

// The tokens of a formatter string ("tag|start|end" separated by spaces); malformed tokens are
// skipped.
std::vector<FormatToken> ParseFormatter(const std::string& formatter);

// How one formatter token is drawn: a point size, a colour and the range it covers.
struct TokenStyle {
    int pointSize = 0;
    std::string colour;  // a colour name or "#RRGGBB"
    int start = 0, end = 0;
};

// The style of a token at a base size; none for tags that are not drawn. `textColour` is the
// theme's text colour.
std::optional<TokenStyle> StyleOfToken(const FormatToken& token, int baseSize, const ThemeColours& theme);

struct KeywordHit {
    int start = 0, length = 0, pointSize = 0;
};

// The search terms of a keywords text: "+" and "|" separate terms like white space. A dictionary
// word ("@dhamma", "@\"dhamma 2\"") stands for its forms in both scripts (none when unknown).
std::vector<std::string> SplitHighlightTerms(const std::string& keywords);

// Every hit of every term in the page text (overlapping hits included), each with the size its
// containing tokens give it. `convert` turns a term into the form the page text uses. With
// `buddhawajOnly` only hits inside an eh1 range are kept. A hit's length takes in the marks
// written on its last letter. With `foldLatinCase` the Latin letters A-Z match whatever their case.
std::vector<KeywordHit> FindKeywordHits(const std::u32string& content, const std::string& keywords,
                                        const std::vector<FormatToken>& tokens, int baseSize, bool buddhawajOnly,
                                        const std::function<std::string(const std::string&)>& convert,
                                        bool foldLatinCase = false);

// The item marks "{...}" of Thai or Arabic digits, ".", ":" and ";": (start, end) pairs.
std::vector<std::pair<int, int>> FindItemMarks(const std::u32string& content);

// HTML pages of the panel's title window and labels, on the theme's background colour.
std::string TitleHtml(const std::string& title, const std::string& subtitle, bool smallScreen,
                      const ThemeColours& theme);
std::string PageLabelHtml(std::optional<int> page, const ThemeColours& theme);
std::string ItemLabelHtml(const std::vector<int>& items, const ThemeColours& theme);

// A book-list entry "๑. A B C" read as "๑. B C A"; entries of fewer than two words stay.
std::string RearrangeBookListEntry(const std::string& entry);

// The index of a new compare panel: one more than the highest open index, or 1.
int NextCompareIndex(const std::vector<int>& openIndices);

// A whole number in Arabic or Thai digits, surrounding white space allowed.
std::optional<int> ParseWholeNumber(const std::string& text);

struct ItemJump {
    int item = 0, sub = 1;
};
// "12" is item 12 of sub-volume 1, "12.2" item 12 of sub-volume 2 (Thai digits too); other
// text gives none.
std::optional<ItemJump> ParseItemJump(const std::string& text);

// "title  subtitle  Page ๑๒  Item ๒๐ - ๒๒": the reference text of a page.
std::string ReferenceText(const std::string& title, const std::string& subtitle, int page,
                          const std::vector<int>& items);

}  // namespace pv::read
