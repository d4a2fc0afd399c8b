// The search query language: terms, alternatives "a|b", exclusions "~a", "+" for a blank, and
// book ranges "v:1,3-4" in the five-book edition; and the SQL statements made from them, every
// value bound as a parameter.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace pv::search {

using SqlArgument = std::variant<int, std::string>;

struct Statement {
    std::string sql;
    std::vector<SqlArgument> arguments;
};

// The terms of the keywords: split at runs of white space, each "+" then a blank.
std::vector<std::string> SplitTerms(const std::string& keywords);

// Every edition but thaibt: LIKE tests of `content` (or `buddhawaj`), then the volume condition
// over the volume indices (counted from 0) when the list is not empty.
Statement PrepareStatement(const std::string& table, const std::vector<std::string>& terms,
                           const std::vector<int>& volumes, bool buddhawaj);

// thaibt (table speech): "v:" book ranges, alternatives and plain terms; no exclusions.
Statement PrepareFiveBooksStatement(const std::vector<std::string>& terms);

// The terms to highlight: "+" as a blank, split at white space, without "v:" terms, each split
// at "|" with the blank parts dropped, in standard Thai letters.
std::vector<std::string> HighlightTerms(const std::string& keywords);

// The keywords without the "v:" terms, joined by single blanks.
std::string CleanKeywords(const std::string& keywords);

}  // namespace pv::search
