// The search-and-compare window in a real window: a comparison of pali and thai lists its pairs,
// a double click opens a reading window with the paired passage in a compare panel, a search
// pressed twice and a window closed mid-search.
#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/dialog.h>

#include "app/app.h"
#include "core/catalogue/catalogue.h"
#include "core/compare/matching.h"
#include "gui_support.h"
#include "test_support.h"
#include "top_level_windows.h"
#include "ui/compare/view.h"
#include "ui/read/view.h"
#include "ui/run/parent_frame.h"
#include "ui/search/presenter.h"
#include "ui/search/view.h"
#include "ui/texts.h"

using pv::ui::U;

namespace pv::ui::compare {
namespace {

using pv::test::Click;
using pv::test::Script;

read::View* ReadView(ParentFrame& frame) {
    auto* notebook = frame.GetNotebook();
    for (std::size_t i = 0; i < notebook->GetPageCount(); ++i)
        if (auto* view = dynamic_cast<read::View*>(notebook->GetPage(i))) return view;
    return nullptr;
}

void Fill(SearchAndCompareWindow* w, const std::string& code1, const std::string& text1, const std::string& code2,
          const std::string& text2) {
    w->SetChoices(Cat().LangPositionOfCode(code1), Cat().LangPositionOfCode(code2));
    w->SetTexts(text1, text2);
}

TEST(SearchAndCompareWindow, PairsDoubleClickSearchTwiceAndCloseMidSearch) {
    test::TempDir home;
    test::UseTemporaryHome(home);
    Script script;
    bool finished = false;
    std::vector<pv::compare::Pair> expected, other;
    StartOptions options;
    options.onShown = [&](ParentFrame& frame) {
        auto* search = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
        ASSERT_NE(search, nullptr);
        auto window = [search] { return search->CompareWindow(); };
        // The pairs that pothivan-cli search-compare prints for the same comparison.
        expected = pv::compare::Compare("pali", "นิพฺพาน", "thai", "ภิกฺขุ").pairs;
        other = pv::compare::Compare("pali", "ธมฺม", "thai", "~ภิกฺขุ").pairs;
        ASSERT_FALSE(expected.empty());
        ASSERT_NE(expected, other);
        script.steps = {
            // The search window's button opens the window, always on top, with two editions chosen.
            {[search] { Click(static_cast<wxButton*>(search->topBar->searchAndCompareButton)); },
             [window] {
                 auto* w = window();
                 return w && w->IsShown() && w->GetTitle() == U("ค้นหาพร้อมจับคู่เลขข้อ") && w->HasFlag(wxSTAY_ON_TOP) &&
                        w->FirstChoice() == 0 && w->SecondChoice() == Cat().LangPositionOfCode("pali");
             }},
            {[window] {
                 Fill(window(), "pali", "นิพฺพาน", "thai", " ภิกฺขุ ");
                 Click(window()->SearchButton());
             },
             [window, &expected] {
                 auto* w = window();
                 return !w->GetPresenter().Running() && w->GetPresenter().Pairs() == expected &&
                        w->Grid()->GetNumberRows() == int(expected.size()) && w->HistoryList()->GetCount() == 1;
             }},
            // Grid cells and labels; a double click opens the pair with the thai page beside.
            {[window, &expected] {
                 auto* w = window();
                 const auto& p = expected.front();
                 EXPECT_EQ(w->Grid()->GetCellValue(0, 0).utf8_string(),
                           pv::compare::CellText(p.volume1, p.page1, p.item1));
                 EXPECT_EQ(w->Grid()->GetCellValue(0, 1).utf8_string(),
                           pv::compare::CellText(p.volume2, p.page2, p.item2));
                 EXPECT_EQ(w->Grid()->GetColLabelValue(0), U(Cat().visibleLangs[Cat().LangPositionOfCode("pali")]));
                 EXPECT_TRUE(w->SearchButton()->IsEnabled());
                 if (const char* shot = std::getenv("POTHIVAN_TEST_SCREENSHOT")) {
                     w->Raise();
                     wxYield();
                     std::system(("import -window root " + std::string(shot) + "-grid.png").c_str());
                 }
                 wxGridEvent dclick(w->Grid()->GetId(), wxEVT_GRID_CELL_LEFT_DCLICK, w->Grid(), 0, 0);
                 w->Grid()->ProcessWindowEvent(dclick);
             },
             [&frame] {
                 auto* view = ReadView(frame);
                 if (!view || !view->mainPanel) return false;
                 auto it = view->ComparePanels().find("thai:1");
                 return frame.Registry().Count("pali") == 1 && it != view->ComparePanels().end() &&
                        !view->BookListShown() && !it->second->Body()->GetValue().IsEmpty() &&
                        !view->mainPanel->Body()->GetValue().IsEmpty();
             }},
            // "เปิดอ่าน" over a selected block: a reading window for each of its cells.
            {[window] {
                 if (const char* shot = std::getenv("POTHIVAN_TEST_SCREENSHOT"))
                     std::system(("import -window root " + std::string(shot) + "-read.png").c_str());
                 auto* w = window();
                 w->Grid()->SelectBlock(1, 1, 2, 1);
                 Click(w->ReadButton());
             },
             [&frame] { return frame.Registry().Count("thai") == 2 && frame.Registry().Count("pali") == 1; }},
            // The opened cells are grey and kept once; Search pressed twice runs only the second.
            {[window, &frame] {
                 auto* w = window();
                 for (auto [row, column] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 1}})
                     EXPECT_EQ(w->Grid()->GetCellBackgroundColour(row, column), w->ReadColour());
                 EXPECT_NE(w->Grid()->GetCellBackgroundColour(0, 1), w->ReadColour());
                 auto id = w->GetPresenter().EntryId();
                 ASSERT_TRUE(id.has_value());
                 EXPECT_EQ(
                     pv::compare::CompareHistoryStore(test::AppUserPaths().historyDb.string()).ReadCells(*id).size(),
                     3u);
                 w->Raise();
                 Click(w->SearchButton());
                 Fill(w, "pali", "ธมฺม", "thai", "~ภิกฺขุ");
                 w->GetPresenter().Search();  // the button is disabled by now: as a second press would
                 (void)frame;
             },
             [window, &other] {
                 auto* w = window();
                 return !w->GetPresenter().Running() && !w->GetPresenter().Busy() &&
                        w->GetPresenter().Pairs() == other && w->HistoryList()->GetCount() == 2;
             }},
            // Closed in the middle of a search: the window goes, and a new one opens afresh.
            {[window] {
                 Fill(window(), "pali", "ภิกฺขุ", "thai", "ภิกฺขุ");
                 Click(window()->SearchButton());
                 window()->Close();
             },
             [window] { return window() == nullptr; }},
            {[search] { Click(static_cast<wxButton*>(search->topBar->searchAndCompareButton)); },
             [window] {
                 auto* w = window();
                 return w && w->IsShown() && w->Grid()->GetNumberRows() == 0 && w->HistoryList()->GetCount() == 2;
             }},
        };
        script.finish = [&frame, &finished] {
            finished = true;
            frame.Close();
        };
        script.Run();
    };
    EXPECT_EQ(test::RunApp(options), 0);
    EXPECT_TRUE(finished);
}

