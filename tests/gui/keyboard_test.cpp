// Keyboard use on a small screen, in real windows with real key presses (the X test extension):
// the path from typing keywords to closing the reading tab without the mouse, the Tab order of
// both windows, the bookmark and notes managers from the keyboard, and every dialog within the
// screen. These tests need a display of their own (own_display.sh starts one at 1024 x 600):
// key presses go to the window that has the focus, and other windows on a shared display could
// take it. Without POTHIVAN_OWN_DISPLAY they are skipped.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <cstdlib>
#include <regex>

#include <wx/bmpbuttn.h>
#include <wx/display.h>
#include <wx/eventfilter.h>
#include <wx/uiaction.h>

#include "app/app.h"
#include "core/annotations/notes.h"
#include "core/catalogue/catalogue.h"
#include "core/read/model.h"
#include "core/search/result_links.h"
#include "core/search/word_list.h"
#include "core/userdata/bookmarks.h"
#include "core/userdata/session_store.h"
#include "core/utils/thai_text.h"
#include "gui_support.h"
#include "test_support.h"
#include "top_level_windows.h"
#include "ui/account/dialogs.h"
#include "ui/dialogs/annotation_dialogs.h"
#include "ui/dialogs/bookmark_dialogs.h"
#include "ui/dialogs/page_range_dialog.h"
#include "ui/dialogs/user_data_dir_dialog.h"
#include "ui/dict/dict_window.h"
#include "ui/read/presenter.h"
#include "ui/read/read_texts.h"
#include "ui/read/view.h"
#include "ui/run/parent_frame.h"
#include "ui/search/presenter.h"
#include "ui/search/start_page.h"
#include "ui/search/view.h"
#include "ui/texts.h"
#include "ui/updates/dialogs.h"
#include "ui/widgets/appearance.h"
#include "ui/widgets/click_guard.h"
#include "ui/widgets/keyboard.h"

using pv::ui::U;

