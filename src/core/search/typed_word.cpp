#include "core/search/typed_word.h"

#include <array>

namespace pv::search {

namespace {
// What ends the word being typed, looking back from the query's end: blanks and the query
// language's operators ("+" joins words of a phrase, "|" alternatives, "~" an exclusion, "@" a
// dictionary word, quotes around a dictionary word), and the typographic quote marks a pasted
// quotation brings.
constexpr std::array<std::string_view, 12> STOPS = {" ", "\t", "+", "|", "~", "@", "\"", "'", "“", "”", "‘", "’"};

// The length of the stop that ends `text`, 0 when none does.
std::size_t StopAtEnd(std::string_view text) {
    for (auto stop : STOPS)
        if (text.ends_with(stop)) return stop.size();
    return 0;
}

// Where the last term (the run after the last blank) begins.
std::size_t LastTermBegin(std::string_view query) {
    const auto blank = query.find_last_of(" \t");
    return blank == std::string_view::npos ? 0 : blank + 1;
}
}  // namespace

std::optional<TypedWord> WordBeingTyped(std::string_view query) {
    std::size_t begin = query.size();
    while (begin > 0 && StopAtEnd(query.substr(0, begin)) == 0) --begin;
    // Byte by byte is safe in UTF-8: a stop's bytes match only where a whole character ends.
    if (begin == query.size()) return std::nullopt;
    std::string_view term = query.substr(LastTermBegin(query));
    while (!term.empty() && term.front() == '~') term.remove_prefix(1);
    if (term.starts_with("v:")) return std::nullopt;
    return TypedWord{begin, std::string(query.substr(begin))};
}

std::string TakeWord(std::string_view query, std::string_view word) {
    const auto typed = WordBeingTyped(query);
    std::string out(query.substr(0, typed ? typed->begin : query.size()));
    return out.append(word);
}

}  // namespace pv::search
