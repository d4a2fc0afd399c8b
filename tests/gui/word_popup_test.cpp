// The word pop-up in a real reading window: a click on a word of a Thai-script Pali page shows
// its lemma and meaning beside it; the page keeps the keyboard; Escape, and a click elsewhere,
// close it. The look-up reads a small database made here for the page's first word.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdlib>

#include "dict/word_lookup.h"
#include "gui_support.h"
#include "read/view.h"
#include "read/word_popup.h"
#include "run/app.h"
#include "run/parent_frame.h"
#include "test_support.h"

namespace pv::ui::read {
namespace {

using pv::test::Script;

View* ReadView(ParentFrame& frame) {
    auto* notebook = frame.GetNotebook();
    for (std::size_t i = 0; i < notebook->GetPageCount(); ++i)
        if (auto* view = dynamic_cast<View*>(notebook->GetPage(i))) return view;
    return nullptr;
}

// A dpd.sqlite in which `form` belongs to one definition.
void WriteLookup(const std::filesystem::path& file, const std::string& form) {
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(dict::DPD_SCHEMA);
    db.exec("INSERT INTO definition VALUES (1, '1', 'testlemma 1', 'masc', 'a masc', 'test+construction', "
            "'testlemm', 'test meaning', '', 1)");
    SQLite::Statement insert(db, "INSERT INTO form VALUES (?, 1, 1)");
    insert.bind(1, form);
    insert.exec();
}

// A point of the body's window over the character at `position`, found as the toolkit maps points
// to characters.
std::optional<wxPoint> PointOver(wxRichTextCtrl* body, long begin, long end) {
    const wxSize size = body->GetClientSize();
    for (int y = 2; y < size.y; y += 4)
        for (int x = 2; x < size.x; x += 3) {
            long at = -1;
            if (body->HitTest(wxPoint(x, y), &at) == wxTE_HT_ON_TEXT && at > begin && at < end - 1)
                return wxPoint(x, y);
        }
    return std::nullopt;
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
    test::TempDir home, data;
    test::UseTemporaryHome(home);
    Script script;
    bool finished = false;
    wxRichTextCtrl* body = nullptr;
    wxPoint over;
    StartOptions options;
    options.onShown = [&](ParentFrame& frame) {
        auto window = frame.Read("pali", 1, 1, 0, false, false, false, std::nullopt);
        script.steps = {
            // The page shows; its first Pali word gets a definition of its own.
            {[] {},
             [&] {
                 View* view = ReadView(frame);
                 if (!view || !view->MainPanel || view->MainPanel->Body()->GetValue().IsEmpty()) return false;
                 body = view->MainPanel->Body();
                 const std::wstring wide = body->GetValue().ToStdWstring();
                 const std::u32string text(wide.begin(), wide.end());
                 long first = 0;
                 while (first < long(text.size()) && !(text[std::size_t(first)] >= 0x0E01 &&
                                                       text[std::size_t(first)] <= 0x0E2E))
                     ++first;
                 auto [begin, end] = WordAround(text, first);
                 if (end - begin < 3) return false;
                 std::u32string word = text.substr(std::size_t(begin), std::size_t(end - begin));
                 std::string form = dict::Clean(wxString(std::wstring(word.begin(), word.end())).utf8_string()).word;
                 WriteLookup(data / dict::DPD_DB, form);
                 UseWordLookup(dict::WordLookup::Open(data / dict::DPD_DB));
                 auto point = PointOver(body, begin, end);
                 EXPECT_TRUE(point.has_value());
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
                 if (!popup) return false;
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
            {[&] { MouseEvent(body, wxEVT_LEFT_UP, over); }, [] { return ShownPopup() != nullptr; }},
            {[&] { MouseEvent(ReadView(frame)->MainPanel->PageLabel(), wxEVT_LEFT_DOWN, wxPoint(3, 3)); },
             [] { return ShownPopup() == nullptr; }},
            {[&] { MouseEvent(body, wxEVT_LEFT_UP, over); }, [] { return ShownPopup() != nullptr; }},
            {[&] { MouseEvent(body, wxEVT_LEFT_UP, wxPoint(body->GetClientSize().x - 2, body->GetClientSize().y - 2)); },
             [] { return ShownPopup() == nullptr; }},
        };
        script.finish = [&frame, &finished] {
            finished = true;
            UseWordLookup(nullptr);
            frame.Close();
        };
        script.Run();
    };
    EXPECT_EQ(test::RunApp(options), 0);
    EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace pv::ui::read
