#include "core/dict/word_lookup.h"

#include <stdexcept>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/catalogue/catalogue.h"
#include "core/dict/dictionary.h"
#include "core/utils/pali_script.h"
#include "core/utils/utf8.h"

namespace pv::dict {

namespace fs = std::filesystem;

namespace {

// At most this many form probes per look-up: a long unknown compound stops there.
constexpr int MAX_PROBES = 300;
// Compound parts shorter than this are not split off (too many false friends).
constexpr std::size_t MIN_PART = 3;

bool IsPaliLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || std::u32string_view(U"āīūṅñṭḍṇḷṁ").find(c) != std::u32string_view::npos;
}

bool IsQuote(char32_t c) { return std::u32string_view(U"'\"‘’“”`´").find(c) != std::u32string_view::npos; }

bool EndsWith(const std::u32string& word, std::u32string_view end) {
    return word.size() >= end.size() && std::u32string_view(word).substr(word.size() - end.size()) == end;
}

char32_t Short(char32_t c) {
    switch (c) {
    case U'ā':
        return U'a';
    case U'ī':
        return U'i';
    case U'ū':
        return U'u';
    default:
        return 0;
    }
}

// The spellings a stem may have had before a "ti" or a clitic was joined to it: as it stands,
// with a final nasal back to the niggahita ("tañ-ca", "tam-pi", "kusalan-ti"), and with a final
// vowel lengthened by the junction shortened again ("vadatī-ti", "cā-pi").
// A final ī or ū before the junction is most often a lengthened i or u (tiṭṭhatī-ti: tiṭṭhati),
// so that spelling comes first; a final ā most often belongs to the word (bhagavā-ti).
std::vector<std::u32string> StemSpellings(const std::u32string& stem) {
    std::vector<std::u32string> out;
    if (stem.size() < 2) return out;
    const std::u32string head = stem.substr(0, stem.size() - 1);
    const char32_t last = stem.back(), s = Short(last);
    if (s && last != U'ā') out.push_back(head + s);
    out.push_back(stem);
    if (last == U'n' || last == U'm' || last == U'ñ' || last == U'ṅ') out.push_back(head + U'ṁ');
    if (last == U'ā') out.push_back(head + s);
    return out;
}

bool IsConsonant(char32_t c) {
    return IsPaliLetter(c) && std::u32string_view(U"aāiīuūeoṁ").find(c) == std::u32string_view::npos;
}

// A second compound member written with its first consonant doubled ("-ppavattana", "-tthāna").
bool DoubledStart(const std::u32string& part) {
    if (part.size() < 3 || !IsConsonant(part[0])) return false;
    if (part[0] == part[1]) return true;
    static const std::u32string_view PLAIN = U"kgcjṭḍtdpb";
    return part[1] != U'h' && PLAIN.find(part[0]) != std::u32string_view::npos && part[2] == U'h' &&
           PLAIN.find(part[1]) != std::u32string_view::npos;
}

struct Clitic {
    std::u32string_view written;
    const char* lemmaForm;
};
constexpr Clitic CLITICS[] = {{U"ti", "ti"}, {U"yeva", "eva"}, {U"eva", "eva"}, {U"api", "api"},
                              {U"ca", "ca"}, {U"pi", "pi"},    {U"va", "va"},   {U"hi", "hi"}};

// The spellings of the stem of `word` once `clitic` (with which it ends) is cut off.
std::vector<std::u32string> CliticStemSpellings(const std::u32string& word, const Clitic& clitic) {
    std::u32string stem = word.substr(0, word.size() - clitic.written.size());
    auto spellings = StemSpellings(stem);
    // A clitic that begins with a vowel takes the stem's last vowel: tath-eva, c-eva.
    if (std::u32string_view(U"ae").find(clitic.written[0]) != std::u32string_view::npos)
        for (char32_t v : std::u32string_view(U"aāoei")) spellings.push_back(stem + v);
    return spellings;
}

// The stems of `word` with up to `clitics` clitics cut off, as SplitClitic tries them.
void AddCliticStems(const std::u32string& word, int clitics, std::vector<std::u32string>& out) {
    for (const auto& clitic : CLITICS) {
        if (!EndsWith(word, clitic.written) || word.size() < clitic.written.size() + 2) continue;
        for (auto& spelling : CliticStemSpellings(word, clitic)) {
            if (clitics > 1) AddCliticStems(spelling, clitics - 1, out);
            out.push_back(std::move(spelling));
        }
    }
}

}  // namespace

