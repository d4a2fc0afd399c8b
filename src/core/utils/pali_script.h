// Pali in two scripts: romanised Pali (ā ī ū ṅ ñ ṭ ḍ ṇ ḷ ṃ) and Pali in Thai script (phinthu on a
// consonant without a vowel, nikhahit for the niggahita). One converter serves both directions,
// so that text made from the Roman sources reads back to the same letters. Pure functions on
// UTF-8 text, safe on any thread.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pv {

// Where the letters of a converted text went: the converter turns the source into units (a
// syllable, a letter, a character passed through), each starting at a known place on both sides.
// Places are code point offsets, end-exclusive ranges. A place inside a unit goes to the unit's
// start, the end of a range to the unit's end, so that a range covers at least the letters it
// covered before and a round trip gives the range back when it ran on unit edges; an empty range
// stays empty.
class ScriptMap {
public:
    // A unit starts at `source` in the source and at `result` in the result (both ascending).
    void AddUnit(int source, int result);
    // The end of both texts.
    void Finish(int sourceLength, int resultLength);

    std::pair<int, int> ToResult(int start, int end) const { return Map(start, end, true); }
    std::pair<int, int> ToSource(int start, int end) const { return Map(start, end, false); }
    int SourceLength() const { return edges_.empty() ? 0 : edges_.back().first; }
    int ResultLength() const { return edges_.empty() ? 0 : edges_.back().second; }

private:
    std::pair<int, int> Map(int start, int end, bool forward) const;
    // (source, result) at every unit's start, then the two ends.
    std::vector<std::pair<int, int>> edges_;
};

// Roman to Thai script with the standard letters (ฐ ญ ํ) and Thai digits. Capitals count as
// small letters; "ṁ" counts as "ṃ"; characters that are not Pali letters or digits pass through.
std::string RomanToThai(std::string_view roman);
// The same, telling where each letter went (when `map` is given).
std::string RomanToThai(std::string_view roman, ScriptMap* map);

// Thai script to Roman (small letters, "ṃ" for the niggahita, Arabic digits). Takes the standard
// letters and the Pali glyph forms of ฐ, ญ and ํ (U+F700, U+F70F, U+F711) alike, and "ึ" as "iṃ".
// Characters that are not Pali letters pass through, so RomanToThai(ThaiToRoman(t)) == t for
// every text RomanToThai writes.
std::string ThaiToRoman(std::string_view thai);
std::string ThaiToRoman(std::string_view thai, ScriptMap* map);

// Whether a text holds a Thai letter (a Pali word in Thai script rather than in Roman).
bool HasThaiScript(std::string_view text);

}  // namespace pv
