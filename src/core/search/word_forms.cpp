#include "core/search/word_forms.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>

#include <sqlite3.h>

#include "core/dict/word_lookup.h"
#include "core/search/loose_match.h"
#include "core/utils/pali_script.h"
#include "core/utils/utf8.h"

namespace pv::search {

namespace {
std::string WithDotBelowOf(const std::string& text) { return dict::WithDotBelow(text); }

// White space and the ASCII punctuation that stands between words.
constexpr std::array<bool, 128> ASCII_SEPARATORS = [] {
    std::array<bool, 128> table{};
    for (char c : std::string_view(" \t\n\r\f\v,;.:?!()[]{}/")) table[std::size_t(c)] = true;
    return table;
}();

// The bytes of the separator that starts at `at`, 0 when none: white space and the punctuation
// that stands between words. Quote marks are not among them: a quoted "ti" belongs to its word.
std::size_t SeparatorAt(std::string_view text, std::size_t at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) return ASCII_SEPARATORS[c] ? 1 : 0;
    if (c == 0xE2 && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x80) {
        const unsigned char last = static_cast<unsigned char>(text[at + 2]);
        if (last == 0x93 || last == 0x94 || last == 0xA6) return 3;  // – — …
    }
    if (c == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0xA0) return 2;
    return 0;
}

// Whether a separator ends just before `at` (the backward view of SeparatorAt).
bool SeparatorEndsAt(std::string_view text, std::size_t at) {
    const unsigned char c = static_cast<unsigned char>(text[at - 1]);
    if (c < 0x80) return ASCII_SEPARATORS[c];
    if (c == 0xA0) return at >= 2 && SeparatorAt(text, at - 2) == 2;
    if (c == 0x93 || c == 0x94 || c == 0xA6) return at >= 3 && SeparatorAt(text, at - 3) == 3;
    return false;
}

// The word around byte `at`: from the end of the separator before it to the separator after it.
std::pair<std::size_t, std::size_t> WordAround(std::string_view text, std::size_t at) {
    std::size_t begin = at;
    while (begin > 0 && !SeparatorEndsAt(text, begin)) --begin;
    std::size_t end = at;
    while (end < text.size() && SeparatorAt(text, end) == 0) ++end;
    return {begin, end};
}

bool IsRomanConsonant(char32_t c) {
    return std::u32string_view(U"kgṅcjñṭḍṇtdnpbmyrlvsḷ").find(c) != std::u32string_view::npos;
}

// A text that every spelling of the form on a page contains, whatever the junction with a
// clitic does to its end: the form up to its last consonant (an aspirate's h stays with its
// consonant), in the edition's script. Empty when the form is too short for one.
std::string NeedleOf(const std::string& form, bool thaiScript) {
    const std::u32string u = ToU32(WithDotBelowOf(form));
    std::size_t cut = 0;
    for (std::size_t k = u.size(); k-- > 1;)
        if (IsRomanConsonant(u[k])) {
            cut = k;
            break;
        }
    if (cut == 0) return {};
    std::u32string head = u.substr(0, cut);
    if (thaiScript) return RomanToThai(ToUtf8(head));
    // A capital at the start of a sentence: the first letter is left out unless it is ASCII
    // (the finder folds ASCII capitals).
    if (head[0] >= 0x80) head.erase(0, 1);
    return head.size() >= 2 ? ToUtf8(head) : std::string();
}
}  // namespace

UnknownWord::UnknownWord(const std::string& word)
    : std::invalid_argument("ไม่พบคำ \"" + word + "\" ในพจนานุกรมบาลี (DPD)") {}

std::string WithoutSense(std::string_view lemma) {
    const auto space = lemma.rfind(' ');
    if (space == std::string_view::npos) return std::string(lemma);
    const auto dot = lemma.find('.', space);
    return std::string(lemma.substr(0, dot));
}

