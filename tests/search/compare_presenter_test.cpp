// The search-and-compare presenter with a fake window over the demo data set: the three phases,
// a comparison replaced while it runs, opened cells, the history list's choose and delete.
// Worker notifications are queued and run here, as the UI thread would run them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/i18n.h"
#include "core/compare/matching.h"
#include "core/db/object_mapper.h"
#include "core/threads/ui_post.h"
#include "core/threads/worker_group.h"
#include "core/userdata/user_data_dir.h"
#include "core/utils/thai_text.h"
#include "demo_data.h"
#include "test_support.h"
#include "ui/compare/presenter.h"
#include "ui_queue.h"

namespace pv::ui::compare {
namespace {

using test::UiQueue;

// Stands in for the window. The presenter's calls are kept as plain values the tests can read, and
// the tests set the choices, texts, selected line and delete answer that a user would give.
struct FakeView : SearchAndCompareViewRole {
    // For the choices and the history line, -1 means nothing is chosen.
    int first = -1, second = -1, selectedLine = -1, shows = 0, rowsAdded = 0;
    std::string text1, text2, status;
    bool buttons = true, busy = false, confirm = true;
    std::vector<std::string> history;
    std::vector<std::pair<int, int>> painted;

    int FirstChoice() const override { return first; }
    int SecondChoice() const override { return second; }
    void SetChoices(int f, int s) override { first = f, second = s; }
    std::string FirstText() const override { return text1; }
    std::string SecondText() const override { return text2; }
    void SetTexts(const std::string& f, const std::string& s) override { text1 = f, text2 = s; }
    void EnableButtons(bool e) override { buttons = e; }
    // A new grid starts from nothing, so `rowsAdded` and `painted` describe just the grid now
    // shown. Without the reset, paints from an earlier comparison would be mixed into the checks
    // of the next one.
    void ShowPairs() override {
        ++shows;
        rowsAdded = 0;
        painted.clear();
    }
    // Rows can arrive in several batches during a match; their sum is what the tests hold against
    // the number of pairs.
    void AddPairRows(int count) override { rowsAdded += count; }
    void PaintReadCell(int row, int column) override { painted.emplace_back(row, column); }
    // Refilling the list drops the selection, so a test that deletes sets `selectedLine` again
    // before each attempt.
    void SetHistoryItems(const std::vector<std::string>& lines) override {
        history = lines;
        selectedLine = -1;
    }
    int SelectedHistoryLine() const override { return selectedLine; }
    bool ConfirmDelete() override { return confirm; }
    void SetBusy(bool b) override { busy = b; }
    void SetStatusText(const std::string& text) override { status = text; }
};

// Keeps each opened cell as one line of text, so that a test can check both passages and their
// order with a single comparison.
struct FakeHost : SearchAndCompareHost {
    std::vector<std::string> opened;
    void OnSearchAndCompareItemClick(const Passage& a, const Passage& b) override {
        // The passage given first is written first: a click in column 0 gives "pali 1/5 x | thai
        // 2/7 y", and a click in column 1 of the same row gives "thai 2/7 y | pali 1/5 x".
        opened.push_back(a.code + " " + std::to_string(a.volume) + "/" + std::to_string(a.page) + " " + a.text + " | " +
                         b.code + " " + std::to_string(b.volume) + "/" + std::to_string(b.page) + " " + b.text);
    }
    const UserDataPaths& UserPaths() const override { return test::UserPaths(); }
};

// Gives each test the demo catalogue, an empty history and a presenter whose posted calls wait in
// `queue_` until the test runs them. That lets a test stop between two reports and act as the user
// would.
class ComparePresenter : public testing::Test {
protected:
    void SetUp() override {
        test::UseCatalogue(test::DemoRoot(), true);
        // History left by an earlier test would change the entry counts and paint cells as already
        // read, so the data directory goes before the tables are created.
        std::filesystem::remove_all(test::DemoRoot() / "data");
        std::filesystem::create_directories(test::UserPaths().root);
        pv::compare::CompareHistoryStore(test::UserPaths().historyDb.string()).CreateTables();
        // The poster captures this fixture, so it must be replaced before the fixture is
        // destroyed; TearDown does that last.
        SetUiPoster([this](std::function<void()> call) { queue_.Post(std::move(call)); });
        presenter_ = std::make_unique<Presenter>(view_, host_);
    }
    // The order matters. Destroying the presenter ends its workers, then the calls they left in
    // the queue are dropped without being run, and only then can the live workers be counted and
    // the poster be cleared.
    void TearDown() override {
        presenter_.reset();
        queue_.Take();
        EXPECT_EQ(WorkerGroup::LiveWorkers(), 0) << "a worker outlived its presenter";
        SetUiPoster({});
    }
    // Only fills in the window; nothing runs until Search is called. Editions are given by code
    // and turned into the list positions that the view works with.
    void Choose(const std::string& code1, const std::string& text1, const std::string& code2,
                const std::string& text2) {
        view_.SetChoices(Cat().LangPositionOfCode(code1), Cat().LangPositionOfCode(code2));
        view_.SetTexts(text1, text2);
    }
    // Runs the queued calls until the comparison has ended. A failed ASSERT here returns from this
    // helper only, so the calling test is marked as failed but goes on with its next line.
    void Finish() {
        ASSERT_TRUE(queue_.RunUntil([&] { return !presenter_->Running(); }));
    }