std::vector<std::string> WordCuts(std::string_view asOnPage) {
    CleanWord clean = Clean(asOnPage);
    std::vector<std::string> cuts;
    if (clean.word.empty()) return cuts;
    const std::u32string word = ToU32(clean.word);
    std::vector<std::u32string> spellings = clean.quotedTi ? StemSpellings(word) : std::vector<std::u32string>{};
    if (spellings.empty()) spellings.push_back(word);
    std::vector<std::u32string> stems;
    AddCliticStems(word, 2, stems);
    cuts.reserve(spellings.size() + stems.size());
    for (const auto& s : spellings) cuts.push_back(ToUtf8(s));
    for (const auto& s : stems) cuts.push_back(ToUtf8(s));
    return cuts;
}

std::string WithDotAbove(std::string_view text) {
    std::u32string u = ToU32(text);
    for (auto& c : u)
        if (c == U'ṃ') c = U'ṁ';
    return ToUtf8(u);
}

std::string WithDotBelow(std::string_view text) {
    std::u32string u = ToU32(text);
    for (auto& c : u)
        if (c == U'ṁ') c = U'ṃ';
    return ToUtf8(u);
}

CleanWord Clean(std::string_view asOnPage) {
    std::string roman = HasThaiScript(asOnPage) ? ThaiToRoman(asOnPage) : std::string(asOnPage);
    std::u32string u = ToU32(WithDotAbove(LowerPali(roman)));
    std::size_t begin = 0, end = u.size();
    while (begin < end && !IsPaliLetter(u[begin])) ++begin;
    while (end > begin && !IsPaliLetter(u[end - 1])) --end;
    u = u.substr(begin, end - begin);
    CleanWord clean;
    // A quotation closes with "ti" joined by a quote mark: sutan”ti, vadatī'ti.
    for (std::size_t i = u.size(); i-- > 0;)
        if (IsQuote(u[i])) {
            if (std::u32string_view(u).substr(i + 1) == U"ti") {
                clean.quotedTi = true;
                u.resize(i);
            }
            break;
        }
    std::u32string letters;
    for (char32_t c : u)
        if (IsPaliLetter(c)) letters += c;
    clean.word = ToUtf8(letters);
    return clean;
}

std::unique_ptr<WordLookup> WordLookup::Open(const fs::path& database) {
    std::unique_ptr<WordLookup> lookup(new WordLookup(database));
    std::error_code ec;
    if (!fs::is_regular_file(database, ec)) {
        lookup->problem_ = std::string(WORD_LOOKUP_NOT_INSTALLED) + ": ไม่พบ " + database.string();
        return lookup;
    }
    try {
        lookup->db_ = std::make_unique<SQLite::Database>(database.string(), SQLite::OPEN_READONLY);
        // Probes jump all over the form index: read it through a memory map, not a read per page.
        lookup->db_->exec("PRAGMA mmap_size = 268435456");
        lookup->known_ = std::make_unique<SQLite::Statement>(*lookup->db_, "SELECT 1 FROM form WHERE form = ? LIMIT 1");
        lookup->attested_ = std::make_unique<SQLite::Statement>(
            *lookup->db_, "SELECT 1 FROM form WHERE form = ? AND attested = 1 LIMIT 1");
        lookup->lemma_ = std::make_unique<SQLite::Statement>(*lookup->db_, "SELECT 1 FROM lemma WHERE word = ?");
        lookup->definitions_ = std::make_unique<SQLite::Statement>(
            *lookup->db_,
            "SELECT d.lemma, d.pos, d.construction, d.meaning, d.literal FROM form f JOIN definition d ON "
            "d.id = f.definition WHERE f.form = ? ORDER BY f.attested DESC, d.checked DESC, d.id");
        lookup->forms_ = std::make_unique<SQLite::Statement>(
            *lookup->db_,
            // "dhamma 1" and its senses "dhamma 1.01" ...: the lemmas from "dhamma 1." up to (not
            // including) "dhamma 1/", '/' being the character after '.', found through the index
            // of lemmas.
            "SELECT DISTINCT form FROM form WHERE definition IN (SELECT id FROM definition WHERE lemma = ?1 OR "
            "(lemma >= ?1 || '.' AND lemma < ?1 || '/')) ORDER BY form");
    } catch (const std::exception& e) {
        lookup->known_.reset();
        lookup->attested_.reset();
        lookup->lemma_.reset();
        lookup->definitions_.reset();
        lookup->forms_.reset();
        lookup->db_.reset();
        lookup->problem_ = std::string(WORD_LOOKUP_NOT_INSTALLED) + ": " + database.string() + ": " + e.what();
    }
    return lookup;
}

