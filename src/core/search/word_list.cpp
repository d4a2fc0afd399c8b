#include "core/search/word_list.h"

#include <algorithm>
#include <span>
#include <unordered_map>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/editions.h"
#include "core/search/word_forms.h"
#include "core/utils/pali_script.h"
#include "core/utils/thai_text.h"

namespace pv::search {

namespace {
// The quote marks and punctuation that stand around a word on a page, in UTF-8.
constexpr std::string_view AROUND_MARKS[] = {"“", "”", "‘", "’", "'", "\"", "`", "-", "*", "…"};
constexpr std::span<const std::string_view> AROUND(AROUND_MARKS);

std::string_view Trim(std::string_view word) {
    for (bool trimmed = true; trimmed && !word.empty();) {
        trimmed = false;
        for (auto mark : AROUND) {
            if (word.starts_with(mark)) {
                word.remove_prefix(mark.size());
                trimmed = true;
            }
            if (word.ends_with(mark)) {
                word.remove_suffix(mark.size());
                trimmed = true;
            }
        }
    }
    return word;
}

// A word worth offering: one that holds a letter, not a number or a mark alone.
bool HasLetter(std::string_view word) {
    for (std::size_t i = 0; i < word.size(); ++i) {
        const auto c = static_cast<unsigned char>(word[i]);
        if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
        // Thai consonants U+0E01-U+0E2E: E0 B8 81 .. E0 B8 AE.
        if (c == 0xE0 && i + 2 < word.size() && static_cast<unsigned char>(word[i + 1]) == 0xB8 &&
            static_cast<unsigned char>(word[i + 2]) >= 0x81 && static_cast<unsigned char>(word[i + 2]) <= 0xAE)
            return true;
        if (c >= 0xC3 && c <= 0xE1 && c != 0xE0) return true;  // Roman letters with marks
    }
    return false;
}

// Whether `text` ends in a Thai consonant (U+0E01-U+0E2E: E0 B8 81 .. E0 B8 AE).
bool IsThaiConsonantAtEnd(std::string_view text) {
    if (text.size() < 3) return false;
    const auto* end = reinterpret_cast<const unsigned char*>(text.data() + text.size());
    return end[-3] == 0xE0 && end[-2] == 0xB8 && end[-1] >= 0x81 && end[-1] <= 0xAE;
}

std::unordered_map<std::string, int>& Counting() {
    thread_local std::unordered_map<std::string, int> counts;
    return counts;
}
}  // namespace

WordList::WordList(const std::vector<std::string>& pageTexts, bool thaiScript) : thaiScript_(thaiScript) {
    Counting().clear();
    for (const auto& text : pageTexts) Add(text);
    Finish();
}

WordList WordList::OfEdition(const std::string& code) {
    const Edition& edition = EditionOf(code);
    WordList list;
    list.thaiScript_ = !edition.romanScript;
    Counting().clear();
    SQLite::Database db(Cat().DatabasePath(edition.layout.file).string(), SQLite::OPEN_READONLY);
    SQLite::Statement pages(db, "SELECT content FROM " + std::string(edition.layout.table));
    while (pages.executeStep()) {
        const char* text = pages.getColumn(0).getText();
        list.Add(std::string_view(text, std::size_t(pages.getColumn(0).getBytes())));
    }
    list.Finish();
    return list;
}

void WordList::Add(std::string_view pageText) {
    auto& counts = Counting();
    for (auto word : PageWords(pageText)) {
        word = Trim(word);
        // A quotation's "ti" after a quote mark ("ธมฺโม”ติ"): the word is what stands before it.
        for (auto mark : AROUND.subspan(0, 6))
            if (auto at = word.find(mark); at != std::string_view::npos && at > 0) word = word.substr(0, at);
        if (!word.empty() && HasLetter(word)) ++counts[std::string(word)];
    }
}

void WordList::Finish() {
    auto& counts = Counting();
    words_.reserve(counts.size());
    for (auto& [word, count] : counts) words_.push_back({word, count});
    counts.clear();
    std::sort(words_.begin(), words_.end(), [](const auto& a, const auto& b) { return a.word < b.word; });
}

std::vector<WordCount> WordList::Complete(std::string_view typed, std::size_t limit) const {
    std::string prefix(typed);
    prefix.erase(0, std::min(prefix.find_first_not_of(' '), prefix.size()));
    while (!prefix.empty() && prefix.back() == ' ') prefix.pop_back();
    if (prefix.empty() || limit == 0) return {};
    std::vector<std::string> prefixes;
    if (thaiScript_ && !HasThaiScript(prefix)) {
        // Typed in Roman: the beginning of the word in Thai script, without a closing phinthu.
        prefix = RomanToThai(prefix);
        constexpr std::string_view PHINTHU = "\u0E3A";
        if (prefix.ends_with(PHINTHU)) {
            prefix.resize(prefix.size() - PHINTHU.size());
            // A word typed up to a consonant goes on with the consonant's vowel, and Thai script
            // writes e and o before the consonant: "dhamm" begins ธมฺโม and ธมฺเม as well as ธมฺมํ.
            if (IsThaiConsonantAtEnd(prefix)) {
                const std::string base = prefix.substr(0, prefix.size() - 3),
                                  consonant = prefix.substr(prefix.size() - 3);
                for (const char* vowel : {"\u0E40", "\u0E42"}) prefixes.push_back(base + vowel + consonant);
            }
        }
    } else if (thaiScript_) {
        prefix = ConvertToThaiSearch(prefix, true);
    } else if (HasThaiScript(prefix)) {
        prefix = ThaiToRoman(prefix);
    }
    prefixes.push_back(prefix);
    std::vector<const WordCount*> range;
    for (const auto& p : prefixes) {
        auto first = std::lower_bound(words_.begin(), words_.end(), p,
                                      [](const WordCount& w, const std::string& q) { return w.word < q; });
        for (auto it = first; it != words_.end() && it->word.starts_with(p); ++it) range.push_back(&*it);
    }
    const std::size_t take = std::min(limit, range.size());
    std::partial_sort(range.begin(), range.begin() + std::ptrdiff_t(take), range.end(),
                      [](const WordCount* a, const WordCount* b) {
                          return a->count != b->count ? a->count > b->count : a->word < b->word;
                      });
    std::vector<WordCount> out;
    for (std::size_t i = 0; i < take; ++i) out.push_back(*range[i]);
    return out;
}

}  // namespace pv::search
