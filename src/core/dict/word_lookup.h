// Word look-up: what a Pali word on a page is, whatever its inflection. Reads dpd.sqlite (made by
// the data builder from the Digital Pali Dictionary) and answers for a word as it stands on any
// page, in Thai script or romanised: every definition its form can belong to, most likely first,
// and, where the form is unknown, those of its parts once a clitic, a quotation "ti" or a compound
// junction is split off. No window code; one thread at a time.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace pv::dict {

inline constexpr const char* DPD_DB = "dpd.sqlite";

// The tables of dpd.sqlite. A form row ties a spelling to a definition; `attested` marks the forms
// found in the dictionary's texts (the others are made from the inflection patterns); `checked`
// marks a meaning checked against a text. `lemma` holds the dictionary words without their
// homonym numbers ("dhamma"): the forms a compound's first member takes.
inline constexpr const char* DPD_SCHEMA =
    "CREATE TABLE definition (id INTEGER PRIMARY KEY, key TEXT NOT NULL, lemma TEXT NOT NULL, pos TEXT NOT NULL, "
    "pattern TEXT NOT NULL, construction TEXT NOT NULL, stem TEXT NOT NULL, meaning TEXT NOT NULL, "
    "literal TEXT NOT NULL, checked INTEGER NOT NULL);"
    "CREATE TABLE form (form TEXT NOT NULL, definition INTEGER NOT NULL, attested INTEGER NOT NULL, "
    "PRIMARY KEY (form, definition)) WITHOUT ROWID;"
    "CREATE TABLE lemma (word TEXT PRIMARY KEY) WITHOUT ROWID;"
    "CREATE TABLE about (key TEXT PRIMARY KEY, value TEXT NOT NULL);";

// The data's own licence, kept apart from the program's.
inline constexpr const char* DPD_LICENCE =
    "Digital Pāḷi Dictionary (DPD), https://digitalpalidictionary.github.io, licensed under Creative Commons "
    "Attribution-NonCommercial 4.0 International (CC BY-NC 4.0); packaged as @sc-voice/ms-dpd and "
    "@sc-voice/ms-dpd-en.";

// What the user sees when dpd.sqlite is not in the data folder.
inline constexpr const char* WORD_LOOKUP_NOT_INSTALLED = "ยังไม่ได้ติดตั้งข้อมูลค้นคำบาลี (DPD)";

// The two spellings of the niggahita: "ṁ" (the dictionary's) and "ṃ" (our texts').
std::string WithDotAbove(std::string_view text);
std::string WithDotBelow(std::string_view text);

// One definition a word can belong to: the form that matched, DPD's lemma as it stands
// ("dhamma 1.01"), part of speech, construction and meaning.
struct WordDefinition {
    std::string form, lemma, pos, construction, meaning;
    // A part of a compound that the look-up split at a junction it guessed: the reader is told.
    bool guess = false;
    bool operator==(const WordDefinition&) const = default;
};

// A word as the look-up reads it: romanised, small letters, "ṁ", without the punctuation, quote
// marks and digits around it; a quoted "ti" after it ("sutan”ti", "วทตี'ติ") is cut off and
// `quotedTi` set.
struct CleanWord {
    std::string word;
    bool quotedTi = false;
};
CleanWord Clean(std::string_view asOnPage);

// The spellings a word as it stands on a page is read as, as the look-up cuts it: the cleaned
// word (or, before a quoted "ti", its stem's spellings), then the stems left once one or two
// clitics (ca, pi, va, eva, ti, hi, ...) are cut off, each in the spellings it may have had before
// the junction. Romanised, small letters, "ṁ"; empty for a text without Pali letters.
std::vector<std::string> WordCuts(std::string_view asOnPage);

class WordLookup {
public:
    // Opens dpd.sqlite read-only; never throws. A missing or unusable file leaves a Problem() and
    // look-ups that find nothing.
    static std::unique_ptr<WordLookup> Open(const std::filesystem::path& database);
    // The look-up of this installation (dpd.sqlite in the resources folder, InstalledPath()).
    static std::unique_ptr<WordLookup> OpenInstalled();
    static std::filesystem::path InstalledPath();
    ~WordLookup();
    WordLookup(const WordLookup&) = delete;
    WordLookup& operator=(const WordLookup&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // Why look-up cannot be used, for the user; empty when it can.
    const std::string& Problem() const { return problem_; }

    // The definitions of a word as it stands on a page, most likely first; empty when nothing is
    // found. Throws std::runtime_error when a query fails on a damaged file.
    std::vector<WordDefinition> LookUp(std::string_view asOnPage);
    // Every form of the dictionary word `word` ("dhamma 1": the definitions "dhamma 1" and
    // "dhamma 1.01", "dhamma 1.02" ..., all its senses), romanised with "ṁ", each once, in
    // alphabetical order; empty for a word the dictionary does not have. Throws like LookUp.
    std::vector<std::string> FormsOfWord(std::string_view word);

private:
    explicit WordLookup(std::filesystem::path path);
    bool Known(const std::string& form);
    bool Attested(const std::string& form);
    bool IsLemma(const std::string& word);
    // A compound member or part: in the first pass one found in the texts or a dictionary word;
    // in the second any form the inflection patterns make.
    bool Takes(const std::string& form, bool attestedOnly);
    bool Probe(SQLite::Statement& statement, const std::string& text, std::unordered_map<std::string, bool>& seen);
    std::vector<WordDefinition> Definitions(const std::string& form);
    // The definitions of a whole word, of its stem once a "ti" or clitic is cut off, or of the
    // parts of a compound (depth: how many more junctions may be split).
    std::vector<WordDefinition> Resolve(const std::u32string& word, bool quotedTi, int depth, bool attestedOnly);
    std::vector<WordDefinition> ResolveOnce(const std::u32string& word, bool quotedTi, int depth, bool attestedOnly);
    // A "ti" or a clitic joined to a stem, itself perhaps with a clitic (dhammañ-c-eva).
    std::vector<WordDefinition> SplitClitic(const std::u32string& word, int clitics, bool attestedOnly);
    std::vector<WordDefinition> FirstKnown(const std::vector<std::u32string>& spellings, bool attestedOnly = false);

    std::filesystem::path path_;
    std::string problem_;
    std::unique_ptr<SQLite::Database> db_;
    std::unique_ptr<SQLite::Statement> known_, attested_, lemma_, definitions_, forms_;
    // Answers of the current look-up: a compound is probed at many junctions.
    std::unordered_map<std::string, bool> probed_, probedAttested_, probedLemmas_;
    std::unordered_set<std::u32string> unresolved_;
    int probes_ = 0;
};

}  // namespace pv::dict
