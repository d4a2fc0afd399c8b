// Ranges of a page's text that a reader selects: whole letter clusters (a Thai consonant with the
// vowel and tone signs written above and below it stays in one piece) and the word under a double
// click (Thai and Pali words carry no spaces between syllables: the run of letters between white
// space and punctuation). Offsets are in characters (code points), as in the text controls.
#pragma once

#include <string>
#include <utility>

namespace pv::read {

// A sign drawn on the letter before it (Thai vowels above and below, tone marks, phinthu,
// nikhahit and their Pali glyph forms, and combining Latin diacritics).
bool IsCombiningMark(char32_t c);

// The range [start, end) widened so that it neither starts nor ends inside a cluster.
std::pair<int, int> ExtendToClusters(const std::u32string& text, int start, int end);

// The word at a character offset: the run of letters (anything but white space and punctuation)
// around it; an empty range at the offset when it is on neither.
std::pair<int, int> WordAt(const std::u32string& text, int offset);

}  // namespace pv::read
