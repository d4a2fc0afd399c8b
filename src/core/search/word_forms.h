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
    // The answers for the words met so far: a page's words repeat on every other page. Looked up
    // by the page's own bytes.
    struct WordHash {
        using is_transparent = void;  // NOLINT(readability-identifier-naming): the standard library's name
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::unordered_map<std::string, int, WordHash, std::equal_to<>> known_;
};

// The argument of the statement's test of an "@" term and of a loose plain term.
std::string FormsArgument(const WordForms& word, bool thaiScript, bool loose);
std::string LooseArgument(const std::string& term);
// The argument of pv_rows for a set of rows (a loose term answered by its edition's word index).
std::string RowsArgument(const std::vector<std::uint32_t>& rows);

// The argument of an "@" term whose test also counts its forms on every page it tests, into the
// connection's tally (pv_term(?, content, rowid), InstallFormTally).
std::string CountedArgument(std::string formsArgument);
bool IsCountedArgument(std::string_view argument);

// The hits of each form of a dictionary word on the pages a search tested, by row: the word
// report of the search is counted while its pages are read for it, not read a second time.
class FormTally {
public:
    // `hits` by the index of the form; a page without any is kept too (tested, none found).
    void Add(std::int64_t row, const std::vector<int>& hits);
    // Calls `each(form, hits)` for the forms found on the row; false when the row was not tested.
    template <class Each>
    bool ForEach(std::int64_t row, Each&& each) const;
    std::size_t Rows() const { return rows_.size(); }
    // Makes ForEach of any row fast; call it after the last Add.
    void Finish();

private:
    std::vector<std::int64_t> rows_;
    std::vector<std::uint32_t> starts_;                          // of each row in hits_, then the end
    std::vector<std::pair<std::uint32_t, std::uint32_t>> hits_;  // form, hits
    std::unordered_map<std::int64_t, std::uint32_t> at_;         // row -> its index
};

// Installs pv_term(argument, text) and pv_rows(argument, rowid) on a connection; false when
// SQLite refuses.
bool InstallTermMatch(sqlite3* db);
// Installs pv_term(argument, text, rowid), which counts a counted argument's forms into `tally`
// (kept by the caller while the connection runs statements); false when SQLite refuses.
bool InstallFormTally(sqlite3* db, FormTally* tally);

// The word report of an "@" search: each form in the edition's script with the pages and the
// words that are it. Forms found come first, most hits first; then those not found.
struct FormCount {
    std::string form;
    int pages = 0, hits = 0;
};
std::vector<FormCount> CountForms(const WordForms& word, bool thaiScript, bool loose,
                                  const std::vector<std::string>& pageTexts);
// The report of the word of an "@" search (the first "@" term of its query).
struct WordReport {
    std::string lemma;
    std::vector<FormCount> counts;
};
// Forms found first, most hits first (in the word's order among equals); then those not found.
void SortCounts(std::vector<FormCount>& counts);

template <class Each>
bool FormTally::ForEach(std::int64_t row, Each&& each) const {
    auto it = at_.find(row);
    if (it == at_.end()) return false;
    for (auto i = starts_[it->second]; i < starts_[it->second + 1]; ++i) each(hits_[i].first, hits_[i].second);
    return true;
}

}  // namespace pv::search