namespace pv::ui {
namespace {

using account::AccountDialog;
using account::AccountServices;
using account::AccountUi;
using account::BackupListDialog;
using account::DefaultAccountServices;
using account::SignUpDialog;
using pv::test::FindTopLevel;
using pv::test::Poll;
using pv::test::Script;

bool OwnDisplay() { return std::getenv("POTHIVAN_OWN_DISPLAY") != nullptr; }

// A screenshot of the whole screen into POTHIVAN_SHOTS_DIR, when it is set.
void Shot(const std::string& name) {
    const char* dir = std::getenv("POTHIVAN_SHOTS_DIR");
    if (!dir) return;
    // Windows just shown or filled are drawn first.
    for (int i = 0; i < 10; ++i) {
        wxYield();
        wxMilliSleep(25);
    }
    std::string command = "import -window root '" + std::string(dir) + "/" + name + ".png'";
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "screenshot " << name;
}

// Counts the mouse button and wheel events that reach any window.
class MouseCounter : public wxEventFilter {
public:
    MouseCounter() { wxEvtHandler::AddFilter(this); }
    ~MouseCounter() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
        wxEventType t = event.GetEventType();
        if (t == wxEVT_LEFT_DOWN || t == wxEVT_LEFT_UP || t == wxEVT_LEFT_DCLICK || t == wxEVT_RIGHT_DOWN ||
            t == wxEVT_RIGHT_UP || t == wxEVT_MIDDLE_DOWN || t == wxEVT_MOUSEWHEEL)
            ++count;
        return Event_Skip;
    }
    int count = 0;
};

// Whether the window with the keyboard focus is `control` or inside it.
bool HasFocus(wxWindow* control) {
    for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
        if (w == control) return true;
    return false;
}

// A failed wait inside a modal dialog: the dialog ends, so that the test goes on to its end.
template <class T>
void EndOpenDialog() {
    ADD_FAILURE() << "the dialog did not come up ready for the keyboard";
    if (auto* dialog = FindTopLevel<T>()) dialog->EndModal(wxID_CANCEL);
}

read::View* ReadView(ParentFrame& frame) {
    auto* notebook = frame.GetNotebook();
    for (std::size_t i = 0; i < notebook->GetPageCount(); ++i)
        if (auto* view = dynamic_cast<read::View*>(notebook->GetPage(i))) return view;
    return nullptr;
}

// A word of plain Latin letters on the page, for typing into the find dialog.
std::string PlainWord(const wxString& text) {
    std::string s = text.utf8_string();
    std::smatch m;
    std::regex word("(^|[ \n])([a-z]{5,})([ \n,.;]|$)");
    if (std::regex_search(s, m, word)) return m[2];
    return {};
}

// Presses Tab `times` times, each press checked to move the focus to the next control that can
// take it, in the window's order.
void WalkTabOrder(Script& script, std::function<std::vector<wxWindow*>()> order, int times, bool* checked) {
    for (int i = 0; i < times; ++i) {
        auto expected = std::make_shared<wxWindow*>(nullptr);
        script.steps.push_back({[order, expected] {
                                    *expected = NextInTabOrder(order(), wxWindow::FindFocus(), true);
                                    ASSERT_NE(*expected, nullptr);
                                    wxUIActionSimulator().Char(WXK_TAB);
                                },
                                [expected, checked] {
                                    *checked = true;
                                    return HasFocus(*expected);
                                }});
    }
}

TEST(SmallScreen, KeyboardOnlyFromKeywordsToClosingTheTab) {
    if (!OwnDisplay()) GTEST_SKIP() << "needs a display of its own (own_display.sh)";
    test::TempDir home;
    test::UseTemporaryHome(home);
    Script script;
    bool finished = false;
    StartOptions options;
    std::unique_ptr<MouseCounter> mice;
    int startPage = 0;
    std::string word;
    options.onShown = [&](ParentFrame& frame) {
        auto* search = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
        auto* presenter = dynamic_cast<search::Presenter*>(frame.Presenter());
        ASSERT_TRUE(search && presenter);
        // The edition in Roman letters: its keywords can be typed on any keyboard layout.
        presenter->ChooseEdition("romanct");
        mice = std::make_unique<MouseCounter>();
        script.steps = {
            {[] {}, [search] { return HasFocus(search->topBar->searchCtrl); }},
            // Type and search with Enter.
            {[] {
                 wxUIActionSimulator sim;
                 sim.Text("dhamma");
                 sim.Char(WXK_RETURN);
             },
             [search] {
                 return search->lastPage.find("href=\"p:") != std::string::npos && search->results->IsEnabled();
             }},
            // Tab to the results, Down chooses the first, Enter opens it.
            {[] { wxUIActionSimulator().Char(WXK_TAB); }, [search] { return HasFocus(search->results); }},
            {[] {
                 wxUIActionSimulator sim;
                 sim.Char(WXK_DOWN);
                 sim.Char(WXK_RETURN);
             },
             [&frame, &startPage] {
                 auto* view = ReadView(frame);
                 if (!view || !view->Delegate() || view->Delegate()->CurrentPage() == 0) return false;
                 startPage = view->Delegate()->CurrentPage();
                 return HasFocus(view->mainPanel->Body());
             }},
            // Two pages on with the Right arrow.
            {[&startPage, &frame] {
                 auto* view = ReadView(frame);
                 int last = view->Delegate()->Model().GetTotalPages(view->Delegate()->CurrentVolume());
                 ASSERT_GE(last, startPage + 2) << "the first result's volume is too short for two pages on";
                 wxUIActionSimulator().Char(WXK_RIGHT);
             },
             [&frame, &startPage] { return ReadView(frame)->Delegate()->CurrentPage() == startPage + 1; }},
            {[] { wxUIActionSimulator().Char(WXK_RIGHT); },
             [&frame, &startPage] { return ReadView(frame)->Delegate()->CurrentPage() == startPage + 2; }},
            // Ctrl+F, a word of the page, Enter: the word is selected.
            {[&frame, &word] {
                 word = PlainWord(ReadView(frame)->mainPanel->Body()->GetValue());
                 ASSERT_FALSE(word.empty());
                 wxUIActionSimulator().Char('f', wxMOD_CONTROL);
             },
             [&frame] {
                 auto* find = ReadView(frame)->mainPanel->FindDialog();
                 return find && find->IsShown() && HasFocus(find->textBox);
             }},
            {[&word, &frame] {
                 Shot("find-dialog");
                 EXPECT_EQ(ReadView(frame)->mainPanel->FindDialog()->GetTitle(), U("ค้นหาในหน้า"));
                 wxUIActionSimulator sim;
                 sim.Text(word.c_str());
                 sim.Char(WXK_RETURN);
             },
             [&frame, &word] { return ReadView(frame)->mainPanel->Body()->GetStringSelection() == U(word); }},
            // Escape closes the dialog and the page has the keys again; Ctrl+W closes the tab.
            {[] { wxUIActionSimulator().Char(WXK_ESCAPE); },
             [&frame] {
                 auto* view = ReadView(frame);
                 return !view->mainPanel->FindDialog()->IsShown() && HasFocus(view->mainPanel->Body());
             }},
            {[] { wxUIActionSimulator().Char('w', wxMOD_CONTROL); },
             [&frame] { return frame.Registry().Count("romanct") == 0 && frame.GetNotebook()->GetPageCount() == 1; }},
        };
        script.finish = [&] {
            EXPECT_EQ(mice->count, 0) << "mouse events during the keyboard path";
            mice.reset();
            finished = true;
            frame.Close();
        };
        script.Run();
    };
    options.automaticPatchCheck = false;
    EXPECT_EQ(test::RunApp(options), 0);
    EXPECT_TRUE(finished);
}

// The history list with the keyboard: choosing an entry with the arrow keys only selects it (the
// page still shows the last search); Enter runs it.
TEST(SmallScreen, TheHistoryListRunsAnEntryOnEnterNotOnArrowKeys) {
    if (!OwnDisplay()) GTEST_SKIP() << "needs a display of its own (own_display.sh)";
    test::RunScripted([](ParentFrame& frame, Script& script) {
        auto* search = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
        auto* presenter = dynamic_cast<search::Presenter*>(frame.Presenter());
        ASSERT_TRUE(search && presenter);
        presenter->ChooseEdition("romanct");
        auto run = [search](const char* words) { test::SubmitSearch(search, words); };
        auto shows = [search](const char* words) {
            return search->lastPage.find(std::string("\"") + words + "\"") != std::string::npos &&
                   search->results->IsEnabled();
        };
        script.steps = {
            {[run] { run("dhamma"); }, [shows] { return shows("dhamma"); }},
            {[run] { run("sati"); }, [shows, search] { return shows("sati") && search->historyList->GetCount() == 2; }},
            {[search] {
                 search->historyList->SetFocus();
                 search->historyList->SetSelection(wxNOT_FOUND);
             },
             [search] { return HasFocus(search->historyList); }},
            // An arrow key chooses an entry; the page stays on the last search for a while.
            {[] { wxUIActionSimulator().Char(WXK_DOWN); },
             [search, ticks = 0]() mutable {
                 return search->historyList->GetSelection() != wxNOT_FOUND && ++ticks > 10;
             }},
            {[shows] {
                 EXPECT_TRUE(shows("sati")) << "an arrow key ran the chosen entry's search";
                 wxUIActionSimulator().Char(WXK_RETURN);
             },
             [search, shows] {
                 const wxString chosen = search->historyList->GetStringSelection();
                 return shows(chosen.StartsWith("dhamma") ? "dhamma" : "sati") && !shows("sati");
             }},
        };
    });
}

// The toolkit's double-click interval, set through GTK's settings (reached through the toolkit's
// own link): a long one lets a test make the second press after the first one's window is shown.
void SetDoubleClickTime(int ms) {
    using GetDefault = void* (*)();
    using Set = void (*)(void*, const char*, ...);
    auto get = reinterpret_cast<GetDefault>(dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
    auto set = reinterpret_cast<Set>(dlsym(RTLD_DEFAULT, "g_object_set"));
    if (get && set && get()) set(get(), "gtk-double-click-time", ms, nullptr);
}

// A double click on a result (the pointer's two presses, the second one once the reading tab is
// on screen, as on a busy machine) opens that result, once: the second press does not land on
// the new tab's book list and open another volume.
TEST(SmallScreen, ADoubleClickOnAResultOpensItOnce) {
    if (!OwnDisplay()) GTEST_SKIP() << "needs a display of its own (own_display.sh)";
    if (!test::FullDataSet()) GTEST_SKIP() << "needs the full data set (its words and the word look-up)";
    std::optional<pv::search::ResultLink> wanted;
    test::RunScripted(
        [&wanted](ParentFrame& frame, Script& script) {
            auto* search = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
            auto* presenter = dynamic_cast<search::Presenter*>(frame.Presenter());
            ASSERT_TRUE(search && presenter);
            presenter->ChooseEdition("romanct");
            SetDoubleClickTime(5000);
            script.steps = {
                {[search] { test::SubmitSearch(search, "dhammassa"); },
                 [search] { return search->results->ResultLinks().size() >= 3 && search->results->IsEnabled(); }},
                // The pointer over a result's link below the first (the last of the first three that the
                // window shows whole), then its two presses.
                {[search, &wanted] {
                     const wxRect shown = search->results->GetScreenRect();
                     int chosen = -1;
                     for (int i = 1; i < 3; ++i)
                         if (shown.Contains(search->results->ResultLinkRect(i))) chosen = i;
                     ASSERT_GE(chosen, 1) << "no result below the first is on screen";
                     wanted = pv::search::ParseResultLink(search->results->ResultLinks()[std::size_t(chosen)]);
                     ASSERT_TRUE(wanted);
                     wxRect link = search->results->ResultLinkRect(chosen);
                     wxUIActionSimulator sim;
                     sim.MouseMove(link.GetLeft() + std::min(8, link.GetWidth() / 2),
                                   link.GetTop() + link.GetHeight() / 2);
                     wxYield();
                     sim.MouseClick();
                 },
                 [&frame] {
                     auto* view = ReadView(frame);
                     return view && view->Delegate() && view->Delegate()->CurrentPage() > 0 &&
                            view->bookListPane->bookList->IsShownOnScreen();
                 }},
                // The second press of the double click, now over the new tab's book list.
                {[] { wxUIActionSimulator().MouseClick(); }, [] { return true; }},
                // A few turns of the event loop: the tab stays on the result's page.
                {[] {}, [ticks = 0]() mutable { return ++ticks > 20; }},
                {[&frame, &wanted] {
                     Shot("double-click-result");
                     auto* view = ReadView(frame);
                     EXPECT_EQ(frame.GetNotebook()->GetPageCount(), 2u);
                     EXPECT_EQ(view->Delegate()->CurrentVolume(), wanted->volume);
                     EXPECT_EQ(view->Delegate()->CurrentPage(), wanted->page);
                     // What the reader sees: the page field shows that page.
                     EXPECT_EQ(view->bookListPane->inputPage->GetValue(), wxString::Format("%d", wanted->page));
                 },
                 [] { return true; }},
            };
        },
        [] {
            SetDoubleClickTime(400);
            ForgetTheFirstClick();  // the guard was armed for the long interval set above
        });
}

// The rows the offers pop-up should show for a typed word: the edition's words with their
// counts, as the word list gives them.
std::vector<std::string> ExpectedOffers(const std::string& code, const std::string& typed) {
    std::vector<std::string> rows;
    for (const auto& word : pv::search::WordList::OfEdition(code).Complete(typed, search::OffersPresenter::MAX_WORDS))
        rows.push_back(word.word + "\t" + search::CountText(word.count));
    return rows;
}

// The pop-up of offered words under the search box, when it is shown.
search::OffersPopup* ShownOffers(search::View* view) {
    auto* popup = view->Offers();
    return popup && popup->IsShown() ? popup : nullptr;
}

// Words as they are typed, with real keys: the pop-up under the box shows the edition's words
// for the last word typed, whole on the screen, while the box keeps the focus; Down and Enter
// take the first word in place of the one typed (no search), Enter then searches once; a click
// takes a row; Escape, or the window moving, closes the pop-up and leaves the box's text.
TEST(SmallScreen, TheSearchBoxOffersTheEditionsWordsAsTheyAreTyped) {
    if (!OwnDisplay()) GTEST_SKIP() << "needs a display of its own (own_display.sh)";
    test::RunScripted([](ParentFrame& frame, Script& script) {
        auto* search = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
        auto* presenter = dynamic_cast<search::Presenter*>(frame.Presenter());
        ASSERT_TRUE(search && presenter);
        presenter->ChooseEdition("romanct");  // typed on any keyboard layout
        auto* box = search->topBar->searchCtrl;
        auto expected = std::make_shared<std::vector<std::string>>(ExpectedOffers("romanct", "dhamm"));
        ASSERT_FALSE(expected->empty()) << "no word of romanct begins with dhamm";
        auto first = std::make_shared<std::string>(expected->front().substr(0, expected->front().find('\t')));
        auto offersShow = [search, box](const std::vector<std::string>& rows) {
            auto* popup = ShownOffers(search);
            return popup && popup->RowTexts() == rows && HasFocus(box);
        };
        auto clicked = std::make_shared<std::string>();
        auto away = [&frame] { return frame.GetScreenRect().GetBottomRight() - wxPoint(4, 4); };
        script.steps = {
            // The pointer on the window, away from where the pop-up comes: a display without a
            // window manager gives the keyboard to the window under the pointer.
            {[away] { wxUIActionSimulator().MouseMove(away()); },
             [box, presenter] { return HasFocus(box) && presenter->Offers().Ready("romanct"); }},
            {[] { wxUIActionSimulator().Text("sati dhamm"); },
             [offersShow, expected] { return offersShow(*expected); }},
            {[search, box] {
                 Shot("word-offers");
                 // Whole on the screen, under the box, the box's text as typed.
                 auto* popup = ShownOffers(search);
                 const wxRect screen = wxDisplay(0u).GetGeometry();
                 EXPECT_TRUE(screen.Contains(popup->GetScreenRect())) << "cut off by the screen's edge";
                 EXPECT_GE(popup->GetScreenRect().GetTop(), box->GetScreenRect().GetBottom());
                 EXPECT_EQ(popup->Chosen(), -1);
                 EXPECT_EQ(box->GetValue(), "sati dhamm");
                 wxUIActionSimulator sim;
                 sim.Char(WXK_DOWN);
                 sim.Char(WXK_RETURN);
             },
             [box, search, first] {
                 return box->GetValue() == U("sati " + *first) && !ShownOffers(search) && HasFocus(box) &&
                        box->GetInsertionPoint() == box->GetLastPosition();
             }},
            // Taking the word searched nothing; Enter now searches, once.
            {[search] {
                 EXPECT_EQ(search->lastPage.find("href=\"p:"), std::string::npos) << "taking a word searched";
                 wxUIActionSimulator().Char(WXK_RETURN);
             },
             [search, box, first] {
                 return search->lastPage.find("href=\"p:") != std::string::npos && search->results->IsEnabled() &&
                        box->GetValue() == U("sati " + *first);
             }},
            // A click on a row takes it; the box keeps the focus.
            {[] { wxUIActionSimulator().Text(" s"); }, [search] { return ShownOffers(search) != nullptr; }},
            {[search, clicked] {
                 auto* popup = ShownOffers(search);
                 const int row = std::min(1, int(popup->RowTexts().size()) - 1);
                 const std::string text = popup->RowTexts()[std::size_t(row)];
                 *clicked = text.substr(0, text.find('\t'));
                 const wxRect rect = popup->RowScreenRect(row);
                 wxUIActionSimulator sim;
                 sim.MouseMove(rect.GetLeft() + rect.GetWidth() / 3, rect.GetTop() + rect.GetHeight() / 2);
                 wxYield();
                 sim.MouseClick();
             },
             [search, box, first, clicked] {
                 return box->GetValue() == U("sati " + *first + " " + *clicked) && !ShownOffers(search) &&
                        HasFocus(box);
             }},
            // Escape closes the pop-up and leaves the text as typed.
            {[away] {
                 wxUIActionSimulator sim;
                 sim.MouseMove(away());
                 sim.Text(" d");
             },
             [search] { return ShownOffers(search) != nullptr; }},
            {[] { wxUIActionSimulator().Char(WXK_ESCAPE); },
             [search, box, first, clicked] {
                 return !ShownOffers(search) && box->GetValue() == U("sati " + *first + " " + *clicked + " d") &&
                        HasFocus(box);
             }},
            // The window moving closes it too.
            {[] { wxUIActionSimulator().Text("h"); }, [search] { return ShownOffers(search) != nullptr; }},
            {[&frame] { frame.Move(frame.GetPosition() + wxPoint(0, 8)); },
             [search, box] { return !ShownOffers(search) && HasFocus(box); }},
            // A Thai-script edition: Roman typed, its words in Thai script.
            {[presenter] { presenter->ChooseEdition("pali"); },
             [presenter, box] { return presenter->Offers().Ready("pali") && box->GetValue().empty(); }},
            {[box, expected] {
                 *expected = ExpectedOffers("pali", "dhamm");
                 box->SetFocus();
                 wxUIActionSimulator().Text("dhamm");
             },
             [offersShow, expected] { return !expected->empty() && offersShow(*expected); }},
            {[search] {
                 Shot("word-offers-thai-script");
                 // dhamm: ธมฺม, and ธมฺโม and ธมฺเม with the vowel written before the consonant.
                 for (const auto& row : ShownOffers(search)->RowTexts())
                     EXPECT_TRUE(row.starts_with("ธมฺม") || row.starts_with("ธมฺโม") || row.starts_with("ธมฺเม")) << row;
             },
             [] { return true; }},
        };
    });
}

TEST(SmallScreen, TabVisitsTheControlsInOrderAndCtrlTabSwitchesTabs) {
    if (!OwnDisplay()) GTEST_SKIP() << "needs a display of its own (own_display.sh)";
    test::TempDir home;
    test::UseTemporaryHome(home);
    Script script;
    bool finished = false, checked = false;
    StartOptions options;
    options.automaticPatchCheck = false;
    options.onShown = [&](ParentFrame& frame) {
        auto* search = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
        ASSERT_NE(search, nullptr);
        script.steps.push_back({[] {}, [search] { return HasFocus(search->topBar->searchCtrl); }});
        // Round the search window once, and a little more.
        int searchStops = 0;
        for (wxWindow* w : search->TabControls())
            if (w->IsShownOnScreen() && w->IsEnabled()) ++searchStops;
        WalkTabOrder(
            script, [search] { return search->TabControls(); }, searchStops + 2, &checked);
        // A reading window; Ctrl+Tab goes to it and back, Ctrl+PageDown and Ctrl+PageUp too.
        script.steps.push_back(
            {[&frame] { frame.Read({.code = "thai", .volume = 1, .page = 3, .showBookList = true}); },
             [&frame] { return ReadView(frame) && HasFocus(ReadView(frame)->mainPanel->Body()); }});
        script.steps.push_back({[] { wxUIActionSimulator().Char(WXK_TAB, wxMOD_CONTROL); },
                                [search] { return HasFocus(search->topBar->searchCtrl); }});
        script.steps.push_back({[] { wxUIActionSimulator().Char(WXK_PAGEDOWN, wxMOD_CONTROL); },
                                [&frame] { return HasFocus(ReadView(frame)->mainPanel->Body()); }});
        script.steps.push_back({[] { wxUIActionSimulator().Char(WXK_PAGEUP, wxMOD_CONTROL); },
                                [search] { return HasFocus(search->topBar->searchCtrl); }});
        script.steps.push_back({[] { wxUIActionSimulator().Char(WXK_TAB, wxMOD_CONTROL | wxMOD_SHIFT); },
                                [&frame] { return HasFocus(ReadView(frame)->mainPanel->Body()); }});
        // Round the reading window: page, toolbar, book list with its page and item fields.
        script.steps.push_back({[] { Shot("read-window-focus"); }, [] { return true; }});
        // More presses than the window has controls: the order wraps round.
        WalkTabOrder(
            script, [&frame] { return ReadView(frame)->TabControls(); }, 45, &checked);
        script.finish = [&] {
            finished = true;
            frame.Close();
        };
        script.Run();
    };
    EXPECT_EQ(test::RunApp(options), 0);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(checked);
}

// What the screen shows of a window now, after pending drawing.
wxImage Grab(wxWindow* window) { return test::GrabScreenAfterDrawing(window->GetScreenRect()); }

// Yields to the toolkit until `condition` holds, for up to `tries` times 20 ms.
bool WaitFor(const std::function<bool()>& condition, int tries = 100) {
    for (int i = 0; i < tries; ++i) {
        if (condition()) return true;
        wxYield();
        wxMilliSleep(20);
    }
    return condition();
}

// Each image button among `controls` looks different on the screen while it holds the keyboard
// focus, and as before once the focus has gone to `elsewhere`. The number of buttons checked.
int CheckFocusMarks(const std::vector<wxWindow*>& controls, wxWindow* elsewhere) {
    int checked = 0;
    for (wxWindow* w : controls) {
        auto* button = dynamic_cast<wxBitmapButton*>(w);
        if (!button || !button->IsShownOnScreen() || !button->IsEnabled()) continue;
        ++checked;
        elsewhere->SetFocus();
        EXPECT_TRUE(WaitFor([elsewhere] { return HasFocus(elsewhere); }));
        wxImage before = Grab(button);
        button->SetFocus();
        EXPECT_TRUE(WaitFor([button] { return HasFocus(button); }));
        wxImage during = Grab(button);
        EXPECT_GT(test::ChangedShare(before, during), 0.2) << "no focus mark on " << button->GetToolTipText();
        elsewhere->SetFocus();
        EXPECT_TRUE(WaitFor([elsewhere] { return HasFocus(elsewhere); }));
        EXPECT_LT(test::ChangedShare(before, Grab(button)), 0.02) << "focus mark left on " << button->GetToolTipText();
    }
    return checked;
}

// The image buttons of both windows' toolbars show where the keyboard focus is.
TEST(SmallScreen, ImageButtonsShowTheFocus) {
    if (!OwnDisplay()) GTEST_SKIP() << "needs a display of its own (own_display.sh)";
    test::TempDir home;
    test::UseTemporaryHome(home);
    Script script;
    bool finished = false;
    int searchButtons = 0, readButtons = 0;
    StartOptions options;
    options.automaticPatchCheck = false;
    options.onShown = [&](ParentFrame& frame) {
        auto* search = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
        ASSERT_NE(search, nullptr);
        script.steps = {
            {[] {}, [search] { return HasFocus(search->topBar->searchCtrl); }},
            {[search, &searchButtons] {
                 searchButtons = CheckFocusMarks(search->TabControls(), search->topBar->searchCtrl);
             },
             [] { return true; }},
            {[&frame] { frame.Read({.code = "thai", .volume = 1, .page = 5, .showBookList = true}); },
             [&frame] { return ReadView(frame) && HasFocus(ReadView(frame)->mainPanel->Body()); }},
            {[&frame, &readButtons] {
                 read::View* view = ReadView(frame);
                 readButtons = CheckFocusMarks(view->TabControls(), view->mainPanel->Body());
             },
             [] { return true; }},
            // A button clicked with the mouse takes the focus without the mark; Tab from it marks
            // the next one.
            {[&frame] {
                 read::View* view = ReadView(frame);
                 wxWindow* button = view->toolPanel->increaseFontButton;
                 wxImage before = Grab(button);
                 wxUIActionSimulator mouse;
                 mouse.MouseMove(button->GetScreenRect().GetPosition() + wxPoint(4, 4));
                 mouse.MouseClick();
                 EXPECT_TRUE(WaitFor([button] { return HasFocus(button); }));
                 // The pointer off the button, which would light it.
                 mouse.MouseMove(view->mainPanel->Body()->GetScreenRect().GetBottomRight() - wxPoint(20, 20));
                 EXPECT_LT(test::ChangedShare(before, Grab(button)), 0.02) << "a clicked button marked";
                 wxWindow* next = view->toolPanel->decreaseFontButton;
                 wxImage nextBefore = Grab(next);
                 wxUIActionSimulator().Char(WXK_TAB);
                 EXPECT_TRUE(WaitFor([next] { return HasFocus(next); }));
                 EXPECT_GT(test::ChangedShare(nextBefore, Grab(next)), 0.2) << "no mark after Tab";
             },
             [] { return true; }},
            // Back in the search tab, Tab from the search box reaches the results, which show a
            // frame in the selection colour along their edges; it goes when the focus moves on.
            {[&frame, search] {
                 frame.GetNotebook()->SetSelection(0);
                 wxWindow* results = search->results;
                 wxWindow* edge = results->GetParent();
                 search->topBar->searchCtrl->SetFocus();
                 EXPECT_TRUE(WaitFor([search] { return HasFocus(search->topBar->searchCtrl); }));
                 auto topRows = [edge] { return Grab(edge).GetSubImage(wxRect(0, 0, edge->GetSize().x, 2)); };
                 wxImage before = topRows();
                 wxUIActionSimulator().Char(WXK_TAB);
                 EXPECT_TRUE(WaitFor([results] { return HasFocus(results); }));
                 EXPECT_GT(test::ChangedShare(before, topRows()), 0.9) << "no frame round the focused results";
                 wxUIActionSimulator().Char(WXK_TAB);
                 EXPECT_TRUE(WaitFor([results] { return !HasFocus(results); }));
                 EXPECT_LT(test::ChangedShare(before, topRows()), 0.02) << "the frame stays after the focus left";
             },
             [] { return true; }},
        };
        script.finish = [&] {
            finished = true;
            frame.Close();
        };
        script.Run();
    };
    EXPECT_EQ(test::RunApp(options), 0);
    EXPECT_TRUE(finished);
    // Most of each toolbar is image buttons.
    EXPECT_GE(searchButtons, 10);
    EXPECT_GE(readButtons, 10);
}

// The criticals that GLib's log receives (a toolkit widget given less room than it needs to draw,
// for one). GTK logs through GLib's structured log, whose writer may be set once per process: the
// first object of this class sets it, and every message is also written as GLib would. GLib is
// reached through the toolkit's own link (its headers are not installed).
class GLibCriticals {
public:
    GLibCriticals() {
        static bool installed = false;
        if (installed) return;
        installed = true;
        using SetWriter = void (*)(Writer, void*, void (*)(void*));
        auto set = reinterpret_cast<SetWriter>(dlsym(RTLD_DEFAULT, "g_log_set_writer_func"));
        Default() = reinterpret_cast<Writer>(dlsym(RTLD_DEFAULT, "g_log_writer_default"));
        if (set && Default()) set(&GLibCriticals::Write, nullptr, nullptr);
    }
    static std::vector<std::string>& Messages() {
        static std::vector<std::string> messages;
        return messages;
    }

private:
    struct Field {  // GLogField
        const char* key;
        const void* value;
        long length;
    };
    using Writer = int (*)(int level, const Field* fields, std::size_t count, void* data);
    static Writer& Default() {
        static Writer writer = nullptr;
        return writer;
    }
    static int Write(int level, const Field* fields, std::size_t count, void* data) {
        constexpr int CRITICAL = 1 << 3;  // G_LOG_LEVEL_CRITICAL
        if (level & CRITICAL)
            for (std::size_t i = 0; i < count; ++i)
                if (std::string(fields[i].key) == "MESSAGE" && fields[i].length < 0)
                    Messages().push_back(static_cast<const char*>(fields[i].value));
        return Default()(level, fields, count, data);
    }
};

// A dialog the program opens, opened the way the program opens it. Modal dialogs block in
// `open` until the check has closed them; a dialog that stays open without blocking is closed by
// `close`.
struct DialogCase {
    DialogCase(std::string n, std::function<void()> o, std::function<void()> c = {})
        : name(std::move(n)), open(std::move(o)), close(std::move(c)) {}
    std::string name;
    std::function<void()> open;
    std::function<void()> close;
};

// Every dialog of the two windows fits the screen and is placed on it: 1024 x 600 under
// own_display.sh, with no window manager to move or shrink anything.
TEST(SmallScreen, EveryDialogFitsTheScreen) {
    if (!OwnDisplay()) GTEST_SKIP() << "needs a display of its own (own_display.sh)";
    test::TempDir home;
    test::UseTemporaryHome(home);
    bool finished = false;
    StartOptions options;
    options.automaticPatchCheck = false;
    options.onShown = [&](ParentFrame& frame) {
        auto* search = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
        auto* searchPresenter = dynamic_cast<search::Presenter*>(frame.Presenter());
        ASSERT_TRUE(search && searchPresenter);
        frame.Read({.code = "thai", .volume = 1, .page = 5, .showBookList = true});
        read::View* view = ReadView(frame);
        ASSERT_NE(view, nullptr);
        // The five-books edition's panel asks which edition a reference opens in.
        auto fiveBooks = frame.Read({.code = "thaibt", .volume = 1, .page = 1, .newWindow = true});
        auto* references = dynamic_cast<read::ReadWithReferencesPanel*>(
            dynamic_cast<read::View&>(dynamic_cast<read::Presenter*>(fiveBooks.get())->View()).mainPanel);
        ASSERT_NE(references, nullptr);
        frame.GetNotebook()->SetSelection(0);
        pv::read::Model readModel("thai");
        long long bookmark = BookmarksOf(test::AppUserPaths(), "thai").Save("ศีล", 1, 5, 0);
        AccountServices account = DefaultAccountServices(test::AppUserPaths());
        // A closed port: the backup list's request fails at once, and its error is answered here.
        account.client = std::make_shared<pv::account::AccountClient>("http://127.0.0.1:1", account.store);
        auto showMessage = AccountUi::ShowMessage;
        AccountUi::ShowMessage = [](wxWindow*, const wxString&, const wxString&, long) { return wxOK; };
        FontSpec font = ToFontSpec(view->mainPanel->Body()->GetFont());

        GLibCriticals criticals;
        std::vector<DialogCase> cases;
        for (const char* code : {"thai", "thaimm", "thaidv", "pali", "romanct"})
            cases.push_back({std::string("volumes of ") + code, [searchPresenter, code] {
                                 searchPresenter->ChooseEdition(code);
                                 searchPresenter->SelectVolumes(1);
                             }});
        auto modal = [](auto make) {
            return [make] {
                auto dialog = make();
                dialog->ShowModal();
            };
        };
        cases.push_back({"notes manager", modal([&frame] {
                             return std::make_unique<dialogs::NoteManagerDialog>(&frame, std::nullopt,
                                                                                 test::AppUserPaths());
                         })});
        cases.push_back({"mark manager", modal([&frame, &readModel] {
                             return std::make_unique<dialogs::MarkManagerDialog>(&frame, "thai", readModel,
                                                                                 test::AppUserPaths());
                         })});
        cases.push_back({"bookmark manager", modal([&frame] {
                             return std::make_unique<dialogs::BookmarkManagerDialog>(
                                 &frame, BookmarksOf(test::AppUserPaths(), "thai"));
                         })});
        cases.push_back({"bookmark dialog", modal([&frame] {
                             return std::make_unique<dialogs::BookmarkDialog>(
                                 &frame, BookmarksOf(test::AppUserPaths(), "thai"));
                         })});
        cases.push_back({"folder dialog", modal([&frame] {
                             return std::make_unique<dialogs::BookmarkFolderDialog>(
                                 &frame, BookmarksOf(test::AppUserPaths(), "thai"));
                         })});
        cases.push_back({"bookmark rename", [&frame, bookmark] {
                             dialogs::BookmarkManagerDialog manager(&frame, BookmarksOf(test::AppUserPaths(), "thai"));
                             ASSERT_TRUE(manager.SelectRow(bookmark));
                             manager.EditSelected();
                         }});
        cases.push_back(
            {"result note", modal([&frame] { return std::make_unique<dialogs::NoteDialog>(&frame, "", 0); })});
        cases.push_back({"print range", [view] {
                             view->ChoosePageRange("พิมพ์", "ตั้งแต่หน้า", "ถึงหน้า", 400, {1, 1, false, false}, true);
                         }});
        cases.push_back({"save file", [view] { view->ChooseSaveFile("บันทึก", "/tmp", "page.txt", "*.txt|*.txt"); }});
        cases.push_back({"compare picker", [references] { references->References()->chooseEdition(); }});
        cases.push_back({"item picker", [view] {
                             view->ChooseOne("เลือกข้อที่ต้องการเทียบเคียง", "เล่ม ๑", {"ข้อ ๑", "ข้อ ๒", "ข้อ ๓"});
                         }});
        cases.push_back({"reading font", [view, font] { view->ChooseFont(font); }});
        cases.push_back({"message", [view] { view->ShowInfo("ไม่พบคำที่ค้นหา", "ค้นหา"); }});
        cases.push_back({"find in page", [view] { view->mainPanel->ShowFindDialog("", 1); },
                         [view] { view->mainPanel->FindDialog()->Hide(); }});
        cases.push_back({"search font", [search, font] { search->ChooseFont(font); }});
        cases.push_back({"data folder", [search] { search->AskUserDataDir("/tmp"); }});
        cases.push_back({"data folder chooser", [search] {
                             dialogs::DialogTexts texts{{"path", "/tmp"}};
                             dialogs::DialogValues copy{{"copy", 0}};
                             dialogs::SettingUserDataDirDialog dialog(search, texts, copy);
                             test::Click(dialog.chooseButton);
                         }});
        cases.push_back({"import file", [search] { search->ChooseOpenFile("นำเข้าข้อมูล", "/tmp", "*.pvz|*.pvz"); }});
        cases.push_back(
            {"export file", [search] { search->ChooseSaveFile("ส่งออกข้อมูล", "/tmp", "backup.pvz", "*.pvz|*.pvz"); }});
        cases.push_back({"transfer progress", [search] { search->ShowTransferProgress("ส่งออกข้อมูล", [] {}); },
                         [search] { search->CloseTransferProgress(); }});
        cases.push_back({"message box", [search] {
                             search->ShowMessage("คุณต้องการลบการจดจำนี้หรือไม่? (ถ้าลบกลุ่ม การจดจำทั้งหมดในกลุ่มจะถูกลบไปด้วย)",
                                                 "ยืนยันการลบ", false);
                         }});
        cases.push_back({"about", modal([&frame] { return std::make_unique<updates::AboutDialog>(&frame); })});
        cases.push_back(
            {"release", modal([&frame] { return std::make_unique<updates::UpdateDialog>(&frame, "1.0", "2.0"); })});
        cases.push_back({"database updates", modal([&frame] {
                             updates::PendingList pending;
                             for (const char* key : {"thai", "pali", "thaimm", "thaimc", "thaiwn", "thaipb", "romanct"})
                                 pending.push_back({key, {std::string(key) + ".db", {}}, {}});
                             return std::make_unique<updates::UpdatesDialog>(&frame, pending,
                                                                             test::AppUserPaths().userDbDir);
                         })});
        cases.push_back({"account, signed out",
                         modal([&frame, account] { return std::make_unique<AccountDialog>(&frame, account); })});
        cases.push_back({"account, signed in", modal([&frame, account] {
                             account.store->Set("token", "reader");
                             auto dialog = std::make_unique<AccountDialog>(&frame, account);
                             account.store->Clear();
                             return dialog;
                         })});
        cases.push_back(
            {"sign-up", modal([&frame, account] { return std::make_unique<SignUpDialog>(&frame, account.client); })});
        cases.push_back(
            {"backup list", modal([&frame, account] { return std::make_unique<BackupListDialog>(&frame, account); })});
        // The dictionary windows, which open in a cascade: the last one lowest.
        const std::pair<const char*, wxWindow*> dictionaries[] = {
            {"Pali-Thai dictionary", search->topBar->paliDictButton},
            {"Thai dictionary", search->topBar->thaiDictButton},
            {"Pali-English dictionary", search->topBar->englishDictButton}};
        for (const auto& [name, button] : dictionaries)
            cases.push_back({name, [button = button] { test::Click(static_cast<wxButton*>(button)); },
                             [] {
                                 for (wxWindow* w : wxTopLevelWindows)
                                     if (auto* window = dynamic_cast<dict::DictWindow*>(w)) window->Close();
                             }});
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            std::map<unsigned long, wxRect> before = test::MappedTopLevels();
            std::size_t criticalsBefore = GLibCriticals::Messages().size();
            bool checked = false;
            auto current = std::make_shared<bool>(true);  // false once this case is over
            // Once the dialog is mapped and has taken its size, every new window must lie on the
            // screen; then the dialog is closed as a reader would.
            auto settled = std::make_shared<int>(0);
            Poll(
                [before, settled, current] {
                    if (!*current) return true;
                    for (const auto& [id, rect] : test::MappedTopLevels())
                        if (!before.count(id)) return ++*settled > 6;
                    return false;
                },
                [&c, &checked, before, current](bool ok) {
                    if (!*current) return;
                    EXPECT_TRUE(ok) << c.name << ": no window came up";
                    wxRect screen = test::DisplayArea();
                    for (const auto& [id, rect] : test::MappedTopLevels()) {
                        if (before.count(id)) continue;
                        EXPECT_TRUE(screen.Contains(rect))
                            << c.name << " at " << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height
                            << " on " << screen.width << "x" << screen.height;
                    }
                    if (ok && std::getenv("POTHIVAN_SHOTS_DIR")) Shot("dialog-" + c.name);
                    checked = true;
                    if (c.close) return;
                    wxDialog* open = nullptr;
                    for (wxWindow* w : wxTopLevelWindows)
                        if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal()) open = d;
                    if (open)
                        open->EndModal(wxID_CANCEL);
                    else  // the toolkit's own message box
                        wxUIActionSimulator().Char(WXK_ESCAPE);
                },
                100);
            c.open();
            WaitFor([&checked] { return checked; }, 300);
            *current = false;
            if (c.close) c.close();
            EXPECT_TRUE(checked);
            if (GLibCriticals::Messages().size() != criticalsBefore)
                ADD_FAILURE() << c.name << ": " << GLibCriticals::Messages().back();
            WaitFor([before] { return test::MappedTopLevels().size() <= before.size(); });
        }
        AccountUi::ShowMessage = showMessage;
        finished = true;
        frame.CallAfter([&frame] { frame.Close(); });
    };
    EXPECT_EQ(test::RunApp(options), 0);
    EXPECT_TRUE(finished);
}

