// Searching for every form of a dictionary word ("@dhamma" in a query) and loose matching inside
// the search statement. A page matches a word when one of its words, cut as the word pop-up cuts
// it (punctuation, quote marks, a quoted "ti", clitics), is one of the word's forms. Both tests
// are SQL functions of the search connections, so that they combine with the LIKE tests of the
// other terms in one statement and the search reads each page once.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/search/fast_like.h"

struct sqlite3;

namespace pv::dict {
class WordLookup;
}

namespace pv::search {

// A word that the dictionary look-up does not know; the message names it.
class UnknownWord : public std::invalid_argument {
public:
    explicit UnknownWord(const std::string& word);
};

// A dictionary word and its forms: the lemma without its sense number ("dhamma 1"), and the forms
// of all its senses, romanised with "ṁ", in alphabetical order.
struct WordForms {
    std::string lemma;
    std::vector<std::string> forms;
};

// The lemma "dhamma 1.03" as the word "dhamma 1"; a lemma without a sense number as it stands.
std::string WithoutSense(std::string_view lemma);

// The dictionary word of `word` as "@" takes it: in Roman or Thai script, an inflected form (the
// word of the look-up's first definition) or a lemma with its number ("dhamma 2"). Throws
// UnknownWord when the look-up does not know it (a guessed compound split counts as not known),
// std::runtime_error when the dictionary is not installed or cannot be read.
WordForms FormsOf(dict::WordLookup& lookup, std::string_view word);
// The same with this installation's dictionary, kept per word for the process (thread-safe).
WordForms InstalledFormsOf(std::string_view word);

// The forms as written in an edition: Thai script (standard letters) or Roman with "ṃ".
std::string FormInScript(const std::string& form, bool thaiScript);

// The words of a page text as the word pop-up takes them apart: split at white space and at the
// punctuation that stands between words.
std::vector<std::string_view> PageWords(std::string_view text);

// Finds the forms of a word in page texts of one script, optionally loosely (loose_match.h).
class FormMatcher {
public:
    FormMatcher(const std::vector<std::string>& forms, bool thaiScript, bool loose);
    // Whether a word of the text is one of the forms.
    bool Matches(std::string_view text);
    // Adds the words of the text that are forms to `hits`, by the index of the form.
    void Count(std::string_view text, std::vector<int>& hits);

private:
    // The index of the form a page word is, or -1.
    int FormOf(std::string_view word);
    bool MayHold(std::string_view text);

    bool loose_;
    std::vector<std::string> keys_;  // the forms (folded when loose), sorted, with their indices
    std::vector<int> indices_;
    // Texts of the edition's script that every word holding a form contains (none: no filter).
    std::vector<TextFinder> needles_;
    // The answers for the words met so far: a page's words repeat on every other page.
    std::unordered_map<std::string, int> known_;
};

// The argument of the statement's test of an "@" term and of a loose plain term.
std::string FormsArgument(const WordForms& word, bool thaiScript, bool loose);
std::string LooseArgument(const std::string& term);
// The argument of pv_rows for a set of rows (a loose term answered by its edition's word index).
std::string RowsArgument(const std::vector<std::uint32_t>& rows);

// Installs pv_term(argument, text) and pv_rows(argument, rowid) on a connection; false when
// SQLite refuses.
bool InstallTermMatch(sqlite3* db);

// The word report of an "@" search: each form in the edition's script with the pages and the
// words that are it. Forms found come first, most hits first; then those not found.
struct FormCount {
    std::string form;
    int pages = 0, hits = 0;
};
std::vector<FormCount> CountForms(const WordForms& word, bool thaiScript, bool loose,
                                  const std::vector<std::string>& pageTexts);

}  // namespace pv::search