WordForms FormsOf(dict::WordLookup& lookup, std::string_view word) {
    if (!lookup.Problem().empty()) throw std::runtime_error(lookup.Problem());
    // The word as the dictionary writes it: romanised, small letters, "ṁ".
    std::string roman = HasThaiScript(word) ? ThaiToRoman(word) : std::string(word);
    std::u32string u = ToU32(dict::WithDotAbove(roman));
    for (auto& c : u) {
        static const std::u32string_view UPPER = U"ĀĪŪṄṂṀÑṬḌṆḶ", LOWER = U"āīūṅṁṁñṭḍṇḷ";
        if (c >= U'A' && c <= U'Z') c += 32;
        if (auto at = UPPER.find(c); at != std::u32string_view::npos) c = LOWER[at];
    }
    std::string written = ToUtf8(u);
    while (!written.empty() && written.back() == ' ') written.pop_back();
    while (!written.empty() && written.front() == ' ') written.erase(0, 1);
    if (written.empty()) throw UnknownWord(std::string(word));
    WordForms result;
    // A lemma with its number ("dhamma 2") names the dictionary word itself.
    if (written.find(' ') != std::string::npos) {
        result.lemma = WithoutSense(written);
    } else {
        auto definitions = lookup.LookUp(written);
        if (definitions.empty() || definitions.front().guess) throw UnknownWord(std::string(word));
        result.lemma = WithoutSense(definitions.front().lemma);
    }
    // The dictionary spells some forms with "ṃ" as well as "ṁ": one form each.
    for (const auto& form : lookup.FormsOfWord(result.lemma)) result.forms.push_back(dict::WithDotAbove(form));
    std::sort(result.forms.begin(), result.forms.end());
    result.forms.erase(std::unique(result.forms.begin(), result.forms.end()), result.forms.end());
    if (result.forms.empty()) throw UnknownWord(std::string(word));
    return result;
}

WordForms InstalledFormsOf(std::string_view word) {
    static std::mutex mutex;
    static std::filesystem::path openPath;
    static std::unique_ptr<dict::WordLookup> lookup;
    static std::map<std::string, WordForms, std::less<>> known;
    std::lock_guard lock(mutex);
    // A catalogue of another data folder (the tests load several) has a dictionary of its own.
    auto path = dict::WordLookup::InstalledPath();
    if (!lookup || path != openPath) {
        lookup = dict::WordLookup::Open(path);
        openPath = path;
        known.clear();
    }
    if (auto it = known.find(word); it != known.end()) return it->second;
    WordForms forms = FormsOf(*lookup, word);
    known.emplace(std::string(word), forms);
    return forms;
}

std::string FormInScript(const std::string& form, bool thaiScript) {
    return thaiScript ? RomanToThai(form) : dict::WithDotBelow(form);
}

std::vector<std::string_view> PageWords(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < text.size()) {
        if (std::size_t skip = SeparatorAt(text, at)) {
            at += skip;
            continue;
        }
        auto [begin, end] = WordAround(text, at);
        words.push_back(text.substr(begin, end - begin));
        at = end;
    }
    return words;
}

FormMatcher::FormMatcher(const std::vector<std::string>& forms, bool thaiScript, bool loose) : loose_(loose) {
    std::vector<std::pair<std::string, int>> keyed;
    for (std::size_t i = 0; i < forms.size(); ++i) keyed.emplace_back(loose ? LooseFold(forms[i]) : forms[i], int(i));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [key, index] : keyed) {
        if (!keys_.empty() && keys_.back() == key) continue;  // the first form of a folded key counts
        keys_.push_back(key);
        indices_.push_back(index);
    }
    // Loose matching reads every word: a folded form has spellings in the text that share no text.
    if (loose) return;
    std::vector<std::string> needles;
    for (const auto& form : forms) {
        std::string needle = NeedleOf(form, thaiScript);
        if (needle.empty()) return;  // a form too short to filter by: every word is read
        needles.push_back(std::move(needle));
    }
    // A needle that holds another adds nothing: every text with it holds the shorter one.
    std::sort(needles.begin(), needles.end(),
              [](const auto& a, const auto& b) { return a.size() != b.size() ? a.size() < b.size() : a < b; });
    std::vector<std::string> kept;
    for (const auto& n : needles)
        if (std::none_of(kept.begin(), kept.end(), [&n](const auto& k) { return n.find(k) != std::string::npos; }))
            kept.push_back(n);
    for (auto& n : kept) needles_.emplace_back(std::move(n), !thaiScript);
}

int FormMatcher::FormOf(std::string_view word) {
    if (auto known = known_.find(word); known != known_.end()) return known->second;
    int found = -1;
    for (const auto& cut : dict::WordCuts(word)) {
        const std::string key = loose_ ? LooseFold(cut) : cut;
        auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
        if (it != keys_.end() && *it == key) {
            found = indices_[std::size_t(it - keys_.begin())];
            break;
        }
    }
    // Bounded: a search of unusual text does not grow it without end.
    if (known_.size() < 1'000'000) known_.emplace(std::string(word), found);
    return found;
}

bool FormMatcher::Matches(std::string_view text) {
    if (needles_.empty()) {
        for (auto word : PageWords(text))
            if (FormOf(word) >= 0) return true;
        return false;
    }
    bool found = false;
    for (auto& needle : needles_) {
        needle.FindEach(text, [&](std::size_t at) {
            auto [begin, end] = WordAround(text, at);
            found = FormOf(text.substr(begin, end - begin)) >= 0;
            return found ? std::string_view::npos : end;
        });
        if (found) return true;
    }
    return false;
}

