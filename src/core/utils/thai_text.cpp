/*
 * Swaps Pali letter forms and digits by comparing UTF-8 bytes directly, without decoding. That
 * works because the lead byte of one character never occurs inside another, so a match cannot
 * start in the middle of a letter. Without `force`, only one of the two letter conversions changes
 * text on a given build; the other returns a copy.
 */
#include "core/utils/thai_text.h"

#include <array>
#include <charconv>
#include <stdexcept>

namespace pv {

namespace {
struct Pair {
    std::string_view standard, pali;
};
// ฐ ญ ํ and their private-use Pali forms, as UTF-8.
constexpr std::array<Pair, 3> PALI_FORMS = {{
    {"\u0E10", "\uF700"},
    {"\u0E0D", "\uF70F"},
    {"\u0E4D", "\uF711"},
}};

// Both forms of each letter take three bytes, so the result is as long as the text and byte
// offsets stay valid.
std::string ReplaceAll(std::string_view text, bool toPali) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        bool replaced = false;
        for (const auto& p : PALI_FORMS) {
            std::string_view from = toPali ? p.standard : p.pali;
            if (text.compare(i, from.size(), from) == 0) {
                out += toPali ? p.pali : p.standard;
                i += from.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

// Thai digits are U+0E50..U+0E59: E0 B9 90..99 in UTF-8.
constexpr unsigned char THAI_DIGIT_LEAD1 = 0xE0, THAI_DIGIT_LEAD2 = 0xB9, THAI_DIGIT_ZERO = 0x90;
}  // namespace

std::string ConvertToPaliSearch(std::string_view text, bool force) {
    if (force || !UsesStandardPaliLetters()) return ReplaceAll(text, true);
    return std::string(text);
}

std::string ConvertToThaiSearch(std::string_view text, bool force) {
    if (force || UsesStandardPaliLetters()) return ReplaceAll(text, false);
    return std::string(text);
}

// Thai digits shrink from three bytes to one: E0 B9 92 E0 B9 95 (๒๕) becomes "25".
std::string ThaiToArabic(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c0 = static_cast<unsigned char>(text[i]);
        if (c0 == THAI_DIGIT_LEAD1 && i + 2 < text.size() &&
            static_cast<unsigned char>(text[i + 1]) == THAI_DIGIT_LEAD2) {
            auto c2 = static_cast<unsigned char>(text[i + 2]);
            // Other Thai characters share the two lead bytes, such as เ (E0 B9 80), so the third
            // byte decides.
            if (c2 >= THAI_DIGIT_ZERO && c2 <= THAI_DIGIT_ZERO + 9) {
                out += char('0' + (c2 - THAI_DIGIT_ZERO));
                // The loop's own step passes the third byte.
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string ThaiToArabic(long long number) { return std::to_string(number); }

std::string ArabicToThai(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            out += char(THAI_DIGIT_LEAD1);
            out += char(THAI_DIGIT_LEAD2);
            out += char(THAI_DIGIT_ZERO + (c - '0'));
        } else {
            out += c;
        }
    }
    return out;
}

// A minus sign stays as it is: -12 becomes "-๑๒".
std::string ArabicToThai(long long number) { return ArabicToThai(std::to_string(number)); }

}  // namespace pv
