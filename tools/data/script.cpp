/*
 * Converts in one left-to-right scan with one character of lookahead: a recognised pair becomes a
 * single accented letter, and whatever matches no pair is copied. For example, pa~n~naa becomes
 * paññā.
 */
#include "script.h"

#include "core/utils/utf8.h"

#include <map>

namespace pv::data {

std::string VelthuisToRoman(std::string_view v) {
    // Works on bytes: the marks are ASCII, anything else (already UTF-8) passes through.
    std::string out;
    // A first estimate only: .m takes two bytes but ṃ three in UTF-8, so the string may still
    // grow.
    out.reserve(v.size());
    auto put = [&](char32_t c) { out += ToUtf8(std::u32string(1, c)); };
    static const std::map<char, char32_t> DOTS = {{'m', U'ṃ'}, {'n', U'ṇ'}, {'t', U'ṭ'}, {'d', U'ḍ'}, {'l', U'ḷ'},
                                                  {'M', U'Ṃ'}, {'N', U'Ṇ'}, {'T', U'Ṭ'}, {'D', U'Ḍ'}, {'L', U'Ḷ'}};
    for (std::size_t i = 0; i < v.size(); ++i) {
        char c = v[i];
        // At the end of the input the zero matches no rule, so a final mark is copied as it
        // stands.
        char next = i + 1 < v.size() ? v[i + 1] : '\0';
        if ((c == 'a' || c == 'i' || c == 'u') && next == c) {
            put(c == 'a' ? U'ā' : c == 'i' ? U'ī' : U'ū');
            // Steps over the pair's second letter, so aaa gives āa.
            ++i;
        } else if ((c == 'A' || c == 'I' || c == 'U') && (next == c || next == c + 32)) {
            put(c == 'A' ? U'Ā' : c == 'I' ? U'Ī' : U'Ū');
            ++i;
        } else if (c == '.' && next && DOTS.count(next)) {
            put(DOTS.at(next));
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

}  // namespace pv::data
