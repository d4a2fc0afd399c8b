/*
 * Turns page text, formatter strings and typed input into what a reading panel displays.
 * ParseFormatter yields the tagged ranges that StyleOfToken styles and FindKeywordHits consults
 * for the size of each hit. SplitHighlightTerms breaks the search text into the terms looked for.
 * Positions are character indexes into the UTF-32 text, never UTF-8 bytes. The label functions
 * build small HTML documents, and the parsers of typed numbers accept Thai or Arabic digits and
 * give no value for input they cannot read.
 */
#include "core/read/page_markup.h"

#include <algorithm>
#include <sstream>

#include "core/catalogue/constants.h"
#include "core/catalogue/i18n.h"
#include "core/search/highlighter.h"
#include "core/search/query.h"
#include "core/search/word_forms.h"
#include "core/utils/strings.h"
#include "core/utils/thai_text.h"
#include "core/utils/utf8.h"

namespace pv::read {

namespace {
bool IsThaiDigit(char32_t c) { return c >= U'\u0E50' && c <= U'\u0E59'; }
bool IsArabicDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
// Thai vowel and tone marks written above or below a consonant, and the Pali nikkhahit form.
bool IsCombiningMark(char32_t c) {
    // U+0E32 and U+0E33 fall between the first two ranges and are not counted as marks.
    return c == U'\u0E31' || (c >= U'\u0E34' && c <= U'\u0E3A') || (c >= U'\u0E47' && c <= U'\u0E4E') || c == U'\uF711';
}

std::optional<int> ParseInt(const std::string& text) {
    // Nine digits reach at most 999,999,999, so the sum below cannot overflow a 32-bit int. Signs,
    // spaces and empty text are refused.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

// Tokens are separated by blanks and read as tag, start and end: "eh1|0|12" gives tag eh1 from 0
// to 12. A token with fewer than two bars or a part that is not a number is passed over and the
// rest are still read. A third bar ends up in the end part and fails there.
std::vector<FormatToken> ParseFormatter(const std::string& formatter) {
    std::vector<FormatToken> tokens;
    std::istringstream words(formatter);
    std::string word;
    while (words >> word) {
        auto a = word.find('|');
        auto b = a == std::string::npos ? a : word.find('|', a + 1);
        if (b == std::string::npos) continue;
        auto start = ParseInt(word.substr(a + 1, b - a - 1));
        auto end = ParseInt(word.substr(b + 1));
        if (!start || !end) continue;
        tokens.push_back({word.substr(0, a), *start, *end});
    }
    return tokens;
}

// Sizes are cut to whole points: base 18 gives 21 for eh1 and 15 for eh2. The factors of eh1, eh2,
// eh3 and fn stand again in FindKeywordHits, so change both together, or a hit will differ in size
// from the text around it. An unknown tag gets no style.
std::optional<TokenStyle> StyleOfToken(const FormatToken& t, int base, const ThemeColours& theme) {
    const std::string& tag = t.tag;
    if (tag == "s3" || tag == "p3") return TokenStyle{base - FOOTER_STYLE.smaller, theme.footer, t.start, t.end - 1};
    if (tag == "h1" || tag == "h2" || tag == "h3") return TokenStyle{base, theme.current, t.start, t.end};
    if (tag == "eh1") return TokenStyle{int(base * 1.2), theme.foreground, t.start, t.end};
    if (tag == "eh2") return TokenStyle{int(base * 0.85), theme.heading, t.start, t.end};
    if (tag == "eh3") return TokenStyle{int(base * 0.75), theme.heading, t.start, t.end};
    if (tag == "er") return TokenStyle{int(base * 0.7), theme.remark, t.start, t.end};
    if (tag == "fn") return TokenStyle{int(base * 0.8), theme.footer, t.start, t.end};
    return std::nullopt;
}

std::vector<std::string> SplitHighlightTerms(const std::string& keywords) {
    if (keywords.find('@') != std::string::npos) {
        // The words of the search's own terms, each dictionary word as its forms.
        std::vector<std::string> terms;
        for (const auto& term : search::SplitTerms(keywords)) {
            std::string rest;
            std::istringstream alternatives(term);
            for (std::string part; std::getline(alternatives, part, '|');) {
                // An alternative of blanks only has no first character; it becomes an empty word,
                // since substr from npos would throw.
                const auto first = part.find_first_not_of(' '), last = part.find_last_not_of(' ');
                const std::string word = first == std::string::npos ? "" : part.substr(first, last - first + 1);
                if (!search::IsWordTerm(word)) {
                    // Plain alternatives are collected and split at blanks after the loop, so
                    // their words follow the dictionary forms of the same term.
                    rest += " " + part;
                    continue;
                }
                try {
                    for (const auto& form : search::InstalledFormsOf(word.substr(1)).forms) {
                        terms.push_back(search::FormInScript(form, true));
                        terms.push_back(search::FormInScript(form, false));
                    }
                } catch (const std::exception&) {
                    // An unknown word marks nothing; its search said why.
                }
            }
            std::istringstream words(rest);
            for (std::string w; words >> w;) terms.push_back(w);
        }
        return terms;
    }
    // Without an @, the operators only separate words: "a+b|c d" gives a, b, c and d.
    std::string spaced = keywords;
    std::replace(spaced.begin(), spaced.end(), '+', ' ');
    std::replace(spaced.begin(), spaced.end(), '|', ' ');
    std::vector<std::string> terms;
    std::istringstream words(spaced);
    std::string word;
    while (words >> word) terms.push_back(word);
    return terms;
}

// Hits come term by term, not in page order, and may overlap, because the search goes on one
// character after each find: "aa" in "aaa" hits at 0 and 1. Positions found in the folded text are
// used on the original, so folding must keep the number of characters.
std::vector<KeywordHit> FindKeywordHits(const std::u32string& content, const std::string& keywords,
                                        const std::vector<FormatToken>& tokens, int baseSize, bool buddhawajOnly,
                                        const std::function<std::string(const std::string&)>& convert,
                                        bool foldLatinCase) {
    std::vector<KeywordHit> hits;
    if (content.empty()) return hits;
    // An edition that matched Latin letters whatever their case marks them so.
    const std::u32string folded = foldLatinCase ? FoldAsciiCase(content) : content;
    for (const auto& term : SplitHighlightTerms(keywords)) {
        std::u32string needle = ToU32(convert ? convert(term) : term);
        if (foldLatinCase) needle = FoldAsciiCase(std::move(needle));
        int length = int(ToU32(term).size());
        // An empty needle would be found at every position.
        if (needle.empty()) continue;
        for (auto n = folded.find(needle); n != std::u32string::npos; n = folded.find(needle, n + 1)) {
            int size = baseSize;
            bool inBuddhawaj = false;
            for (const auto& token : tokens) {
                // Only a token that covers the whole hit counts. For a token from 10 to 20 and a
                // length of 4, a hit at 16 is inside and one at 17 is not. Where several tokens
                // cover a hit, the last one that sets a size decides it.
                if (!(token.start <= int(n) && int(n) + length <= token.end)) continue;
                if (token.tag == "eh1") {
                    size = int(baseSize * 1.2);
                    inBuddhawaj = true;
                } else if (token.tag == "eh2") {
                    size = int(baseSize * 0.85);
                } else if (token.tag == "eh3") {
                    size = int(baseSize * 0.75);
                } else if (token.tag == "fn") {
                    size = int(baseSize * 0.8);
                }
            }
            // Only an eh1 range sets the flag, so a page without one has no hits in this mode.
            if (buddhawajOnly && !inBuddhawaj) continue;
            // A hit ends with a whole letter: a mark written on its last consonant is styled with it,
            // or the text shaper would draw the mark apart on a dotted circle.
            int styled = length;
            // The marks are looked up after the size is settled, so they widen the styling without
            // affecting which tokens cover the hit.
            while (n + std::size_t(styled) < content.size() && IsCombiningMark(content[n + std::size_t(styled)]))
                ++styled;
            hits.push_back({int(n), styled, size});
        }
    }
    return hits;
}

// Each pair is the position of the opening brace and the one just past the closing brace: "{12}"
// at 5 gives 5 and 9. Empty braces, or braces around other characters, are left out.
std::vector<std::pair<int, int>> FindItemMarks(const std::u32string& content) {
    std::vector<std::pair<int, int>> marks;
    auto inside = [](char32_t c) { return IsThaiDigit(c) || IsArabicDigit(c) || c == U'.' || c == U':' || c == U';'; };
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (content[i] != U'{') continue;
        std::size_t j = i + 1;
        while (j < content.size() && inside(content[j])) ++j;
        if (j > i + 1 && j < content.size() && content[j] == U'}') {
            marks.emplace_back(int(i), int(j + 1));
            // Scanning goes on after the closing brace. A failed brace moves on by one character
            // only, so in "{{1}" the second brace is still found.
            i = j;
        }
    }
    return marks;
}

namespace {
// The inner HTML goes in as it is, so callers must escape page or title text first.
std::string Body(const ThemeColours& theme, const std::string& inner) {
    return "<html>" + BodyTag(theme) + inner + "</body></html>";
}

std::string Label(const std::string& text, const char* align, const ThemeColours& theme) {
#ifdef _WIN32
    const char* size = "5";
#else
    const char* size = "3";
#endif
    return Body(theme, std::string("<div align=\"") + align + "\"><font color=\"" + theme.title + "\" size=\"" + size +
                           "\">" + search::EscapeHtml(text) + "</font></div>");
}
}  // namespace

std::string TitleHtml(const std::string& title, const std::string& subtitle, bool smallScreen,
                      const ThemeColours& theme) {
    auto block = [&theme](const std::string& text) {
        return "<div align=\"center\"><font color=\"" + theme.current + "\" size=\"4\">" + search::EscapeHtml(text) +
               "</font></div>";
    };
    return Body(theme, smallScreen ? block(title) : block(title) + block(subtitle));
}

std::string PageLabelHtml(std::optional<int> page, const ThemeColours& theme) {
    // Without a page the label is still a complete document with the theme's body tag, only
    // without text.
    if (!page) return Body(theme, "");
    return Label(Tr("Page") + " " + ArabicToThai(*page), "left", theme);
}

// Shows the first and last entries only, so the items must come in ascending order: 3, 4, 5 reads
// as ๓ - ๕.
std::string ItemLabelHtml(const std::vector<int>& items, const ThemeColours& theme) {
    if (items.empty()) return Body(theme, "");
    std::string text = Tr("Item") + " " + ArabicToThai(items.front());
    if (items.size() > 1) text += " - " + ArabicToThai(items.back());
    return Label(text, "right", theme);
}

// Moves the second word to the end: "a b c d" becomes "a c d b". An entry of fewer than two words
// comes back unchanged.
std::string RearrangeBookListEntry(const std::string& entry) {
    std::istringstream in(entry);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) words.push_back(word);
    if (words.size() < 2) return entry;
    std::string out = words[0];
    for (std::size_t i = 2; i < words.size(); ++i) out += " " + words[i];
    return out + " " + words[1];
}

// One above the highest open index, so gaps are not filled: with 1 and 3 open the next is 4.
int NextCompareIndex(const std::vector<int>& openIndices) {
    return openIndices.empty() ? 1 : *std::max_element(openIndices.begin(), openIndices.end()) + 1;
}

std::optional<int> ParseWholeNumber(const std::string& text) { return ParseInt(Trim(ThaiToArabic(text))); }

// "๕.๒" gives item 5, sub 2, and "5" alone gives sub 1. "5.", ".2" and "1.2.3" give nothing, since
// ParseInt refuses an empty part and a second dot.
std::optional<ItemJump> ParseItemJump(const std::string& text) {
    std::string arabic = Trim(ThaiToArabic(text));
    auto dot = arabic.find('.');
    if (dot == std::string::npos) {
        auto item = ParseInt(arabic);
        if (!item) return std::nullopt;
        return ItemJump{*item, 1};
    }
    auto item = ParseInt(arabic.substr(0, dot));
    auto sub = ParseInt(arabic.substr(dot + 1));
    if (!item || !sub) return std::nullopt;
    return ItemJump{*item, *sub};
}

std::string ReferenceText(const std::string& title, const std::string& subtitle, int page,
                          const std::vector<int>& items) {
    std::string text = title + "  ";
    // The double space belongs to the subtitle, so an empty one leaves no wider gap before the
    // page.
    if (!subtitle.empty()) text += subtitle + "  ";
    text += Tr("Page") + " " + ArabicToThai(page);
    if (!items.empty()) {
        text += "  " + Tr("Item") + " " + ArabicToThai(items.front());
        if (items.size() > 1) text += " - " + ArabicToThai(items.back());
    }
    return text;
}

}  // namespace pv::read