// On the small screen, the Roman letters of a Roman-script edition fit inside their box, each
// letter drawn on its button.
TEST(SmallScreen, TheRomanLettersFitTheirBox) {
    if (!OwnDisplay()) GTEST_SKIP() << "needs a display of its own (own_display.sh)";
    test::RunScripted([&](ParentFrame& frame, Script& script) {
        auto* search = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
        auto* presenter = dynamic_cast<search::Presenter*>(frame.Presenter());
        ASSERT_TRUE(search && presenter);
        script.steps = {
            {[presenter] { presenter->ChooseEdition("romanct"); },
             [search] { return search->topBar->romanButtons.back()->IsShownOnScreen(); }},
            {[search] {
                 Shot("roman-letters");
                 const auto& buttons = search->topBar->romanButtons;
                 for (wxButton* button : buttons) {
                     // Dark pixels: the letter is drawn.
                     wxImage shown = Grab(button);
                     int dark = 0;
                     for (int i = 0; i < shown.GetWidth() * shown.GetHeight(); ++i)
                         if (shown.GetData()[3 * i] < 100) ++dark;
                     EXPECT_GT(dark, 5) << "a letter button shows no letter at " << button->GetScreenRect().x;
                 }
                 // The box draws its frame along its edges: the buttons lie inside it.
                 wxWindow* box = buttons.front()->GetParent();
                 for (wxButton* button : buttons) {
                     EXPECT_GE(button->GetPosition().x, 3) << "a letter button over the box's left edge";
                     EXPECT_LE(button->GetRect().GetRight(), box->GetSize().x - 3)
                         << "a letter button over the box's right edge";
                 }
             },
             [] { return true; }},
        };
    });
}

