// The search window in a real window: typing keywords and Enter, result page links, the history
// list, switching editions and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include <wx/aui/auibook.h>
#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/html/htmlcell.h>
#include <wx/timer.h>

#include "app/app.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/i18n.h"
#include "core/search/edition_holdings.h"
#include "gui_support.h"
#include "test_support.h"
#include "top_level_windows.h"
#include "ui/read/view.h"
#include "ui/run/parent_frame.h"
#include "ui/search/presenter.h"
#include "ui/search/search_texts.h"
#include "ui/search/start_page.h"
#include "ui/search/view.h"
#include "ui/texts.h"

namespace pv::ui::search {
namespace {

using pv::test::Poll;
using pv::test::RunScripted;
using pv::test::Script;
using pv::test::SubmitSearch;

TEST(SearchWindow, SearchPagesHistoryAndEditions) {
    test::TempDir home;
    test::UseTemporaryHome(home);
    Script script;
    bool finished = false;
    StartOptions options;
    options.onShown = [&](ParentFrame& frame) {
        auto* view = dynamic_cast<View*>(frame.GetNotebook()->GetPage(0));
        ASSERT_NE(view, nullptr);
        auto* presenter = dynamic_cast<Presenter*>(frame.Presenter());
        ASSERT_NE(presenter, nullptr);
        auto* box = view->topBar->searchCtrl;
        auto has = [view](const std::string& text) { return view->lastPage.find(text) != std::string::npos; };
        script.steps = {
            {[box] {
                 box->SetValue(wxString::FromUTF8("ธมฺม"));
                 wxCommandEvent enter(wxEVT_TEXT_ENTER, box->GetId());
                 enter.SetEventObject(box);
                 box->ProcessWindowEvent(enter);
             },
             [has] {
                 return has("ธมฺม\"</font></div>") && has("class=\"match term0\">ธมฺม</font>") &&
                        has("<font color=\"blue\">๑</font>") && has("<table cellpadding=\"0\">");
             }},
            {[view] { view->results->OnLinkClicked(wxHtmlLinkInfo("n:2_20_0")); },
             [has] { return has("<font color=\"blue\">๒</font>") && has("<font color=\"#BFBFBF\">๑</font>"); }},
            {[view] {
                 EXPECT_EQ(view->historyList->GetCount(), 1u);
                 EXPECT_TRUE(view->historyList->GetString(0).StartsWith(wxString::FromUTF8("ธมฺม (")));
                 EXPECT_EQ(view->topBar->searchCtrl->Searches().Items(), std::vector<std::string>{"ธมฺม"});
                 auto* combo = view->topBar->languagesComboBox;
                 combo->SetSelection(1);
                 wxCommandEvent pick(wxEVT_COMBOBOX, combo->GetId());
                 pick.SetInt(1);
                 combo->ProcessWindowEvent(pick);
             },
             [presenter, view] {
                 return presenter->Code() == "pali" && view->lastPage.find("ผลการค้นหา") == std::string::npos;
             }},
            {[view] {
                 auto* combo = view->topBar->languagesComboBox;
                 combo->SetSelection(0);
                 wxCommandEvent pick(wxEVT_COMBOBOX, combo->GetId());
                 pick.SetInt(0);
                 combo->ProcessWindowEvent(pick);
             },
             [has, presenter] { return presenter->Code() == "thai" && has("<font color=\"blue\">๒</font>"); }},
        };
        script.finish = [&frame, &finished, view] {
            view->Close();  // the search tab alone refuses to close
            EXPECT_EQ(frame.GetNotebook()->GetPageCount(), 1u);
            finished = true;
            if (const char* shot = std::getenv("POTHIVAN_TEST_SCREENSHOT"))
                std::system(("import -window root " + std::string(shot)).c_str());
            frame.Close();
        };
        script.Run();
    };
    char arg0[] = "pothivan";
    char* argv[] = {arg0, nullptr};
    test::StayOffTheNetwork(options);
    EXPECT_EQ(RunPothivan(1, argv, options), 0);
    EXPECT_TRUE(finished);
    // The latest searches were written when the main window closed.
    EXPECT_EQ(test::ReadText(home / "data-home" / "Pothivan" / "config" / "history.log"), "ธมฺม\n");
}

TEST(SearchWindow, OnlyEnterAndTheBoxsButtonAddToTheLatestSearches) {
    test::TempDir home;
    test::UseTemporaryHome(home);
    Script script;
    bool finished = false;
    StartOptions options;
    options.onShown = [&](ParentFrame& frame) {
        auto* view = dynamic_cast<View*>(frame.GetNotebook()->GetPage(0));
        ASSERT_NE(view, nullptr);
        auto* box = view->topBar->searchCtrl;
        auto shows = [view](const char* keywords) {
            return [view, keywords] {
                return view->lastPage.find(std::string(keywords) + "\"</font></div>") != std::string::npos &&
                       view->topBar->searchButton->IsEnabled();
            };
        };
        auto fire = [](wxWindow* source, wxEventType type) {
            wxCommandEvent event(type, source->GetId());
            event.SetEventObject(source);
            source->ProcessWindowEvent(event);
        };
        script.steps = {
            {[box, view, fire] {
                 box->SetValue(wxString::FromUTF8("สติ"));
                 fire(view->topBar->searchButton, wxEVT_BUTTON);
             },
             shows("สติ")},
            {[box, fire] {
                 EXPECT_TRUE(box->Searches().Items().empty());  // the tool panel's button
                 box->SetValue(wxString::FromUTF8("ธมฺม"));
                 fire(box, wxEVT_SEARCHCTRL_SEARCH_BTN);
             },
             shows("ธมฺม")},
            {[box, fire] {
                 EXPECT_EQ(box->Searches().Items(), std::vector<std::string>{"ธมฺม"});
                 box->SetValue(wxString::FromUTF8("สติ"));
                 fire(box, wxEVT_TEXT_ENTER);
             },
             shows("สติ")},
        };
        script.finish = [&frame, &finished, box] {
            EXPECT_EQ(box->Searches().Items(), (std::vector<std::string>{"ธมฺม", "สติ"}));
            finished = true;
            frame.Close();
        };
        script.Run();
    };
    char arg0[] = "pothivan";
    char* argv[] = {arg0, nullptr};
    EXPECT_EQ(RunPothivan(1, argv, options), 0);
    EXPECT_TRUE(finished);
}

// Before any search the results area shows the start page, the keyboard focus stays in the search
// box, and an example clicked runs its search: its results and their count are shown.
TEST(SearchWindow, TheStartPageKeepsTheFocusAndItsExampleRuns) {
    test::RunScripted([](ParentFrame& frame, Script& script) {
        auto* view = dynamic_cast<View*>(frame.GetNotebook()->GetPage(0));
        ASSERT_NE(view, nullptr);
        auto* presenter = dynamic_cast<Presenter*>(frame.Presenter());
        ASSERT_NE(presenter, nullptr);
        auto holdings = pv::search::HoldingsOfDataSet();
        auto chosen = std::find_if(holdings.begin(), holdings.end(),
                                   [presenter](const auto& h) { return h.code == presenter->Code(); });
        ASSERT_NE(chosen, holdings.end());
        const std::vector<std::string> examples = ExampleSearches(ExampleScriptOf(*chosen));
        auto* box = view->topBar->searchCtrl;
        script.steps = {
            {[] {},
             [view, box] { return wxWindow::FindFocus() == box && view->results->ToText().Contains(U(START_TITLE)); }},
            {[view, box, examples, holdings] {
                 // What the page shows: the headings, every example and every edition.
                 const wxString shown = view->results->ToText();
                 for (const char* heading : {START_HOW_HEADING, START_EXAMPLES_HEADING, START_PLACES_HEADING,
                                             START_EDITIONS_HEADING, START_NO_PLACES})
                     EXPECT_TRUE(shown.Contains(U(heading))) << heading;
                 for (const auto& example : examples) EXPECT_TRUE(shown.Contains(U(example))) << example;
                 for (const auto& h : holdings) EXPECT_TRUE(shown.Contains(U(h.name))) << h.name;
                 EXPECT_EQ(wxWindow::FindFocus(), box) << "the start page took the focus";
                 EXPECT_TRUE(box->GetValue().IsEmpty());
                 // The example's link, as the reader clicks it.
                 view->results->OnLinkClicked(wxHtmlLinkInfo(U(StartSearchLink(examples[1]))));
             },
             [&frame, view, box, examples] {
                 const wxString found = frame.StatusBar()->GetStatusText(1);
                 return box->GetValue() == U(examples[1]) && found.StartsWith(U("พบ ")) &&
                        !found.StartsWith(U("พบ 0 ")) &&
                        view->results->ToText().Contains(U(examples[1].substr(0, examples[1].find(' ')))) &&
                        !view->results->ToText().Contains(U(START_TITLE));
             }},
        };
    });
}

TEST(SearchWindow, FirstMinuteFocusAndToolPanelLayout) {
    test::TempDir home;
    test::UseTemporaryHome(home);
    bool checked = false;
    StartOptions options;
    options.onShown = [&](ParentFrame& frame) {
        auto* view = dynamic_cast<View*>(frame.GetNotebook()->GetPage(0));
        ASSERT_NE(view, nullptr);
        SearchToolPanel* bar = view->topBar;
        Poll([bar] { return bar->searchCtrl->HasFocus(); },
             [&, bar](bool focused) {
                 // Typing right after the start goes into the search box.
                 EXPECT_TRUE(focused);
                 // Nothing of the tool panel is clipped at the default size.
                 const wxRect panel(wxPoint(0, 0), bar->GetClientSize());
                 for (wxWindow* child : bar->GetChildren()) {
                     if (!child->IsShown()) continue;
                     wxRect r = child->GetRect();
                     EXPECT_TRUE(panel.Contains(r)) << child->GetClassInfo()->GetClassName() << " " << child->GetLabel()
                                                    << " at " << r.x << "," << r.y << " " << r.width << "x" << r.height;
                 }
                 auto* special = bar->nikhahitButton->GetParent();
                 EXPECT_GE(special->GetSize().x, special->GetTextExtent(special->GetLabel()).x)
                     << "the special-characters box is narrower than its title";
                 EXPECT_EQ(bar->fontsButton->GetSize().y, 40);
                 checked = true;
                 frame.Close();
             },
             60);
    };
    char arg0[] = "pothivan";
    char* argv[] = {arg0, nullptr};
    EXPECT_EQ(RunPothivan(1, argv, options), 0);
    EXPECT_TRUE(checked);
}

// The dialog is built and driven without being shown, since the button handlers run directly. The
// numbers 10, 74 and 91 are the ends of the sections, each one past its last volume: section 2
// holds the indices 10 to 73, 64 volumes in all.
TEST(SearchWindow, VolumeDialogSections) {
    test::TempDir home;
    test::UseTemporaryHome(home);
    StartOptions options;
    options.onShown = [](ParentFrame& frame) {
        std::vector<std::string> names(91, "book");
        VolumesDialog dialog(&frame, names, {10, 74, 91}, {});
        // Finds the button by its translated label. If no label matches, nothing is pressed, and
        // the check after the call fails because the ticks have not changed.
        auto press = [&dialog](const char* id) {
            for (wxWindow* child : dialog.GetChildren())
                if (auto* b = dynamic_cast<wxButton*>(child); b && b->GetLabel() == wxString::FromUTF8(Tr(id))) {
                    wxCommandEvent click(wxEVT_BUTTON, b->GetId());
                    click.SetEventObject(b);
                    b->ProcessWindowEvent(click);
                }
        };
        auto* ok = dialog.FindWindow(wxID_OK);
        EXPECT_FALSE(ok->IsEnabled());  // nothing ticked
        press("Section 2");
        std::vector<int> second;
        for (int i = 10; i < 74; ++i) second.push_back(i);
        EXPECT_EQ(dialog.GetCheckedVolumes(), second);
        EXPECT_TRUE(ok->IsEnabled());
        press("Clear");
        EXPECT_TRUE(dialog.GetCheckedVolumes().empty());
        EXPECT_FALSE(ok->IsEnabled());
        press("Select all");
        EXPECT_EQ(dialog.GetCheckedVolumes().size(), 91u);
        // Closing is put off until this callback has returned, by which time the dialog, a local
        // whose parent is the frame, has been destroyed.
        frame.CallAfter([&frame] { frame.Close(); });
    };
    char arg0[] = "pothivan";
    char* argv[] = {arg0, nullptr};
    test::StayOffTheNetwork(options);
    EXPECT_EQ(RunPothivan(1, argv, options), 0);
}

// After a search that found nothing, both page arrows are disabled and look it: their pixels
// are those of the disabled arrows, not of the enabled ones seen after a search with results.
TEST(SearchWindow, ASearchThatFindsNothingLeavesBothPageArrowsDisabled) {
    wxImage enabledForward;
    RunScripted([&](ParentFrame& frame, Script& script) {
        auto* view = dynamic_cast<View*>(frame.GetNotebook()->GetPage(0));
        ASSERT_NE(view, nullptr);
        auto search = [view](const char* words) { SubmitSearch(view, words); };
        auto grab = [](wxWindow* button) {
            for (int i = 0; i < 5; ++i) wxYield();
            return test::GrabScreen(button->GetScreenRect());
        };
        script.steps = {
            {[search] { search("ธมฺม"); },
             [view] {
                 return view->topBar->forwardButton->IsEnabled() &&
                        view->lastPage.find("href=\"p:") != std::string::npos;
             }},
            {[&, view] { enabledForward = grab(view->topBar->forwardButton); }, [] { return true; }},
            {[search] { search("ไม่มีคำนี้ในเล่มใดเลย"); },
             [view] {
                 return view->lastPage.find("href=\"p:") == std::string::npos && view->results->IsEnabled() &&
                        view->topBar->searchButton->IsEnabled();
             }},
            {[&, view] {
                 EXPECT_FALSE(view->topBar->backwardButton->IsEnabled());
                 EXPECT_FALSE(view->topBar->forwardButton->IsEnabled());
                 wxImage now = grab(view->topBar->forwardButton);
                 ASSERT_TRUE(now.IsOk() && enabledForward.IsOk());
                 ASSERT_EQ(now.GetSize(), enabledForward.GetSize());
                 int differing = 0;
                 for (int y = 0; y < now.GetHeight(); ++y)
                     for (int x = 0; x < now.GetWidth(); ++x)
                         differing += now.GetRed(x, y) != enabledForward.GetRed(x, y) ||
                                      now.GetGreen(x, y) != enabledForward.GetGreen(x, y) ||
                                      now.GetBlue(x, y) != enabledForward.GetBlue(x, y);
                 EXPECT_GT(differing, now.GetWidth() * now.GetHeight() / 20) << "the forward arrow looks as enabled";
             },
             [] { return true; }},
        };
    });
}

// The loose box is offered for the Pali editions only; a loose search finds the nasal spellings
// a plain one misses, and an "@" search names its dictionary word and the forms found and not.
TEST(SearchWindow, LooseBoxAndTheWordReport) {
    if (!test::FullDataSet()) GTEST_SKIP() << "needs the full data set (its words and the word look-up)";
    RunScripted([&](ParentFrame& frame, Script& script) {
        auto* view = dynamic_cast<View*>(frame.GetNotebook()->GetPage(0));
        ASSERT_NE(view, nullptr);
        auto* presenter = dynamic_cast<Presenter*>(frame.Presenter());
        ASSERT_NE(presenter, nullptr);
        auto* loose = view->topBar->looseMatch;
        auto has = [view](const std::string& text) { return view->lastPage.find(text) != std::string::npos; };
        auto pick = [view](int position) {
            auto* combo = view->topBar->languagesComboBox;
            combo->SetSelection(position);
            wxCommandEvent event(wxEVT_COMBOBOX, combo->GetId());
            event.SetInt(position);
            combo->ProcessWindowEvent(event);
        };
        script.steps = {
            {[presenter, loose, pick] {
                 EXPECT_EQ(presenter->Code(), "thai");
                 EXPECT_FALSE(loose->IsEnabled());  // Thai-language text is matched as typed
                 EXPECT_EQ(loose->GetLabel(), wxString::FromUTF8("ไม่เคร่งครัด"));
                 pick(1);
             },
             [presenter, loose] { return presenter->Code() == "pali" && loose->IsEnabled(); }},
            {[view] { SubmitSearch(view, "sankamati"); },  // strict: สนฺกมติ, a spelling the edition never has
             [has] { return has("sankamati") && !has("href=\"p:"); }},
            {[view, loose] {
                 loose->SetValue(true);
                 SubmitSearch(view, "sankamati");
             },
             [has] { return has("href=\"p:") && has("สำหรับคำค้น \"sankamati\""); }},
            {[view, loose] {
                 // The loose search keeps a history row of its own beside the strict one.
                 std::vector<std::string> rows;
                 for (unsigned i = 0; i < view->historyList->GetCount(); ++i)
                     rows.push_back(view->historyList->GetString(i).utf8_string());
                 EXPECT_NE(std::find(rows.begin(), rows.end(), "sankamati (0)"), rows.end());
                 EXPECT_NE(std::find_if(rows.begin(), rows.end(),
                                        [](const std::string& row) {
                                            return row.starts_with("sankamati [ไม่เคร่งครัด] (") &&
                                                   row != "sankamati [ไม่เคร่งครัด] (0)";
                                        }),
                           rows.end());
                 loose->SetValue(false);
                 SubmitSearch(view, "@ธมฺม");
             },
             [has] { return has("คำ <b>dhamma 1</b> พบ ") && has("href=\"p:"); }},
            {[has] {
                 EXPECT_TRUE(has("<b>ธมฺโม</b> ("));
                 EXPECT_TRUE(has("รูปคำที่ไม่พบ: "));
                 EXPECT_TRUE(has("class=\"match term0\">ธมฺโม</font>"));
             },
             [] { return true; }},
            {[view] { SubmitSearch(view, "@nosuchword"); }, [has] { return has("nosuchword") && !has("href=\"p:"); }},
        };
    });
}

// Ticked, the loose box shows its tick as the other check boxes of the window do: the square of a
// ticked box has about as many more dark pixels than the unticked one as the "open in a new
// window" box gains when it is ticked; also after the box was disabled and enabled again (an
// edition without it, then one with it).
TEST(SearchWindow, TheTickedLooseBoxShowsItsTick) {
    RunScripted([](ParentFrame& frame, Script& script) {
        auto* view = dynamic_cast<View*>(frame.GetNotebook()->GetPage(0));
        ASSERT_NE(view, nullptr);
        auto* loose = view->topBar->looseMatch;
        auto* other = view->topBar->checkBox;
        auto pick = [view](int position) {
            auto* combo = view->topBar->languagesComboBox;
            combo->SetSelection(position);
            wxCommandEvent event(wxEVT_COMBOBOX, combo->GetId());
            event.SetInt(position);
            combo->ProcessWindowEvent(event);
        };
        // The dark pixels of the box's square (its left part, as tall as the box), once the
        // toolkit's drawing (and its animation of the tick) has settled.
        auto darkPixels = [](wxCheckBox* box) {
            const wxRect rect = box->GetScreenRect();
            const wxRect square(rect.x, rect.y, std::min(rect.width, rect.height), rect.height);
            wxImage image = test::GrabScreenAfterDrawing(square);
            for (int i = 0; i < 20; ++i) {
                wxImage again = test::GrabScreenAfterDrawing(square);
                const bool settled = test::ChangedShare(image, again) == 0;
                image = again;
                if (settled) break;
            }
            int dark = 0;
            for (int y = 0; y < image.GetHeight(); ++y)
                for (int x = 0; x < image.GetWidth(); ++x)
                    dark += image.GetRed(x, y) < 110 && image.GetGreen(x, y) < 110 && image.GetBlue(x, y) < 110;
            return dark;
        };
        auto tickGains = [darkPixels](wxCheckBox* box) {
            box->SetValue(false);
            const int plain = darkPixels(box);
            box->SetValue(true);
            const int ticked = darkPixels(box);
            box->SetValue(false);
            return ticked - plain;
        };
        script.steps = {
            {[pick] { pick(1); }, [loose] { return loose->IsEnabled(); }},
            {[tickGains, other, loose, pick] {
                 const int reference = tickGains(other);
                 ASSERT_GT(reference, 5) << "the reference box shows no tick either";
                 EXPECT_GT(tickGains(loose), reference / 2) << "the ticked loose box shows no tick";
                 pick(0);  // an edition whose text is not Pali: the box is disabled
             },
             [loose] { return !loose->IsEnabled(); }},
            {[pick] { pick(1); }, [loose] { return loose->IsEnabled(); }},
            {[tickGains, other, loose] {
                 EXPECT_GT(tickGains(loose), tickGains(other) / 2) << "enabled again, the box shows no tick";
             },
             [] { return true; }},
        };
    });
}

// The cell of the first link of a page whose address begins with `prefix`; null when none.
const wxHtmlCell* FirstLinkCell(const wxHtmlCell* cell, const std::string& prefix) {
    for (; cell; cell = cell->GetNext()) {
        if (const wxHtmlLinkInfo* link = cell->GetLink(); link && link->GetHref().utf8_string().starts_with(prefix))
            return cell;
        if (const wxHtmlCell* inner = FirstLinkCell(cell->GetFirstChild(), prefix)) return inner;
    }
    return nullptr;
}

// On a small laptop's screen (1024x600) the word report of a word of many forms (dhamma: some
// fifty) leaves the first result on screen: it names the most frequent forms found and how many
// were not found, with a link to all of them and back.
TEST(SearchWindow, AWordReportOfManyFormsLeavesTheResultsOnASmallScreen) {
    if (!test::FullDataSet()) GTEST_SKIP() << "needs the full data set (its words and the word look-up)";
    RunScripted([](ParentFrame& frame, Script& script) {
        auto* view = dynamic_cast<View*>(frame.GetNotebook()->GetPage(0));
        ASSERT_NE(view, nullptr);
        auto has = [view](const std::string& text) { return view->lastPage.find(text) != std::string::npos; };
        // The first result's link lies inside the result view as it is shown, not scrolled.
        auto firstResultShown = [view] {
            const wxHtmlCell* link = FirstLinkCell(view->results->GetInternalRepresentation(), "p:");
            if (!link) return false;
            int x = 0, y = 0;
            view->results->GetViewStart(&x, &y);
            return y == 0 && link->GetAbsPos().y + link->GetHeight() <= view->results->GetClientSize().y;
        };
        script.steps = {
            {[&frame, view] {
                 frame.SetSize(1024, 600);
                 auto* combo = view->topBar->languagesComboBox;
                 combo->SetSelection(1);
                 wxCommandEvent pick(wxEVT_COMBOBOX, combo->GetId());
                 pick.SetInt(1);
                 combo->ProcessWindowEvent(pick);
                 SubmitSearch(view, "@ธมฺม");
             },
             [has] { return has("คำ <b>dhamma 1</b> พบ ") && has("href=\"p:"); }},
            {[has, firstResultShown, view] {
                 EXPECT_TRUE(firstResultShown()) << "the word report pushes the results off the screen";
                 EXPECT_TRUE(has("<b>ธมฺโม</b> ("));
                 EXPECT_TRUE(has("รูปคำที่ไม่พบ: ๑"));     // how many, not which
                 EXPECT_FALSE(has("<b>ธมฺมสฺมิํ</b> ("));  // a rare form waits behind the link
                 view->results->OnLinkClicked(wxHtmlLinkInfo("forms:all"));
             },
             [has] { return has("<b>ธมฺมสฺมิํ</b> (") && has("href=\"forms:few\""); }},
            {[has, view] {
                 EXPECT_TRUE(has("รูปคำที่ไม่พบ: ธมฺม"));  // the forms not found, by name
                 view->results->OnLinkClicked(wxHtmlLinkInfo("forms:few"));
             },
             [has, firstResultShown] { return !has("<b>ธมฺมสฺมิํ</b> (") && firstResultShown(); }},
        };
    });
}

// The search tab stays for the whole run, and shows no close box: while it is the chosen tab (the
// one that shows a box) it is drawn as wide as its caption needs without a box, narrower than
// with one, while a chosen reading tab is drawn with its box.
TEST(SearchWindow, TheSearchTabHasNoCloseBox) {
    std::shared_ptr<ReadWindowRole> reading;
    RunScripted(
        [&](ParentFrame& frame, Script& script) {
            auto* notebook = frame.GetNotebook();
            // The drawn width of a page's tab, and the widths its caption needs with and without a box.
            auto widths = [notebook](wxWindow* page) {
                wxAuiTabCtrl* ctrl = nullptr;
                int index = -1;
                std::array<int, 3> found{-1, -1, -1};
                if (!notebook->FindTab(page, &ctrl, &index) || !ctrl) return found;
                const wxAuiNotebookPage& tab = ctrl->GetPage(std::size_t(index));
                wxClientDC dc(ctrl);
                int extent = 0;
                found[0] = tab.rect.width;
                found[1] = ctrl->GetArtProvider()
                               ->GetTabSize(dc, ctrl, tab.caption, tab.bitmap, true, wxAUI_BUTTON_STATE_NORMAL, &extent)
                               .x;
                found[2] = ctrl->GetArtProvider()
                               ->GetTabSize(dc, ctrl, tab.caption, tab.bitmap, true, wxAUI_BUTTON_STATE_HIDDEN, &extent)
                               .x;
                return found;
            };
            script.steps = {
                {[&reading, &frame] {
                     reading = frame.Read({.code = "pali", .volume = 1, .page = 1, .newWindow = true});
                 },
                 [notebook] { return notebook->GetPageCount() == 2 && notebook->GetPage(1)->IsShownOnScreen(); }},
                {[] {}, [ticks = 0]() mutable { return ++ticks > 6; }},  // drawn
                {[widths, notebook] {
                     auto [drawn, withBox, without] = widths(notebook->GetPage(1));
                     EXPECT_EQ(drawn, withBox) << "a chosen reading tab shows its close box";
                     notebook->SetSelection(0);
                 },
                 [notebook, ticks = 0]() mutable { return notebook->GetSelection() == 0 && ++ticks > 6; }},
                {[widths, notebook] {
                     auto [drawn, withBox, without] = widths(notebook->GetPage(0));
                     EXPECT_LT(without, withBox);
                     EXPECT_EQ(drawn, without) << "the search tab is drawn with a close box";
                 },
                 [] { return true; }},
            };
        },
        [&] { reading.reset(); });
}

// A translation that the data set holds only as a stand-in says so wherever a reader meets it:
// the edition choice marks it (with a tool tip), a search that finds nothing says why, and the
// reading window's title line says what the page holds.
TEST(SearchWindow, StandInEditionsSaySoInTheChoiceTheEmptyResultAndTheTitle) {
    std::shared_ptr<ReadWindowRole> reading;
    RunScripted(
        [&](ParentFrame& frame, Script& script) {
            auto* view = dynamic_cast<View*>(frame.GetNotebook()->GetPage(0));
            ASSERT_NE(view, nullptr);
            // Both data sets of ours (the demo and the one built from the sources) hold stand-ins.
            EXPECT_TRUE(Cat().IsStandIn("thai"));
            auto* combo = view->topBar->languagesComboBox;
            const int thai = Cat().LangPositionOfCode("thai"), pali = Cat().LangPositionOfCode("pali");
            EXPECT_TRUE(combo->GetString(unsigned(thai)).EndsWith(" *")) << combo->GetString(unsigned(thai));
            EXPECT_FALSE(combo->GetString(unsigned(pali)).EndsWith(" *")) << combo->GetString(unsigned(pali));
            EXPECT_NE(combo->GetToolTipText().Find(wxString::FromUTF8("ไม่มีคำแปล")), wxNOT_FOUND)
                << combo->GetToolTipText();
            script.steps = {
                {[view, thai, &frame] {
                     view->SetLanguageSelection(thai);
                     dynamic_cast<Presenter*>(frame.Presenter())->SelectLanguage(thai);
                     SubmitSearch(view, "ธรรมะที่ไม่มีในบาลี");
                 },
                 [view] { return view->lastPage.find("โปรดค้นด้วยคำบาลี") != std::string::npos; }},
                {[&reading, &frame] {
                     reading = frame.Read({.code = "thai", .volume = 1, .page = 1, .newWindow = true});
                 },
                 [&frame] {
                     auto* page = frame.GetNotebook()->GetPageCount() > 1 ? frame.GetNotebook()->GetPage(1) : nullptr;
                     auto* read = dynamic_cast<pv::ui::read::View*>(page);
                     return read && read->mainPanel->IsShownOnScreen() &&
                            read->mainPanel->titleHtml.find("ข้อความบาลีแทนคำแปล") != std::string::npos;
                 }},
                // The reading window's compare choice marks the stand-ins too.
                {[&frame] {
                     auto* read = dynamic_cast<pv::ui::read::View*>(frame.GetNotebook()->GetPage(1));
                     wxComboBox* compare = read->toolPanel->compareComboBox;
                     const int thai = Cat().ComparePositionOfCode("thai"), pali = Cat().ComparePositionOfCode("pali");
                     EXPECT_TRUE(compare->GetString(unsigned(thai)).EndsWith(" *"))
                         << compare->GetString(unsigned(thai));
                     EXPECT_FALSE(compare->GetString(unsigned(pali)).EndsWith(" *"))
                         << compare->GetString(unsigned(pali));
                     EXPECT_NE(compare->GetToolTipText().Find(wxString::FromUTF8("ไม่มีคำแปล")), wxNOT_FOUND);
                 },
                 [] { return true; }},
                // A compare panel of the stand-in, half the window wide: its title line wraps, and
                // the label shows every line of it.
                {[&reading, &frame] {
                     reading.reset();
                     reading = frame.ReadAndCompare({.code = "pali", .volume = 1, .page = 3, .newWindow = true},
                                                    {.code = "thai", .volume = 1, .page = 3});
                 },
                 [&frame] {
                     for (std::size_t i = 0; i < frame.GetNotebook()->GetPageCount(); ++i) {
                         auto* read = dynamic_cast<pv::ui::read::View*>(frame.GetNotebook()->GetPage(i));
                         if (!read || read->ComparePanels().empty()) continue;
                         pv::ui::read::ReadPanel* panel = read->ComparePanels().begin()->second;
                         if (!panel->IsShownOnScreen() ||
                             panel->titleHtml.find("ข้อความบาลีแทนคำแปล") == std::string::npos)
                             return false;
                         const wxHtmlContainerCell* lines = panel->Title()->GetInternalRepresentation();
                         return lines && lines->GetHeight() <= panel->Title()->GetClientSize().y;
                     }
                     return false;
                 }},
            };
        },
        [&] { reading.reset(); });
}

// Two reading tabs of one edition have the same title: each tab's tool tip names its edition,
// volume and page, and follows the page turned.
TEST(SearchWindow, EachReadingTabsToolTipNamesItsEditionVolumeAndPage) {
    std::shared_ptr<ReadWindowRole> first, second;
    RunScripted(
        [&](ParentFrame& frame, Script& script) {
            auto* notebook = frame.GetNotebook();
            auto tip = [notebook](std::size_t tab) { return notebook->GetPageToolTip(tab).utf8_string(); };
            script.steps = {
                {[&first, &second, &frame] {
                     first = frame.Read({.code = "thai", .volume = 1, .page = 3, .newWindow = true});
                     second = frame.Read({.code = "thai", .volume = 2, .page = 5, .newWindow = true});
                 },
                 [notebook] { return notebook->GetPageCount() == 3; }},
                {[tip, notebook] {
                     EXPECT_EQ(notebook->GetPageText(1), notebook->GetPageText(2));
                     EXPECT_EQ(tip(1), "ไทย (ฉบับหลวง) เล่มที่ ๑ หน้าที่ ๓");
                     EXPECT_EQ(tip(2), "ไทย (ฉบับหลวง) เล่มที่ ๒ หน้าที่ ๕");
                     auto* read = dynamic_cast<pv::ui::read::View*>(notebook->GetPage(1));
                     ASSERT_NE(read, nullptr);
                     read->Delegate()->Forward();
                     EXPECT_EQ(tip(1), "ไทย (ฉบับหลวง) เล่มที่ ๑ หน้าที่ ๔");
                 },
                 [] { return true; }},
            };
        },
        [&] {
            first.reset();
            second.reset();
        });
}

// The status bar is shared by the tabs, and each tab shows its own texts there: the reading tab
// its keywords, the search tab its count, again after each change of tab; a field is wide
// enough for its text.
TEST(SearchWindow, EachTabShowsItsOwnStatusTexts) {
    RunScripted([&](ParentFrame& frame, Script& script) {
        auto* view = dynamic_cast<View*>(frame.GetNotebook()->GetPage(0));
        ASSERT_NE(view, nullptr);
        auto* notebook = frame.GetNotebook();
        auto* bar = frame.StatusBar();
        const wxString keywords = wxString::FromUTF8("คำค้นหาคือ \"ธมฺม\"");
        script.steps = {
            {[view] { SubmitSearch(view, "ธมฺม"); }, [view] { return !view->results->ResultLinks().empty(); }},
            {[view] { view->results->OnLinkClicked(wxHtmlLinkInfo(U(view->results->ResultLinks()[0]))); },
             [bar, notebook, keywords] {
                 return notebook->GetPageCount() == 2 && notebook->GetSelection() == 1 &&
                        bar->GetStatusText(1) == keywords;
             }},
            {[notebook] { notebook->SetSelection(0); },
             [bar, keywords] { return bar->GetStatusText(1).StartsWith(wxString::FromUTF8("พบ")); }},
            {[notebook] { notebook->SetSelection(1); }, [bar, keywords] { return bar->GetStatusText(1) == keywords; }},
            {[bar, keywords] {
                 wxRect field;
                 ASSERT_TRUE(bar->GetFieldRect(1, field));
                 EXPECT_GE(field.width, bar->GetTextExtent(keywords).x) << "the keywords are cut";
             },
             [] { return true; }},
        };
    });
}

// The progress dialog of an import or export: shown over the window with the share done, and
// its cancel button reaches the work's cancel call.
TEST(SearchWindow, TransferProgressDialogCancels) {
    test::TempDir home;
    test::UseTemporaryHome(home);
    Script script;
    bool finished = false;
    // A count and not a flag, so that a click passed on twice would show.
    int cancels = 0;
    StartOptions options;
    options.onShown = [&](ParentFrame& frame) {
        auto* view = dynamic_cast<View*>(frame.GetNotebook()->GetPage(0));
        ASSERT_NE(view, nullptr);
        script.steps = {
            // The dialog comes up from within the event loop, as from the import button.
            {[] {}, [] { return wxEventLoopBase::GetActive() != nullptr; }},
            {[view, &cancels] {
                 view->ShowTransferProgress("นำเข้าข้อมูล", [&cancels] { ++cancels; });
                 view->SetTransferProgress(40);
             },
             [view] { return view->TransferDialog() && view->TransferDialog()->IsShown(); }},
            {[] {}, [ticks = 0]() mutable { return ++ticks > 20; }},  // drawn
            {[view] {
                 EXPECT_EQ(view->TransferDialog()->GetValue(), 40);
                 if (const char* shot = std::getenv("POTHIVAN_TEST_SCREENSHOT"))
                     std::system(("import -window root " + std::string(shot)).c_str());
                 auto* cancel = view->TransferDialog()->FindWindow(wxID_CANCEL);
                 ASSERT_NE(cancel, nullptr);
                 wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
                 click.SetEventObject(cancel);
                 cancel->ProcessWindowEvent(click);
             },
             // The dialog's timer asks for the button between progress reports.
             [&cancels] { return cancels == 1; }},
            {[view] { view->CloseTransferProgress(); }, [view] { return view->TransferDialog() == nullptr; }},
        };
        script.finish = [&frame, &finished] {
            finished = true;
            frame.Close();
        };
        script.Run();
    };
    char arg0[] = "pothivan";
    char* argv[] = {arg0, nullptr};
    test::StayOffTheNetwork(options);
    EXPECT_EQ(RunPothivan(1, argv, options), 0);
    EXPECT_TRUE(finished);
    // Still one after the program itself has closed the dialog: closing it that way is not a
    // cancel, and the one click was passed on once.
    EXPECT_EQ(cancels, 1);
}

}  // namespace
}  // namespace pv::ui::search
