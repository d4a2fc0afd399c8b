// The windows a reader meets, on the screen the test runs on: the search window with results, a
// reading window with a compare panel, the print dialog over it, the search-and-compare window
// with its grid, and the Pali–English window on the main "dhamma" article. Each must lie on the
// screen with its controls whole. With POTHIVAN_SCREENSHOTS set to a folder, each is also
// photographed there (for a person to look at; imagemagick's import).
#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/display.h>
#include <wx/utils.h>

#include "app/app.h"
#include "core/catalogue/catalogue.h"
#include "gui_support.h"
#include "test_support.h"
#include "ui/compare/view.h"
#include "ui/dialogs/page_range_dialog.h"
#include "ui/dict/dict_window.h"
#include "ui/read/presenter.h"
#include "ui/read/view.h"
#include "ui/run/parent_frame.h"
#include "ui/search/presenter.h"
#include "ui/search/view.h"
#include "ui/texts.h"

using pv::ui::U;

namespace pv::ui {
namespace {

using pv::test::Click;
using pv::test::Script;

// Takes the whole root window, so the picture shows whatever is on top at that moment, and the
// caller must have its window up and uncovered. Without the variable it returns before the wait
// below, so an ordinary run loses no time here.
void Shot(const std::string& name) {
    const char* folder = std::getenv("POTHIVAN_SCREENSHOTS");
    if (!folder) return;
    // Windows just shown are drawn first.
    for (int i = 0; i < 20; ++i) {
        // Twenty rounds of 25 ms give at least half a second, and the yield in each round lets
        // pending paint events run. A single long sleep would block those events and leave new
        // windows blank.
        wxYield();
        wxMilliSleep(25);
    }
    std::string command = "import -window root '" + std::string(folder) + "/" + name + ".png'";
    // A failed picture is recorded without stopping the step, so the checks after it still run.
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << command;
}

// Gives the first reading view among the notebook's pages, or null while there is none, which lets
// a step's condition poll it. The search page fails the cast and is passed over. Steps look the
// view up again each time because it does not yet exist when they are built.
read::View* ReadView(ParentFrame& frame) {
    auto* notebook = frame.GetNotebook();
    for (std::size_t i = 0; i < notebook->GetPageCount(); ++i)
        if (auto* view = dynamic_cast<read::View*>(notebook->GetPage(i))) return view;
    return nullptr;
}

// A window lies on the screen whole.
void ExpectOnScreen(wxWindow* window, const char* what) {
    // Measured against the first display alone, in screen coordinates. Both corners must be
    // inside: on a screen 1024 wide, a window at x 100 may be 924 wide (last pixel 1023), but 925
    // fails.
    wxRect screen = wxDisplay(0u).GetGeometry();
    wxRect rect = window->GetScreenRect();
    EXPECT_TRUE(screen.Contains(rect)) << what << ": " << rect.x << "," << rect.y << " " << rect.width << "x"
                                       << rect.height << " on " << screen.width << "x" << screen.height;
}

TEST(Screens, WindowsAsTheReaderSeesThem) {
    if (!test::FullDataSet()) GTEST_SKIP() << "reads words of the full data set; the program runs on the demo set";
    test::TempDir home;
    test::UseTemporaryHome(home);
    // The script and the values its steps share live in the test body, not in onShown, so they
    // last until RunApp returns. Steps hold link and compareWindow by reference, since both are
    // filled in only by earlier steps.
    Script script;
    bool finished = false;
    std::string link;
    compare::SearchAndCompareWindow* compareWindow = nullptr;
    StartOptions options;
    options.onShown = [&](ParentFrame& frame) {
        auto* search = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
        auto* searchPresenter = dynamic_cast<search::Presenter*>(frame.Presenter());
        // A failed assert leaves only this callback: no steps are set and "finished" stays false,
        // which the last check of the test reports.
        ASSERT_TRUE(search && searchPresenter);
        auto* box = search->topBar->searchCtrl;
        script.steps = {
            {[box] {
                 box->SetValue(U("ธมฺม"));
                 wxCommandEvent enter(wxEVT_TEXT_ENTER, box->GetId());
                 enter.SetEventObject(box);
                 // Setting the value does not press Enter, so the key's event is built by hand and
                 // handled before this call returns.
                 box->ProcessWindowEvent(enter);
             },
             [search, &link] {
                 // The condition also collects the link for a later step, and holds the script
                 // back until a result is on the page. The offset 6 skips href=" and keeps the
                 // "p:". For href="p:12" the closing quote is at at + 10, so the length is 4 and
                 // the link is "p:12".
                 auto at = search->lastPage.find("href=\"p:");
                 if (at == std::string::npos) return false;
                 auto end = search->lastPage.find('"', at + 6);
                 link = search->lastPage.substr(at + 6, end - at - 6);
                 return true;
             }},
            {[&frame] {
                 ExpectOnScreen(&frame, "main window");
                 Shot("search");
             },
             [] { return true; }},
            // A result opened and compared with the Pali Siam edition.
            {[search, &link] { search->results->OnLinkClicked(wxHtmlLinkInfo(U(link))); },
             [&frame] { return ReadView(frame) && ReadView(frame)->mainPanel->IsShownOnScreen(); }},
            {[&frame] {
                 read::View* view = ReadView(frame);
                 // Answers with the first choice offered, in place of a reader. It has to be set
                 // before CompareTo, which may ask.
                 view->answerChoice = [](const std::vector<std::string>&) { return std::optional<int>(0); };
                 view->Delegate()->CompareTo(Cat().ComparePositionOfCode("pali"));
             },
             [&frame] {
                 auto panels = ReadView(frame)->ComparePanels();
                 return !panels.empty() && panels.begin()->second->IsShownOnScreen();
             }},
            {[&frame] {
                 read::View* view = ReadView(frame);
                 read::ReadPanel* panel = view->ComparePanels().begin()->second;
                 // The panel's rectangle is relative to its parent, so it is held against the
                 // client area from 0,0 and not against the screen.
                 EXPECT_TRUE(wxRect(view->GetClientSize()).Contains(panel->GetRect()));
                 Shot("read-compare");
                 // The print dialog over it, photographed and cancelled while it runs.
                 auto* timer = new wxTimer();
                 // The dialog is modal and holds this step inside ShowPrintDialog until it is
                 // closed, so the timer must be started before that call. It fires from the
                 // dialog's own event loop.
                 timer->Bind(wxEVT_TIMER, [timer](wxTimerEvent&) {
                     if (auto* dialog = test::FindTopLevel<dialogs::PageRangeDialog>()) {
                         ExpectOnScreen(dialog, "print dialog");
                         Shot("print");
                         dialog->EndModal(wxID_CANCEL);
                     }
                     timer->Stop();
                     // Deleting the timer here would destroy the handler while it is still
                     // running, so the deletion waits for a later turn of the event loop.
                     timer->CallAfter([timer] { delete timer; });
                 });
                 timer->StartOnce(700);
                 view->Delegate()->Export().ShowPrintDialog();
             },
             [] { return !test::FindTopLevel<dialogs::PageRangeDialog>(); }},
            // The search-and-compare window with a grid of pairs.
            {[search, &compareWindow] {
                 Click(static_cast<wxButton*>(search->topBar->searchAndCompareButton));
                 compareWindow = search->CompareWindow();
                 compareWindow->SetChoices(Cat().LangPositionOfCode("pali"), Cat().LangPositionOfCode("thai"));
                 compareWindow->SetTexts("นิพฺพาน", "ภิกฺขุ");
                 Click(compareWindow->SearchButton());
             },
             [&compareWindow] {
                 // An idle presenter is not enough, as a search that found nothing is idle too;
                 // the grid must also have rows.
                 return !compareWindow->GetPresenter().Running() && compareWindow->Grid()->GetNumberRows() > 0;
             }},
            {[&compareWindow, search] {
                 // Lets pending size and layout events run before the columns are measured.
                 wxYield();
                 auto* grid = compareWindow->Grid();
                 // The two columns must fit side by side without scrolling: 300 + 300 passes in a
                 // client width of 620, 300 + 330 does not.
                 EXPECT_LE(grid->GetColSize(0) + grid->GetColSize(1), grid->GetClientSize().x);
                 ExpectOnScreen(compareWindow, "search-and-compare window");
                 // It stays on top, but off the search box the reader types in.
                 EXPECT_FALSE(compareWindow->GetScreenRect().Intersects(search->topBar->searchCtrl->GetScreenRect()))
                     << "the search-and-compare window covers the search box";
                 Shot("compare-grid");
                 // The condition below waits until the search view has let go of the window.
                 // compareWindow must not be used from then on.
                 compareWindow->Close();
             },
             [search] { return search->CompareWindow() == nullptr; }},
            // The Pali–English window on the main article of "dhamma".
            {[search, searchPresenter] {
                 Click(static_cast<wxButton*>(search->topBar->englishDictButton));
                 auto* english = dynamic_cast<dict::DictWindow*>(
                     searchPresenter->Dicts().Windows().Window(dict::Kind::PaliEnglish));
                 ASSERT_NE(english, nullptr);
                 english->SetInput("dhamma");
                 // The head word alone may not settle which entry is meant, so the text of the
                 // article decides as well. A row's number in Words() serves as its number in the
                 // list control.
                 for (std::size_t line = 0; line < english->Words().size(); ++line) {
                     auto entry = english->Dictionary().EntryOf(english->Words()[line]);
                     if (english->Words()[line].head == "dhamma" && entry &&
                         entry->find("[Ved. dharma") != std::string::npos) {
                         english->wordList->SetItemState(long(line), wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                         english->wordList->EnsureVisible(long(line));
                         // The choice is also sent as an event carrying the row, so the article
                         // does not depend on the list control reporting a selection made from
                         // code.
                         wxListEvent chosen(wxEVT_LIST_ITEM_SELECTED, english->wordList->GetId());
                         chosen.m_itemIndex = long(line);
                         chosen.SetEventObject(english->wordList);
                         english->wordList->ProcessWindowEvent(chosen);
                         break;
                     }
                 }
             },
             [searchPresenter] {
                 // Looked up afresh and checked for null, since this may be asked repeatedly. The
                 // same marker that picked the entry shows that its article has arrived.
                 auto* english = dynamic_cast<dict::DictWindow*>(
                     searchPresenter->Dicts().Windows().Window(dict::Kind::PaliEnglish));
                 return english && english->Content().find("[Ved. dharma") != std::string::npos;
             }},
            {[searchPresenter] {
                 auto* english = dynamic_cast<dict::DictWindow*>(
                     searchPresenter->Dicts().Windows().Window(dict::Kind::PaliEnglish));
                 ExpectOnScreen(english, "Pali-English window");
                 // Without a window manager nothing keeps a stay-on-top window above the main one.
                 english->Raise();
                 Shot("dict-dhamma");
             },
             [] { return true; }},
        };
        script.finish = [&frame, &finished] {
            // Set before the frame is closed, since closing it is what brings the program to its
            // end.
            finished = true;
            frame.Close();
        };
        script.Run();
    };
    EXPECT_EQ(test::RunApp(options), 0);
    // An exit code of 0 does not show that the steps ran; this flag is set only once the script
    // reaches its finish.
    EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace pv::ui