// The strip of the screen below a point where the toolkit puts a tool tip for the pointer there.
wxImage Below(const wxPoint& at) {
    wxRect screen = wxDisplay(0u).GetGeometry();
    return test::GrabScreenAfterDrawing(wxRect(at.x - 200, at.y + 4, 400, 60).Intersect(screen));
}

// The strip below a control, where its tool tip comes.
wxImage BelowThe(wxWindow* control) { return Below(control->GetScreenRect().GetBottomLeft() - wxPoint(0, 4)); }

// On the small screen the book list cuts long names off: the name under the pointer shows whole
// in a tool tip.
TEST(SmallScreen, ABookNameCutOffShowsWholeInAToolTip) {
    if (!OwnDisplay()) GTEST_SKIP() << "needs a display of its own (own_display.sh)";
    wxImage quiet;
    wxString cut;
    wxPoint pointer;
    test::RunScripted([&](ParentFrame& frame, Script& script) {
        auto hover = [](int ticks) { return [ticks, n = 0]() mutable { return ++n > ticks; }; };
        // The book list is the contents tree: its volume nodes carry the book names.
        auto list = [&frame] { return dynamic_cast<wxTreeCtrl*>(ReadView(frame)->bookListPane->bookList); };
        script.steps = {
            {[&frame] { frame.Read({.code = "thai", .volume = 1, .page = 3, .showBookList = true}); },
             [&frame, list] { return ReadView(frame) && list() && list()->IsShownOnScreen(); }},
            {[list, &quiet, &cut, &pointer] {
                 wxTreeCtrl* books = list();
                 // The first line on screen wider than the list.
                 for (int y = 2; y < books->GetClientSize().y && cut.empty(); y += 4) {
                     int flags = 0;
                     wxTreeItemId line = books->HitTest(wxPoint(books->GetClientSize().x / 2, y), flags);
                     wxRect text;
                     if (!line.IsOk() || !books->GetBoundingRect(line, text, true)) continue;
                     if (text.GetRight() + 4 > books->GetClientSize().x) {
                         cut = books->GetItemText(line);
                         pointer = books->ClientToScreen(wxPoint(text.x + 12, y + 1));
                         quiet = Below(pointer);
                         wxUIActionSimulator mouse;
                         mouse.MouseMove(books->ClientToScreen(wxPoint(text.x + 10, y)));
                         wxYield();
                         mouse.MouseMove(pointer);
                     }
                 }
                 ASSERT_FALSE(cut.empty()) << "no book name is cut off at this size";
             },
             hover(30)},
            {[&frame, list, &cut, &quiet, &pointer] {
                 Shot("book-name-tool-tip");
                 EXPECT_GT(test::ChangedShare(quiet, Below(pointer)), 0.05) << "no tool tip under the pointer";
                 EXPECT_EQ(list()->GetToolTipText(), cut);
                 // The pointer off the list again: its tool tip goes.
                 wxUIActionSimulator().MouseMove(ReadView(frame)->mainPanel->Body()->GetScreenRect().GetBottomRight() -
                                                 wxPoint(20, 20));
             },
             hover(10)},
        };
    });
}