std::unique_ptr<WordLookup> WordLookup::OpenInstalled() { return Open(InstalledPath()); }

fs::path WordLookup::InstalledPath() { return Cat().resourcesDir / DPD_DB; }

WordLookup::WordLookup(fs::path path) : path_(std::move(path)) {}

WordLookup::~WordLookup() = default;

bool WordLookup::Probe(SQLite::Statement& statement, const std::string& text,
                       std::unordered_map<std::string, bool>& seen) {
    if (auto it = seen.find(text); it != seen.end()) return it->second;
    if (++probes_ > MAX_PROBES) return false;
    try {
        statement.reset();
        statement.bind(1, text);
        bool found = statement.executeStep();
        statement.reset();
        seen[text] = found;
        return found;
    } catch (const std::exception& e) {
        throw std::runtime_error("อ่าน " + path_.string() + " ไม่ได้: " + e.what());
    }
}

bool WordLookup::Known(const std::string& form) { return Probe(*known_, form, probed_); }

bool WordLookup::Attested(const std::string& form) { return Probe(*attested_, form, probedAttested_); }

bool WordLookup::IsLemma(const std::string& word) { return Probe(*lemma_, word, probedLemmas_); }

bool WordLookup::Takes(const std::string& form, bool attestedOnly) {
    return attestedOnly ? (Attested(form) || IsLemma(form)) : Known(form);
}

std::vector<WordDefinition> WordLookup::Definitions(const std::string& form) {
    std::vector<WordDefinition> found;
    try {
        definitions_->reset();
        definitions_->bind(1, form);
        while (definitions_->executeStep()) {
            std::string meaning = definitions_->getColumn(3).getString();
            if (std::string literal = definitions_->getColumn(4).getString(); !literal.empty())
                meaning += (meaning.empty() ? "lit. " : "; lit. ") + literal;
            found.push_back({form, definitions_->getColumn(0).getString(), definitions_->getColumn(1).getString(),
                             definitions_->getColumn(2).getString(), meaning});
        }
        definitions_->reset();
    } catch (const std::exception& e) {
        throw std::runtime_error("อ่าน " + path_.string() + " ไม่ได้: " + e.what());
    }
    return found;
}

std::vector<std::string> WordLookup::FormsOfWord(std::string_view word) {
    std::vector<std::string> forms;
    if (!db_ || word.empty()) return forms;
    try {
        forms_->reset();
        forms_->bind(1, std::string(word));
        while (forms_->executeStep()) forms.push_back(forms_->getColumn(0).getString());
        forms_->reset();
    } catch (const std::exception& e) {
        throw std::runtime_error("อ่าน " + path_.string() + " ไม่ได้: " + e.what());
    }
    return forms;
}

std::vector<WordDefinition> WordLookup::FirstKnown(const std::vector<std::u32string>& spellings, bool attestedOnly) {
    for (const auto& s : spellings)
        if (std::string form = ToUtf8(s); Takes(form, attestedOnly) && Known(form)) return Definitions(form);
    return {};
}

