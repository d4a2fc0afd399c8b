// The LIKE operator of the search workers' connections. The statements of the query language
// test "%text%" patterns; SQLite's own LIKE compares such a pattern character by character at
// every position of a page, which makes a search several times slower than reading the pages.
// This LIKE gives the same answer for every pattern and text: a "%text%" pattern without
// wildcards inside is a byte search (Latin letters folded as LIKE folds them, ASCII only), and
// every other pattern goes to SQLite's own matcher (sqlite3_strlike). The statement stays the
// definition of a match; only the operator's work is done differently.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

struct sqlite3;

namespace pv::search {

// Finds one fixed text in page texts: memchr on the needle's rarest byte (in both cases when it is
// a folded letter), then a comparison. With `foldAscii`, A-Z and a-z are the same letter (and
// nothing else is folded), as in LIKE.
class TextFinder {
public:
    TextFinder(std::string needle, bool foldAscii);
    // Whether the text contains the needle.
    bool In(std::string_view text);
    // Position of the first occurrence, or npos.
    std::size_t Find(std::string_view text);
    // Calls `each(position)` for the occurrences in text order, in one pass over the text (each
    // anchor byte sought once); `each` returns where to go on from, past the occurrence.
    void FindEach(std::string_view text, const std::function<std::size_t(std::size_t)>& each);

private:
    void Sample(std::string_view text);

    std::string needle_;
    bool fold_;
    std::size_t anchor_ = 0;  // the position in the needle of the byte memchr looks for
    // Byte counts of the first texts seen: the rarest needle byte in them becomes the anchor.
    std::array<std::size_t, 256> counts_{};
    std::size_t sampled_ = 0;
};

// Whether `text` is LIKE `pattern` (no ESCAPE), with the answer of SQLite's LIKE for the same
// strings. Both are read up to their first NUL, as SQLite reads them.
bool LikeMatches(std::string_view pattern, std::string_view text);

// Replaces the two-argument LIKE of the connection with the one above. Returns false when SQLite
// refuses (the connection then keeps its own LIKE, which gives the same results).
bool InstallFastLike(sqlite3* db);

}  // namespace pv::search
