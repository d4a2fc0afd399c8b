// The word a reader is typing in a query, for the words offered as it is typed: the last word of
// the query, after any operator that stands before it (a blank, "+", "|", "~", "@", a quote
// mark), and how a chosen word takes its place.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pv::search {

struct TypedWord {
    std::size_t begin = 0;  // its first byte in the query; it runs to the query's end
    std::string word;
};

// The word at the end of `query`; none when the query ends in an operator or a blank, or when its
// last term is a book range ("v:1-3"), which holds no word of the text.
std::optional<TypedWord> WordBeingTyped(std::string_view query);

// `query` with the word being typed replaced by `word`, the operators and terms before it kept;
// `query` with `word` after it when nothing is being typed.
std::string TakeWord(std::string_view query, std::string_view word);

}  // namespace pv::search
