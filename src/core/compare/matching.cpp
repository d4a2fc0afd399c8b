/*
 * Finds where the results of a search in one edition meet a text, or its absence, in another, and
 * keeps the outcome in the history. Each result's page is split into items, each item goes through
 * the pivot numbering to a page of the second edition, and that page and those after it are
 * searched while they still list the item. A Matcher does this for one match and remembers the
 * pages it has seen; MatchPairs and MatchPairsInBatches differ only in how they hand over the
 * pairs. Compare runs the searches and the match in one call, and SaveHistoryEntry is a separate
 * step for the caller.
 */
#include "core/compare/matching.h"
#include "core/catalogue/editions.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "core/read/model.h"
#include "core/search/edition_models.h"
#include "core/utils/strings.h"
#include "core/utils/thai_text.h"

namespace pv::compare {

Texts TrimTexts(std::string_view first, std::string_view second) { return {Trim(first), Trim(second)}; }

// Looks at the first byte only, so the text must be trimmed before: " ~abc" would not count as an
// exclusion.
bool IsExclusion(std::string_view second) { return second.starts_with('~'); }

std::string WithoutTildes(std::string_view second) { return Trim(second, "~"); }

// "~~" is refused because nothing is left to look for once the tildes are gone.
bool CanCompare(const Texts& texts) { return !texts.first.empty() && !WithoutTildes(texts.second).empty(); }

std::string CellText(int volume, int page, int item) {
    return "เล่มที่ " + ArabicToThai(volume) + " หน้าที่ " + ArabicToThai(page) + " ข้อที่ " + ArabicToThai(item);
}

std::string CellText(const std::vector<Pair>& pairs, int row, int column) {
    if (row < 0 || row >= int(pairs.size())) return {};
    const Pair& p = pairs[std::size_t(row)];
    // Column 0 is the first edition; any other column number gives the second.
    return column == 0 ? CellText(p.volume1, p.page1, p.item1) : CellText(p.volume2, p.page2, p.item2);
}

// EditionPairSource ---------------------------------------------------------------------------

EditionPairSource::EditionPairSource(const std::string& code1, const std::string& code2)
    : first_(std::make_unique<read::Model>(code1)), second_(std::make_unique<read::Model>(code2)) {
    // A match reads thousands of pages of each edition through these models, and nothing else.
    first_->CurrentEngine().BeginReads();
    // Each BeginReads is matched by an EndReads in the destructor, so the engines stay in this
    // state as long as the source lives.
    second_->CurrentEngine().BeginReads();
}

// Defined here because the header only declares read::Model, and destroying the unique_ptr members
// needs the complete type. The models are still alive while this body runs.
EditionPairSource::~EditionPairSource() {
    first_->CurrentEngine().EndReads();
    second_->CurrentEngine().EndReads();
}

std::vector<int> EditionPairSource::FirstItems(int volume, int page) { return first_->GetItems(volume, page); }

// The pivot numbering is the bridge between the editions: the first model converts into it, the
// second converts out of it.
read::PivotPosition EditionPairSource::ToPivot(int volume, int page, int item) {
    return first_->ConvertToPivot(volume, page, item);
}

read::VolumeAndPage EditionPairSource::FromPivot(int volume, int item, int sub) {
    return second_->ConvertFromPivot(volume, item, sub);
}

std::vector<int> EditionPairSource::SecondItems(int volume, int page) { return second_->GetItems(volume, page); }

std::string EditionPairSource::SecondPage(int volume, int page) { return second_->GetPage(volume, page); }

std::string EditionPairSource::SecondForm(const std::string& text) { return second_->ConvertSpecialCharacters(text); }

// Matching -------------------------------------------------------------------------------------

namespace {
// A number of a result record; nullopt for anything else (a record without a page number).
std::optional<int> Whole(const std::string& text) {
    int n = 0;
    // The whole string must be a number that fits an int: "12" gives 12, while "", "12a", " 12"
    // and an overflowing value give nullopt.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

bool Contains(const std::vector<int>& items, int item) {
    for (int i : items)
        if (i == item) return true;
    return false;
}
}  // namespace

namespace {
// Volume in the upper 32 bits, page in the lower: volume 2, page 5 gives 2 * 2^32 + 5 =
// 8589934597. The casts to 32 bits keep a negative page from spreading its sign over the volume's
// bits.
std::uint64_t PageKey(int volume, int page) { return std::uint64_t(std::uint32_t(volume)) << 32 | std::uint32_t(page); }

// Multiplying after each field makes the order count, so swapping a page and an item normally
// changes the hash. Equality is still decided by Pair's ==, so a collision costs time, not a pair.
struct PairHash {
    std::size_t operator()(const Pair& p) const {
        std::uint64_t h = 1469598103934665603ull;
        for (int v : {p.volume1, p.page1, p.item1, p.volume2, p.page2, p.item2})
            h = (h ^ std::uint32_t(v)) * 1099511628211ull;
        return std::size_t(h);
    }
};

// One match: what it has learnt of the second edition's pages, kept for the whole match, since
// neighbouring results map to the same pages again and again.
class Matcher {
public:
    // Tildes come off only in exclusion mode: "~abc~" is sought as "abc", but "abc~" keeps its
    // tilde. The letter forms are converted once here, not for each page.
    Matcher(const std::string& second, PairSource& source)
        : source_(source),
          exclusion_(IsExclusion(second)),
          wanted_(source.SecondForm(exclusion_ ? WithoutTildes(second) : second)),
          searcher_(wanted_.begin(), wanted_.end()) {}

