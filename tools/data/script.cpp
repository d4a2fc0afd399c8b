#include "script.h"

#include "utils/utf8.h"

#include <map>

namespace pv::data {

std::string VelthuisToRoman(std::string_view v) {
    // Works on bytes: the marks are ASCII, anything else (already UTF-8) passes through.
    std::string out;
    out.reserve(v.size());
    auto put = [&](char32_t c) { out += ToUtf8(std::u32string(1, c)); };
    static const std::map<char, char32_t> dots = {{'m', U'ṃ'}, {'n', U'ṇ'}, {'t', U'ṭ'}, {'d', U'ḍ'}, {'l', U'ḷ'},
                                                  {'M', U'Ṃ'}, {'N', U'Ṇ'}, {'T', U'Ṭ'}, {'D', U'Ḍ'}, {'L', U'Ḷ'}};
    for (std::size_t i = 0; i < v.size(); ++i) {
        char c = v[i];
        char next = i + 1 < v.size() ? v[i + 1] : '\0';
        if ((c == 'a' || c == 'i' || c == 'u') && next == c) {
            put(c == 'a' ? U'ā' : c == 'i' ? U'ī' : U'ū');
            ++i;
        } else if ((c == 'A' || c == 'I' || c == 'U') && (next == c || next == c + 32)) {
            put(c == 'A' ? U'Ā' : c == 'I' ? U'Ī' : U'Ū');
            ++i;
        } else if (c == '.' && next && dots.count(next)) {
            put(dots.at(next));
            ++i;
        } else if (c == '~' && (next == 'n' || next == 'N')) {
            put(next == 'n' ? U'ñ' : U'Ñ');
            ++i;
        } else if (c == '"' && (next == 'n' || next == 'N')) {
            put(next == 'n' ? U'ṅ' : U'Ṅ');
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

namespace {
struct Consonant {
    std::u32string roman;
    char32_t thai;
};
// Aspirates first so that the longest match wins.
const Consonant CONSONANTS[] = {
    {U"kh", U'ข'}, {U"gh", U'ฆ'}, {U"ch", U'ฉ'}, {U"jh", U'ฌ'}, {U"ṭh", U'ฐ'}, {U"ḍh", U'ฒ'}, {U"th", U'ถ'},
    {U"dh", U'ธ'}, {U"ph", U'ผ'}, {U"bh", U'ภ'}, {U"k", U'ก'},  {U"g", U'ค'},  {U"ṅ", U'ง'},  {U"c", U'จ'},
    {U"j", U'ช'},  {U"ñ", U'ญ'},  {U"ṭ", U'ฏ'},  {U"ḍ", U'ฑ'},  {U"ṇ", U'ณ'},  {U"t", U'ต'},  {U"d", U'ท'},
    {U"n", U'น'},  {U"p", U'ป'},  {U"b", U'พ'},  {U"m", U'ม'},  {U"y", U'ย'},  {U"r", U'ร'},  {U"l", U'ล'},
    {U"v", U'ว'},  {U"s", U'ส'},  {U"h", U'ห'},  {U"ḷ", U'ฬ'},
};

char32_t Lower(char32_t c) {
    static const std::u32string upper = U"ĀĪŪṄṂÑṬḌṆḶ", lower = U"āīūṅṃñṭḍṇḷ";
    if (c >= U'A' && c <= U'Z') return c + 32;
    auto at = upper.find(c);
    return at == std::u32string::npos ? c : lower[at];
}

bool IsVowel(char32_t c) { return std::u32string_view(U"aāiīuūeo").find(c) != std::u32string_view::npos; }

// The dependent sign of a vowel after a consonant ("a" has none; e and o go before it).
std::u32string_view VowelSign(char32_t v) {
    switch (v) {
    case U'ā':
        return U"า";
    case U'i':
        return U"ิ";
    case U'ī':
        return U"ี";
    case U'u':
        return U"ุ";
    case U'ū':
        return U"ู";
    default:
        return U"";
    }
}
}  // namespace

std::string RomanToThai(std::string_view roman) {
    std::u32string in = ToU32(roman);
    for (auto& c : in) c = Lower(c);
    std::u32string out;
    out.reserve(in.size() * 2);
    std::size_t i = 0;
    while (i < in.size()) {
        const Consonant* match = nullptr;
        for (const auto& cons : CONSONANTS)
            if (in.compare(i, cons.roman.size(), cons.roman) == 0) {
                match = &cons;
                break;
            }
        if (match) {
            i += match->roman.size();
            char32_t v = i < in.size() ? in[i] : 0;
            if (IsVowel(v)) {
                if (v == U'e') out += U'เ';
                if (v == U'o') out += U'โ';
                out += match->thai;
                out += VowelSign(v);
                ++i;
            } else {
                out += match->thai;
                out += U'\u0E3A';  // phinthu: no vowel follows
            }
        } else if (IsVowel(in[i])) {
            char32_t v = in[i++];
            if (v == U'e') out += U'เ';
            if (v == U'o') out += U'โ';
            out += U'อ';
            out += VowelSign(v);
        } else if (in[i] == U'ṃ') {
            out += U'\u0E4D';
            ++i;
        } else if (in[i] >= U'0' && in[i] <= U'9') {
            out += char32_t(U'๐' + (in[i] - U'0'));
            ++i;
        } else {
            out += in[i++];
        }
    }
    return ToUtf8(out);
}

}  // namespace pv::data
