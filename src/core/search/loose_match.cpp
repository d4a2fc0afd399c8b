#include "core/search/loose_match.h"

#include "core/utils/pali_script.h"
#include "core/utils/utf8.h"

namespace pv::search {

namespace {
constexpr std::u32string_view NASALS = U"ṅñṇnm";

char32_t Lower(char32_t c) {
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

std::u32string Fold(std::string_view text) {
    std::u32string u = ToU32(HasThaiScript(text) ? ThaiToRoman(text) : std::string(text));
    for (auto& c : u) c = Lower(c);
    std::u32string out;
    out.reserve(u.size());
    for (std::size_t i = 0; i < u.size(); ++i) {
        const char32_t c = u[i], next = i + 1 < u.size() ? u[i + 1] : 0;
        const bool nasal = NASALS.find(c) != std::u32string_view::npos;
        if (nasal && IsPaliConsonant(next) && NASALS.find(next) == std::u32string_view::npos)
            out += U'ṃ';
        else if (c == U'm' && !IsPaliLetter(next))
            out += U'ṃ';
        else
            out += Plain(c);
    }
    return out;
}
}  // namespace

std::string LooseFold(std::string_view text) { return ToUtf8(Fold(text)); }

LooseQuery FoldQuery(std::string_view query) {
    std::u32string folded = Fold(query);
    LooseQuery q;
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
    for (std::size_t at = foldedText.find(query.stem); at != std::string_view::npos;
         at = foldedText.find(query.stem, at + 1)) {
        std::string_view rest = foldedText.substr(at + query.stem.size());
        for (auto ending : ENDINGS)
            if (rest.starts_with(ending)) return true;
    }
    return false;
}

}  // namespace pv::search