void FormMatcher::Count(std::string_view text, std::vector<int>& hits) {
    if (needles_.empty()) {
        for (auto word : PageWords(text))
            if (int form = FormOf(word); form >= 0) ++hits[std::size_t(form)];
        return;
    }
    // The words the needles meet; a word met by two needles counts once.
    thread_local std::vector<std::pair<std::size_t, std::size_t>> words;
    words.clear();
    for (auto& needle : needles_)
        needle.FindEach(text, [&text](std::size_t at) {
            words.push_back(WordAround(text, at));
            return words.back().second;
        });
    if (needles_.size() > 1) {
        std::sort(words.begin(), words.end());
        words.erase(std::unique(words.begin(), words.end()), words.end());
    }
    for (auto [begin, end] : words)
        if (int form = FormOf(text.substr(begin, end - begin)); form >= 0) ++hits[std::size_t(form)];
}

std::string FormsArgument(const WordForms& word, bool thaiScript, bool loose) {
    std::string argument = std::string("F") + (thaiScript ? 'T' : 'R') + (loose ? '1' : '0');
    for (const auto& form : word.forms) argument += "\n" + form;
    return argument;
}

std::string LooseArgument(const std::string& term) { return "L\n" + term; }

// "FT0\n..." as "FT0C\n...".
std::string CountedArgument(std::string formsArgument) { return formsArgument.insert(3, 1, 'C'); }

bool IsCountedArgument(std::string_view argument) {
    return argument.size() > 3 && argument[0] == 'F' && argument[3] == 'C';
}

void FormTally::Add(std::int64_t row, const std::vector<int>& hits) {
    rows_.push_back(row);
    if (starts_.empty()) starts_.push_back(0);
    for (std::size_t form = 0; form < hits.size(); ++form)
        if (hits[form] > 0) hits_.emplace_back(std::uint32_t(form), std::uint32_t(hits[form]));
    starts_.push_back(std::uint32_t(hits_.size()));
}

void FormTally::Finish() {
    at_.clear();
    at_.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) at_.emplace(rows_[i], std::uint32_t(i));
}

std::string RowsArgument(const std::vector<std::uint32_t>& rows) {
    // A bit per row, four to a hex digit: a few kilobytes for an edition, read once per statement.
    std::string bits(rows.empty() ? 0 : rows.back() / 4 + 1, '0');
    std::vector<unsigned> digits(bits.size(), 0);
    for (auto row : rows) digits[row / 4] |= 1u << (row % 4);
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = "0123456789abcdef"[digits[i]];
    return "R" + bits;
}

namespace {
// A test of one statement argument, made once and kept by SQLite beside the argument.
class TermTest {
public:
    explicit TermTest(std::string_view argument) {
        if (argument.starts_with("L\n")) {
            query_ = FoldQuery(argument.substr(2));
            return;
        }
        std::vector<std::string> forms;
        for (std::size_t at = argument.find('\n'); at != std::string_view::npos;) {
            std::size_t next = argument.find('\n', at + 1);
            forms.emplace_back(argument.substr(at + 1, next == std::string_view::npos ? next : next - at - 1));
            at = next;
        }
        const bool thai = argument.size() > 1 && argument[1] == 'T', loose = argument.size() > 2 && argument[2] == '1';
        forms_ = std::make_unique<FormMatcher>(forms, thai, loose);
        formsSize_ = forms.size();
    }

    bool Matches(std::string_view text) {
        if (forms_) return forms_->Matches(text);
        return MatchesLoosely(text);
    }

    // Whether the page holds a form, its forms counted into the tally.
    bool Count(std::string_view text, std::int64_t row, FormTally& tally) {
        if (!forms_) return MatchesLoosely(text);
        hits_.assign(formsSize_, 0);
        forms_->Count(text, hits_);
        tally.Add(row, hits_);
        return std::any_of(hits_.begin(), hits_.end(), [](int n) { return n > 0; });
    }

private:
    bool MatchesLoosely(std::string_view text) {
        // The folded page, kept for the next term's test of the same row.
        thread_local std::string lastText, lastFolded;
        if (text != lastText) {
            lastText.assign(text);
            lastFolded = LooseFold(text);
        }
        return LooseFind(query_, lastFolded);
    }

