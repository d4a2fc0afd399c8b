#include "ui/compare/presenter.h"
#include "core/catalogue/editions.h"

#include <algorithm>
#include <utility>

#include "core/catalogue/catalogue.h"
#include "core/errors/uncaught.h"
#include "core/search/edition_models.h"
#include "core/utils/thai_text.h"
#include "ui/compare/compare_texts.h"
#include "ui/texts.h"

namespace pv::ui::compare {

namespace pc = pv::compare;

// One comparison: its choices, its two search models and their results. A model's workers
// report through a proxy that names the comparison, so a search of an earlier comparison is
// told apart from the current one's.
struct Presenter::Run {
    // -1 stands for no edition, until Search reads the window's choices.
    int position1 = -1, position2 = -1;
    std::string code1, code2;
    pc::Texts texts;
    // Declared before the models: members are destroyed in reverse order, so the proxies outlive
    // the models that report through them.
    std::shared_ptr<ModelDelegateProxy> proxy1, proxy2;
    std::unique_ptr<pv::search::Model> model1, model2;
    // Shared with the match worker.
    std::shared_ptr<const std::vector<pv::search::ResultRecord>> results1, results2;
    bool done = false;  // matched, or failed
};

// Holds the Run's address as an identity. The presenter compares it with running_ before reading
// through it, so a report about a Run already destroyed is dropped without touching it.
class Presenter::ModelDelegateProxy : public pv::search::ModelDelegate {
public:
    ModelDelegateProxy(Presenter& presenter, const Run* run) : presenter_(presenter), run_(run) {}
    void SearchWillStart(const std::string&) override { presenter_.SearchWillStart(run_); }
    void SearchDidFinish(std::vector<pv::search::ResultRecord>& results, const std::string&) override {
        presenter_.SearchDidFinish(run_, results);
    }
    void SearchDidFail(const std::string& message, const std::string&) override {
        presenter_.SearchDidFail(run_, message);
    }

private:
    Presenter& presenter_;
    const Run* run_;
};

// Loading the history already calls the view, so the view's controls must exist before the
// presenter is made.
Presenter::Presenter(SearchAndCompareViewRole& view, SearchAndCompareHost& host) : view_(view), host_(host) {
    LoadHistoryList();
}

// The models go first: their workers are cancelled and joined before the rest goes.
Presenter::~Presenter() { Stop(); }

// Cancels the match before its Run goes. With running_ null, the check at the top of each callback
// fails for reports that arrive later.
void Presenter::Stop() {
    jobs_.CancelAll();
    running_.reset();
}

// The Run stays after its comparison has ended, so its presence alone does not mean that one runs.
bool Presenter::Running() const { return running_ && !running_->done; }

// Asks the workers and not the done flag, so it can still be true when Running() is already false,
// as after a failed search whose worker is winding down.
bool Presenter::Busy() const {
    if (jobs_.Running() > 0) return true;
    if (!running_) return false;
    for (auto* model : {running_->model1.get(), running_->model2.get()})
        if (model && model->Workers().Running() > 0) return true;
    return false;
}

pc::CompareHistoryStore Presenter::Store() const {
    return pc::CompareHistoryStore(host_.UserPaths().historyDb.string());
}

namespace {
std::string NameOrCode(const std::string& code) {
    try {
        return pv::ShortNameOf(code);
    } catch (const std::invalid_argument&) {
        return code;
    }
}
}  // namespace

bool Presenter::Search() {
    auto run = std::make_unique<Run>();
    run->position1 = view_.FirstChoice();
    run->position2 = view_.SecondChoice();
    run->texts = pc::TrimTexts(view_.FirstText(), view_.SecondText());
    run->code1 = Cat().CodeOfLangPosition(run->position1);
    run->code2 = Cat().CodeOfLangPosition(run->position2);
    // Forget the comparison that runs: its models (and workers) go, late reports are dropped.
    if (Running()) {
        view_.EnableButtons(true);
        view_.SetBusy(false);  // a match that ran says no more
        view_.SetStatusText("");
    }
    Stop();
    if (run->code1.empty() || run->code2.empty() || !pc::CanCompare(run->texts)) return false;
    run->proxy1 = std::make_shared<ModelDelegateProxy>(*this, run.get());
    run->proxy2 = std::make_shared<ModelDelegateProxy>(*this, run.get());
    run->model1 = pv::search::SearchModelCreator::Create(run->proxy1, run->position1, host_.UserPaths());
    run->model2 = pv::search::SearchModelCreator::Create(run->proxy2, run->position2, host_.UserPaths());
    if (!run->model1 || !run->model2) return false;
    running_ = std::move(run);
    view_.SetStatusText(SEARCHING_FOR + running_->texts.first + " (" + NameOrCode(running_->code1) + ")");
    running_->model1->Search(running_->texts.first);
    return true;
}

void Presenter::SearchWillStart(const Run* run) {
    if (run != running_.get() || run->done) return;
    view_.EnableButtons(false);
}

void Presenter::SearchDidFinish(const Run* run, std::vector<pv::search::ResultRecord>& results) {
    if (run != running_.get() || run->done) return;
    Run& r = *running_;
    view_.EnableButtons(true);
    if (!r.results1) {
        r.model1->SearchFinished();
        r.results1 = std::make_shared<const std::vector<pv::search::ResultRecord>>(std::move(results));
        view_.SetStatusText(SEARCHING_FOR + r.texts.second + " (" + NameOrCode(r.code2) + ")");
        // As typed: a leading "~" makes the second search list the pages that lack the text.
        r.model2->Search(r.texts.second);
        return;
    }
    r.model2->SearchFinished();
    r.results2 = std::make_shared<const std::vector<pv::search::ResultRecord>>(std::move(results));
    Match();
}

void Presenter::SearchDidFail(const Run* run, const std::string& message) {
    if (run != running_.get() || run->done) return;
    running_->done = true;
    view_.EnableButtons(true);
    view_.SetStatusText(SEARCH_FAILED_PREFIX + pv::search::DescribeSearchFailure(message));
}

namespace {
// Results matched between two hand-overs to the window: the first rows show within tens of
// milliseconds, and the UI thread gets a few dozen calls for a large match.
constexpr int RESULTS_PER_BATCH = 250;
}  // namespace

void Presenter::ShowMatchProgress(int done, int total) {
    view_.SetStatusText(std::string(MATCHING) + " " + ArabicToThai(long(done)) + "/" + ArabicToThai(long(total)));
}

void Presenter::Match() {
    Run& r = *running_;
    shown_ = Shown{r.code1, r.code2, r.texts, r.position1, r.position2, {}, std::nullopt, {}};
    if (r.results1->empty() || r.results2->empty()) {
        r.done = true;
        view_.ShowPairs();
        view_.SetStatusText(FOUND_PREFIX + ArabicToThai(long(shown_.pairs.size())) + PAIRS_SUFFIX);
        SaveHistory();
        return;
    }
    // Off the UI thread, the grid filled as pairs are found: the window stays in use, and a new
    // comparison or closing the window cancels the match.
    view_.SetBusy(true);
    view_.ShowPairs();
    ShowMatchProgress(0, int(r.results1->size()));
    const Run* run = &r;
    jobs_.Start(
        [this, run, results = r.results1, second = r.texts.second, code1 = r.code1,
         code2 = r.code2](JobContext& context) {
            pc::EditionPairSource source(code1, code2);
            pc::MatchPairsInBatches(*results, second, source, RESULTS_PER_BATCH,
                                    [&](std::vector<pc::Pair> added, int done, int total) {
                                        if (context.Cancelled()) return false;
                                        context.Post([this, run, added = std::move(added), done, total]() mutable {
                                            PairsFound(run, added, done, total);
                                        });
                                        return true;
                                    });
        },
        [this, run](JobResult<JobDone> result) { MatchEnded(run, result); });
}

// The pairs are appended before the view is told, because the grid reads its rows from shown_.
// With 40 pairs shown and 5 added, shown_ holds 45 when the grid hears of 5 new rows.
void Presenter::PairsFound(const Run* run, std::vector<pc::Pair>& added, int done, int total) {
    if (run != running_.get() || run->done) return;
    shown_.pairs.insert(shown_.pairs.end(), added.begin(), added.end());
    view_.AddPairRows(int(added.size()));
    ShowMatchProgress(done, total);
}

void Presenter::MatchEnded(const Run* run, const JobResult<JobDone>& result) {
    if (run != running_.get() || run->done) return;
    running_->done = true;
    view_.SetBusy(false);
    if (!result.Ok()) {
        ReportUncaught(DescribeException(result.Failure().error));
        shown_.pairs.clear();
        view_.ShowPairs();
        view_.SetStatusText(MATCHING_FAILED);
        return;
    }
    view_.SetStatusText(FOUND_PREFIX + ArabicToThai(long(shown_.pairs.size())) + PAIRS_SUFFIX);
    SaveHistory();
}

// Needs both result lists and the final pairs, so it runs only at the end of a match. If the store
// throws, the pairs stay on the grid and only the status text tells of it.
void Presenter::SaveHistory() {
    const Run& r = *running_;
    try {
        auto store = Store();
        auto [entry, changed] = pc::SaveHistoryEntry(store, r.texts, r.code1, r.code2, int(shown_.pairs.size()),
                                                     int(r.results1->size()), int(r.results2->size()));
        shown_.entry = entry.id;
        if (changed) LoadHistoryList();
        // The exchange empties the waiting list as it is read, so each cell is handed to the store
        // once.
        for (const auto& cell : std::exchange(shown_.unsavedReads, {})) store.AddReadCell(entry.id, cell);
        // The entry may already hold cells read in an earlier comparison, and the new grid has
        // lost its colours. Stored cells outside the present grid are skipped: row 12 is not
        // painted when there are 10 pairs.
        for (const auto& cell : store.ReadCells(entry.id))
            if (cell.row >= 0 && cell.row < GetNumberRows() && (cell.col == 0 || cell.col == 1))
                view_.PaintReadCell(cell.row, cell.col);
    } catch (...) {
        ReportCurrentException();
        view_.SetStatusText(HISTORY_NOT_SAVED);
    }
}

// history_ and the view's lines are filled in the same order, so a line number from the view
// indexes history_ directly. On failure both become empty and stay in step.
void Presenter::LoadHistoryList() {
    try {
        history_ = Store().List();
    } catch (...) {
        ReportCurrentException();
        history_.clear();
        view_.SetStatusText(HISTORY_NOT_SAVED);
    }
    std::vector<std::string> lines;
    for (const auto& row : history_) lines.push_back(pc::HistoryLine(row));
    view_.SetHistoryItems(lines);
}

void Presenter::ChooseHistory(int line) {
    if (line < 0 || line >= int(history_.size())) return;
    // A reference into history_, which a finished comparison may reload; it is last used before
    // Search.
    const auto& row = history_[std::size_t(line)];
    view_.SetTexts(row.keywords1, row.keywords2);
    view_.SetChoices(Cat().LangPositionOfCode(row.code1), Cat().LangPositionOfCode(row.code2));
    Search();
}

void Presenter::ShowStartChoices() {
    int first = 0, second = Cat().LangPositionOfCode("pali");
    if (!history_.empty()) {
        // The stored pair is used only when both its codes are still known; otherwise both
        // defaults stand. A second position of -1 ends up as 0, the first edition.
        int a = Cat().LangPositionOfCode(history_.back().code1), b = Cat().LangPositionOfCode(history_.back().code2);
        if (a >= 0 && b >= 0) first = a, second = b;
    }
    view_.SetChoices(first, std::max(second, 0));
}

void Presenter::DeleteHistory() {
    int line = view_.SelectedHistoryLine();
    if (line < 0 || line >= int(history_.size())) return;
    if (!view_.ConfirmDelete()) return;
    // Copied out, since LoadHistoryList replaces the rows. If the deletion fails, texts and grid
    // stay as they are.
    long long id = history_[std::size_t(line)].id;
    try {
        Store().Delete(id);
    } catch (...) {
        ReportCurrentException();
        view_.SetStatusText(HISTORY_NOT_SAVED);
        return;
    }
    LoadHistoryList();
    view_.SetTexts("", "");
    shown_ = Shown{};
    view_.ShowPairs();
    view_.SetStatusText("");
}

std::string Presenter::GetData(int row, int column) const { return pc::CellText(shown_.pairs, row, column); }

std::string Presenter::GetColLabelValue(int column) const {
    int position = column == 0 ? shown_.position1 : shown_.position2;
    const auto& names = Cat().visibleLangs;
    if (position < 0 || position >= int(names.size())) return {};
    return names[std::size_t(position)];
}

// The cell is coloured at once, whether or not it can be stored. With an entry it is saved now,
// during a match it waits for SaveHistory, and otherwise the colour is all that remains.
void Presenter::MarkRead(int row, int column) {
    view_.PaintReadCell(row, column);
    if (!shown_.entry) {
        // Kept for the history entry that the end of the match makes.
        if (Running()) shown_.unsavedReads.push_back({row, column});
        return;
    }
    try {
        Store().AddReadCell(*shown_.entry, {row, column});
    } catch (...) {
        ReportCurrentException();
        view_.SetStatusText(HISTORY_NOT_SAVED);
    }
}

void Presenter::OpenCell(int row, int column) {
    if (row < 0 || row >= GetNumberRows() || column < 0 || column > 1) return;
    MarkRead(row, column);
    // Copies: opening a reading window may run events that change what the grid shows.
    const pc::Pair p = shown_.pairs[std::size_t(row)];
    const std::string code1 = shown_.code1, code2 = shown_.code2;
    const pc::Texts texts = shown_.texts;
    const Passage first{code1, p.volume1, p.page1, texts.first}, second{code2, p.volume2, p.page2, texts.second};
    if (column == 0)
        host_.OnSearchAndCompareItemClick(first, second);
    else
        host_.OnSearchAndCompareItemClick(second, first);
}

void Presenter::OpenCells(const std::vector<std::pair<int, int>>& cells) {
    if (shown_.pairs.empty()) return;
    // OpenCell checks each position against the pairs of that moment, so cells that are gone by
    // their turn are skipped.
    for (auto [row, column] : cells) OpenCell(row, column);
}

}  // namespace pv::ui::compare
