// The search query language: terms, alternatives "a|b", exclusions "~a", "+" for a blank, and
// book ranges "v:1,3-4" in the five-book edition; and the SQL statements made from them, every
// value bound as a parameter.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pv::search {

using SqlArgument = std::variant<int, std::string>;

struct Statement {
    std::string sql;
    std::vector<SqlArgument> arguments;
};

// The terms of the keywords: split at runs of white space, each "+" then a blank. A dictionary
// word in quotes after "@" (@"dhamma 2") is one term, the quotes dropped.
std::vector<std::string> SplitTerms(const std::string& keywords);

// Whether a term (or an alternative of one) is a dictionary word: "@" and the word.
bool IsWordTerm(std::string_view term);

// How terms match beyond LIKE: a dictionary word ("@WORD") by the test of its forms, and with
// `loose` every other term by loose matching (word_forms.h). `wordArgument` gives the argument of
// a word's test (it may throw for an unknown word).
// `countedWordArgument`, when given, makes the argument of the first "@" term on the page text
// that is not excluded (the word of the search's word report, FirstWordTerm), tested with
// pv_term(?, content, rowid), which counts the word's forms on every page it tests.
// `looseRows` may answer a loose term on the page text by the rows that match it (the argument of
// pv_rows(?, rowid), word_forms.h RowsArgument); none: the term is tested on each page's text.
struct TermMatching {
    bool loose = false;
    std::function<std::string(const std::string& word)> wordArgument;
    std::function<std::optional<std::string>(const std::string& term)> looseRows{};
    std::function<std::string(const std::string& word)> countedWordArgument{};
};

// The first "@" term of a query that is not excluded, without its "@": the word of the search's
// word report; empty when it has none.
std::string FirstWordTerm(const std::string& keywords);

// Every edition but thaibt: LIKE tests of `content` (or `buddhawaj`), then the volume condition
// over the volume indices (counted from 0) when the list is not empty. Without a matching (or
// with one that is not loose, for keywords without "@" terms) the statement is the LIKE one.
Statement PrepareStatement(const std::string& table, const std::vector<std::string>& terms,
                           const std::vector<int>& volumes, bool buddhawaj, const TermMatching* matching = nullptr);

// thaibt (table speech): "v:" book ranges, alternatives and plain terms; no exclusions.
Statement PrepareFiveBooksStatement(const std::vector<std::string>& terms, const TermMatching* matching = nullptr);

// The terms to highlight: "+" as a blank, split at white space, without "v:" terms, each split
// at "|" with the blank parts dropped, in standard Thai letters. A dictionary word stands for
// its forms in both scripts (`forms` gives them; none when it is empty or throws).
std::vector<std::string> HighlightTerms(const std::string& keywords,
                                        const std::function<std::vector<std::string>(const std::string&)>& forms);
std::vector<std::string> HighlightTerms(const std::string& keywords);

// The keywords without the "v:" terms, joined by single blanks.
std::string CleanKeywords(const std::string& keywords);

}  // namespace pv::search
