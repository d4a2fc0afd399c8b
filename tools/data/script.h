// Romanisation and Thai script of Pali: Velthuis to Unicode Roman, and Roman to Thai script.
#pragma once

#include <string>
#include <string_view>

namespace pv::data {

// Velthuis (aa ii uu .m .n .t .d .l ~n "n) to Unicode Roman, UTF-8 in and out.
std::string VelthuisToRoman(std::string_view velthuis);

// Unicode Roman Pali to Thai script with the standard letters (ฐ ญ ํ), phinthu on a consonant
// without a vowel, and Thai digits. Other characters pass through.
std::string RomanToThai(std::string_view roman);

// UTF-8 helpers.
std::u32string ToU32(std::string_view utf8);
std::string ToUtf8(std::u32string_view text);
// Number of code points (what the program counts as characters).
std::size_t CodePoints(std::string_view utf8);

}  // namespace pv::data