// The reading window filling a small screen, as a maximized one does: every control of its tool
// bar lies whole inside it, the theme chooser at its right end included, in an edition with the
// commentaries and in one without.
TEST(SmallScreen, TheReadingToolBarLiesWholeOnTheScreen) {
    if (!OwnDisplay()) GTEST_SKIP() << "needs a display of its own (own_display.sh)";
    test::RunScripted([&](ParentFrame& frame, Script& script) {
        auto view = [&frame] { return dynamic_cast<read::View*>(frame.GetActiveChild()); };
        for (const char* code : {"thai", "pali"}) {
            script.steps.push_back(
                {[&frame, code] {
                     // Without a window manager nothing maximizes: the frame
                     // takes the whole screen itself.
                     frame.SetSize(wxDisplay(0u).GetClientArea());
                     frame.Read({.code = code, .volume = 1, .page = 1});
                 },
                 [view, code] { return view() && view()->Code() == code && view()->toolPanel->IsShownOnScreen(); }});
            script.steps.push_back({[view, code] {
                                        Shot(std::string("read-tool-bar-") + code);
                                        wxRect inside = view()->GetScreenRect().Intersect(wxDisplay(0u).GetGeometry());
                                        std::function<void(wxWindow*)> walk = [&](wxWindow* w) {
                                            for (wxWindow* child : w->GetChildren()) {
                                                if (!child->IsShown()) continue;
                                                wxRect r = child->GetScreenRect();
                                                EXPECT_TRUE(inside.Contains(r))
                                                    << code << ": \"" << S(child->GetLabel()) << "\" at " << r.x << ","
                                                    << r.y << " " << r.width << "x" << r.height
                                                    << ", the window ends at " << inside.GetRight();
                                                // Not squeezed below its size either (its text cut).
                                                EXPECT_GE(r.width, child->GetEffectiveMinSize().x)
                                                    << code << ": \"" << S(child->GetLabel()) << "\" squeezed";
                                                walk(child);
                                            }
                                        };
                                        walk(view()->toolPanel);
                                    },
                                    [] { return true; }});
        }
        // The commentaries and the translation come from one button's menu, by mouse and keys.
        auto quiet = std::make_shared<wxImage>();
        script.steps.push_back({[view, quiet] {
                                    wxButton* button = view()->toolPanel->readAlongButton;
                                    *quiet = BelowThe(button);
                                    wxUIActionSimulator mouse;
                                    mouse.MouseMove(button->GetScreenRect().GetPosition() + wxPoint(10, 10));
                                    mouse.MouseClick();
                                },
                                [view, quiet, n = 0]() mutable {
                                    if (++n > 10 &&
                                        test::ChangedShare(*quiet, BelowThe(view()->toolPanel->readAlongButton)) > 0.1)
                                        return true;
                                    // No menu seen: whatever is open is closed, or the window could
                                    // not close at the end.
                                    if (n < 100) return false;
                                    ADD_FAILURE() << "no menu under the button";
                                    wxUIActionSimulator().Char(WXK_ESCAPE);
                                    return true;
                                }});
        // The last entry, the translation, is never greyed.
        script.steps.push_back({[] {
                                    Shot("read-along-menu");
                                    wxUIActionSimulator keys;
                                    keys.Char(WXK_UP);
                                    keys.Char(WXK_RETURN);
                                },
                                [view, &frame] {
                                    const std::string status = S(frame.StatusBar()->GetStatusText(0));
                                    return view()->ComparePanels().contains("english:1") ||
                                           status == read::TRANSLATION_NOT_INSTALLED ||
                                           status == read::NO_TRANSLATION_ON_PAGE;
                                }});
    });
}

