// The term highlighter: finds the terms in a text by n-gram tokens (every substring whose
// length lies between the shortest and the longest term), cuts the text into fragments of about
// 70 characters and picks the fragments that hold matches; MyHtmlFormatter writes them.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "core/utils/utf8.h"

namespace pv::search {

struct Match {
    std::size_t start = 0, end = 0;  // characters (code points), end exclusive
};

struct Fragment {
    std::size_t start = 0, end = 0;
    std::vector<Match> matches;
};

// Whether the terms match only as written or whatever the case of their Latin letters.
enum class LetterCase { Exact, Folded };

class Highlighter {
public:
    explicit Highlighter(std::vector<std::string> terms, std::size_t fragmentSize = 70, std::size_t maxFragments = 3,
                         LetterCase letterCase = LetterCase::Exact);
    Highlighter(std::vector<std::string> terms, LetterCase letterCase)
        : Highlighter(std::move(terms), 70, 3, letterCase) {}
    // The chosen fragments of the text, in text order.
    std::vector<Fragment> Fragments(const std::u32string& text) const;
    // The excerpts of a UTF-8 text, written by the formatter; empty when nothing matches.
    std::string Excerpts(const std::string& text, const class MyHtmlFormatter& formatter) const;

private:
    std::vector<std::u32string> terms_;
    // The terms (their places in terms_, in its order) by their first character: at a place of
    // the text only those that begin with its character can match.
    std::unordered_map<char32_t, std::vector<std::size_t>> byFirst_;
    std::size_t shortest_ = 0, longest_ = 0, fragmentSize_, maxFragments_;
    bool folded_;
};

class MyHtmlFormatter {
public:
    MyHtmlFormatter(std::string tagName = "strong", std::string attributes = "", std::string separator = "...",
                    std::string className = "match", std::string termClass = "term");
    std::string Format(const std::u32string& text, const std::vector<Fragment>& fragments) const;

private:
    std::string tag_, attributes_, separator_, className_, termClass_;
};

using pv::ToU32;
using pv::ToUtf8;
// "&", "<", ">", '"' and "'" as character references.
std::string EscapeHtml(const std::string& text);

}  // namespace pv::search
