// Notes and marks in a real reading window: a note written under a page is saved, comes back
// with its page and is listed in the notes dialog; a mark painted and saved is painted again
// when the page is opened in a new window, and clearing removes it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/app.h"
#include "core/annotations/marks.h"
#include "core/annotations/notes.h"
#include "core/catalogue/catalogue.h"
#include "core/userdata/appearance_store.h"
#include "gui_support.h"
#include "test_support.h"
#include "ui/dialogs/annotation_dialogs.h"
#include "ui/read/presenter.h"
#include "ui/read/view.h"
#include "ui/run/parent_frame.h"
#include "ui/search/presenter.h"
#include "ui/texts.h"
#include "ui/widgets/appearance.h"

using pv::ui::U;

namespace pv::ui::read {
namespace {

using pv::test::Script;

// Builds the button event by hand and sends it through the button's own handlers.
// ProcessWindowEvent works synchronously, so whatever the click saves, paints or opens is done
// when Click returns and can be checked on the next line.
void Click(wxWindow* button) {
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

// The local holder ends with this function and the raw pointer owns nothing, so the result is good
// only while something else keeps the presenter alive. A window of another type, or none, gives
// null, which callers check before they use it.
Presenter* OpenThai(ParentFrame& frame, int volume, int page) {
    auto window = frame.Read({.code = "thai", .volume = volume, .page = page});
    return dynamic_cast<Presenter*>(window.get());
}

// The background colour at one text position. Where no background is set the result is an invalid
// wxColour, which is unequal to any real colour, so comparisons with "yellow" need no extra test.
wxColour BackgroundAt(wxRichTextCtrl* body, long position) {
    wxRichTextAttr attr;
    attr.SetFlags(wxTEXT_ATTR_BACKGROUND_COLOUR);
    body->GetStyle(position, attr);
    return attr.HasBackgroundColour() ? attr.GetBackgroundColour() : wxColour();
}

// Runs the whole program and returns only when it has ended, so options.onShown must see to it
// that the frame gets closed. arg0 is an array because argv needs writable characters, and the
// list ends with a null pointer as in main.
void RunApp(StartOptions& options) {
    test::StayOffTheNetwork(options);
    char arg0[] = "pothivan";
    char* argv[] = {arg0, nullptr};
    EXPECT_EQ(RunPothivan(1, argv, options), 0);
}

// All checks run inside onShown, while the program is up. An ASSERT there leaves only the
// callback, not the test.
TEST(Annotations, ANoteUnderAPageIsSavedKeptWithItsPageAndListed) {
    test::TempDir home;
    test::UseTemporaryHome(home);
    bool finished = false;
    StartOptions options;
    options.onShown = [&](ParentFrame& frame) {
        // Both lines come before the first ASSERT: the close is queued for the event loop and runs
        // after the callback, so the program ends even when a check below returns early. finished
        // therefore says that the callback ran, not that it reached its end.
        finished = true;
        frame.CallAfter([&frame] { frame.Close(); });
        Presenter* presenter = OpenThai(frame, 1, 2);
        ASSERT_NE(presenter, nullptr);
        auto* view = dynamic_cast<View*>(&presenter->View());
        NotePanel* notes = view->mainPanel->GetNotePanel();
        wxRichTextCtrl* editor = notes->noteTextCtrl;
        EXPECT_TRUE(editor->IsEmpty());
        const std::string text = "ธมฺม note under a page";
        editor->WriteText(U(text));
        EXPECT_TRUE(editor->IsModified());
        Click(notes->saveButton);
        EXPECT_FALSE(editor->IsModified());
        auto file = annotations::NoteFilePath(test::AppUserPaths().notesDir, "thai", 1, 2);
        ASSERT_TRUE(std::filesystem::exists(file));
        // The plain text of the saved file ends with a line break that the editor's own value,
        // compared further down, does not have.
        EXPECT_EQ(annotations::NotePlainText(test::ReadText(file)), text + "\n");

        // Another page has no note; back on the page, the note is there.
        presenter->Forward();
        // The page was opened as 2, so one step forward is 3. The same editor control serves each
        // page: turning the page swaps its content, and a note just loaded counts as unmodified.
        EXPECT_EQ(presenter->CurrentPage(), 3);
        EXPECT_TRUE(editor->IsEmpty());
        presenter->Backward();
        EXPECT_EQ(editor->GetValue().utf8_string(), text);
        EXPECT_FALSE(editor->IsModified());

        {
            // The dialog is built but not shown, so its methods can be called directly without a
            // modal loop. The block destroys it before the editing goes on.
            dialogs::NoteManagerDialog dialog(view, std::string("thai"), test::AppUserPaths());
            ASSERT_EQ(dialog.list->GetCount(), 1u);
            EXPECT_FALSE(dialog.readButton->IsEnabled());
            EXPECT_NE(dialog.list->GetString(0).utf8_string().find(" : ธมฺม note under a page"), std::string::npos);
            dialog.list->SetSelection(0);
            // SetSelection from code sends no event in wxWidgets, so the handler for a chosen row
            // is called by hand.
            dialog.Select(0);
            EXPECT_EQ(dialog.preview->GetValue().utf8_string(), text);
            dialog.Read();
            EXPECT_EQ(dialog.result, (dialogs::ChosenPage{1, 2, "thai"}));
            dialog.Filter("no such words");
            EXPECT_EQ(dialog.list->GetCount(), 0u);
        }

        // Words typed and not saved stay with their page when the page is turned.
        editor->SetInsertionPointEnd();
        editor->WriteText(U(" and more"));
        presenter->Forward();
        EXPECT_TRUE(editor->IsEmpty());
        presenter->Backward();
        EXPECT_EQ(editor->GetValue().utf8_string(), text + " and more");

        // Indent steps: more adds a step, less never goes below nothing.
        editor->SetInsertionPoint(0);
        // Reads the left indent at the insertion point, which was just put at 0, so the buttons
        // and this check work on the same first paragraph.
        auto indent = [editor] {
            wxRichTextAttr attr;
            attr.SetFlags(wxTEXT_ATTR_LEFT_INDENT);
            editor->GetStyle(editor->GetInsertionPoint(), attr);
            return attr.GetLeftIndent();
        };
        // Starts at 0: less stays at 0, two clicks on more give two steps, and one on less leaves
        // one step.
        Click(notes->indentLessButton);
        EXPECT_EQ(indent(), 0);
        Click(notes->indentMoreButton);
        Click(notes->indentMoreButton);
        EXPECT_EQ(indent(), 2 * NOTE_INDENT_STEP);
        Click(notes->indentLessButton);
        EXPECT_EQ(indent(), NOTE_INDENT_STEP);

        // Text appended without a window reads in the editor.
        auto* search = dynamic_cast<search::Presenter*>(frame.Presenter());
        ASSERT_NE(search, nullptr);
        // The search presenter writes the note of page 4 with no editor involved. The empty line
        // in the middle must survive as a paragraph of its own.
        EXPECT_TRUE(search->WriteXmlNoteFile(1, 4, "thai", "line one\n\nline three"));
        presenter->OpenBook(1, 4);
        EXPECT_EQ(editor->GetValue().utf8_string(), "line one\n\nline three");
        // Back to page 2, so that the note emptied next is that page's and not the one just
        // written for page 4.
        presenter->OpenBook(1, 2);

        // An emptied note, saved, leaves the list.
        editor->Clear();
        // Sets the modified flag explicitly, so the save meets a changed note whatever Clear did
        // to the flag.
        editor->MarkDirty();
        Click(notes->saveButton);
        // No edition is given here, unlike the first dialog. Notes were written for pages 2 and 4;
        // with the one on page 2 emptied, only "line one" of page 4 is left.
        dialogs::NoteManagerDialog dialog(view, std::nullopt, test::AppUserPaths());
        ASSERT_EQ(dialog.list->GetCount(), 1u);
        EXPECT_NE(dialog.list->GetString(0).utf8_string().find("line one"), std::string::npos);
    };
    RunApp(options);
    EXPECT_TRUE(finished);
}

TEST(Annotations, AMarkSavedIsPaintedWhenThePageIsOpenedAgain) {
    if (!test::FullDataSet()) GTEST_SKIP() << "reads words of the full data set; the program runs on the demo set";
    test::TempDir home;
    test::UseTemporaryHome(home);
    // Declared outside the callback, together with finished, so that both last until RunApp
    // returns.
    Script script;
    bool finished = false;
    StartOptions options;
    options.onShown = [&](ParentFrame& frame) {
        // Looks the reading view up afresh on each call, because the test closes the window and
        // opens another; a kept pointer would dangle. Gives null while no such page is in the
        // notebook. The steps capture this lambda by value, since it is local to the callback.
        auto view = [&frame]() -> View* {
            auto* notebook = frame.GetNotebook();
            for (std::size_t i = 0; i < notebook->GetPageCount(); ++i)
                if (auto* v = dynamic_cast<View*>(notebook->GetPage(i))) return v;
            return nullptr;
        };
        // Each step is an action paired with a condition on the state it should lead to.
        script.steps = {
            // Mark a passage yellow and save the marks; the clear button wakes up.
            {[&frame, view] {
                 ASSERT_NE(OpenThai(frame, 1, 2), nullptr);
                 ReadPanel* panel = view()->mainPanel;
                 // Lays the text out at once, because this runs in the same event that opened the
                 // page and the normal layout comes later.
                 panel->LayOutBody();
                 // The end is exclusive: 3 to 8 covers positions 3, 4, 5, 6 and 7.
                 panel->Body()->SetSelection(3, 8);
                 Click(panel->markButton);
                 EXPECT_EQ(BackgroundAt(panel->Body(), 4), wxColour("yellow"));
                 Click(panel->saveMarksButton);
                 EXPECT_TRUE(
                     std::filesystem::exists(annotations::MarkFilePath(test::AppUserPaths().marksDir, "thai", 1, 2)));
             },
             [view] {
                 ReadPanel* panel = view()->mainPanel;
                 // Asks for the button's state to be worked out now instead of at the next idle
                 // time.
                 panel->clearMarksButton->UpdateWindowUI();
                 return panel->clearMarksButton->IsEnabled();
             }},
            // Close the reading window, and open the page again in a new one.
            {[view] { view()->Close(); }, [&frame] { return frame.Registry().Count("thai") == 0; }},
            {[&frame] { ASSERT_NE(OpenThai(frame, 1, 2), nullptr); },
             [view] {
                 // The view may not be there yet, so the condition answers false instead of using
                 // a null pointer.
                 View* v = view();
                 if (!v) return false;
                 wxRichTextCtrl* body = v->mainPanel->Body();
                 // Tests both edges of the passage: 3 and 7 are painted, 2 and 8 are not, so a
                 // range restored one position off fails.
                 return BackgroundAt(body, 3) == wxColour("yellow") && BackgroundAt(body, 7) == wxColour("yellow") &&
                        BackgroundAt(body, 8) != wxColour("yellow") && BackgroundAt(body, 2) != wxColour("yellow");
             }},
            // The page is laid out after the event that opened it.
            {[] {}, [view] { return !view()->mainPanel->Body()->IsFrozen(); }},
            // The manager lists the passage; clearing, answered yes, removes the file and the paint.
            {[view] {
                 View* v = view();
                 wxRichTextCtrl* body = v->mainPanel->Body();
                 {
                     pv::read::Model model("thai");
                     dialogs::MarkManagerDialog dialog(v, "thai", model, test::AppUserPaths());
                     ASSERT_EQ(dialog.list->GetCount(), 1u);
                     EXPECT_NE(dialog.list->GetString(0).utf8_string().find(body->GetRange(3, 8).utf8_string()),
                               std::string::npos);
                 }
                 if (const char* shot = std::getenv("POTHIVAN_TEST_SCREENSHOT"))
                     std::system(("import -window root " + std::string(shot)).c_str());
                 // Answers the question in place of the user, so no message box waits for a click.
                 // It must be set before the click on the next line.
                 v->answerYesNo = [](const std::string&) { return true; };
                 Click(v->mainPanel->clearMarksButton);
                 EXPECT_FALSE(
                     std::filesystem::exists(annotations::MarkFilePath(test::AppUserPaths().marksDir, "thai", 1, 2)));
                 // Clearing is checked against the theme's reading background, so the passage must
                 // carry that colour and not merely lack yellow.
                 EXPECT_EQ(BackgroundAt(body, 4), LoadThemeBackgroundColour(test::AppUserPaths().configDir, READ));
             },
             [] { return true; }},
        };
        script.finish = [&frame, &finished] {
            finished = true;
            frame.Close();
        };
        script.Run();
    };
    RunApp(options);
    EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace pv::ui::read