// Where the first link of the page whose address begins with `prefix` lies on the screen.
wxRect LinkOnScreen(wxHtmlWindow* html, const std::string& prefix) {
    const wxHtmlContainerCell* root = html->GetInternalRepresentation();
    if (!root || !root->GetFirstTerminal()) return {};
    for (wxHtmlTerminalCellsInterator it(root->GetFirstTerminal(), root->GetLastTerminal()); it; ++it) {
        if (!it->GetLink() || !S(it->GetLink()->GetHref()).starts_with(prefix)) continue;
        int x = 0, y = 0;
        html->CalcScrolledPosition(it->GetAbsPos().x, it->GetAbsPos().y, &x, &y);
        return wxRect(html->ClientToScreen(wxPoint(x, y)), wxSize(it->GetWidth(), it->GetHeight()));
    }
    return {};
}

// On the start page a click leaves the keys with the search box: a click on its blank part, and
// an example clicked, which runs its search; the reader types on.
TEST(SmallScreen, TheStartPageLeavesTheKeysWithTheSearchBox) {
    if (!OwnDisplay()) GTEST_SKIP() << "needs a display of its own (own_display.sh)";
    test::RunScripted([&](ParentFrame& frame, Script& script) {
        auto* view = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
        ASSERT_NE(view, nullptr);
        auto* box = view->topBar->searchCtrl;
        auto* results = view->results;
        auto settle = [] { return [n = 0]() mutable { return ++n > 6; }; };
        script.steps = {
            {[] {},
             [box, results] { return HasFocus(box) && !LinkOnScreen(results, search::StartSearchLink("")).IsEmpty(); }},
            {[results] {
                 wxUIActionSimulator mouse;
                 mouse.MouseMove(results->GetScreenRect().GetBottomRight() - wxPoint(40, 20));
                 mouse.MouseClick();
             },
             settle()},
            {[] { wxUIActionSimulator().Text("ab"); }, [box] { return box->GetValue() == "ab"; }},
            // Emptied, the box brings the start page back.
            {[box] { box->SetValue(wxEmptyString); },
             [results] { return !LinkOnScreen(results, search::StartSearchLink("")).IsEmpty(); }},
            {[results] {
                 wxUIActionSimulator mouse;
                 mouse.MouseMove(LinkOnScreen(results, search::StartSearchLink("")).GetPosition() + wxPoint(4, 6));
                 mouse.MouseClick();
             },
             [results] { return !results->ResultLinks().empty(); }},
            {[box] {
                 EXPECT_TRUE(HasFocus(box)) << "the example took the keys from the search box";
                 box->SetInsertionPointEnd();
                 wxUIActionSimulator().Text("x");
             },
             [box] { return box->GetValue().EndsWith("x"); }},
        };
    });
}

