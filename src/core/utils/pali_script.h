// Pali in two scripts: romanised Pali (ā ī ū ṅ ñ ṭ ḍ ṇ ḷ ṃ) and Pali in Thai script (phinthu on a
// consonant without a vowel, nikhahit for the niggahita). One converter serves both directions,
// so that text made from the Roman sources reads back to the same letters. Pure functions on
// UTF-8 text, safe on any thread.
#pragma once

#include <string>
#include <string_view>

namespace pv {

// Roman to Thai script with the standard letters (ฐ ญ ํ) and Thai digits. Capitals count as
// small letters; "ṁ" counts as "ṃ"; characters that are not Pali letters or digits pass through.
std::string RomanToThai(std::string_view roman);

// Thai script to Roman (small letters, "ṃ" for the niggahita, Arabic digits). Takes the standard
// letters and the Pali glyph forms of ฐ, ญ and ํ (U+F700, U+F70F, U+F711) alike, and "ึ" as "iṃ".
// Characters that are not Pali letters pass through, so RomanToThai(ThaiToRoman(t)) == t for
// every text RomanToThai writes.
std::string ThaiToRoman(std::string_view thai);

// Whether a text holds a Thai letter (a Pali word in Thai script rather than in Roman).
bool HasThaiScript(std::string_view text);

}  // namespace pv
