#include "core/read/text_clusters.h"

#include <algorithm>

namespace pv::read {

bool IsCombiningMark(char32_t c) {
    if (c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E)) return true;
    if (c == 0xF711) return true;  // the Pali glyph form of the nikhahit sign
    // Private-use glyph forms of the above and below signs of Thai fonts.
    if ((c >= 0xF701 && c <= 0xF70E) || (c >= 0xF710 && c <= 0xF71A)) return c != 0xF70F;
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF);
}

namespace {
// Thai vowels written before the consonant they follow in speech: part of its cluster.
bool IsLeadingVowel(char32_t c) { return c >= 0x0E40 && c <= 0x0E44; }

bool IsWordBreak(char32_t c) {
    if (c <= 0x20 || c == 0xA0 || c == 0x2028 || c == 0x2029 || (c >= 0x2000 && c <= 0x200B) || c == 0x3000)
        return true;
    // ASCII and general punctuation, Thai signs used as punctuation, brackets and dashes.
    if (c < 0x80) return !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
    if (c >= 0x2010 && c <= 0x205E) return true;
    if (c == 0x0E2F || c == 0x0E46 || c == 0x0E4F || c == 0x0E5A || c == 0x0E5B) return true;
    return c == 0x00AB || c == 0x00BB || c == 0x00B7;
}
}  // namespace

std::pair<int, int> ExtendToClusters(const std::u32string& text, int start, int end) {
    const int size = int(text.size());
    if (start > end) std::swap(start, end);
    start = std::clamp(start, 0, size);
    end = std::clamp(end, 0, size);
    while (start > 0 && start < size && IsCombiningMark(text[std::size_t(start)])) --start;
    if (start > 0 && IsLeadingVowel(text[std::size_t(start - 1)])) --start;
    if (end > start) {
        // A selection that ends on a leading vowel takes the consonant it belongs to.
        if (end < size && IsLeadingVowel(text[std::size_t(end - 1)])) ++end;
        while (end < size && IsCombiningMark(text[std::size_t(end)])) ++end;
    }
    return {start, end};
}

std::pair<int, int> WordAt(const std::u32string& text, int offset) {
    const int size = int(text.size());
    offset = std::clamp(offset, 0, size);
    // A click just after a word's last letter still means that word.
    if ((offset == size || IsWordBreak(text[std::size_t(offset)])) && offset > 0 &&
        !IsWordBreak(text[std::size_t(offset - 1)]))
        --offset;
    if (offset >= size || IsWordBreak(text[std::size_t(offset)])) return {offset, offset};
    int start = offset, end = offset;
    while (start > 0 && !IsWordBreak(text[std::size_t(start - 1)])) --start;
    while (end < size && !IsWordBreak(text[std::size_t(end)])) ++end;
    return {start, end};
}

}  // namespace pv::read