    std::unique_ptr<FormMatcher> forms_;
    std::size_t formsSize_ = 0;
    std::vector<int> hits_;
    LooseQuery query_;
};

void DeleteTest(void* test) { delete static_cast<TermTest*>(test); }

// pv_term(argument, text) and pv_term(argument, text, rowid); the second counts the forms of a
// counted argument into the connection's tally.
void TermMatch(sqlite3_context* context, int count, sqlite3_value** argv) {
    const auto* argument = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    if (!argument || !text) return;  // NULL
    std::string_view textView(text, std::size_t(sqlite3_value_bytes(argv[1])));
    auto* tally = count == 3 ? static_cast<FormTally*>(sqlite3_user_data(context)) : nullptr;
    const std::string_view argumentView(argument, std::size_t(sqlite3_value_bytes(argv[0])));
    auto test = [&](TermTest& t) {
        if (tally && IsCountedArgument(argumentView)) return t.Count(textView, sqlite3_value_int64(argv[2]), *tally);
        return t.Matches(textView);
    };
    try {
        if (auto* kept = static_cast<TermTest*>(sqlite3_get_auxdata(context, 0))) {
            sqlite3_result_int(context, test(*kept));
            return;
        }
        auto made = std::make_unique<TermTest>(argumentView);
        sqlite3_result_int(context, test(*made));
        sqlite3_set_auxdata(context, 0, made.release(), DeleteTest);
    } catch (const std::exception& e) {
        sqlite3_result_error(context, e.what(), -1);
    }
}

// pv_rows(argument, rowid): whether the row is one of the argument's (RowsArgument).
void RowsMatch(sqlite3_context* context, int, sqlite3_value** argv) {
    using Bits = std::vector<std::uint64_t>;
    const sqlite3_int64 row = sqlite3_value_int64(argv[1]);
    auto holds = [row](const Bits& bits) {
        return row >= 0 && std::uint64_t(row) / 64 < bits.size() && ((bits[std::size_t(row / 64)] >> (row % 64)) & 1);
    };
    if (auto* bits = static_cast<Bits*>(sqlite3_get_auxdata(context, 0))) {
        sqlite3_result_int(context, holds(*bits));
        return;
    }
    const auto* argument = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    if (!argument || argument[0] != 'R') {
        sqlite3_result_error(context, "pv_rows: not a row set", -1);
        return;
    }
    const std::string_view hex(argument + 1, std::size_t(sqlite3_value_bytes(argv[0])) - 1);
    auto bits = std::make_unique<Bits>(hex.size() / 16 + 1, 0);
    for (std::size_t i = 0; i < hex.size(); ++i) {
        const char c = hex[i];
        const std::uint64_t digit = c >= 'a' ? std::uint64_t(c - 'a' + 10) : std::uint64_t(c - '0');
        (*bits)[i / 16] |= (digit & 0xF) << (4 * (i % 16));
    }
    sqlite3_result_int(context, holds(*bits));
    // Kept beside the argument for the next rows (SQLite may drop it and ask again).
    sqlite3_set_auxdata(context, 0, bits.release(), [](void* p) { delete static_cast<Bits*>(p); });
}
}  // namespace

bool InstallTermMatch(sqlite3* db) {
    return sqlite3_create_function_v2(db, "pv_term", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, TermMatch, nullptr,
                                      nullptr, nullptr) == SQLITE_OK &&
           InstallFormTally(db, nullptr) &&
           sqlite3_create_function_v2(db, "pv_rows", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, RowsMatch, nullptr,
                                      nullptr, nullptr) == SQLITE_OK;
}

bool InstallFormTally(sqlite3* db, FormTally* tally) {
    return sqlite3_create_function_v2(db, "pv_term", 3, SQLITE_UTF8, tally, TermMatch, nullptr, nullptr, nullptr) ==
           SQLITE_OK;
}

std::vector<FormCount> CountForms(const WordForms& word, bool thaiScript, bool loose,
                                  const std::vector<std::string>& pageTexts) {
    FormMatcher matcher(word.forms, thaiScript, loose);
    std::vector<FormCount> counts(word.forms.size());
    for (std::size_t i = 0; i < word.forms.size(); ++i) counts[i].form = FormInScript(word.forms[i], thaiScript);
    std::vector<int> hits(word.forms.size());
    for (const auto& text : pageTexts) {
        std::fill(hits.begin(), hits.end(), 0);
        matcher.Count(text, hits);
        for (std::size_t i = 0; i < hits.size(); ++i)
            if (hits[i]) {
                counts[i].hits += hits[i];
                ++counts[i].pages;
            }
    }
    SortCounts(counts);
    return counts;
}

void SortCounts(std::vector<FormCount>& counts) {
    std::stable_sort(counts.begin(), counts.end(),
                     [](const FormCount& a, const FormCount& b) { return a.hits > b.hits; });
}

}  // namespace pv::search
