// The word pop-up in a real reading window: a click on a word of a Thai-script Pali page shows
// its lemma and meaning beside it; the page keeps the keyboard; Escape, and a click elsewhere,
// close it. The look-up reads a small database made here for the page's first word.
#include <gtest/gtest.h>

#include <tuple>

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdlib>

#include "app/app.h"
#include "core/dict/word_lookup.h"
#include "core/userdata/theme_palette.h"
#include "gui_support.h"
#include "test_support.h"
#include "ui/dict/dict_window.h"
#include "ui/dict/dpd_tab.h"
#include "ui/dict/word_definitions.h"
#include "ui/read/view.h"
#include "ui/read/word_popup.h"
#include "ui/run/parent_frame.h"

namespace pv::ui::read {
namespace {

using pv::test::Script;

View* ReadView(ParentFrame& frame) {
    auto* notebook = frame.GetNotebook();
    for (std::size_t i = 0; i < notebook->GetPageCount(); ++i)
        if (auto* view = dynamic_cast<View*>(notebook->GetPage(i))) return view;
    return nullptr;
}

// A dpd.sqlite in which `form` belongs to `definitions` definitions ("testlemma 1", ...).
void WriteLookup(const std::filesystem::path& file, const std::string& form, int definitions = 1) {
    std::filesystem::remove(file);
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(pv::dict::DPD_SCHEMA);
    for (int id = 1; id <= definitions; ++id) {
        db.exec("INSERT INTO definition VALUES (" + std::to_string(id) + ", '" + std::to_string(id) + "', 'testlemma " +
                std::to_string(id) + "', 'masc', 'a masc', 'test+construction', 'testlemm', 'test meaning', '', 1)");
        SQLite::Statement insert(db, "INSERT INTO form VALUES (?, ?, 1)");
        insert.bind(1, form);
        insert.bind(2, id);
        insert.exec();
    }
}

// A point of the body's window over the middle of the characters [begin, end), where the
// toolkit maps it back to them.
std::optional<wxPoint> PointOver(wxRichTextCtrl* body, long begin, long end) {
    wxRect first, last;
    if (!body->GetCaretPositionForIndex(begin, first) || !body->GetCaretPositionForIndex(end - 1, last))
        return std::nullopt;
    wxPoint at = body->GetPhysicalPoint(wxPoint((first.x + last.x) / 2, first.y + first.height / 2));
    long hit = -1;
    if (body->HitTest(at, &hit) != wxTE_HT_ON_TEXT || hit < begin || hit >= end) return std::nullopt;
    return at;
}

// Gives the word [begin, end) of the body's text a look-up of its own (`definitions` of them)
// and finds a point over it, once the page is laid out; none when it cannot yet.
std::optional<wxPoint> LookUpWordAt(wxRichTextCtrl* body, const std::u32string& text, long begin, long end,
                                    const std::filesystem::path& data, int definitions = 1) {
    std::u32string word = text.substr(std::size_t(begin), std::size_t(end - begin));
    WriteLookup(data / pv::dict::DPD_DB,
                pv::dict::Clean(wxString(std::wstring(word.begin(), word.end())).utf8_string()).word, definitions);
    dict::UseWordLookup(pv::dict::WordLookup::Open(data / pv::dict::DPD_DB));
    return PointOver(body, begin, end);
}

WordPopup* ShownPopup() {
    auto* popup = dynamic_cast<WordPopup*>(wxWindow::FindWindowByName(WORD_POPUP_NAME));
    return popup && popup->IsShown() ? popup : nullptr;
}

void MouseEvent(wxWindow* window, wxEventType type, const wxPoint& at) {
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.SetEventObject(window);
    window->ProcessWindowEvent(event);
}

TEST(WordPopup, ClickAWordSeeItsLemmaAndMeaning) {
    if (!test::FullDataSet()) GTEST_SKIP() << "needs the full data set (its words and the word look-up)";
    test::TempDir home, data;
    test::UseTemporaryHome(home);
    Script script;
    bool finished = false;
    wxRichTextCtrl* body = nullptr;
    wxPoint over;
    // Shown again by a click; clicked once more if another program's window took the focus
    // meanwhile (tests side by side on one display), which closes it as it should.
    auto shownAgain = [&] {
        if (ShownPopup()) return true;
        body->SetFocus();
        MouseEvent(body, wxEVT_LEFT_UP, over);
        return false;
    };
    StartOptions options;
    options.onShown = [&](ParentFrame& frame) {
        auto window = frame.Read({.code = "pali", .volume = 1, .page = 1});
        script.steps = {
            // The page shows; its first Pali word gets a definition of its own.
            {[] {},
             [&] {
                 View* view = ReadView(frame);
                 if (!view || !view->mainPanel || view->mainPanel->Body()->GetValue().IsEmpty()) return false;
                 body = view->mainPanel->Body();
                 const std::wstring wide = body->GetValue().ToStdWstring();
                 const std::u32string text(wide.begin(), wide.end());
                 long first = 0;
                 while (first < long(text.size()) &&
                        !(text[std::size_t(first)] >= 0x0E01 && text[std::size_t(first)] <= 0x0E2E))
                     ++first;
                 auto [begin, end] = WordAround(text, first);
                 if (end - begin < 3) return false;
                 auto point = LookUpWordAt(body, text, begin, end, data.Path());
                 if (point) over = *point;
                 return point.has_value();
             }},
            // A click on it: the pop-up shows the lemma and meaning; the page keeps the keyboard.
            {[&] {
                 body->SetFocus();
                 MouseEvent(body, wxEVT_LEFT_DOWN, over);
                 MouseEvent(body, wxEVT_LEFT_UP, over);
             },
             [&] {
                 WordPopup* popup = ShownPopup();
                 if (!popup) {
                     // Closed as it should be when another program's window took the focus (tests
                     // running side by side on one display): click again.
                     body->SetFocus();
                     MouseEvent(body, wxEVT_LEFT_UP, over);
                     return false;
                 }
                 EXPECT_NE(popup->Html().find("testlemma 1"), std::string::npos) << popup->Html();
                 EXPECT_NE(popup->Html().find("test meaning"), std::string::npos);
                 EXPECT_NE(popup->Html().find("test+construction"), std::string::npos);
                 // Beside the word: its top is just below the click.
                 const wxPoint click = body->ClientToScreen(over);
                 EXPECT_GT(popup->GetScreenPosition().y, click.y);
                 EXPECT_LT(popup->GetScreenPosition().y, click.y + 3 * body->GetCharHeight());
                 wxWindow* focus = wxWindow::FindFocus();
                 for (wxWindow* w = focus; w; w = w->GetParent()) EXPECT_NE(w, popup);
                 return true;
             }},
            // Escape closes it and goes no further.
            {[&] {
                 if (const char* dir = std::getenv("POTHIVAN_TEST_SCREENSHOT_DIR"))
                     std::system(("import -window root " + std::string(dir) + "/word_popup_test.png").c_str());
                 wxKeyEvent escape(wxEVT_KEY_DOWN);
                 escape.m_keyCode = WXK_ESCAPE;
                 escape.SetEventObject(body);
                 body->ProcessWindowEvent(escape);
             },
             [] { return ShownPopup() == nullptr; }},
            // Shown again, a click on another control closes it; a click off any word too.
            {[&] { MouseEvent(body, wxEVT_LEFT_UP, over); }, shownAgain},
            {[&] { MouseEvent(ReadView(frame)->mainPanel->PageLabel(), wxEVT_LEFT_DOWN, wxPoint(3, 3)); },
             [] { return ShownPopup() == nullptr; }},
            {[&] { MouseEvent(body, wxEVT_LEFT_UP, over); }, shownAgain},
            {[&] {
                 MouseEvent(body, wxEVT_LEFT_UP, wxPoint(body->GetClientSize().x - 2, body->GetClientSize().y - 2));
             },
             [] { return ShownPopup() == nullptr; }},
        };
        script.finish = [&frame, &finished] {
            finished = true;
            dict::UseWordLookup(nullptr);
            frame.Close();
        };
        script.Run();
    };
    EXPECT_EQ(test::RunApp(options), 0);
    EXPECT_TRUE(finished);
}

// The parts of a compound split at a guessed junction are shown under a note saying so; a word
// found whole has none.
TEST(WordPopup, AGuessedSplitSaysSo) {
    const pv::dict::WordDefinition whole{"dhammaṁ", "dhamma 1", "masc", "", "nature"};
    pv::dict::WordDefinition part = whole;
    part.guess = true;
    EXPECT_NE(dict::DefinitionsHtml("dhammaṁ", {part}, "").find(dict::SPLIT_GUESS_NOTE), std::string::npos);
    EXPECT_EQ(dict::DefinitionsHtml("dhammaṁ", {whole}, "").find(dict::SPLIT_GUESS_NOTE), std::string::npos);
}

// The pop-up's page in the reading theme: the light themes keep its cream ground and grey foot;
// in the dark theme its ground is dark and every colour on it reads at 4.5:1 or more.
TEST(WordPopup, ThePageWearsTheReadingTheme) {
    pv::dict::WordDefinition guess{"dhammaṁ", "dhamma 1", "masc", "dhar+ma", "nature"};
    guess.guess = true;
    const std::string white = WordPopupHtml("dhammaṁ", {guess}, "", false, ThemePalette(WHITE_THEME));
    EXPECT_TRUE(white.starts_with("<html><body bgcolor=\"#FFFDF5\" text=\"#000000\"")) << white.substr(0, 80);
    EXPECT_NE(white.find("<font size=\"-1\" color=\"#666666\">"), std::string::npos);

    const ThemeColours dark = ThemePalette(DARK_THEME);
    const std::string html = WordPopupHtml("dhammaṁ", {guess}, "", true, dark);
    EXPECT_TRUE(html.starts_with("<html><body bgcolor=\"" + dark.popup + "\" text=\"" + dark.foreground + "\""))
        << html.substr(0, 80);
    EXPECT_GE(ContrastRatio(dark.foreground, dark.popup), 4.5);
    int colours = 0;
    for (auto at = html.find("color=\""); at != std::string::npos; at = html.find("color=\"", at + 1)) {
        const std::string colour = html.substr(at + 7, html.find('"', at + 7) - at - 7);
        if (html.compare(at - 2, 2, "bg") == 0) continue;  // the ground itself
        ++colours;
        EXPECT_GE(ContrastRatio(colour, dark.popup), 4.5) << colour;
    }
    EXPECT_GE(colours, 4);  // the guess note, the form, the construction, the foot
}

// A long answer for a word below the page's middle, where the screen has too little room under
// it: the pop-up stays within the page, covering neither the reading toolbar above the page nor
// the status bar below it, shortened to the room there is.
TEST(WordPopup, APopupStaysWithinThePage) {
    test::TempDir home, data;
    test::UseTemporaryHome(home);
    Script script;
    bool finished = false;
    wxRichTextCtrl* body = nullptr;
    wxPoint over;
    StartOptions options;
    options.onShown = [&](ParentFrame& frame) {
        auto window = frame.Read({.code = "pali", .volume = 1, .page = 1});
        script.steps = {
            {[] {},
             [&] {
                 View* view = ReadView(frame);
                 if (!view || !view->mainPanel || view->mainPanel->Body()->GetValue().IsEmpty()) return false;
                 body = view->mainPanel->Body();
                 // A word a little below the middle of the page in view.
                 const std::wstring wide = body->GetValue().ToStdWstring();
                 const std::u32string text(wide.begin(), wide.end());
                 long begin = 0, end = 0;
                 const wxSize client = body->GetClientSize();
                 for (int y = client.y * 3 / 5; y < client.y - body->GetCharHeight() && end - begin < 3;
                      y += body->GetCharHeight() / 2)
                     for (int x = 20; x < client.x - 20 && end - begin < 3; x += 25) {
                         long hit = -1;
                         if (body->HitTest(wxPoint(x, y), &hit) != wxTE_HT_ON_TEXT || hit < 0 ||
                             hit >= long(text.size()))
                             continue;
                         std::tie(begin, end) = WordAround(text, hit);
                     }
                 if (end - begin < 3) return false;
                 auto point = LookUpWordAt(body, text, begin, end, data.Path(), 12);
                 if (point) over = *point;
                 return point.has_value();
             }},
            {[&] {
                 body->SetFocus();
                 MouseEvent(body, wxEVT_LEFT_DOWN, over);
                 MouseEvent(body, wxEVT_LEFT_UP, over);
             },
             [&] {
                 WordPopup* popup = ShownPopup();
                 if (!popup) {
                     body->SetFocus();
                     MouseEvent(body, wxEVT_LEFT_UP, over);
                     return false;
                 }
                 const wxRect shown = popup->GetScreenRect(), page = body->GetScreenRect();
                 EXPECT_TRUE(page.Contains(shown)) << "out of the page";
                 EXPECT_FALSE(shown.Intersects(ReadView(frame)->toolPanel->GetScreenRect())) << "over the toolbar";
                 return true;
             }},
        };
        script.finish = [&frame, &finished] {
            finished = true;
            dict::UseWordLookup(nullptr);
            frame.Close();
        };
        script.Run();
    };
    EXPECT_EQ(test::RunApp(options), 0);
    EXPECT_TRUE(finished);
}

// The Pali–English window's DPD tab looks up what is typed, in Thai script too, and comes forward
// when the entry list finds nothing.
TEST(WordPopup, DpdTabOfThePaliEnglishWindow) {
    test::TempDir home, data;
    test::UseTemporaryHome(home);
    WriteLookup(data / pv::dict::DPD_DB, "dhammassa");
    bool finished = false;
    StartOptions options;
    options.onShown = [&](ParentFrame& frame) {
        dict::UseWordLookup(pv::dict::WordLookup::Open(data / pv::dict::DPD_DB));
        auto* window = dynamic_cast<dict::EnglishDictWindow*>(dict::CreateDictWindow(
            &frame, dict::Kind::PaliEnglish, [] {}, test::AppUserPaths().dictFont));
        ASSERT_TRUE(window && window->dpd);
        window->ShowAndRaise();
        auto* notebook = dynamic_cast<wxNotebook*>(window->dpd->GetParent());
        ASSERT_NE(notebook, nullptr);
        EXPECT_EQ(notebook->GetPageCount(), 2u);
        EXPECT_EQ(notebook->GetPageText(1), "DPD");
        window->searchBox->SetValue(wxString::FromUTF8("ธมฺมสฺส"));
        EXPECT_NE(window->dpd->Html().find("testlemma 1"), std::string::npos) << window->dpd->Html();
        EXPECT_NE(window->dpd->Html().find("test meaning"), std::string::npos);
        if (window->Words().empty()) {
            EXPECT_EQ(notebook->GetSelection(), 1);
        }
        window->searchBox->SetValue("zzzq");
        EXPECT_EQ(window->dpd->Html().find("testlemma"), std::string::npos);
        EXPECT_FALSE(window->dpd->Found());
        window->CloseWindow();
        dict::UseWordLookup(nullptr);
        finished = true;
        frame.Close();
    };
    EXPECT_EQ(test::RunApp(options), 0);
    EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace pv::ui::read