// After a restart the start page lists the reading places open at the close: a click on one
// brings its reading tab to the front, with the keys (the search box does not take them back).
TEST(SmallScreen, AReadingPlaceOnTheStartPageBringsItsTab) {
    if (!OwnDisplay()) GTEST_SKIP() << "needs a display of its own (own_display.sh)";
    test::TempDir home;
    test::UseTemporaryHome(home);
    {
        StartOptions options;
        options.automaticPatchCheck = false;
        options.onShown = [](ParentFrame& frame) {
            frame.Read({.code = "thai", .volume = 1, .page = 3});
            frame.CallAfter([&frame] { frame.Close(); });
        };
        ASSERT_EQ(test::RunApp(options), 0);
    }
    const OpenReadingTab place{"thai", 1, 3};
    test::RunScriptedAtHome([&](ParentFrame& frame, Script& script) {
        auto* view = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
        ASSERT_NE(view, nullptr);
        auto* results = view->results;
        script.steps = {
            {[] {},
             [&frame, results, place] {
                 return frame.GetNotebook()->GetPageCount() == 2 && frame.GetNotebook()->GetSelection() == 0 &&
                        !LinkOnScreen(results, search::StartReadLink(place)).IsEmpty();
             }},
            // Scrolled to, as the reader would on a small screen: the places come after the examples.
            {[results, place] {
                 const wxRect link = LinkOnScreen(results, search::StartReadLink(place));
                 int unitX = 1, unitY = 1;
                 results->GetScrollPixelsPerUnit(&unitX, &unitY);
                 const int below = link.GetBottom() - results->GetScreenRect().GetBottom() + 40;
                 if (below > 0 && unitY > 0) {
                     int x = 0, y = 0;
                     results->GetViewStart(&x, &y);
                     results->Scroll(0, y + below / unitY + 1);
                 }
             },
             [results, place] {
                 return results->GetScreenRect().Contains(LinkOnScreen(results, search::StartReadLink(place)));
             }},
            {[results, place] {
                 wxUIActionSimulator mouse;
                 mouse.MouseMove(LinkOnScreen(results, search::StartReadLink(place)).GetPosition() + wxPoint(4, 6));
                 mouse.MouseClick();
             },
             [&frame, n = 0]() mutable {
                 auto* tab = dynamic_cast<read::View*>(frame.GetActiveChild());
                 // Still there once the click's after-steps have run.
                 return tab && HasFocus(tab) && ++n > 6;
             }},
        };
    });
}

// Escape closes the managers (their search box has the focus, and would only empty itself), as it
// closes the other dialogs.
TEST(SmallScreen, EscapeClosesTheManagers) {
    if (!OwnDisplay()) GTEST_SKIP() << "needs a display of its own (own_display.sh)";
    std::optional<std::optional<read::ChosenPage>> chosen;
    test::RunScripted([&](ParentFrame& frame, Script& script) {
        auto escape = [] { wxUIActionSimulator().Char(WXK_ESCAPE); };
        script.steps = {
            {[&frame] { frame.Read({.code = "thai", .volume = 1, .page = 3}); },
             [&frame] { return ReadView(frame) && HasFocus(ReadView(frame)->mainPanel->Body()); }},
            // The marks manager, its search box focused.
            {[&frame, &chosen] {
                 frame.CallAfter([&frame, &chosen] { chosen = ReadView(frame)->ShowMarkManager({}, "thai"); });
             },
             [] { return FindTopLevel<dialogs::MarkManagerDialog>() != nullptr; }},
            {escape, [&chosen] { return FindTopLevel<dialogs::MarkManagerDialog>() == nullptr && chosen.has_value(); }},
            {[&frame, &chosen] {
                 EXPECT_FALSE(chosen->has_value());
                 chosen.reset();
                 frame.CallAfter([&frame, &chosen] { chosen = ReadView(frame)->ShowNoteManager({}, "thai"); });
             },
             [] { return FindTopLevel<dialogs::NoteManagerDialog>() != nullptr; }},
            {escape, [&chosen] { return FindTopLevel<dialogs::NoteManagerDialog>() == nullptr && chosen.has_value(); }},
        };
    });
}

// Each dictionary window opened from the search window takes typing at once: its search box has
// the keyboard focus; Escape closes it again, and the search-and-compare window too. (Run in a
// process of its own: their list headers.)
TEST(SmallScreen, TheFloatingWindowsTakeTypingAndCloseWithEscape) {
    if (!OwnDisplay()) GTEST_SKIP() << "needs a display of its own (own_display.sh)";
    test::RunScripted([&](ParentFrame& frame, Script& script) {
        auto* search = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
        auto* presenter = dynamic_cast<search::Presenter*>(frame.Presenter());
        ASSERT_TRUE(search && presenter);
        script.steps = {{[] {}, [search] { return HasFocus(search->topBar->searchCtrl); }}};
        const std::pair<wxWindow*, pv::dict::Kind> windows[] = {
            {search->topBar->englishDictButton, pv::dict::Kind::PaliEnglish},
            {search->topBar->paliDictButton, pv::dict::Kind::PaliThai},
            {search->topBar->thaiDictButton, pv::dict::Kind::Thai}};
        for (const auto& opener : windows) {
            wxWindow* button = opener.first;
            const pv::dict::Kind kind = opener.second;
            auto window = [presenter, kind] {
                return dynamic_cast<dict::DictWindow*>(presenter->Dicts().Windows().Window(kind));
            };
            script.steps.push_back({[button] { test::Click(static_cast<wxButton*>(button)); },
                                    [window] { return window() && HasFocus(window()->searchBox); }});
            script.steps.push_back({[] { wxUIActionSimulator().Text("ab"); },
                                    [window] { return window()->searchBox->GetValue() == "ab"; }});
            script.steps.push_back(
                {[] { wxUIActionSimulator().Char(WXK_ESCAPE); }, [window] { return window() == nullptr; }});
        }
        script.steps.push_back(
            {[search] { test::Click(static_cast<wxButton*>(search->topBar->searchAndCompareButton)); },
             [search] { return search->CompareWindow() && HasFocus(search->CompareWindow()); }});
        script.steps.push_back({[] { wxUIActionSimulator().Char(WXK_ESCAPE); },
                                [search] { return !search->CompareWindow() || !search->CompareWindow()->IsShown(); }});
    });
}

// A tool tip shows over the About button; once the button's click has opened the About dialog,
// moving the pointer over the button again brings no tool tip over the dialog.
TEST(SmallScreen, NoToolTipComesBackOverADialogJustOpened) {
    if (!OwnDisplay()) GTEST_SKIP() << "needs a display of its own (own_display.sh)";
    wxImage quiet;
    test::RunScripted([&](ParentFrame& frame, Script& script) {
        auto* search = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
        ASSERT_NE(search, nullptr);
        wxWindow* about = search->topBar->aboutButton;
        auto hover = [](int ticks) { return [ticks, n = 0]() mutable { return ++n > ticks; }; };
        script.steps = {
            {[] {}, [search] { return HasFocus(search->topBar->searchCtrl); }},
            {[about, &quiet] {
                 wxUIActionSimulator mouse;
                 mouse.MouseMove(about->GetScreenRect().GetPosition() + wxPoint(6, 6));
                 wxYield();
                 quiet = BelowThe(about);
                 mouse.MouseMove(about->GetScreenRect().GetPosition() + wxPoint(8, 8));
             },
             hover(30)},
            // The tool tip shows: what the test looks for is there to be seen.
            {[about, &quiet] {
                 EXPECT_GT(test::ChangedShare(quiet, BelowThe(about)), 0.05) << "no tool tip over the button";
             },
             [] { return true; }},
            {[] { wxUIActionSimulator().MouseClick(); }, [] { return FindTopLevel<wxDialog>() != nullptr; }},
            {[about, &quiet] {
                 quiet = BelowThe(about);
                 wxUIActionSimulator mouse;
                 mouse.MouseMove(wxGetMousePosition() + wxPoint(1, 1));
             },
             hover(30)},
            {[about, &quiet] {
                 Shot("tool-tip-over-dialog");
                 EXPECT_LT(test::ChangedShare(quiet, BelowThe(about)), 0.02) << "a tool tip came back over the dialog";
                 if (auto* dialog = FindTopLevel<wxDialog>()) dialog->EndModal(wxID_OK);
             },
             [] { return FindTopLevel<wxDialog>() == nullptr; }},
        };
    });
}

