/*
 * Converts Pali between Roman letters and Thai script by walking the code points from left to
 * right, one unit at a time, with the same consonant and vowel tables read in both directions.
 * Each converter first folds variant letters one for one, then gives the optional ScriptMap the
 * unit's start on both sides before writing the unit, and calls Finish after the last. ScriptMap
 * answers range queries by binary search over these edges. They are appended and never cleared, so
 * each conversion needs a fresh map.
 */
#include "core/utils/pali_script.h"

#include <algorithm>

#include "core/utils/utf8.h"

namespace pv {

namespace {

struct Consonant {
    std::u32string_view roman;
    char32_t thai;
};
// Aspirates first so that the longest match wins.
constexpr Consonant CONSONANTS[] = {
    {U"kh", U'ข'}, {U"gh", U'ฆ'}, {U"ch", U'ฉ'}, {U"jh", U'ฌ'}, {U"ṭh", U'ฐ'}, {U"ḍh", U'ฒ'}, {U"th", U'ถ'},
    {U"dh", U'ธ'}, {U"ph", U'ผ'}, {U"bh", U'ภ'}, {U"k", U'ก'},  {U"g", U'ค'},  {U"ṅ", U'ง'},  {U"c", U'จ'},
    {U"j", U'ช'},  {U"ñ", U'ญ'},  {U"ṭ", U'ฏ'},  {U"ḍ", U'ฑ'},  {U"ṇ", U'ณ'},  {U"t", U'ต'},  {U"d", U'ท'},
    {U"n", U'น'},  {U"p", U'ป'},  {U"b", U'พ'},  {U"m", U'ม'},  {U"y", U'ย'},  {U"r", U'ร'},  {U"l", U'ล'},
    {U"v", U'ว'},  {U"s", U'ส'},  {U"h", U'ห'},  {U"ḷ", U'ฬ'},
};

// SARA_UE is only read, never written: "กึ" gives "kiṃ", which goes back to Thai as the i sign
// followed by NIKHAHIT.
constexpr char32_t PHINTHU = U'\u0E3A', NIKHAHIT = U'\u0E4D', SARA_E = U'เ', SARA_O = U'โ', O_ANG = U'อ',
                   SARA_UE = U'\u0E36';

// UPPER and LOWER pair up by position, so a letter added to one needs its partner at the same
// place in the other. One code point gives exactly one, which keeps ScriptMap offsets true to the
// caller's text.
char32_t Lower(char32_t c) {
    static const std::u32string_view UPPER = U"ĀĪŪṄṂṀÑṬḌṆḶ", LOWER = U"āīūṅṃṃñṭḍṇḷ";
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c == U'ṁ') return U'ṃ';
    auto at = UPPER.find(c);
    return at == std::u32string_view::npos ? c : LOWER[at];
}

bool IsVowel(char32_t c) { return std::u32string_view(U"aāiīuūeo").find(c) != std::u32string_view::npos; }

// The vowels written as a dependent sign after a consonant, with their sign ("a" has none; e and
// o go before the consonant). One table, read both ways.
constexpr std::pair<char32_t, std::u32string_view> VOWEL_SIGNS[] = {
    {U'ā', U"า"}, {U'i', U"ิ"}, {U'ī', U"ี"}, {U'u', U"ุ"}, {U'ū', U"ู"}};

// Empty for e and o as well as for a: the caller has already written their sign before the
// consonant.
std::u32string_view VowelSign(char32_t v) {
    for (const auto& [vowel, sign] : VOWEL_SIGNS)
        if (vowel == v) return sign;
    return U"";
}

// The vowel of a dependent sign (0 for another character).
char32_t VowelOfSign(char32_t c) {
    for (const auto& [vowel, sign] : VOWEL_SIGNS)
        if (sign.size() == 1 && sign[0] == c) return vowel;
    return 0;
}

// The Roman letters of a Thai consonant, "" for the vowel carrier อ; none for another character.
const std::u32string_view* RomanOf(char32_t thai) {
    // Static because its address is returned; being empty but not null, it still counts as a
    // letter for the caller.
    static const std::u32string_view CARRIER;
    if (thai == O_ANG) return &CARRIER;
    for (const auto& c : CONSONANTS)
        if (c.thai == thai) return &c.roman;
    return nullptr;
}

// The Pali glyph forms as the standard letters.
char32_t Standard(char32_t c) {
    switch (c) {
    case U'\uF700':
        return U'ฐ';
    case U'\uF70F':
        return U'ญ';
    case U'\uF711':
        return NIKHAHIT;
    default:
        return c;
    }
}

}  // namespace

void ScriptMap::AddUnit(int source, int result) { edges_.emplace_back(source, result); }

// This last edge gives Map the length of both texts and closes the last unit.
void ScriptMap::Finish(int sourceLength, int resultLength) { edges_.emplace_back(sourceLength, resultLength); }