// A dialog opened from the main window while the floating window lies where the dialog comes is
// seen whole: hiding the floating window changes nothing of it. Closed, the window floats again.
TEST(SearchAndCompareWindow, ADialogComesOverTheFloatingWindow) {
    if (!test::WindowManagerRuns(std::getenv("DISPLAY"))) GTEST_SKIP() << "needs a window manager";
    test::TempDir home;
    test::UseTemporaryHome(home);
    Script script;
    bool finished = false;
    StartOptions options;
    options.automaticPatchCheck = false;
    wxImage seen;
    options.onShown = [&](ParentFrame& frame) {
        auto* search = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
        auto* presenter = dynamic_cast<search::Presenter*>(frame.Presenter());
        ASSERT_TRUE(search && presenter);
        auto window = [search] { return search->CompareWindow(); };
        auto settle = [](int ticks) { return [ticks, n = 0]() mutable { return ++n > ticks; }; };
        script.steps = {
            {[search] { Click(static_cast<wxButton*>(search->topBar->searchAndCompareButton)); },
             [window] { return window() && window()->IsShown(); }},
            {[&frame, presenter] { frame.CallAfter([presenter] { presenter->ShowAboutDialog(); }); },
             [] { return test::FindTopLevel<wxDialog>() != nullptr; }},
            // The floating window moved onto the dialog.
            {[window] { window()->Move(test::FindTopLevel<wxDialog>()->GetPosition()); }, settle(10)},
            {[window, &seen] {
                 wxRect dialog = test::FindTopLevel<wxDialog>()->GetScreenRect();
                 seen = test::GrabScreenAfterDrawing(dialog);
                 window()->Hide();
                 EXPECT_LT(test::ChangedShare(seen, test::GrabScreenAfterDrawing(dialog)), 0.02)
                     << "the floating window covered the dialog";
                 window()->Show();
                 test::FindTopLevel<wxDialog>()->EndModal(wxID_OK);
             },
             [] { return test::FindTopLevel<wxDialog>() == nullptr; }},
            {[window] { EXPECT_TRUE(window()->HasFlag(wxSTAY_ON_TOP)); }, [] { return true; }},
        };
        script.finish = [&] {
            finished = true;
            frame.Close();
        };
        script.Run();
    };
    EXPECT_EQ(test::RunApp(options), 0);
    EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace pv::ui::compare
