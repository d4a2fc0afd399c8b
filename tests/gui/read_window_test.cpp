// The reading window in a real window: a search result opened with its keywords highlighted, a
// comparison with another edition beside it, and the compare panel closed again.
#include <gtest/gtest.h>

#include <cstdlib>

#include "catalogue/catalogue.h"
#include "gui_support.h"
#include "read/presenter.h"
#include "read/view.h"
#include "run/app.h"
#include "run/parent_frame.h"
#include "search/presenter.h"
#include "search/view.h"
#include "test_support.h"
#include "utils/appearance_store.h"

namespace pv::ui::read {
namespace {

using pv::test::Script;

wxString U(const std::string& s) { return wxString::FromUTF8(s); }

View* ReadView(ParentFrame& frame) {
    auto* notebook = frame.GetNotebook();
    for (std::size_t i = 0; i < notebook->GetPageCount(); ++i)
        if (auto* view = dynamic_cast<View*>(notebook->GetPage(i))) return view;
    return nullptr;
}

// Whether the body draws the character at `position` in purple.
bool PurpleAt(wxRichTextCtrl* body, long position) {
    wxRichTextAttr attr;
    return body->GetStyle(position, attr) && attr.GetTextColour() == wxColour("purple");
}

TEST(ReadWindow, OpenAResultCompareAndCloseTheComparison) {
    test::TempDir home;
    test::UseTemporaryHome(home);
    Script script;
    bool finished = false;
    std::string link;
    StartOptions options;
    options.onShown = [&](ParentFrame& frame) {
        auto* search = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
        auto* searchPresenter = dynamic_cast<search::Presenter*>(frame.Presenter());
        ASSERT_TRUE(search && searchPresenter);
        auto* box = search->TopBar->SearchCtrl;
        const std::string keyword = "ธมฺม";
        script.steps = {
            {[box, keyword] {
                 box->SetValue(U(keyword));
                 wxCommandEvent enter(wxEVT_TEXT_ENTER, box->GetId());
                 enter.SetEventObject(box);
                 box->ProcessWindowEvent(enter);
             },
             [search, &link] {
                 auto at = search->LastPage.find("href=\"p:");
                 if (at == std::string::npos) return false;
                 auto end = search->LastPage.find('"', at + 6);
                 link = search->LastPage.substr(at + 6, end - at - 6);
                 return true;
             }},
            // Open the first result: a reading window shows its page with the hits in purple.
            {[search, &link] { search->Results->OnLinkClicked(wxHtmlLinkInfo(U(link))); },
             [&frame, keyword] {
                 View* view = ReadView(frame);
                 if (!view || !view->MainPanel) return false;
                 auto* body = view->MainPanel->Body();
                 long hit = body->GetValue().Find(U(keyword));
                 return hit > 0 && PurpleAt(body, hit) && PurpleAt(body, hit + 3) && !PurpleAt(body, hit - 1);
             }},
            // The result counts as read; compare with pali, choosing the first item.
            {[&frame, searchPresenter] {
                 EXPECT_EQ(searchPresenter->Model().ReadItems(), std::vector<int>{1});
                 View* view = ReadView(frame);
                 view->AnswerChoice = [](const std::vector<std::string>&) { return std::optional<int>(0); };
                 auto* combo = view->ToolPanel->CompareComboBox;
                 int position = Cat().ComparePositionOfCode("pali");
                 combo->SetSelection(position);
                 wxCommandEvent pick(wxEVT_COMBOBOX, combo->GetId());
                 pick.SetInt(position);
                 combo->ProcessWindowEvent(pick);
             },
             [&frame] {
                 View* view = ReadView(frame);
                 auto it = view->ComparePanels().find("pali:1");
                 return it != view->ComparePanels().end() && !it->second->Body()->GetValue().IsEmpty() &&
                        it->second->IsShownOnScreen() && !view->BookListShown();
             }},
            // Its close button removes the compare panel.
            {[&frame] {
                 if (const char* shot = std::getenv("POTHIVAN_TEST_SCREENSHOT"))
                     std::system(("import -window root " + std::string(shot)).c_str());
                 auto* close = ReadView(frame)->ComparePanels().at("pali:1")->CloseButton();
                 ASSERT_NE(close, nullptr);
                 wxCommandEvent click(wxEVT_BUTTON, close->GetId());
                 click.SetEventObject(close);
                 close->ProcessWindowEvent(click);
             },
             [&frame] { return ReadView(frame)->ComparePanels().empty(); }},
            // Closing the reading window's tab unregisters it; the next result opens a new one.
            {[&frame] { ReadView(frame)->Close(); },
             [&frame] { return frame.Registry().Count("thai") == 0 && frame.GetNotebook()->GetPageCount() == 1; }},
            {[search, &link] { search->Results->OnLinkClicked(wxHtmlLinkInfo(U(link))); },
             [&frame] { return frame.Registry().Count("thai") == 1 && ReadView(frame) != nullptr; }},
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

// A character typed into a panel's text.
void Type(wxRichTextCtrl* body, wxChar c, bool control = false) {
    wxKeyEvent key(wxEVT_CHAR);
    key.m_uniChar = c;
    key.m_keyCode = c < 128 ? int(c) : WXK_NONE;
    key.m_controlDown = control;
    key.SetEventObject(body);
    body->ProcessWindowEvent(key);
}

TEST(ReadWindow, TypedJumpsFindAndFontSteps) {
    test::TempDir home;
    test::UseTemporaryHome(home);
    bool finished = false;
    StartOptions options;
    options.onShown = [&](ParentFrame& frame) {
        auto window = frame.Read("pali", 1, 1, 0, true, false, false, std::string("ธมฺม"));
        auto* presenter = dynamic_cast<Presenter*>(window.get());
        ASSERT_NE(presenter, nullptr);
        auto* view = dynamic_cast<View*>(&presenter->View());
        auto* body = view->MainPanel->Body();
        int last = presenter->Model().GetTotalPages(1);
        int target = std::min(12, last);
        for (char c : std::to_string(target)) Type(body, c);
        Type(body, 'p');
        EXPECT_EQ(presenter->CurrentPage(), target);
        // The same on a Thai keyboard layout: ๅ (1), / (2), ย.
        presenter->OpenBook(1, 1, std::nullopt, false, std::nullopt, true);
        if (last >= 12) {
            for (wxChar c : {wxChar(0x0E45), wxChar('/'), wxChar(0x0E22)}) Type(body, c);
            EXPECT_EQ(presenter->CurrentPage(), 12);
        }
        EXPECT_TRUE(view->ToolPanel->BackwardButton->IsEnabled() == (presenter->CurrentPage() > 1));

        // Control+F opens the find dialog of the panel.
        Type(body, 'f', true);
        ASSERT_NE(view->MainPanel->FindDialog(), nullptr);
        EXPECT_TRUE(view->MainPanel->FindDialog()->IsShown());
        EXPECT_EQ(view->MainPanel->FindDialog()->GetTitle(), wxString::FromUTF8("ค้นหาในหน้า"));

        // Three "+" raise the stored size by three points; the hits stay highlighted.
        int page = 1;
        while (page < last && presenter->Model().GetPage(1, page).find("ธมฺม") == std::string::npos) ++page;
        presenter->OpenBook(1, page, std::nullopt, false, std::nullopt, true);
        int before = body->GetFont().GetPointSize();
        for (int i = 0; i < 3; ++i) Type(body, '+');
        view->MainPanel->LayOutBody();
        auto stored = LoadFontSpec(Cat().READ_FONT, "pali");
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->pointSize, before + 3);
        long hit = body->GetValue().Find(U("ธมฺม"));
        ASSERT_NE(hit, wxNOT_FOUND);
        EXPECT_TRUE(PurpleAt(body, hit));
        wxRichTextAttr attr;
        body->GetStyle(hit, attr);
        EXPECT_EQ(attr.GetFontSize(), before + 3);
        finished = true;
        frame.CallAfter([&frame] { frame.Close(); });
    };
    EXPECT_EQ(test::RunApp(options), 0);
    EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace pv::ui::read
