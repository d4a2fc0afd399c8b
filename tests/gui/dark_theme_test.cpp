// The dark theme as the reader sees it: the pixels of the result page and of a reading page with
// hits and a mark, light text on a dark ground.
#include <gtest/gtest.h>

#include <algorithm>

#include <wx/aui/auibook.h>
#include <wx/checkbox.h>

#include "app/app.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/constants.h"
#include "core/userdata/appearance_store.h"
#include "core/userdata/theme_palette.h"
#include "gui_support.h"
#include "test_support.h"
#include "top_level_windows.h"
#include "ui/compare/view.h"
#include "ui/dict/dict_window.h"
#include "ui/read/view.h"
#include "ui/run/parent_frame.h"
#include "ui/search/offers_popup.h"
#include "ui/search/view.h"
#include "ui/widgets/appearance.h"

namespace pv::ui {
namespace {

using test::Script;

// The share of a picture's pixels within `tolerance` (summed over the channels) of a colour.
double ShareNear(const wxImage& image, const std::string& colour, int tolerance) {
    auto rgb = ParseColour(colour);
    if (!rgb || !image.IsOk()) return 0;
    const unsigned char* p = image.GetData();
    const int pixels = image.GetWidth() * image.GetHeight();
    int near = 0;
    for (int i = 0; i < pixels; ++i)
        if (std::abs(p[3 * i] - rgb->red) + std::abs(p[3 * i + 1] - rgb->green) + std::abs(p[3 * i + 2] - rgb->blue) <=
            tolerance)
            ++near;
    return pixels ? double(near) / pixels : 0;
}

// The share of pixels that light text leaves: relative luminance above one half.
double LightShare(const wxImage& image) {
    const unsigned char* p = image.GetData();
    const int pixels = image.GetWidth() * image.GetHeight();
    int light = 0;
    for (int i = 0; i < pixels; ++i)
        if (RelativeLuminance({p[3 * i], p[3 * i + 1], p[3 * i + 2]}) > 0.5) ++light;
    return pixels ? double(light) / pixels : 0;
}

read::View* ReadingView(ParentFrame& frame) {
    auto* notebook = frame.GetNotebook();
    for (std::size_t i = 0; i < notebook->GetPageCount(); ++i)
        if (auto* view = dynamic_cast<read::View*>(notebook->GetPage(i))) return view;
    return nullptr;
}

// With POTHIVAN_TEST_SCREENSHOT set, the whole screen into that path with `name` before ".png".
void ScreenshotOf(const char* name) {
    const char* shot = std::getenv("POTHIVAN_TEST_SCREENSHOT");
    if (!shot) return;
    std::string path = shot;
    const auto dot = path.rfind(".png");
    path.insert(dot == std::string::npos ? path.size() : dot, std::string("-") + name);
    std::system(("import -window root '" + path + "'").c_str());
}

// The words offered under the search box, when shown.
wxWindow* Offers() {
    wxWindow* popup = wxWindow::FindWindowByName(search::OFFERS_POPUP_NAME);
    return popup && popup->IsShown() ? popup : nullptr;
}

// What the screen shows of a window, inside its border.
wxImage Shot(wxWindow* window) {
    wxRect rect = window->GetScreenRect();
    rect.Deflate(4);
    return test::GrabScreenAfterDrawing(rect);
}

TEST(DarkTheme, ResultsAndAReadingPageWithHitsAndAMarkAreLightOnDark) {
    test::TempDir home;
    test::UseTemporaryHome(home);
    const UserDataPaths user = test::AppUserPaths();
    std::filesystem::create_directories(user.configDir);
    SaveTheme(user.configDir, DARK_THEME, SEARCH);
    SaveTheme(user.configDir, DARK_THEME, READ);
    const ThemeColours dark = ThemePalette(DARK_THEME);
    const std::string mark = MARK_COLOURS[1];
    Script script;
    bool finished = false;
    std::string link;
    dict::DictWindow* dictionary = nullptr;
    compare::SearchAndCompareWindow* compareWindow = nullptr;
    StartOptions options;
    options.automaticPatchCheck = false;
    options.onShown = [&](ParentFrame& frame) {
        auto* search = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
        ASSERT_NE(search, nullptr);
        script.steps = {
            // Before any search: the start page on the dark ground, in light text.
            {[] {}, [search] { return search->lastPage.find(BodyTag(ThemePalette(DARK_THEME))) != std::string::npos; }},
            {[&, search] {
                 wxImage page = Shot(search->results);
                 EXPECT_GT(ShareNear(page, dark.background, 12), 0.5) << "the start page's ground is not dark";
                 EXPECT_GT(LightShare(page), 0.005) << "no light text on the start page";
                 // The boxes' labels: the theme's text colour when they can be ticked, its muted
                 // colour when not (the desktop's dark default would sink into the ground).
                 for (wxCheckBox* box : {search->topBar->buddhawajOnly, search->topBar->looseMatch}) {
                     const std::string expected = box->IsEnabled() ? dark.foreground : dark.muted;
                     EXPECT_EQ(box->GetForegroundColour(), wxColour(U(expected))) << S(box->GetLabel());
                     wxRect label = box->GetScreenRect();
                     label.x += 24;  // past the tick box
                     label.width -= 24;
                     const wxImage drawn = test::GrabScreenAfterDrawing(label);
                     if (box->IsEnabled())
                         EXPECT_GT(ShareNear(drawn, dark.foreground, 60), 0)
                             << "no light label: " << S(box->GetLabel());
                     else
                         EXPECT_EQ(ShareNear(drawn, dark.foreground, 30), 0)
                             << "a box that cannot be ticked in bright text: " << S(box->GetLabel());
                 }
                 // The toolkit's own parts are dark too: the status bar, the tab strip.
                 for (wxWindow* part : std::initializer_list<wxWindow*>{frame.StatusBar(), frame.GetNotebook()}) {
                     wxRect strip = part->GetScreenRect();
                     strip.height = std::min(strip.height, 20);
                     EXPECT_LT(LightShare(test::GrabScreenAfterDrawing(strip)), 0.3) << "a light toolkit part";
                 }
                 // The special letters are light glyphs, without the white ground of their images.
                 const wxImage nikhahit = Shot(search->topBar->nikhahitButton);
                 EXPECT_EQ(ShareNear(nikhahit, "#FFFFFF", 30), 0) << "a white patch behind a special letter";
                 EXPECT_GT(LightShare(nikhahit), 0.01) << "the special letter is not drawn light";
                 ScreenshotOf("start");
                 // The words offered as a query is typed.
                 auto* box = search->topBar->searchCtrl;
                 box->SetFocus();
                 box->SetValue(U("ธมฺ"));
                 box->SetInsertionPointEnd();
             },
             [] { return Offers() && Offers()->IsShownOnScreen(); }},
            {[&, search] {
                 wxImage offers = Shot(Offers());
                 EXPECT_GT(ShareNear(offers, dark.popup, 12), 0.4) << "the offered words' ground is not dark";
                 EXPECT_GT(LightShare(offers), 0.005) << "no light words offered";
                 ScreenshotOf("offers");
                 test::SubmitSearch(search, "ธมฺม");
             },
             [search, &link] {
                 auto at = search->lastPage.find("href=\"p:");
                 if (at == std::string::npos) return false;
                 link = search->lastPage.substr(at + 6, search->lastPage.find('"', at + 6) - at - 6);
                 return true;
             }},
            // The result page: dark ground, light text, the hits in the theme's hit colour.
            {[&, search] {
                 wxImage results = Shot(search->results);
                 EXPECT_GT(ShareNear(results, dark.background, 12), 0.5) << "the result page's ground is not dark";
                 EXPECT_GT(LightShare(results), 0.005) << "no light text on the result page";
                 EXPECT_GT(ShareNear(results, dark.hit, 40), 0.0005) << "no hit drawn in " << dark.hit;
                 EXPECT_EQ(ShareNear(results, "#FFFFFF", 6), 0) << "white patches on the dark page";
                 ScreenshotOf("results");
                 search->results->OnLinkClicked(wxHtmlLinkInfo(wxString::FromUTF8(link)));
             },
             [&frame] {
                 read::View* view = ReadingView(frame);
                 return view && view->mainPanel && view->mainPanel->Body()->IsShownOnScreen() &&
                        !view->mainPanel->Body()->GetValue().IsEmpty();
             }},
            // A mark just before the first hit, both in view (on a small screen the hit may lie
            // below the first screenful): its ground a dark tint of its colour, its text light.
            {[&frame] {
                 read::ReadPanel* panel = ReadingView(frame)->mainPanel;
                 panel->LayOutBody();
                 const long hit = panel->Body()->GetValue().Find(wxString::FromUTF8("ธมฺม"));
                 ASSERT_GT(hit, 0);
                 panel->Body()->SetSelection(std::max(0L, hit - 30), hit - 1);
                 test::Click(panel->markButton2);
                 panel->Body()->SelectNone();
                 panel->Body()->ShowPosition(hit);
             },
             [] { return true; }},
            {[&] {
                 wxImage body = Shot(ReadingView(frame)->mainPanel->Body());
                 EXPECT_GT(ShareNear(body, dark.background, 12), 0.3) << "the reading page's ground is not dark";
                 EXPECT_GT(LightShare(body), 0.005) << "no light text on the reading page";
                 EXPECT_GT(ShareNear(body, dark.hit, 40), 0.0002) << "no hit drawn in " << dark.hit;
                 EXPECT_GT(ShareNear(body, MarkGround(mark, dark), 6), 0.002) << "no mark drawn";
                 EXPECT_EQ(ShareNear(body, mark, 6), 0) << "the mark's light colour itself on the dark page";
                 // The contents tree's expand buttons stand out from its dark ground.
                 wxRect buttons = ReadingView(frame)->bookListPane->bookList->GetScreenRect();
                 buttons.width = 24;
                 buttons.Deflate(0, 4);
                 EXPECT_GT(LightShare(test::GrabScreenAfterDrawing(buttons)), 0.002) << "no light expand buttons";
                 ScreenshotOf("reading");
                 // A dictionary opened from the page wears the page's theme.
                 dictionary =
                     dynamic_cast<dict::DictWindow*>(ReadingView(frame)->CreateDictWindow(dict::Kind::PaliThai, [] {}));
                 ASSERT_NE(dictionary, nullptr);
                 dictionary->ShowAndRaise();
                 dictionary->SetInput("ธมฺม");
             },
             [&dictionary] { return dictionary->IsShownOnScreen() && !dictionary->Content().empty(); }},
            {[&] {
                 for (wxWindow* field :
                      std::initializer_list<wxWindow*>{dictionary->contentBox, dictionary->wordList}) {
                     wxImage shown = Shot(field);
                     EXPECT_GT(ShareNear(shown, dark.background, 12), 0.5) << "a dictionary field's ground is not dark";
                     EXPECT_GT(LightShare(shown), 0.002) << "no light text in a dictionary field";
                 }
                 // No light header strip over the dark list.
                 wxRect top = dictionary->wordList->GetScreenRect();
                 top.Deflate(4, 2);
                 top.height = 20;
                 EXPECT_LT(LightShare(test::GrabScreenAfterDrawing(top)), 0.3) << "a light strip atop the word list";
                 ScreenshotOf("dictionary");
                 dictionary->Close();
                 // The search-and-compare window, its grid of pairs filled.
                 auto* search = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
                 test::Click(static_cast<wxButton*>(search->topBar->searchAndCompareButton));
                 compareWindow = search->CompareWindow();
                 ASSERT_NE(compareWindow, nullptr);
                 compareWindow->SetChoices(Cat().LangPositionOfCode("pali"), Cat().LangPositionOfCode("thai"));
                 compareWindow->SetTexts("นิพฺพาน", "ภิกฺขุ");
                 test::Click(compareWindow->SearchButton());
             },
             [&compareWindow] {
                 return !compareWindow->GetPresenter().Running() && compareWindow->Grid()->GetNumberRows() > 0;
             }},
            {[&] {
                 for (wxWindow* field : std::initializer_list<wxWindow*>{compareWindow->Grid()->GetGridWindow(),
                                                                         compareWindow->HistoryList()}) {
                     wxImage shown = Shot(field);
                     EXPECT_GT(ShareNear(shown, dark.background, 12), 0.4) << "a search-and-compare field is not dark";
                     EXPECT_GT(LightShare(shown), 0.001) << "no light text in a search-and-compare field";
                 }
                 EXPECT_GT(ShareNear(Shot(compareWindow), dark.chrome, 12), 0.05) << "the window's ground is not dark";
                 ScreenshotOf("search-and-compare");
                 compareWindow->Close();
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

// The theme that follows the desktop, on a dark desktop (GTK_THEME=Adwaita:dark, the test
// gui_dark_desktop): the pages are dark without the dark theme being chosen. On a light desktop
// the same choice keeps the white pages.
TEST(DarkTheme, TheDesktopChoiceFollowsTheDesktop) {
    test::TempDir home;
    test::UseTemporaryHome(home);
    const UserDataPaths user = test::AppUserPaths();
    std::filesystem::create_directories(user.configDir);
    SaveTheme(user.configDir, DESKTOP_THEME, SEARCH);
    bool checked = false;
    StartOptions options;
    options.automaticPatchCheck = false;
    options.onShown = [&](ParentFrame& frame) {
        auto* search = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
        ASSERT_NE(search, nullptr);
        const bool dark = DesktopPrefersDark();
        const ThemeColours expected = ThemePalette(dark ? DARK_THEME : WHITE_THEME);
        test::Poll([search, expected] { return search->lastPage.find(BodyTag(expected)) != std::string::npos; },
                   [&, search, expected, dark](bool shown) {
                       EXPECT_TRUE(shown) << "the start page is not in the " << (dark ? "dark" : "white") << " theme";
                       wxImage page = Shot(search->results);
                       EXPECT_GT(ShareNear(page, expected.background, 12), 0.5);
                       // The choice box says what was chosen, not what it resolved to.
                       EXPECT_EQ(search->topBar->themeComboBox->GetSelection(), DESKTOP_THEME);
                       if (dark) ScreenshotOf("desktop-dark");
                       checked = true;
                       frame.Close();
                   });
    };
    EXPECT_EQ(test::RunApp(options), 0);
    EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace pv::ui
