// Search and compare: the pairs of passages where the results of a search in one edition meet a
// text (or its absence) on the corresponding pages of a second edition, and the rules of the
// comparison's history entry. The window and pothivan-cli run this same code.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/compare/compare_history.h"
#include "core/read/engine.h"
#include "core/search/search_job.h"

namespace pv::read {
class Model;
}

namespace pv::compare {

// A page and item of the first edition, and a page of the second edition holding the item that
// the first maps to through the pivot numbering.
struct Pair {
    int volume1 = 0, page1 = 0, item1 = 0;
    int volume2 = 0, page2 = 0, item2 = 0;
    bool operator==(const Pair&) const = default;
    auto operator<=>(const Pair&) const = default;
};

// The texts of a comparison, trimmed of surrounding white space.
struct Texts {
    std::string first, second;
};
Texts TrimTexts(std::string_view first, std::string_view second);
// Exclusion mode: the second text begins with "~".
bool IsExclusion(std::string_view second);
// The second text without its leading and trailing "~".
std::string WithoutTildes(std::string_view second);
// A comparison starts only with both texts given; a second text of tildes alone is none.
bool CanCompare(const Texts& texts);

// Grid cell "เล่มที่ %d หน้าที่ %d ข้อที่ %d" in Thai digits.
std::string CellText(int volume, int page, int item);
// Cell (row, column) of a pair list; empty for a row outside the list.
std::string CellText(const std::vector<Pair>& pairs, int row, int column);

// What matching reads of the two editions. Calls come from one thread, the one that made the
// source.
class PairSource {
public:
    virtual ~PairSource() = default;
    virtual std::vector<int> FirstItems(int volume, int page) = 0;
    virtual read::PivotPosition ToPivot(int volume, int page, int item) = 0;
    virtual read::VolumeAndPage FromPivot(int volume, int item, int sub) = 0;
    virtual std::vector<int> SecondItems(int volume, int page) = 0;
    virtual std::string SecondPage(int volume, int page) = 0;
    // The text as the pages of the second edition write it (the Pali letter forms of the pali
    // editions); unchanged by default.
    virtual std::string SecondForm(const std::string& text) { return text; }
};

// The two editions through a reading model of each.
class EditionPairSource : public PairSource {
public:
    // Throws as read::Model does for an unknown code or a database that cannot be opened.
    EditionPairSource(const std::string& code1, const std::string& code2);
    ~EditionPairSource() override;

    std::vector<int> FirstItems(int volume, int page) override;
    read::PivotPosition ToPivot(int volume, int page, int item) override;
    read::VolumeAndPage FromPivot(int volume, int item, int sub) override;
    std::vector<int> SecondItems(int volume, int page) override;
    std::string SecondPage(int volume, int page) override;
    std::string SecondForm(const std::string& text) override;

private:
    std::unique_ptr<read::Model> first_, second_;
};

// Told after each result of the first search (results done, results in all); returning false
// stops the match, whose pairs are then incomplete.
using MatchProgress = std::function<bool(int done, int total)>;

// The pairs of the results of the first search (in result order, items in page order) whose page
// in the second edition contains the second text as typed, or, in exclusion mode, lacks it
// without its tildes; the text is taken in the letter forms of the second edition's pages, so
// that a text typed with the standard letters finds the pages its search found. An item running over several pages of
// the second edition gives a pair per page; a pair already listed is not listed again. Each page of the second edition
// is searched for the text once per match.
std::vector<Pair> MatchPairs(const std::vector<search::ResultRecord>& results1, const std::string& second,
                             PairSource& source, const MatchProgress& progress = {});

// The same match told in batches, for a window that shows the pairs as they are found: `batch`
// gets the pairs found since its last call (possibly none), after every `resultsPerBatch` results
// and after the last; returning false stops the match. The batches joined are MatchPairs' list.
using MatchBatch = std::function<bool(std::vector<Pair> added, int done, int total)>;
void MatchPairsInBatches(const std::vector<search::ResultRecord>& results1, const std::string& second,
                         PairSource& source, int resultsPerBatch, const MatchBatch& batch);

// A whole comparison on the calling thread (tools, benchmarks): both searches over all volumes,
// then the match. Throws on an unknown edition or a failed search.
struct Comparison {
    std::vector<Pair> pairs;
    int count1 = 0, count2 = 0;  // results of the two searches
};
Comparison Compare(const std::string& code1, const std::string& text1, const std::string& code2,
                   const std::string& text2);
// The search worker's results of one search over all volumes of the edition, on this thread.
std::vector<search::ResultRecord> SearchAll(const std::string& code, const std::string& text);

// Keeps the history entry of a finished match: created when absent; `total` set when it changed;
// both counts set when either is null. Returns the entry and whether the history list changed.
std::pair<CompareHistoryRow, bool> SaveHistoryEntry(const CompareHistoryStore& store, const Texts& texts,
                                                    const std::string& code1, const std::string& code2, int total,
                                                    int count1, int count2);

// History list line "%s(%d):%s(%d) | %s:%s (%d)"; a null count shows as 0.
std::string HistoryLine(const CompareHistoryRow& row);

}  // namespace pv::compare