// With "dhamma" the edges are (0,0), (3,1), (4,3), (6,4). Forward, the range 1 to 4 starts inside
// "dha" and ends on the edge at 4, so it becomes 0 to 3; back again, 0 to 3 gives 0 to 4.
std::pair<int, int> ScriptMap::Map(int start, int end, bool forward) const {
    if (edges_.empty()) return {0, 0};
    auto from = [forward](const std::pair<int, int>& e) { return forward ? e.first : e.second; };
    auto to = [forward](const std::pair<int, int>& e) { return forward ? e.second : e.first; };
    const int length = from(edges_.back());
    // `start` is clamped first because it is the lower bound for `end`; a reversed range thus
    // becomes empty.
    start = std::clamp(start, 0, length);
    end = std::clamp(end, start, length);
    // The unit holding `start`: the last edge at or before it.
    auto first = std::upper_bound(edges_.begin(), edges_.end(), start,
                                  [&](int at, const std::pair<int, int>& e) { return at < from(e); });
    int mappedStart = to(*std::prev(first));
    if (end == start) return {mappedStart, mappedStart};
    // The end of the unit holding the range's last letter: the first edge at or after it.
    auto last = std::lower_bound(edges_.begin(), edges_.end(), end,
                                 [&](const std::pair<int, int>& e, int at) { return from(e) < at; });
    return {mappedStart, std::max(mappedStart, to(*last))};
}

std::string RomanToThai(std::string_view roman) { return RomanToThai(roman, nullptr); }

// A unit is a consonant with its vowel, a consonant alone, a vowel alone, or one other character.
// "buddho" gives พุ, ทฺ and โธ: the first d has no vowel after it, and "dh" is tried before "d".
std::string RomanToThai(std::string_view roman, ScriptMap* map) {
    std::u32string in = ToU32(roman);
    for (auto& c : in) c = Lower(c);
    std::u32string out;
    out.reserve(in.size() * 2);
    std::size_t i = 0;
    while (i < in.size()) {
        // Recorded before any output, so a sign written ahead of its consonant still belongs to
        // this unit.
        if (map) map->AddUnit(int(i), int(out.size()));
        const Consonant* match = nullptr;
        for (const auto& cons : CONSONANTS)
            if (std::u32string_view(in).substr(i, cons.roman.size()) == cons.roman) {
                match = &cons;
                break;
            }
        if (match) {
            i += match->roman.size();
            char32_t v = i < in.size() ? in[i] : 0;
            if (IsVowel(v)) {
                if (v == U'e') out += SARA_E;
                if (v == U'o') out += SARA_O;
                out += match->thai;
                out += VowelSign(v);
                ++i;
            } else {
                out += match->thai;
                out += PHINTHU;  // no vowel follows
            }
        } else if (IsVowel(in[i])) {
            char32_t v = in[i++];
            if (v == U'e') out += SARA_E;
            if (v == U'o') out += SARA_O;
            // A vowel with no consonant before it needs the carrier: "eva" becomes เอว.
            out += O_ANG;
            out += VowelSign(v);
        } else if (in[i] == U'ṃ') {
            out += NIKHAHIT;
            ++i;
        } else if (in[i] >= U'0' && in[i] <= U'9') {
            out += char32_t(U'๐' + (in[i] - U'0'));
            ++i;
        } else {
            out += in[i++];
        }
    }
    if (map) map->Finish(int(in.size()), int(out.size()));
    return ToUtf8(out);
}

std::string ThaiToRoman(std::string_view thai) { return ThaiToRoman(thai, nullptr); }

// A consonant with no sign carries an unwritten "a", so the branches look one character ahead to
// choose between a written vowel, no vowel and "a".
std::string ThaiToRoman(std::string_view thai, ScriptMap* map) {
    std::u32string in = ToU32(thai);
    for (auto& c : in) c = Standard(c);
    std::u32string out;
    out.reserve(in.size() * 2);
    auto at = [&](std::size_t k) { return k < in.size() ? in[k] : char32_t(0); };
    std::size_t i = 0;
    while (i < in.size()) {
        if (map) map->AddUnit(int(i), int(out.size()));
        char32_t c = in[i];
        // e and o are written before their consonant.
        char32_t leading = 0;
        // Without a consonant or carrier after it, the sign passes through unchanged.
        if ((c == SARA_E || c == SARA_O) && RomanOf(at(i + 1))) {
            leading = c == SARA_E ? U'e' : U'o';
            c = in[++i];
        }
        if (const auto* letters = RomanOf(c)) {
            out += *letters;
            char32_t next = at(i + 1);
            if (leading) {
                out += leading;
                ++i;
            } else if (next == PHINTHU && !letters->empty()) {
                i += 2;
            } else if (char32_t v = VowelOfSign(next)) {
                out += v;
                i += 2;
            } else if (next == SARA_UE) {
                out += U"iṃ";
                i += 2;
            } else {
                out += U'a';
                ++i;
            }
        } else if (c == NIKHAHIT) {
            out += U'ṃ';
            ++i;
        } else if (c >= U'๐' && c <= U'๙') {
            out += char32_t(U'0' + (c - U'๐'));
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    if (map) map->Finish(int(in.size()), int(out.size()));
    return ToUtf8(out);
}

// The ranges also take in Thai signs and digits, so "๑" alone gives true, and private-use code
// points that include the three Pali glyph forms.
bool HasThaiScript(std::string_view text) {
    for (char32_t c : ToU32(text))
        if ((c >= 0x0E01 && c <= 0x0E5B) || (c >= 0xF700 && c <= 0xF71A)) return true;
    return false;
}

}  // namespace pv