std::vector<WordDefinition> WordLookup::Resolve(const std::u32string& word, bool quotedTi, int depth,
                                                bool attestedOnly) {
    if (word.empty()) return {};
    // A compound's tail is met again at every junction tried before it: resolve it once.
    std::u32string key = word;
    key += char32_t(U'0' + depth + (quotedTi ? 10 : 0) + (attestedOnly ? 20 : 0));
    if (unresolved_.count(key)) return {};
    auto found = ResolveOnce(word, quotedTi, depth, attestedOnly);
    if (found.empty()) unresolved_.insert(std::move(key));
    return found;
}

std::vector<WordDefinition> WordLookup::SplitClitic(const std::u32string& word, int clitics, bool attestedOnly) {
    for (const auto& clitic : CLITICS) {
        if (!EndsWith(word, clitic.written) || word.size() < clitic.written.size() + 2) continue;
        auto spellings = CliticStemSpellings(word, clitic);
        auto found = FirstKnown(spellings, attestedOnly);
        // The stem may end in a clitic of its own: dhammañca-eva, written dhammañceva.
        for (std::size_t i = 0; found.empty() && clitics > 1 && i < spellings.size(); ++i)
            found = SplitClitic(spellings[i], clitics - 1, attestedOnly);
        if (found.empty()) continue;
        if (auto own = Definitions(clitic.lemmaForm); !own.empty()) {
            own.front().form = ToUtf8(clitic.written);
            found.push_back(own.front());
        }
        return found;
    }
    return {};
}

std::vector<WordDefinition> WordLookup::ResolveOnce(const std::u32string& word, bool quotedTi, int depth,
                                                    bool attestedOnly) {
    // The word as it stands (and, before a quoted "ti", its stem as written before the quote).
    std::vector<std::u32string> whole = quotedTi ? StemSpellings(word) : std::vector<std::u32string>{word};
    if (auto found = FirstKnown(whole, attestedOnly); !found.empty()) return found;

    // A "ti" or a clitic joined without a quote mark: the stem's definitions, then the clitic's.
    if (auto found = SplitClitic(word, 2, attestedOnly); !found.empty()) return found;

    // A compound: the longest first member, then the rest resolved the same way. A first member
    // stands in its dictionary form (kusala-), so those are tried before any inflected form. At
    // the junction a long vowel may join two short ones (kusala-akusala: kusalākusala) and the
    // next member's first consonant may be doubled (dhammacakka-pavattana: -ppavattana).
    if (depth <= 0 || word.size() < 2 * MIN_PART) return {};
    for (bool lemmas : {true, false}) {
        for (std::size_t at = word.size() - MIN_PART + 1; at-- > MIN_PART;) {
            const std::u32string first = word.substr(0, at), rest = word.substr(at);
            std::vector<std::pair<std::u32string, std::u32string>> tries = {{first, rest}};
            if (DoubledStart(rest)) tries.push_back({first, rest.substr(1)});
            if (char32_t s = Short(rest[0])) {
                tries.push_back({first + s, s + rest.substr(1)});
                tries.push_back({first + s, rest});
            }
            for (const auto& [head, tail] : tries) {
                const std::string member = ToUtf8(head);
                if (lemmas ? !IsLemma(member) : !(Takes(member, attestedOnly) && Known(member))) continue;
                auto found = Resolve(tail, false, depth - 1, attestedOnly);
                if (found.empty()) continue;
                auto all = Definitions(member);
                all.insert(all.end(), found.begin(), found.end());
                for (auto& d : all) d.guess = true;
                return all;
            }
        }
    }
    return {};
}

std::vector<WordDefinition> WordLookup::LookUp(std::string_view asOnPage) {
    if (!db_) return {};
    CleanWord clean = Clean(asOnPage);
    probed_.clear();
    probedAttested_.clear();
    probedLemmas_.clear();
    unresolved_.clear();
    probes_ = 0;
    // A form the dictionary knows whole (a clitic or two cut off) before any compound split; then
    // splits whose parts are all found in the texts or are dictionary words, before those with
    // parts that only the inflection patterns make.
    const std::u32string word = ToU32(clean.word);
    if (auto found = Resolve(word, clean.quotedTi, 0, false); !found.empty()) return found;
    if (auto found = Resolve(word, clean.quotedTi, 3, true); !found.empty()) return found;
    return Resolve(word, clean.quotedTi, 3, false);
}

}  // namespace pv::dict