    UiQueue queue_;
    FakeView view_;
    FakeHost host_;
    // Declared last, so that it would be destroyed before the view, host and queue it works with
    // even without the reset in TearDown.
    std::unique_ptr<Presenter> presenter_;
};

// The first text is typed with blanks around it, while the expected pairs and history line use it
// without them, so the presenter has to trim it before searching and storing.
TEST_F(ComparePresenter, PairsAsTheCommandLineListsThemAndTheHistoryEntry) {
    Choose("pali", " นิพฺพาน ", "thai", "ภิกฺขุ");
    ASSERT_TRUE(presenter_->Search());
    EXPECT_TRUE(presenter_->Running());
    Finish();
    auto expected = pv::compare::Compare("pali", "นิพฺพาน", "thai", "ภิกฺขุ");
    // Guards the reads of `pairs[0]` below, and keeps two empty lists from passing as equal.
    ASSERT_FALSE(expected.pairs.empty());
    EXPECT_EQ(presenter_->Pairs(), expected.pairs);
    EXPECT_TRUE(view_.buttons);
    EXPECT_FALSE(view_.busy);
    EXPECT_EQ(presenter_->GetNumberRows(), int(expected.pairs.size()));
    EXPECT_EQ(presenter_->GetData(0, 1),
              pv::compare::CellText(expected.pairs[0].volume2, expected.pairs[0].page2, expected.pairs[0].item2));
    // Rows count from 0, so the row numbered as the row count is one past the last; asking for it
    // gives an empty text.
    EXPECT_EQ(presenter_->GetData(presenter_->GetNumberRows(), 0), "");
    EXPECT_EQ(presenter_->GetColLabelValue(1), Cat().visibleLangs[std::size_t(Cat().LangPositionOfCode("thai"))]);
    ASSERT_EQ(view_.history.size(), 1u);
    EXPECT_EQ(view_.history[0], pv::compare::HistoryLine({0, "นิพฺพาน", "ภิกฺขุ", "pali", "thai", int(expected.pairs.size()),
                                                          expected.count1, expected.count2}));
}

TEST_F(ComparePresenter, TheGridFillsWhileTheMatchRunsAndTheWindowCanCloseMidMatch) {
    Choose("pali", "นิพฺพาน", "thai", "ภิกฺขุ");
    ASSERT_TRUE(presenter_->Search());
    // The queue is run only until the first rows show, which leaves the comparison between its
    // first batch and its end for the checks that follow.
    ASSERT_TRUE(queue_.RunUntil([&] { return view_.rowsAdded > 0; }));
    // The first rows are in the grid and can be opened while the match goes on.
    EXPECT_TRUE(presenter_->Running());
    EXPECT_TRUE(view_.busy);
    EXPECT_TRUE(view_.buttons);
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the status and leaves the rest of it free.
    EXPECT_EQ(view_.status.rfind("กำลังจับคู่เลขข้อ", 0), 0u) << view_.status;
    EXPECT_EQ(presenter_->GetNumberRows(), view_.rowsAdded);
    presenter_->OpenCell(0, 1);
    Finish();
    const auto expected = pv::compare::Compare("pali", "นิพฺพาน", "thai", "ภิกฺขุ").pairs;
    EXPECT_EQ(presenter_->Pairs(), expected);
    EXPECT_EQ(view_.rowsAdded, int(expected.size()));
    EXPECT_FALSE(view_.busy);
    EXPECT_EQ(view_.status, "พบ " + ArabicToThai(long(expected.size())) + " คู่");
    // The cell opened mid-match is kept with the history entry made at its end.
    ASSERT_TRUE(presenter_->EntryId());
    // A separate store opened on the same file shows that the cell reached the database and not
    // just the presenter's memory.
    EXPECT_EQ(pv::compare::CompareHistoryStore(test::UserPaths().historyDb.string()).ReadCells(*presenter_->EntryId()),
              (std::vector<pv::compare::ReadCell>{{0, 1}}));
    ASSERT_FALSE(view_.painted.empty());
    EXPECT_EQ(view_.painted.back(), std::make_pair(0, 1));

    // Enter in an emptied text box mid-match stops it and frees the window.
    ASSERT_TRUE(presenter_->Search());
    ASSERT_TRUE(queue_.RunUntil([&] { return view_.rowsAdded > 0; }));
    view_.text1 = "";
    EXPECT_FALSE(presenter_->Search());
    EXPECT_FALSE(presenter_->Running());
    EXPECT_FALSE(view_.busy);
    EXPECT_TRUE(view_.buttons);
    // Reports queued before the stop are run now; they must not make the window busy again.
    for (auto& call : queue_.Take()) call();
    EXPECT_FALSE(view_.busy);

    // The window closes mid-match: the worker stops and is joined, and what it had posted
    // reaches nothing.
    view_.text1 = "นิพฺพาน";
    ASSERT_TRUE(presenter_->Search());
    ASSERT_TRUE(queue_.RunUntil([&] { return view_.rowsAdded > 0; }));
    // The view outlives the presenter here, so a late report that still got through would show as
    // a changed row count.
    const int shownBefore = view_.rowsAdded;
    presenter_.reset();
    EXPECT_EQ(WorkerGroup::LiveWorkers(), 0);
    for (auto& call : queue_.Take()) call();
    EXPECT_EQ(view_.rowsAdded, shownBefore);
}

TEST_F(ComparePresenter, ASecondTextInStandardLettersMeetsThePaliLetterForms) {
    // The pali pages write ญ as its Pali form; the search finds them with either letter, and so
    // does the matching.
    const std::string pali = ConvertToPaliSearch("ปญฺญา", true);
    // If the conversion left the word as it is, both comparisons below would search for the same
    // text and prove nothing.
    ASSERT_NE(pali, "ปญฺญา");
    for (const std::string second : {"ปญฺญา", "~ปญฺญา"}) {
        auto typed = pv::compare::Compare("thai", "ภิกฺขุ", "pali", second);
        // The leading "~" is not part of the word: it is put back in front of the converted form,
        // so "~ปญฺญา" is compared with "~" followed by `pali`.
        auto forms = pv::compare::Compare("thai", "ภิกฺขุ", "pali", (second[0] == '~' ? "~" : "") + pali);
        EXPECT_FALSE(typed.pairs.empty()) << second;
        EXPECT_EQ(typed.pairs, forms.pairs) << second;
    }
    auto with = pv::compare::Compare("thai", "ภิกฺขุ", "pali", "ปญฺญา").pairs;
    auto without = pv::compare::Compare("thai", "ภิกฺขุ", "pali", "~ปญฺญา").pairs;
    // A pair cannot both have the word and lack it, so the two lists may not share a single pair.
    for (const auto& p : with) EXPECT_EQ(std::count(without.begin(), without.end(), p), 0);
}

// The three cases are a second text with nothing after its "~", a blank first text, and no second
// edition chosen.
TEST_F(ComparePresenter, TextsThatDoNotStartAComparison) {
    struct Case {
        const char *code1, *text1, *code2, *text2;
    } const cases[] = {{"pali", "นิพฺพาน", "thai", "~"}, {"pali", " ", "thai", "ภิกฺขุ"}, {"pali", "x", "", "ภิกฺขุ"}};
    for (const auto& c : cases) {
        Choose(c.code1, c.text1, c.code2, c.text2);
        // Sets the missing choice directly, whatever position the lookup of an empty code gave.
        if (!*c.code2) view_.second = -1;
        EXPECT_FALSE(presenter_->Search()) << c.text1 << "|" << c.text2;
        EXPECT_FALSE(presenter_->Running());
    }
    // No call was posted either, so nothing can reach the window later.
    EXPECT_TRUE(queue_.Take().empty());
    EXPECT_TRUE(view_.history.empty());
}

TEST_F(ComparePresenter, ANewComparisonForgetsTheOneRunningAndItsLateSearch) {
    Choose("pali", "นิพฺพาน", "thai", "ภิกฺขุ");
    ASSERT_TRUE(presenter_->Search());
    // The first search ends and its report waits; then the user starts another comparison.
    for (int i = 0; i < 2000 && presenter_->Busy(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(presenter_->Busy());
    // Takes the waiting calls out without running them, to be delivered after the second
    // comparison has started.
    auto late = queue_.Take();
    ASSERT_FALSE(late.empty());
    Choose("pali", "ธมฺม", "thai", "~ภิกฺขุ");
    ASSERT_TRUE(presenter_->Search());
    for (auto& call : late) call();  // the earlier comparison's reports arrive now
    Finish();
    EXPECT_EQ(presenter_->Pairs(), pv::compare::Compare("pali", "ธมฺม", "thai", "~ภิกฺขุ").pairs);
    ASSERT_EQ(view_.history.size(), 1u);
    // With a single entry that begins with the second comparison's text, the replaced one has left
    // nothing in the history.
    EXPECT_EQ(view_.history[0].rfind("ธมฺม(", 0), 0u) << view_.history[0];
}

TEST_F(ComparePresenter, AnEmptyTextMidSearchStopsTheComparisonAndFreesTheButtons) {
    Choose("pali", "นิพฺพาน", "thai", "ภิกฺขุ");
    ASSERT_TRUE(presenter_->Search());
    ASSERT_TRUE(queue_.RunUntil([&] { return !view_.buttons; }));  // the first search has started
    view_.text1 = "";
    EXPECT_FALSE(presenter_->Search());  // Enter in an emptied text box
    EXPECT_FALSE(presenter_->Running());
    EXPECT_TRUE(view_.buttons);
    for (auto& call : queue_.Take()) call();  // whatever the old searches still report
    EXPECT_TRUE(view_.buttons);
    EXPECT_EQ(presenter_->GetNumberRows(), 0);
    EXPECT_TRUE(view_.history.empty());
}

// The choices and texts have to be taken when Search is called. Reading them from the window later
// would give wrong pairs, column labels and opened passages.
TEST_F(ComparePresenter, EditionsChangedMidSearchDoNotChangeTheComparison) {
    Choose("pali", "นิพฺพาน", "thai", "ภิกฺขุ");
    ASSERT_TRUE(presenter_->Search());
    Choose("thaimm", "x", "palimc", "y");  // the user changes the choices while it runs
    Finish();
    EXPECT_EQ(presenter_->Pairs(), pv::compare::Compare("pali", "นิพฺพาน", "thai", "ภิกฺขุ").pairs);
    EXPECT_EQ(presenter_->GetColLabelValue(0), Cat().visibleLangs[std::size_t(Cat().LangPositionOfCode("pali"))]);
    presenter_->OpenCell(0, 0);
    ASSERT_EQ(host_.opened.size(), 1u);
    EXPECT_EQ(host_.opened[0].rfind("pali ", 0), 0u) << host_.opened[0];
    EXPECT_NE(host_.opened[0].find("| thai "), std::string::npos) << host_.opened[0];
}

TEST_F(ComparePresenter, OpenedCellsArePaintedKeptOnceAndOpenBothWays) {
    Choose("pali", "นิพฺพาน", "thai", "ภิกฺขุ");
    presenter_->Search();
    Finish();
    // Row 1 is used, so at least two pairs are needed; `at` throws if there are fewer.
    const auto p = presenter_->Pairs().at(1);
    presenter_->OpenCell(1, 0);
    presenter_->OpenCell(1, 0);
    presenter_->OpenCells({{1, 1}, {presenter_->GetNumberRows(), 0}});  // a row outside: nothing
    const std::string side1 = "pali " + std::to_string(p.volume1) + "/" + std::to_string(p.page1) + " นิพฺพาน";
    const std::string side2 = "thai " + std::to_string(p.volume2) + "/" + std::to_string(p.page2) + " ภิกฺขุ";
    // Opening the same cell twice reaches the host twice, but the store below holds it once.
    // Column 1 hands over the second passage first.
    EXPECT_EQ(host_.opened,
              (std::vector<std::string>{side1 + " | " + side2, side1 + " | " + side2, side2 + " | " + side1}));
    pv::compare::CompareHistoryStore store(test::UserPaths().historyDb.string());
    EXPECT_EQ(store.ReadCells(*presenter_->EntryId()), (std::vector<pv::compare::ReadCell>{{1, 0}, {1, 1}}));
    // The same comparison again paints the cells read before.
    presenter_->Search();
    Finish();
    // The repeated search cleared the grid and no cell was opened since, so these paints can only
    // come from the stored cells.
    EXPECT_EQ(view_.painted, (std::vector<std::pair<int, int>>{{1, 0}, {1, 1}}));
}

TEST_F(ComparePresenter, HistoryChooseAndDelete) {
    // Editions that are not the first two of the language list.
    Choose("thaimm", "ภิกฺขุ", "palimc", "นิพฺพาน");
    presenter_->Search();
    Finish();
    const auto pairs = presenter_->Pairs();
    presenter_->OpenCell(0, 0);
    Choose("thai", "ภิกฺขุ", "pali", "นิพฺพาน");
    presenter_->Search();
    Finish();
    ASSERT_EQ(view_.history.size(), 2u);
    // Emptied first, so the values checked next can only have come from the chosen entry.
    view_.SetChoices(-1, -1);
    view_.SetTexts("", "");
    presenter_->ChooseHistory(0);
    EXPECT_EQ(view_.first, Cat().LangPositionOfCode("thaimm"));
    EXPECT_EQ(view_.second, Cat().LangPositionOfCode("palimc"));
    EXPECT_EQ(view_.text1, "ภิกฺขุ");
    Finish();
    EXPECT_EQ(presenter_->Pairs(), pairs);
    // The cell opened in this comparison before the other one ran is painted again from its
    // history entry.
    EXPECT_EQ(view_.painted, (std::vector<std::pair<int, int>>{{0, 0}}));
    // Delete: nothing without a selection or on No; on Yes the entry, texts and grid go.
    presenter_->DeleteHistory();
    view_.selectedLine = 0;
    view_.confirm = false;
    presenter_->DeleteHistory();
    EXPECT_EQ(view_.history.size(), 2u);
    view_.selectedLine = 0;
    view_.confirm = true;
    presenter_->DeleteHistory();
    EXPECT_EQ(view_.history.size(), 1u);
    EXPECT_EQ(view_.text1, "");
    EXPECT_EQ(presenter_->GetNumberRows(), 0);
    // The same comparison again is a new entry without read cells.
    Choose("thaimm", "ภิกฺขุ", "palimc", "นิพฺพาน");
    presenter_->Search();
    Finish();
    EXPECT_EQ(view_.history.size(), 2u);
    // Had the read cells outlived the deleted entry, cell (0, 0) would be painted here.
    EXPECT_TRUE(view_.painted.empty());
}

}  // namespace
}  // namespace pv::ui::compare
