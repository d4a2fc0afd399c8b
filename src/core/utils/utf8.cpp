/*
 * Translates between UTF-8 bytes and code points by the length that each lead byte announces.
 * ToU32, ToUtf8 and CodePoints do not check the form of their input; IsValidUtf8 decodes in the
 * same way but refuses bytes that break the rules.
 */
#include "core/utils/utf8.h"

namespace pv {

// The lead byte gives the length and the top bits, and each following byte adds six more: E0 B8 81
// gives 0, then 0x38, then 0xE01 (ก).
std::u32string ToU32(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        char32_t cp;
        int n;
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if ((c >> 5) == 6) {
            cp = c & 0x1F;
            n = 2;
        } else if ((c >> 4) == 14) {
            cp = c & 0x0F;
            n = 3;
        } else {
            cp = c & 0x07;
            n = 4;
        }
        // The bound on `i + k` keeps a sequence cut off by the end of the text from reading past
        // it.
        for (int k = 1; k < n && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
        out += cp;
        i += n;
    }
    return out;
}

std::string ToUtf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size() * 2);
    for (char32_t cp : s) {
        if (cp < 0x80)
            out += char(cp);
        else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Counts the bytes that are not of the form 10xxxxxx, which is one per character.
std::size_t CodePoints(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace pv

namespace pv {

bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = s[i];
        int n;
        char32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c >> 5) == 6) {
            n = 2;
            cp = c & 0x1F;
        } else if ((c >> 4) == 14) {
            n = 3;
            cp = c & 0x0F;
        } else if ((c >> 3) == 30) {
            n = 4;
            cp = c & 0x07;
        } else
            return false;
        // Has to come before the loop below, which reads the following bytes without a bound.
        if (i + n > s.size()) return false;
        for (int k = 1; k < n; ++k) {
            unsigned char next = s[i + k];
            if ((next & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Indexed by the length `n`: a value that would fit a shorter form is overlong, so C0 80
        // (value 0, below 0x80) is refused.
        static constexpr char32_t SMALLEST[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < SMALLEST[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

std::u32string FoldAsciiCase(std::u32string text) {
    for (char32_t& c : text)
        if (c >= U'A' && c <= U'Z') c += U'a' - U'A';
    return text;
}

}  // namespace pv
