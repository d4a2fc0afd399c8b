#include "core/search/fast_like.h"

#include <algorithm>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <sqlite3.h>

#include "core/utils/utf8.h"

namespace pv::search {

namespace {
// Bytes of text counted before the anchor is fixed: enough pages to know which bytes are rare.
constexpr std::size_t SAMPLE_BYTES = 64 * 1024;

inline unsigned char FoldAscii(unsigned char c) { return static_cast<unsigned>(c - 'A') < 26u ? c | 0x20 : c; }

bool HasAsciiLetter(std::string_view s) {
    for (unsigned char c : s)
        if (static_cast<unsigned>(FoldAscii(c) - 'a') < 26u) return true;
    return false;
}

// SQLite reads U+FFFD, U+FFFE and U+FFFF in a pattern, and malformed bytes in a text, all as
// U+FFFD: a needle with one of them is left to SQLite's matcher.
bool HasReplacementCharacter(std::string_view s) {
    for (std::size_t at = s.find("\xEF\xBF"); at != std::string_view::npos; at = s.find("\xEF\xBF", at + 1))
        if (at + 2 < s.size() && static_cast<unsigned char>(s[at + 2]) >= 0xBD) return true;
    return false;
}

// One pattern of a statement, prepared once and kept by SQLite beside the pattern's argument.
class CompiledPattern {
public:
    explicit CompiledPattern(std::string_view pattern) : pattern_(pattern.substr(0, pattern.find('\0'))) {
        std::string_view p = pattern_;
        if (p.size() < 2 || p.front() != '%' || p.back() != '%') return;
        std::string_view body = p.substr(1, p.size() - 2);
        if (body.find_first_of("%_") != std::string_view::npos || !IsValidUtf8(body) || HasReplacementCharacter(body))
            return;
        finder_ = std::make_unique<TextFinder>(std::string(body), HasAsciiLetter(body));
        needleSize_ = body.size();
    }

    // `text` ends with a NUL (SQLite's text values and std::string do).
    bool Matches(std::string_view text) {
        if (!finder_) return SqliteLike(text);
        std::size_t at = finder_->Find(text);
        if (at == std::string_view::npos) return false;
        std::size_t end = at + needleSize_;
        // SQLite's matcher stops at a NUL, and reads a continuation byte after the match as part
        // of the match's last character: in such (malformed) text it decides.
        if (std::memchr(text.data(), '\0', end) != nullptr ||
            (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80))
            return SqliteLike(text);
        return true;
    }

private:
    bool SqliteLike(std::string_view text) const { return sqlite3_strlike(pattern_.c_str(), text.data(), 0) == 0; }

