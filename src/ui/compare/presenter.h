// The search-and-compare window's logic: two searches in two editions (first search, second
// search, matching), the pairs shown in the grid, the cells already opened, and the history of
// comparisons in data.sqlite.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/compare/compare_history.h"
#include "core/compare/matching.h"
#include "core/search/model.h"
#include "core/threads/window_jobs.h"
#include "ui/compare/compare_texts.h"
#include "ui/compare/view_role.h"
#include "ui/texts.h"

namespace pv::ui::compare {

class Presenter {
public:
    Presenter(SearchAndCompareViewRole& view, SearchAndCompareHost& host);
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // "Search": starts a comparison of the chosen editions and texts. A comparison already
    // running is forgotten, and its searches that finish later are ignored. False when the
    // choices or texts do not allow one.
    bool Search();
    void LoadHistoryList();
    // Choosing a history line: its texts and editions, then a comparison.
    void ChooseHistory(int line);
    // The edition choices of a window just opened: those of the newest comparison, else the
    // first edition against the Pali Siam edition.
    void ShowStartChoices();
    // "ลบ": deletes the selected entry after confirmation, empties texts and grid.
    void DeleteHistory();

    // Opening pairs: a double click, and "เปิดอ่าน" over the selected cells.
    void OpenCell(int row, int column);
    void OpenCells(const std::vector<std::pair<int, int>>& cells);

    // The grid's data source.
    int GetNumberRows() const { return int(shown_.pairs.size()); }
    int GetNumberCols() const { return 2; }
    std::string GetData(int row, int column) const;
    std::string GetColLabelValue(int column) const;

    // A comparison runs (its searches or its match).
    bool Running() const;
    // The search models' workers or the match worker run (tests wait until none does).
    bool Busy() const;
    const std::vector<pv::compare::Pair>& Pairs() const { return shown_.pairs; }
    std::optional<long long> EntryId() const { return shown_.entry; }

private:
    class ModelDelegateProxy;
    struct Run;
    // What the grid shows: the comparison whose match filled it.
    struct Shown {
        std::string code1, code2;
        pv::compare::Texts texts;
        int position1 = -1, position2 = -1;
        std::vector<pv::compare::Pair> pairs;
        std::optional<long long> entry;
        // Cells opened while the match runs, before its history entry exists.
        std::vector<pv::compare::ReadCell> unsavedReads;
    };

    void SearchWillStart(const Run* run);
    void SearchDidFinish(const Run* run, std::vector<pv::search::ResultRecord>& results);
    void SearchDidFail(const Run* run, const std::string& message);
    void Match();
    void PairsFound(const Run* run, std::vector<pv::compare::Pair>& added, int done, int total);
    void MatchEnded(const Run* run, const JobResult<JobDone>& result);
    void ShowMatchProgress(int done, int total);
    void SaveHistory();
    void MarkRead(int row, int column);
    void Stop();
    pv::compare::CompareHistoryStore Store() const;

    SearchAndCompareViewRole& view_;
    SearchAndCompareHost& host_;
    std::unique_ptr<Run> running_;
    Shown shown_;
    std::vector<pv::compare::CompareHistoryRow> history_;
    // The match runs here, off the UI thread; last, so that it is cancelled and joined first.
    WindowJobs jobs_;
};

}  // namespace pv::ui::compare
