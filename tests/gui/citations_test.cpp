// References typed into a reading window's jump field, the page's citations in the status bar and
// "copy citation as" on the clipboard, in a real window over the full data set.
#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "core/utils/thai_text.h"
#include "gui_support.h"
#include "test_support.h"
#include "ui/read/presenter.h"
#include "ui/read/view.h"
#include "ui/run/parent_frame.h"
#include "ui/search/offers_popup.h"
#include "ui/search/presenter.h"
#include "ui/search/view.h"
#include "ui/texts.h"
#include "ui/widgets/widgets_texts.h"

using pv::ui::U;

namespace pv::ui::read {
namespace {

void Enter(wxTextCtrl* field, const std::string& typed) {
    field->ChangeValue(wxString::FromUTF8(typed));
    wxCommandEvent enter(wxEVT_TEXT_ENTER, field->GetId());
    enter.SetEventObject(field);
    field->ProcessWindowEvent(enter);
}

std::string ClipboardText() {
    wxClipboardLocker lock;
    wxTextDataObject data;
    if (!lock || !wxTheClipboard->GetData(data)) return {};
    return data.GetText().utf8_string();
}

TEST(Citations, JumpFieldsTakeReferencesAndThePageShowsAndCopiesItsCitations) {
    if (!test::FullDataSet()) GTEST_SKIP() << "needs the citation tables of the full data set";
    std::shared_ptr<ReadWindowRole> window;
    Presenter* presenter = nullptr;
    View* view = nullptr;
    test::RunScripted([&](ParentFrame& frame, test::Script& script) {
        ParentFrame* main = &frame;
        auto status = [main] { return main->StatusBar()->GetStatusText(0).utf8_string(); };
        script.steps = {
            {[&, main] {
                 window = main->Read({.code = "pali", .volume = 12, .page = 78});
                 presenter = dynamic_cast<Presenter*>(window.get());
                 ASSERT_NE(presenter, nullptr);
                 view = dynamic_cast<View*>(&presenter->View());
             },
             [&, status] { return view && view->mainPanel->IsShownOnScreen() && !status().empty(); }},
            // The status bar names the page in every scheme.
            {[&, status] {
                 std::string shown = status();
                 for (const char* part : {"ม.มู. (บาลี) ๑๒/", "/๗๘", "M i ", "mn", "VRI m1 1.", "Mya m1 1."})
                     EXPECT_NE(shown.find(part), std::string::npos) << part << " in " << shown;
                 // A PTS reference in the page field: the page where that PTS page begins.
                 Enter(view->bookListPane->inputPage, "M i 56");
             },
             [&] { return view->bookListPane->inputPage->GetValue() == "103"; }},
            {[&, status] {
                 EXPECT_EQ(presenter->CurrentVolume(), 12);
                 EXPECT_NE(status().find("M i 5"), std::string::npos) << status();
                 if (const char* shot = std::getenv("POTHIVAN_TEST_SCREENSHOT"))
                     std::system(("import -window root " + std::string(shot)).c_str());
                 // SuttaCentral's id in the item field; a reference outside the books opens nothing
                 // and says which part is wrong.
                 Enter(view->bookListPane->inputItem, "mn10");
             },
             [&] { return view->bookListPane->inputPage->GetValue() == "102"; }},
            {[&, status] {
                 const wxString page = view->mainPanel->Body()->GetValue();
                 Enter(view->bookListPane->inputPage, "mn999");
                 EXPECT_EQ(view->mainPanel->Body()->GetValue(), page);
                 EXPECT_EQ(presenter->CurrentPage(), 102);
                 EXPECT_EQ(status(), std::string("ไปที่อ้างอิงไม่ได้: mn999: ") + REFERENCE_NO_SUCH_TEXT);
                 // Copy citation as PTS, with nothing selected: the citation, then the page.
                 view->mainPanel->Body()->SelectNone();
                 presenter->CopyCitationAs(pv::cite::Scheme::Pts);
             },
             [&] { return ClipboardText().starts_with("M i "); }},
            {[&] {
                 std::string copied = ClipboardText();
                 auto line = copied.find('\n');
                 ASSERT_NE(line, std::string::npos);
                 EXPECT_EQ(copied.substr(0, line), "M i 55") << copied;
                 EXPECT_GT(copied.size() - line, 200u);  // the page's text after it
                 // And as Siam Rath, with a selection: the Thai form before the selected words.
                 view->mainPanel->Body()->SetSelection(0, 20);
                 presenter->CopyCitationAs(pv::cite::Scheme::SiamRath);
             },
             [&] { return ClipboardText().starts_with("ม.มู. (บาลี) ๑๒/"); }},
            {[&] {
                 std::string copied = ClipboardText();
                 std::string selected = view->mainPanel->Body()->GetStringSelection().utf8_string();
                 EXPECT_TRUE(copied.ends_with("/๑๐๒\n" + ToStandardLetters(selected))) << copied;
             },
             [] { return true; }},
        };
    });
}

// A reference typed into the search box: the first row under it goes there, and Enter on it
// opens the reading window at the passage.
TEST(Citations, TheSearchBoxOffersGoingToAReference) {
    if (!test::FullDataSet()) GTEST_SKIP() << "needs the citation tables of the full data set";
    test::RunScripted([&](ParentFrame& frame, test::Script& script) {
        auto* search = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
        auto* presenter = dynamic_cast<search::Presenter*>(frame.Presenter());
        ASSERT_TRUE(search && presenter);
        presenter->ChooseEdition("pali");
        ParentFrame* main = &frame;
        script.steps = {
            // The box has the focus and the edition's words are read, as when the reader types.
            {[search] { search->topBar->searchCtrl->SetFocus(); },
             [presenter] { return presenter->Offers().Ready("pali"); }},
            {[search, presenter] {
                 search->topBar->searchCtrl->ChangeValue(wxString::FromUTF8("M i 56"));
                 search->topBar->searchCtrl->SetInsertionPointEnd();
                 presenter->Typed();
             },
             [search] {
                 auto* popup = search->Offers();
                 return popup && popup->IsShown() && !popup->RowTexts().empty() &&
                        popup->RowTexts().front().rfind("ไปที่ M i 56", 0) == 0 && popup->Chosen() == 0;
             }},
            {[presenter] { EXPECT_TRUE(presenter->Offers().Take()); },
             [main] {
                 auto* notebook = main->GetNotebook();
                 for (std::size_t i = 0; i < notebook->GetPageCount(); ++i)
                     if (auto* view = dynamic_cast<View*>(notebook->GetPage(i)))
                         return view->bookListPane->inputPage->GetValue() == "103" &&
                                main->StatusBar()->GetStatusText(0).utf8_string().find("M i 55") != std::string::npos;
                 return false;
             }},
        };
    });
}

}  // namespace
}  // namespace pv::ui::read