    // Adds the pairs of one result of the first search to `pairs`.
    void Add(const search::ResultRecord& result, std::vector<Pair>& pairs) {
        auto volume = Whole(result.volume), page = Whole(result.page);
        if (!volume || !page) return;
        for (int item : source_.FirstItems(*volume, *page)) {
            read::PivotPosition pivot = source_.ToPivot(*volume, *page, item);
            // Volume 0 marks a position without a counterpart, here in the pivot numbering and
            // below in the second edition; the item then gives no pair.
            if (pivot.volume == 0) continue;
            read::VolumeAndPage target = source_.FromPivot(pivot.volume, pivot.item, pivot.sub);
            if (target.volume == 0) continue;
            const int j = pivot.item;
            // Follows the item across pages until one doesn't list it. If pages 40 to 42 list item
            // 7 and only 41 holds the text, a plain match gives page 41 and an exclusion gives 40
            // and 42. If the target page itself lacks the item, there is no pair.
            for (int page2 = target.page; Contains(SecondItems(target.volume, page2), j); ++page2) {
                if (Holds(target.volume, page2) == exclusion_) continue;
                Pair pair{*volume, *page, item, target.volume, page2, j};
                // Several results can lead to the same pair, for example two hits on one page; the
                // set drops the repeats while the vector keeps the order of discovery.
                if (listed_.insert(pair).second) pairs.push_back(pair);
            }
        }
    }

private:
    const std::vector<int>& SecondItems(int volume, int page) {
        // try_emplace does one look-up for both cases: added is true only for a page not seen
        // before, and only then is the source asked.
        auto [at, added] = items_.try_emplace(PageKey(volume, page));
        if (added) at->second = source_.SecondItems(volume, page);
        return at->second;
    }
    // Whether a page of the second edition holds the text: each page is searched once.
    bool Holds(int volume, int page) {
        // The false put in first is a placeholder, overwritten below before anyone reads it.
        auto [at, added] = holds_.try_emplace(PageKey(volume, page), false);
        if (added) {
            const std::string text = source_.SecondPage(volume, page);
            at->second = std::search(text.begin(), text.end(), searcher_) != text.end();
        }
        return at->second;
    }