TEST(SmallScreen, ABookmarkOpensFromTheManagerAndANoteIsDeletedFromItsManager) {
    if (!OwnDisplay()) GTEST_SKIP() << "needs a display of its own (own_display.sh)";
    test::TempDir home;
    test::UseTemporaryHome(home);
    bool finished = false;
    StartOptions options;
    options.automaticPatchCheck = false;
    options.onShown = [&](ParentFrame& frame) {
        long long folder = BookmarksOf(test::AppUserPaths(), "thai").AddFolder("พระสูตร", 0);
        BookmarksOf(test::AppUserPaths(), "thai").Save("ศีล", 1, 5, folder);
        auto window = frame.Read({.code = "thai", .volume = 1, .page = 1, .showBookList = true});
        auto* presenter = dynamic_cast<read::Presenter*>(window.get());
        ASSERT_NE(presenter, nullptr);
        auto* view = dynamic_cast<read::View*>(&presenter->View());
        wxMenu* popup = nullptr;
        view->popupHook = [&popup](wxMenu& menu) { popup = &menu; };
        test::Click(view->toolPanel->starButton);
        ASSERT_NE(popup, nullptr);

        // In the manager: the bookmark chosen with the arrow keys and opened with Enter.
        bool opened = false;
        Poll(
            [] {
                return FindTopLevel<dialogs::BookmarkManagerDialog>() &&
                       HasFocus(FindTopLevel<dialogs::BookmarkManagerDialog>()->tree);
            },
            [&opened](bool ok) {
                if (!ok) return EndOpenDialog<dialogs::BookmarkManagerDialog>();
                Shot("bookmark-manager");
                auto* dialog = FindTopLevel<dialogs::BookmarkManagerDialog>();
                EXPECT_EQ(dialog->GetChildren()[0]->GetLabel(), U(dialogs::BookmarksOfEditionText("thai")));
                wxUIActionSimulator sim;
                sim.Char(WXK_DOWN);
                sim.Char(WXK_DOWN);
                sim.Char(WXK_RETURN);
                opened = true;
            });
        int id = popup->FindItem(U("จัดการคั่นหน้า"));
        wxCommandEvent manage(wxEVT_MENU, id);
        manage.SetEventObject(popup);
        popup->ProcessEvent(manage);
        EXPECT_TRUE(opened);
        EXPECT_EQ(presenter->CurrentVolume(), 1);
        EXPECT_EQ(presenter->CurrentPage(), 5);

        // Escape closes the manager.
        bool escaped = false;
        Poll([] { return FindTopLevel<dialogs::BookmarkManagerDialog>() != nullptr; },
             [&escaped](bool ok) {
                 if (!ok) return EndOpenDialog<dialogs::BookmarkManagerDialog>();
                 wxUIActionSimulator().Char(WXK_ESCAPE);
                 escaped = true;
             });
        popup->ProcessEvent(manage);
        EXPECT_TRUE(escaped);

        // "คั่นหน้านี้": Enter in the remark saves.
        Poll(
            [] {
                return FindTopLevel<dialogs::BookmarkDialog>() &&
                       HasFocus(FindTopLevel<dialogs::BookmarkDialog>()->remarkText);
            },
            [](bool ok) {
                if (!ok) return EndOpenDialog<dialogs::BookmarkDialog>();
                wxUIActionSimulator sim;
                sim.Text("abc");
                sim.Char(WXK_RETURN);
            });
        int add = popup->FindItem(U("คั่นหน้านี้"));
        wxCommandEvent bookmark(wxEVT_MENU, add);
        bookmark.SetEventObject(popup);
        popup->ProcessEvent(bookmark);
        auto top = BookmarksOf(test::AppUserPaths(), "thai").Children(0);
        ASSERT_EQ(top.size(), 2u);
        EXPECT_EQ(top[1].Label(), BookmarkLabel(1, 5, "abc"));

        // A note of page 21 lists as a page, and Delete deletes it.
        ASSERT_TRUE(annotations::WriteXmlNoteFile(test::AppUserPaths().notesDir, test::AppUserPaths().noteDb, 1, 21,
                                                  "thai", "บันทึกหน้า ๒๑"));
        Poll(
            [] {
                auto* dialog = FindTopLevel<dialogs::NoteManagerDialog>();
                return dialog && dialog->list->GetCount() == 1 && HasFocus(dialog->searchBox);
            },
            [](bool ok) {
                if (!ok) return EndOpenDialog<dialogs::NoteManagerDialog>();
                auto* dialog = FindTopLevel<dialogs::NoteManagerDialog>();
                EXPECT_NE(dialog->list->GetString(0).Find(U("เล่มที่  ๑ หน้าที่ ๒๑")), wxNOT_FOUND)
                    << dialog->list->GetString(0).utf8_string();
                dialog->answerConfirm = [] { return true; };
                // From the search box, Tab to the list; the note chosen there goes with Delete.
                wxUIActionSimulator().Char(WXK_TAB);
                Poll([dialog] { return HasFocus(dialog->list); },
                     [dialog](bool focused) {
                         if (!focused) return EndOpenDialog<dialogs::NoteManagerDialog>();
                         dialog->Select(0);
                         Shot("notes-manager");
                         wxUIActionSimulator().Char(WXK_DELETE);
                         Poll([dialog] { return dialog->list->GetCount() == 0; },
                              [dialog](bool deleted) {
                                  EXPECT_TRUE(deleted);
                                  dialog->EndModal(wxID_CANCEL);
                              });
                     });
            });
        presenter->Notes().ShowNotesManager();
        EXPECT_FALSE(annotations::NoteStore(test::AppUserPaths().noteDb).Find(1, 21, "thai"));
        EXPECT_FALSE(std::filesystem::exists(annotations::NoteFilePath(test::AppUserPaths().notesDir, "thai", 1, 21)));
        finished = true;
        frame.CallAfter([&frame] { frame.Close(); });
    };
    EXPECT_EQ(test::RunApp(options), 0);
    EXPECT_TRUE(finished);
}

// Screenshots of both windows and the managers at the display's size, for a person to look at:
// only when POTHIVAN_SHOTS_DIR names a folder.
TEST(SmallScreen, Screenshots) {
    if (!OwnDisplay() || !std::getenv("POTHIVAN_SHOTS_DIR")) GTEST_SKIP() << "no screenshot folder";
    test::TempDir home;
    test::UseTemporaryHome(home);
    Script script;
    bool finished = false;
    StartOptions options;
    options.automaticPatchCheck = false;
    options.onShown = [&](ParentFrame& frame) {
        auto* search = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
        auto* presenter = dynamic_cast<search::Presenter*>(frame.Presenter());
        script.steps = {
            {[presenter] { presenter->Search(std::string("ธมฺม")); },
             [search] { return search->lastPage.find("href=\"p:") != std::string::npos; }},
            {[search] {
                 search->results->SetFocus();
                 search->results->ChooseResult(1);
             },
             [] { return true; }},
            {[] { Shot("search-window"); }, [] { return true; }},
            {[presenter] { presenter->ChooseEdition("romanct"); }, [] { return true; }},
            {[] { Shot("search-window-roman"); }, [] { return true; }},
            {[presenter] { presenter->ChooseEdition("thai"); }, [] { return true; }},
            {[&frame] {
                 frame.Read({.code = "thai", .volume = 1, .page = 5, .highlight = true, .showBookList = true});
             },
             [&frame] { return ReadView(frame) && ReadView(frame)->BookListShown(); }},
            {[] { Shot("read-window-thai"); }, [] { return true; }},
            // Tab from the star button: the focus on the next toolbar button shows.
            {[&frame] {
                 ReadView(frame)->toolPanel->starButton->SetFocus();
                 wxUIActionSimulator().Char(WXK_TAB);
             },
             [&frame] { return HasFocus(ReadView(frame)->toolPanel->notesButton); }},
            {[] { Shot("read-window-tab-focus"); }, [] { return true; }},
            // Photographed once its page text is in.
            {[&frame] { frame.Read({.code = "thaibt", .volume = 1, .page = 1, .showBookList = true}); },
             [&frame] {
                 auto* view = dynamic_cast<read::View*>(frame.GetActiveChild());
                 return view && !view->mainPanel->Body()->GetValue().empty();
             }},
            {[] { Shot("read-window-thaibt"); }, [] { return true; }},
            {[&frame] {
                 auto* view = dynamic_cast<read::View*>(frame.GetActiveChild());
                 ASSERT_NE(view, nullptr);
                 view->mainPanel->ToggleNotePanel();
                 Shot("read-window-note");
                 view->mainPanel->ToggleNotePanel();
                 Poll([] { return FindTopLevel<dialogs::MarkManagerDialog>() != nullptr; },
                      [](bool ok) {
                          if (!ok) return EndOpenDialog<dialogs::MarkManagerDialog>();
                          Shot("mark-manager");
                          FindTopLevel<dialogs::MarkManagerDialog>()->EndModal(wxID_CANCEL);
                      });
                 view->Delegate()->Marks().ShowMarkManager();
             },
             [] { return true; }},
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

// A restart brings back the edition chosen and the reading tabs at their pages, in their order.
TEST(Restart, TheEditionAndTheReadingTabsComeBack) {
    test::TempDir home;
    test::UseTemporaryHome(home);
    bool first = false, second = false;
    {
        StartOptions options;
        options.automaticPatchCheck = false;
        options.onShown = [&](ParentFrame& frame) {
            frame.Read({.code = "thai", .volume = 1, .page = 3});
            frame.Read({.code = "pali", .volume = 2, .page = 5});
            frame.Read({.code = "thai", .volume = 1, .page = 7, .newWindow = true});
            dynamic_cast<search::Presenter*>(frame.Presenter())->ChooseEdition("pali");
            first = true;
            frame.CallAfter([&frame] { frame.Close(); });
        };
        EXPECT_EQ(test::RunApp(options), 0);
    }
    EXPECT_EQ(LoadSession(SessionFile(test::AppUserPaths().configDir)),
              (Session{"pali", {{"thai", 1, 3}, {"pali", 2, 5}, {"thai", 1, 7}}}));
    {
        StartOptions options;
        options.automaticPatchCheck = false;
        options.onShown = [&](ParentFrame& frame) {
            Poll([&frame] { return frame.GetNotebook()->GetPageCount() == 4; },
                 [&frame, &second](bool ok) {
                     EXPECT_TRUE(ok);
                     auto* search = dynamic_cast<search::Presenter*>(frame.Presenter());
                     EXPECT_EQ(search->Code(), "pali");
                     EXPECT_EQ(frame.CurrentSession(),
                               (Session{"pali", {{"thai", 1, 3}, {"pali", 2, 5}, {"thai", 1, 7}}}));
                     EXPECT_EQ(frame.GetNotebook()->GetSelection(), 0);
                     second = true;
                     frame.Close();
                 });
        };
        EXPECT_EQ(test::RunApp(options), 0);
    }
    EXPECT_TRUE(first && second);
}

}  // namespace
}  // namespace pv::ui