    std::string pattern_;
    std::unique_ptr<TextFinder> finder_;  // nullptr: SQLite's matcher
    std::size_t needleSize_ = 0;
};

void DeletePattern(void* pattern) { delete static_cast<CompiledPattern*>(pattern); }

// like(pattern, text), in the steps of SQLite's own LIKE function: blobs (when SQLite was built
// not to match them), the pattern length limit, NULL for a NULL argument, then the match.
void FastLike(sqlite3_context* context, int, sqlite3_value** argv) {
    static const bool BLOBS_NEVER_MATCH = sqlite3_compileoption_used("LIKE_DOESNT_MATCH_BLOBS") != 0;
    if (BLOBS_NEVER_MATCH &&
        (sqlite3_value_type(argv[0]) == SQLITE_BLOB || sqlite3_value_type(argv[1]) == SQLITE_BLOB)) {
        sqlite3_result_int(context, 0);
        return;
    }
    int patternBytes = sqlite3_value_bytes(argv[0]);
    if (patternBytes > sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    const auto* pattern = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    if (!pattern || !text) return;  // NULL
    std::string_view textView(text, std::size_t(sqlite3_value_bytes(argv[1])));
    if (auto* compiled = static_cast<CompiledPattern*>(sqlite3_get_auxdata(context, 0))) {
        sqlite3_result_int(context, compiled->Matches(textView));
        return;
    }
    auto compiled = std::make_unique<CompiledPattern>(std::string_view(pattern, std::strlen(pattern)));
    sqlite3_result_int(context, compiled->Matches(textView));
    // SQLite keeps it while the argument stays the same (a bound pattern: the whole statement).
    sqlite3_set_auxdata(context, 0, compiled.release(), DeletePattern);
}
}  // namespace

TextFinder::TextFinder(std::string needle, bool foldAscii) : needle_(std::move(needle)), fold_(foldAscii) {
    if (fold_)
        for (char& c : needle_) c = static_cast<char>(FoldAscii(static_cast<unsigned char>(c)));
    anchor_ = needle_.empty() ? 0 : needle_.size() - 1;
}

bool TextFinder::In(std::string_view text) { return Find(text) != std::string_view::npos; }

void TextFinder::Sample(std::string_view text) {
    std::size_t take = std::min(text.size(), SAMPLE_BYTES - sampled_);
    for (std::size_t i = 0; i < take; ++i) ++counts_[fold_ ? FoldAscii(text[i]) : static_cast<unsigned char>(text[i])];
    sampled_ += take;
    for (std::size_t i = needle_.size(); i-- > 0;)
        if (counts_[static_cast<unsigned char>(needle_[i])] < counts_[static_cast<unsigned char>(needle_[anchor_])])
            anchor_ = i;
}

std::size_t TextFinder::Find(std::string_view text) {
    std::size_t found = std::string_view::npos;
    FindEach(text, [&found](std::size_t at) {
        found = at;
        return std::string_view::npos;
    });
    return found;
}

void TextFinder::FindEach(std::string_view text, const std::function<std::size_t(std::size_t)>& each) {
    if (sampled_ < SAMPLE_BYTES && !needle_.empty()) Sample(text);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size(), length = needle_.size();
    if (length == 0) {
        each(0);
        return;
    }
    if (size < length) return;
    const auto* needle = reinterpret_cast<const unsigned char*>(needle_.data());
    auto matchesAt = [&](const unsigned char* start) {
        if (!fold_) return std::memcmp(start, needle, length) == 0;
        for (std::size_t i = 0; i < length; ++i)
            if (FoldAscii(start[i]) != needle[i]) return false;
        return true;
    };
#if defined(__SSE2__)
    if (length >= 2) {
        // Sixteen places at a time: where the anchor byte and one more byte of the needle (the first,
        // else the last) both stand, a folded letter taken in either case ("d" | 0x20 is "d" for "D"
        // and "d" alone). In Roman text a letter's memchr stops every few bytes; this does not.
        const std::size_t a = anchor_, b = anchor_ == 0 ? length - 1 : 0;
        auto folds = [this](unsigned char c) { return fold_ && static_cast<unsigned>(c - 'a') < 26u; };
        const __m128i wantA = _mm_set1_epi8(static_cast<char>(needle[a])),
                      wantB = _mm_set1_epi8(static_cast<char>(needle[b])),
                      foldA = _mm_set1_epi8(folds(needle[a]) ? 0x20 : 0),
                      foldB = _mm_set1_epi8(folds(needle[b]) ? 0x20 : 0);
        std::size_t resume = 0, p = 0;
        auto candidate = [&](std::size_t at) {  // false: stop
            if (at < resume || !matchesAt(bytes + at)) return true;
            const std::size_t goOn = each(at);
            if (goOn >= size) return false;
            resume = std::max(goOn, at + 1);
            return true;
        };
        for (; p + 15 + length <= size; p += 16) {
            const __m128i atA = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + p + a));
            const __m128i atB = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + p + b));
            auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
                _mm_cmpeq_epi8(_mm_or_si128(atA, foldA), wantA), _mm_cmpeq_epi8(_mm_or_si128(atB, foldB), wantB))));
            for (; mask; mask &= mask - 1)
                if (!candidate(p + unsigned(__builtin_ctz(mask)))) return;
        }
        for (; p + length <= size; ++p)
            if (!candidate(p)) return;
        return;
    }
#endif
    // The anchor byte in each of its forms (a folded letter has two), each found by memchr; the
    // candidates are tried in text order.
    const unsigned char lower = needle[anchor_];
    const unsigned char upper =
        fold_ && static_cast<unsigned>(lower - 'a') < 26u ? static_cast<unsigned char>(lower - 0x20) : lower;
    const unsigned char* from = bytes + anchor_;
    const unsigned char* last = bytes + (size - length) + anchor_;  // the last place the anchor can be
    auto next = [&](const unsigned char* at, unsigned char byte) -> const unsigned char* {
        if (at > last) return nullptr;
        return static_cast<const unsigned char*>(std::memchr(at, byte, std::size_t(last - at) + 1));
    };
    const unsigned char* nextLower = next(from, lower);
    const unsigned char* nextUpper = upper == lower ? nullptr : next(from, upper);
    // Candidates before `resume` (inside an occurrence already handed out) are passed over.
    const unsigned char* resume = bytes;
    while (nextLower || nextUpper) {
        bool takeLower = nextLower && (!nextUpper || nextLower < nextUpper);
        const unsigned char* hit = takeLower ? nextLower : nextUpper;
        if (hit - anchor_ >= resume && matchesAt(hit - anchor_)) {
            const std::size_t at = std::size_t(hit - anchor_ - bytes), goOn = each(at);
            if (goOn >= size) return;
            resume = bytes + std::max(goOn, at + 1);
        }
        if (takeLower)
            nextLower = next(std::max(hit + 1, resume + anchor_), lower);
        else
            nextUpper = next(std::max(hit + 1, resume + anchor_), upper);
    }
}

bool LikeMatches(std::string_view pattern, std::string_view text) {
    std::string ownText(text);  // NUL-terminated for SQLite's matcher
    CompiledPattern compiled(pattern);
    return compiled.Matches(ownText);
}

bool InstallFastLike(sqlite3* db) {
    return sqlite3_create_function_v2(db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, FastLike, nullptr,
                                      nullptr, nullptr) == SQLITE_OK;
}

}  // namespace pv::search