    PairSource& source_;
    const bool exclusion_;
    // The searcher keeps iterators into this string, so it must be declared before the searcher,
    // stay unchanged, and not be copied away with the Matcher.
    const std::string wanted_;
    // Thai text is mostly bytes of the same lead byte, which a plain find tries at nearly every
    // third byte: a skip table looks at far fewer.
    const std::boyer_moore_horspool_searcher<std::string::const_iterator> searcher_;
    std::unordered_map<std::uint64_t, std::vector<int>> items_;
    std::unordered_map<std::uint64_t, bool> holds_;
    std::unordered_set<Pair, PairHash> listed_;  // the pairs already in the list, for the duplicate test
};
}  // namespace

std::vector<Pair> MatchPairs(const std::vector<search::ResultRecord>& results1, const std::string& second,
                             PairSource& source, const MatchProgress& progress) {
    std::vector<Pair> pairs;
    Matcher matcher(second, source);
    const int total = int(results1.size());
    int done = 0;
    for (const auto& result : results1) {
        matcher.Add(result, pairs);
        ++done;
        // Asked after the result's pairs are added, so a stopped match still returns those found
        // up to and including this result.
        if (progress && !progress(done, total)) break;
    }
    return pairs;
}

void MatchPairsInBatches(const std::vector<search::ResultRecord>& results1, const std::string& second,
                         PairSource& source, int resultsPerBatch, const MatchBatch& batch) {
    std::vector<Pair> added;
    Matcher matcher(second, source);
    const int total = int(results1.size());
    // A batch size of zero or less would break the remainder below; it is taken as 1.
    resultsPerBatch = std::max(resultsPerBatch, 1);
    int done = 0;
    for (const auto& result : results1) {
        matcher.Add(result, added);
        ++done;
        // With 7 results and batches of 3, batch is called after 3, 6 and 7; with 6 results, after
        // 3 and 6, the last call serving both conditions. exchange hands over the pairs and leaves
        // an empty vector for the next batch.
        if (done % resultsPerBatch == 0 || done == total)
            if (!batch(std::exchange(added, {}), done, total)) return;
    }
    // The loop made no call, so this one tells the receiver that the match is over.
    if (total == 0) batch({}, 0, 0);
}

std::vector<search::ResultRecord> SearchAll(const std::string& code, const std::string& text) {
    // A search of its own: it keeps no history, so it needs none of the user's files.
    auto model = search::SearchModelCreator::CreateForCode({}, code, UserDataPaths{});
    if (!model) throw std::invalid_argument("no search for edition " + code);
    model->StartNewSearch(text);
    auto worker = model->MakeWorker(text, false);
    if (!worker) throw std::invalid_argument("no search for edition " + code);
    return worker->Run(search::LikeOperator::Fast, search::RecordContent::Compact);  // matching reads numbers only
}

Comparison Compare(const std::string& code1, const std::string& text1, const std::string& code2,
                   const std::string& text2) {
    Texts texts = TrimTexts(text1, text2);
    Comparison comparison;
    if (!CanCompare(texts)) return comparison;
    auto results1 = SearchAll(code1, texts.first);
    auto results2 = SearchAll(code2, texts.second);
    comparison.count1 = int(results1.size());
    comparison.count2 = int(results2.size());
    // The second search's records serve only for the count and this test; the pairs come from
    // reading pages. Returning here keeps both counts and avoids opening the reading models.
    if (results1.empty() || results2.empty()) return comparison;
    EditionPairSource source(code1, code2);
    comparison.pairs = MatchPairs(results1, texts.second, source);
    return comparison;
}

// History ---------------------------------------------------------------------------------------

std::pair<CompareHistoryRow, bool> SaveHistoryEntry(const CompareHistoryStore& store, const Texts& texts,
                                                    const std::string& code1, const std::string& code2, int total,
                                                    int count1, int count2) {
    // The texts are compared as given, so "~abc" and "abc" are separate entries.
    auto entry = store.Find(texts.first, texts.second, code1, code2);
    if (!entry) return {store.Create(texts.first, texts.second, code1, code2, total, count1, count2), true};
    if (entry->total != total) {
        store.SetTotal(entry->id, total);
        // The row in memory is brought in line with the table, so the caller gets the stored state
        // without reading it again.
        entry->total = total;
        return {*entry, true};
    }
    if (!entry->count1 || !entry->count2) {
        store.SetCounts(entry->id, count1, count2);
        entry->count1 = count1;
        entry->count2 = count2;
        return {*entry, true};
    }
    return {*entry, false};
}

namespace {
std::string ShortNameOr(const std::string& code) {
    try {
        // Only the unknown code is caught, so one such row doesn't keep the history from being
        // shown; other exceptions pass through.
        return ShortNameOf(code);
    } catch (const std::invalid_argument&) {
        return code;  // a row of an edition this build does not know
    }
}
}  // namespace

std::string HistoryLine(const CompareHistoryRow& row) {
    return row.keywords1 + "(" + std::to_string(row.count1.value_or(0)) + "):" + row.keywords2 + "(" +
           std::to_string(row.count2.value_or(0)) + ") | " + ShortNameOr(row.code1) + ":" + ShortNameOr(row.code2) +
           " (" + std::to_string(row.total) + ")";
}

}  // namespace pv::compare
