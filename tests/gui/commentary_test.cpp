// The commentary beside the root text in a real reading window: opened on the paragraph under the
// caret and highlighted there, kept on the root's paragraphs while its pages turn, and the way back
// from a commentary paragraph to its root paragraph.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/app.h"
#include "core/catalogue/catalogue.h"
#include "core/read/commentary_links.h"
#include "core/read/translation_pages.h"
#include "core/userdata/theme_palette.h"
#include "core/utils/thai_text.h"
#include "core/utils/utf8.h"
#include "gui_support.h"
#include "test_support.h"
#include "ui/read/presenter.h"
#include "ui/read/read_along_menu.h"
#include "ui/read/view.h"
#include "ui/run/parent_frame.h"
#include "ui/texts.h"

using pv::ui::U;

namespace pv::ui::read {
namespace {

using pv::test::Script;

bool HighlightedAt(wxRichTextCtrl* body, long position) {
    wxRichTextAttr attr;
    return body->GetStyle(position, attr) && attr.HasBackgroundColour() &&
           attr.GetBackgroundColour() == wxColour(U(ThemePalette(WHITE_THEME).paragraphGround));
}

// The text of the highlighted run that begins at the caret.
std::string HighlightAtCaret(wxRichTextCtrl* body) {
    long from = body->GetInsertionPoint(), to = from;
    while (to < body->GetLastPosition() && HighlightedAt(body, to)) ++to;
    return S(body->GetRange(from, to));
}

TEST(Commentary, BesideTheRootFollowingItsPagesAndBack) {
    if (!test::FullDataSet()) GTEST_SKIP() << "needs the full data set with its commentaries";
    if (!std::filesystem::exists(*test::FullDataSet() / "attha.sqlite"))
        GTEST_SKIP() << "the data set was built without the commentaries";
    test::TempDir home;
    test::UseTemporaryHome(home);
    Script script;
    bool finished = false;
    StartOptions options;
    std::shared_ptr<ReadWindowRole> window;
    Presenter* presenter = nullptr;
    View* view = nullptr;
    // Majjhima, volume 12: a page on which a second numbered paragraph begins.
    const int volume = 12;
    int page = 0, item = 0;
    pv::read::PivotPosition target;
    options.onShown = [&](ParentFrame& frame) {
        script.steps = {
            {[&] {
                 pv::read::Model model("pali");
                 for (page = 20; model.GetItems(volume, page).size() < 2; ++page) {}
                 // The screenshots show the window as a reader has it, maximized.
                 if (std::getenv("POTHIVAN_TEST_SCREENSHOT")) frame.Maximize();
                 window = frame.Read({.code = "pali", .volume = volume, .page = page});
                 presenter = dynamic_cast<Presenter*>(window.get());
                 ASSERT_NE(presenter, nullptr);
                 view = dynamic_cast<View*>(&presenter->View());
             },
             [&] {
                 return view && view->mainPanel->IsShownOnScreen() &&
                        (!std::getenv("POTHIVAN_TEST_SCREENSHOT") || frame.IsMaximized());
             }},
            // The caret in the page's second paragraph: the commentary opens beside it on the
            // paragraph of that number, highlighted from its number to its end.
            {[&] {
                 auto menu = MakeReadAlongMenu(*presenter);
                 EXPECT_TRUE(menu->IsEnabled(ID_READ_COMMENTARY));
                 EXPECT_TRUE(menu->IsEnabled(ID_READ_SUB_COMMENTARY));
                 item = presenter->Model().GetItems(volume, page)[1];
                 auto* body = view->mainPanel->Body();
                 auto span = pv::read::ItemSpan(presenter->Model(), volume, page, item, int(body->GetLastPosition()));
                 ASSERT_TRUE(span);
                 body->SetFocus();
                 body->SetInsertionPoint(span->first + 2);
                 RunReadAlongCommand(ID_READ_COMMENTARY, *presenter);
             },
             [&] {
                 auto it = view->ComparePanels().find("attha:1");
                 if (it == view->ComparePanels().end() || !it->second->IsShownOnScreen()) return false;
                 auto* body = it->second->Body();
                 std::string shown = HighlightAtCaret(body);
                 std::string number = "[" + ArabicToThai(item) + "]";
                 EXPECT_TRUE(shown.starts_with(number)) << shown.substr(0, 60);
                 // Only that paragraph: the character before it is not highlighted.
                 long at = body->GetInsertionPoint();
                 if (at > 0) {
                     EXPECT_FALSE(HighlightedAt(body, at - 1));
                 }
                 EXPECT_NE(it->second->titleHtml.find("อรรถกถา"), std::string::npos) << it->second->titleHtml;
                 // Scrolled to it: its number is on screen.
                 return shown.starts_with(number) && body->IsPositionVisible(at);
             }},
            // Still in view once the window has drawn it (the screenshot shows what the reader sees).
            {[] {},
             [&] {
                 auto* body = view->ComparePanels().at("attha:1")->Body();
                 return body->IsPositionVisible(body->GetInsertionPoint());
             }},
            // Turning the root's page: the commentary panel shows the paragraph at the top of the
            // new page (the one of its number, or the nearest before it that the commentary has).
            {[&] {
                 if (const char* shot = std::getenv("POTHIVAN_TEST_SCREENSHOT"))
                     std::system(("import -window root " + std::string(shot)).c_str());
                 view->mainPanel->Body()->SetFocus();
                 presenter->SetFocus(true, std::nullopt, 1);
                 presenter->Forward();
             },
             [&] {
                 auto* body = view->ComparePanels().at("attha:1")->Body();
                 int top = pv::read::ItemAtOffset(presenter->Model(), volume, page + 1, 0).value();
                 std::string shown = HighlightAtCaret(body);
                 // "[๑๒] " or a range "[๑๒-๑๔] ": the number that opens it.
                 auto close = shown.find_first_of("]-");
                 if (!shown.starts_with("[") || close == std::string::npos) return false;
                 int number = std::stoi(ThaiToArabic(shown.substr(1, close - 1)));
                 EXPECT_LE(number, top);
                 return presenter->CurrentPage() == page + 1 && number <= top && number > 0;
             }},
            // From the commentary, a few pages on, the same key leads back to the root paragraph
            // that the paragraph under its caret explains, highlighted in the main panel.
            {[&] {
                 auto position = presenter->ComparePosition("attha", 1);
                 ASSERT_TRUE(position);
                 presenter->SetFocus(true, std::string("attha"), 1);
                 pv::read::CommentaryEngine engine("attha");
                 for (int on = position->second + 3; target.volume == 0 && on < position->second + 40; ++on)
                     for (const auto& place : engine.ParagraphsOnPage(position->first, on)) {
                         auto pivot = engine.ConvertToPivot(place.volume, place.page, place.item);
                         if (place.start == 0 || pivot.volume == 0) continue;
                         target = pivot;
                         presenter->JumpToPage(on, "attha", 1);
                         view->ComparePanels().at("attha:1")->Body()->SetInsertionPoint(place.start + 1);
                         break;
                     }
                 ASSERT_NE(target.volume, 0);
                 pv::read::KeyPress key{.code = 11, .control = true};
                 presenter->ProcessKeyCommand(key, std::string("attha"), 1);
             },
             [&] {
                 if (presenter->CurrentVolume() != target.volume) return false;
                 auto items = presenter->Model().GetItems(target.volume, presenter->CurrentPage());
                 if (std::find(items.begin(), items.end(), target.item) == items.end()) return false;
                 return HighlightedAt(view->mainPanel->Body(), view->mainPanel->Body()->GetInsertionPoint());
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

// SuttaCentral's English beside a Dīgha page: the segments of the page, kept on the Pali's page
// while it turns, a segment without a translation saying so.
TEST(Translation, EnglishBesideADighaPageFollowsItsPages) {
    if (!test::FullDataSet()) GTEST_SKIP() << "needs the full data set with its translations";
    if (!std::filesystem::exists(*test::FullDataSet() / "english.sqlite"))
        GTEST_SKIP() << "the data set was built without the translations";
    test::TempDir home;
    test::UseTemporaryHome(home);
    Script script;
    bool finished = false;
    StartOptions options;
    std::shared_ptr<ReadWindowRole> window;
    Presenter* presenter = nullptr;
    View* view = nullptr;
    const int volume = 9;  // Dīgha, the Brahmajāla first
    // What the English panel shows of a page: its first segment's translation.
    auto firstSegment = [](int page) {
        pv::read::TranslationEngine engine("english");
        auto segments = engine.SegmentsOnPage(volume, page);
        return segments.empty() ? std::string() : segments.front().text;
    };
    options.onShown = [&](ParentFrame& frame) {
        script.steps = {
            {[&] {
                 if (std::getenv("POTHIVAN_TEST_SCREENSHOT")) frame.Maximize();
                 window = frame.Read({.code = "pali", .volume = volume, .page = 1});
                 presenter = dynamic_cast<Presenter*>(window.get());
                 ASSERT_NE(presenter, nullptr);
                 view = dynamic_cast<View*>(&presenter->View());
             },
             [&] {
                 return view && view->mainPanel->IsShownOnScreen() &&
                        (!std::getenv("POTHIVAN_TEST_SCREENSHOT") || frame.IsMaximized());
             }},
            {[&] { RunReadAlongCommand(ID_READ_TRANSLATION, *presenter); },
             [&] {
                 auto it = view->ComparePanels().find("english:1");
                 if (it == view->ComparePanels().end() || !it->second->IsShownOnScreen()) return false;
                 std::string text = S(it->second->Body()->GetValue());
                 EXPECT_TRUE(text.starts_with("Long Discourses 1\nThe Divine Net")) << text.substr(0, 80);
                 EXPECT_NE(it->second->titleHtml.find("คำแปลภาษาอังกฤษ"), std::string::npos) << it->second->titleHtml;
                 return text.starts_with(firstSegment(1));
             }},
            // Its first line drawn in view (what the screenshot shows).
            {[] {},
             [&] {
                 auto* body = view->ComparePanels().at("english:1")->Body();
                 return body->IsPositionVisible(0) && body->IsPositionVisible(20);
             }},
            // The Pali turns two pages: the English follows; a segment of page 3 that SuttaCentral
            // does not translate says so.
            {[&] {
                 if (const char* shot = std::getenv("POTHIVAN_TEST_SCREENSHOT"))
                     std::system(("import -window root " + std::string(shot) + "-english.png").c_str());
                 presenter->SetFocus(true, std::nullopt, 1);
                 presenter->Forward();
                 presenter->Forward();
             },
             [&] {
                 auto* panel = view->ComparePanels().at("english:1");
                 auto position = presenter->ComparePosition("english", 1);
                 if (!position || position->second != 3 || presenter->CurrentPage() != 3) return false;
                 std::string text = S(panel->Body()->GetValue());
                 EXPECT_TRUE(text.starts_with(firstSegment(3))) << text.substr(0, 80);
                 EXPECT_NE(text.find("(this segment has no translation)"), std::string::npos);
                 return text.starts_with(firstSegment(3));
             }},
            // A page of the Roman-script edition (MN 10 begins on it): the English of the pivot's
            // page where it begins, and the next page's beside the next one.
            {[&] {
                 window = frame.Read({.code = "romanct", .volume = 9, .page = 60, .newWindow = true});
                 presenter = dynamic_cast<Presenter*>(window.get());
                 ASSERT_NE(presenter, nullptr);
                 view = dynamic_cast<View*>(&presenter->View());
             },
             [&] { return view && view->mainPanel->IsShownOnScreen() && presenter->CurrentPage() == 60; }},
            {[&] { RunReadAlongCommand(ID_READ_TRANSLATION, *presenter); },
             [&] {
                 auto it = view->ComparePanels().find("english:1");
                 if (it == view->ComparePanels().end() || !it->second->IsShownOnScreen()) return false;
                 std::string text = S(it->second->Body()->GetValue());
                 pv::read::TranslationEngine engine("english");
                 const auto segments = engine.SegmentsOnPage(12, 102);
                 EXPECT_FALSE(segments.empty());
                 return !segments.empty() && text.starts_with(segments.front().text) &&
                        text.find("Middle Discourses 10\nMindfulness Meditation") != std::string::npos;
             }},
            {[&] {
                 presenter->SetFocus(true, std::nullopt, 1);
                 presenter->Forward();
             },
             [&] {
                 auto position = presenter->ComparePosition("english", 1);
                 pv::read::Model roman("romanct");
                 auto expected = pv::read::TranslationPage(roman, pv::EditionOf("english"), 9, 61);
                 return presenter->CurrentPage() == 61 && position && expected &&
                        *position == std::make_pair(expected->first, expected->second);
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

}  // namespace
}  // namespace pv::ui::read
