/*
 * Reduces text to a form in which spellings differing in case, vowel length, dots or the writing
 * of nasals come out alike, and searches in that form. LooseFold serves the text and FoldQuery the
 * query; both go through Fold, which romanises Thai script first, so either script finds the
 * other. LooseFind expects text that is already folded and treats a nasal at the query's end as
 * open.
 */
#include "core/search/loose_match.h"

#include "core/utils/pali_script.h"
#include "core/utils/utf8.h"

namespace pv::search {

namespace {
// The nasals that turn into ṃ before a consonant that is not itself one of them.
constexpr std::u32string_view NASALS = U"ṅñṇnm";

char32_t Lower(char32_t c) {
    // The two strings run in parallel: a letter's place in UPPER is its place in LOWER, so
    // additions go into both at the same position.
    static const std::u32string_view UPPER = U"ĀĪŪṄṂṀÑṬḌṆḶ", LOWER = U"āīūṅṃṁñṭḍṇḷ";
    if (c >= U'A' && c <= U'Z') return c + 32;
    auto at = UPPER.find(c);
    return at == std::u32string_view::npos ? c : LOWER[at];
}

bool IsPaliConsonant(char32_t c) {
    return std::u32string_view(U"kgṅcjñṭḍṇtdnpbmyrlvshḷ").find(c) != std::u32string_view::npos;
}

bool IsPaliLetter(char32_t c) {
    return IsPaliConsonant(c) || std::u32string_view(U"aāiīuūeoṃṁŋ").find(c) != std::u32string_view::npos ||
           (c >= U'a' && c <= U'z');
}

// Drops length and dots but leaves m and ṃ apart; which of them a nasal becomes depends on the
// next letter and is settled in FoldRoman.
char32_t Plain(char32_t c) {
    switch (c) {
    case U'ā':
        return U'a';
    case U'ī':
        return U'i';
    case U'ū':
        return U'u';
    case U'ṭ':
        return U't';
    case U'ḍ':
        return U'd';
    case U'ḷ':
        return U'l';
    case U'ṁ':
    case U'ŋ':
        return U'ṃ';
    case U'ṅ':
    case U'ñ':
    case U'ṇ':
        return U'n';
    default:
        return c;
    }
}

// The code point at `at`, which moves past it; a byte that does not start a well-formed sequence
// counts as itself.
char32_t Decode(std::string_view s, std::size_t& at) {
    const auto b = static_cast<unsigned char>(s[at]);
    // The lead byte gives the length; 0 marks a byte that cannot start a sequence, such as a stray
    // continuation byte.
    const std::size_t length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (length <= 1 || at + length > s.size()) {
        ++at;
        return b;
    }
    // Keeps the payload bits of the lead byte: for three bytes the mask is 0xFF >> 4, or 0x0F.
    char32_t c = b & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(s[at + i]);
        if ((next & 0xC0) != 0x80) {
            // Moves on by one byte only, so that the byte that broke the sequence is read again as
            // a possible start.
            ++at;
            return b;
        }
        c = (c << 6) | (next & 0x3F);
    }
    at += length;
    return c;
}

// Writes without a bounds check and returns the new end; the caller provides the room.
char* Encode(char* out, char32_t c) {
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// The fold of romanised text, read and written as UTF-8 in one pass (pages are long). A folded
// character takes at most three times the bytes of the one it stands for (m as ṃ).
std::string FoldRoman(std::string_view roman) {
    std::string out(roman.size() * 3 + 4, '\0');
    char* to = out.data();
    std::size_t at = 0;
    bool have = at < roman.size();
    char32_t c = have ? Lower(Decode(roman, at)) : 0;
    while (have) {
        const bool more = at < roman.size();
        // The next character is lowered but not yet folded, since the rules below tell nasals and
        // consonants apart by their marks.
        const char32_t next = more ? Lower(Decode(roman, at)) : 0;
        if (c < 0x80 && c != U'm' && c != U'n') {
            *to++ = static_cast<char>(c);  // most of a page: letters without marks, blanks, punctuation
        } else {
            const bool nasal = NASALS.find(c) != std::u32string_view::npos;
            // "sankamati" and "saṅkamati" both give "saṃkamati". A doubled nasal stays a pair, as
            // in "dhamma", and an m before a blank or the end becomes ṃ, so "evam" equals "evaṃ".
            if (nasal && more && IsPaliConsonant(next) && NASALS.find(next) == std::u32string_view::npos)
                to = Encode(to, U'ṃ');
            else if (c == U'm' && !(more && IsPaliLetter(next)))
                to = Encode(to, U'ṃ');
            else
                to = Encode(to, Plain(c));
        }
        c = next;
        have = more;
    }
    out.resize(std::size_t(to - out.data()));
    return out;
}

// HasThaiScript, answered at memchr's speed for the romanised pages that hold no Thai at all.
bool HoldsThai(std::string_view text) {
    // Thai letters are encoded as E0 B8 or E0 B9 and a third byte. E0 alone also starts other
    // scripts, so the second byte is tested before the full check is made.
    for (std::size_t at = text.find('\xE0'); at != std::string_view::npos; at = text.find('\xE0', at + 1))
        if (at + 1 < text.size() && (text[at + 1] == '\xB8' || text[at + 1] == '\xB9')) return HasThaiScript(text);
    // EF 9C starts the private-use characters U+F700 to U+F73F; HasThaiScript decides whether they
    // count.
    return text.find("\xEF\x9C") != std::string_view::npos && HasThaiScript(text);
}

std::string Fold(std::string_view text) { return HoldsThai(text) ? FoldRoman(ThaiToRoman(text)) : FoldRoman(text); }
}  // namespace

std::string LooseFold(std::string_view text) { return Fold(text); }

LooseQuery FoldQuery(std::string_view query) {
    // Taken as code points so that pop_back removes a whole ṃ, which is three bytes in UTF-8.
    std::u32string folded = ToU32(Fold(query));
    LooseQuery q;
    // The page may go on with a letter that changes how this nasal folds. "san" becomes the stem
    // "sa" with an open nasal and so finds "saṃkamati"; a lone nasal leaves the stem empty.
    if (!folded.empty() && std::u32string_view(U"ṃmn").find(folded.back()) != std::u32string_view::npos) {
        folded.pop_back();
        q.openNasal = true;
    }
    q.stem = ToUtf8(folded);
    return q;
}

bool LooseFind(const LooseQuery& query, std::string_view foldedText) {
    if (!query.openNasal) return foldedText.find(query.stem) != std::string_view::npos;
    static const std::string_view ENDINGS[] = {"ṃ", "m", "n"};
    // Each occurrence is tried, moving by one byte, because the first may lack the nasal: "sa" in
    // "sasaṃ" matches at its second place.
    for (std::size_t at = foldedText.find(query.stem); at != std::string_view::npos;
         at = foldedText.find(query.stem, at + 1)) {
        std::string_view rest = foldedText.substr(at + query.stem.size());
        for (auto ending : ENDINGS)
            if (rest.starts_with(ending)) return true;
    }
    return false;
}

}  // namespace pv::search
