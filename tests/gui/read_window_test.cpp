// The reading window in a real window: a search result opened with its keywords highlighted, a
// comparison with another edition beside it, and the compare panel closed again.
#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/clipbrd.h>

#include "app/app.h"
#include "core/annotations/marks.h"
#include "core/catalogue/catalogue.h"
#include "core/read/text_clusters.h"
#include "core/userdata/appearance_store.h"
#include "core/utils/pali_script.h"
#include "core/utils/utf8.h"
#include "gui_support.h"
#include "test_support.h"
#include "ui/read/presenter.h"
#include "ui/read/view.h"
#include "ui/run/parent_frame.h"
#include "ui/search/presenter.h"
#include "ui/search/view.h"
#include "ui/texts.h"
#include "ui/widgets/appearance.h"

using pv::ui::U;

namespace pv::ui::read {
namespace {

using pv::test::Script;

// Takes the leftmost tab that is a reading window. The search page fails the cast and is passed
// over, and with two reading windows open the second is never returned. The result is null while
// no reading window is open, so a step that uses it unchecked relies on an earlier step having
// waited for one.
View* ReadView(ParentFrame& frame) {
    auto* notebook = frame.GetNotebook();
    for (std::size_t i = 0; i < notebook->GetPageCount(); ++i)
        if (auto* view = dynamic_cast<View*>(notebook->GetPage(i))) return view;
    return nullptr;
}

// Whether the body draws the character at `position` in purple.
bool PurpleAt(wxRichTextCtrl* body, long position) {
    // GetStyle returns false when it has no style for the position, so a false result means either
    // another colour or no style at all. A test that expects false passes in both cases.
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
        auto* box = search->topBar->searchCtrl;
        const std::string keyword = "ธมฺม";
        script.steps = {
            {[box, keyword] {
                 box->SetValue(U(keyword));
                 wxCommandEvent enter(wxEVT_TEXT_ENTER, box->GetId());
                 enter.SetEventObject(box);
                 box->ProcessWindowEvent(enter);
             },
             [search, &link] {
                 auto at = search->lastPage.find("href=\"p:");
                 if (at == std::string::npos) return false;
                 auto end = search->lastPage.find('"', at + 6);
                 link = search->lastPage.substr(at + 6, end - at - 6);
                 return true;
             }},
            // Open the first result: a reading window shows its page with the hits in purple.
            {[search, &link] { search->results->OnLinkClicked(wxHtmlLinkInfo(U(link))); },
             [&frame, keyword] {
                 View* view = ReadView(frame);
                 if (!view || !view->mainPanel) return false;
                 auto* body = view->mainPanel->Body();
                 long hit = body->GetValue().Find(U(keyword));
                 return hit > 0 && PurpleAt(body, hit) && PurpleAt(body, hit + 3) && !PurpleAt(body, hit - 1);
             }},
            // The result counts as read; compare with pali, choosing the first item.
            {[&frame, searchPresenter] {
                 EXPECT_EQ(searchPresenter->Model().ReadItems(), std::vector<int>{1});
                 View* view = ReadView(frame);
                 view->answerChoice = [](const std::vector<std::string>&) { return std::optional<int>(0); };
                 auto* combo = view->toolPanel->compareComboBox;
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
            {[search, &link] { search->results->OnLinkClicked(wxHtmlLinkInfo(U(link))); },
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

// The commentaries and the translations are searched as any edition: chosen by name in the
// search window, their results say how many pages hold the keyword and show excerpts with the
// hits marked, and a result opens its page in a reading window with the hits in purple.
TEST(ReadWindow, CommentariesAndTranslationsAreChosenSearchedAndOpened) {
    if (!test::FullDataSet()) GTEST_SKIP() << "needs the full data set (the demo set has no commentaries)";
    struct Case {
        const char* code;
        const char* name;     // as the edition choice shows it
        bool loose;           // the loose box is offered (Pali text)
        const char* typed;    // the keywords
        const char* shown;    // the word as the pages write it
        const char* summary;  // the line above the results
        const char* entry;    // the first result's line
    };
    const Case cases[] = {
        {"attha", "อรรถกถา (อักษรไทย)", true, "ปปญฺจสูทนี", "ปปญฺจสูทนี", "ผลการค้นหา ๑ - ๒ จาก ๒ สำหรับคำค้น \"ปปญฺจสูทนี\"",
         "๑. อุปริปณฺณาส-อฏฺฐกถา หน้าที่ ๒๕๓"},
        {"tikaroman", "ฎีกา (อักษรโรมัน)", true, "papañcasūdanī", "papañcasūdanī", "สำหรับคำค้น \"papañcasūdanī\"",
         "ṭīkā หน้าที่ "},
        // Latin letters match whatever their case.
        {"english", "คำแปลภาษาอังกฤษ", false, "sāriputta", "Sāriputta",
         "ผลการค้นหา ๑ - ๒๐ จาก ๔๒๖ สำหรับคำค้น \"sāriputta\"", "๑. พระไตรปิฎก เล่มที่ ๑ หน้าที่ ๑๒"},
    };
    std::vector<std::string> links(std::size(cases));
    test::RunScripted([&](ParentFrame& frame, test::Script& script) {
        auto* search = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
        ASSERT_NE(search, nullptr);
        auto has = [search](const std::string& text) { return search->lastPage.find(text) != std::string::npos; };
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            std::string& link = links[i];
            script.steps.push_back({[search, &c] {
                                        auto* combo = search->topBar->languagesComboBox;
                                        int position = Cat().LangPositionOfCode(c.code);
                                        ASSERT_GE(position, 13) << c.code << " after the editions offered before";
                                        EXPECT_EQ(combo->GetString(unsigned(position)).utf8_string(), c.name);
                                        combo->SetSelection(position);
                                        wxCommandEvent pick(wxEVT_COMBOBOX, combo->GetId());
                                        pick.SetInt(position);
                                        combo->ProcessWindowEvent(pick);
                                    },
                                    [search, &c] {
                                        return search->topBar->languagesComboBox->GetValue().utf8_string() == c.name &&
                                               search->topBar->looseMatch->IsEnabled() == c.loose;
                                    }});
            script.steps.push_back(
                {[search, &c] { test::SubmitSearch(search, c.typed); },
                 [search, has, &c, &link] {
                     if (!has(c.summary) || !has(std::string("class=\"match term0\">") + c.shown + "</font>") ||
                         !has(c.entry))
                         return false;
                     auto at = search->lastPage.find("href=\"p:");
                     if (at == std::string::npos) return false;
                     link = search->lastPage.substr(at + 6, search->lastPage.find('"', at + 6) - at - 6);
                     return true;
                 }});
            script.steps.push_back({[search, &link] { search->results->OnLinkClicked(wxHtmlLinkInfo(U(link))); },
                                    [&frame, &c] {
                                        View* view = ReadView(frame);
                                        if (!view || !view->mainPanel || frame.Registry().Count(c.code) != 1)
                                            return false;
                                        auto* body = view->mainPanel->Body();
                                        long hit = body->GetValue().Find(U(c.shown));
                                        return hit >= 0 && PurpleAt(body, hit) && PurpleAt(body, hit + 2);
                                    }});
            script.steps.push_back({[&frame, i] {
                                        if (const char* shot = std::getenv("POTHIVAN_TEST_SCREENSHOT"); shot && i == 0)
                                            std::system(("import -window root " + std::string(shot)).c_str());
                                        ReadView(frame)->Close();
                                    },
                                    [&frame] { return ReadView(frame) == nullptr; }});
        }
    });
}

// A character typed into a panel's text.
void Type(wxRichTextCtrl* body, wxChar c, bool control = false) {
    // Only ASCII characters get a key code; others carry WXK_NONE and are known by their Unicode
    // value alone. '5' has 53 in both fields, while ๅ (0x0E45) has 3653 as its Unicode value and
    // no key code. A handler that reads only the key code would miss the Thai keys.
    wxKeyEvent key(wxEVT_CHAR);
    key.m_uniChar = c;
    key.m_keyCode = c < 128 ? int(c) : WXK_NONE;
    key.m_controlDown = control;
    key.SetEventObject(body);
    body->ProcessWindowEvent(key);
}

// A loose search marks what the reader sees on the page, not the typed spelling: "sankhara" in the
// Pali edition marks สงฺขาร in the excerpts and in purple on the page opened from a result.
TEST(ReadWindow, ALooseSearchMarksTheWordsItMatched) {
    std::string link;
    test::RunScripted([&link](ParentFrame& frame, Script& script) {
        auto* search = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
        ASSERT_NE(search, nullptr);
        const std::string word = "สงฺขาร";
        script.steps = {
            {[search] {
                 auto* combo = search->topBar->languagesComboBox;
                 const int pali = 1;
                 combo->SetSelection(pali);
                 wxCommandEvent pick(wxEVT_COMBOBOX, combo->GetId());
                 pick.SetInt(pali);
                 combo->ProcessWindowEvent(pick);
             },
             [search] { return search->topBar->looseMatch->IsEnabled(); }},
            {[search] {
                 search->topBar->looseMatch->SetValue(true);
                 test::SubmitSearch(search, "sankhara");
             },
             [search, &link] {
                 auto at = search->lastPage.find("href=\"p:");
                 if (at == std::string::npos) return false;
                 auto end = search->lastPage.find('"', at + 6);
                 link = search->lastPage.substr(at + 6, end - at - 6);
                 return true;
             }},
            {[search, word, &link] {
                 // The excerpts mark the page's spelling; the typed one is on no page.
                 EXPECT_NE(search->lastPage.find("\">" + word), std::string::npos);
                 EXPECT_EQ(search->lastPage.find("\">sankhara"), std::string::npos);
                 search->results->OnLinkClicked(wxHtmlLinkInfo(U(link)));
             },
             [&frame, word] {
                 View* view = ReadView(frame);
                 if (!view || !view->mainPanel) return false;
                 auto* body = view->mainPanel->Body();
                 long hit = body->GetValue().Find(U(word));
                 return hit >= 0 && PurpleAt(body, hit) && PurpleAt(body, hit + long(ToU32(word).size()) - 1);
             }},
        };
    });
}

TEST(ReadWindow, TypedJumpsFindAndFontSteps) {
    test::TempDir home;
    test::UseTemporaryHome(home);
    bool finished = false;
    StartOptions options;
    options.onShown = [&](ParentFrame& frame) {
        auto window =
            frame.Read({.code = "pali", .volume = 1, .page = 1, .highlight = true, .keywords = std::string("ธมฺม")});
        auto* presenter = dynamic_cast<Presenter*>(window.get());
        ASSERT_NE(presenter, nullptr);
        auto* view = dynamic_cast<View*>(&presenter->View());
        auto* body = view->mainPanel->Body();
        int last = presenter->Model().GetTotalPages(1);
        int target = std::min(12, last);
        for (char c : std::to_string(target)) Type(body, c);
        Type(body, 'p');
        EXPECT_EQ(presenter->CurrentPage(), target);
        // The same on a Thai keyboard layout: ๅ (1), / (2), ย.
        presenter->OpenBook(1, 1);
        if (last >= 12) {
            for (wxChar c : {wxChar(0x0E45), wxChar('/'), wxChar(0x0E22)}) Type(body, c);
            EXPECT_EQ(presenter->CurrentPage(), 12);
        }
        EXPECT_TRUE(view->toolPanel->backwardButton->IsEnabled() == (presenter->CurrentPage() > 1));

        // 99v, a volume the edition lacks: the page, its text and its page field stay, and the
        // status bar says which volumes there are.
        const wxString text = body->GetValue();
        const int shownPage = presenter->CurrentPage();
        for (char c : std::string("99v")) Type(body, c);
        EXPECT_EQ(presenter->CurrentVolume(), 1);
        EXPECT_EQ(presenter->CurrentPage(), shownPage);
        EXPECT_EQ(body->GetValue(), text);
        EXPECT_EQ(view->bookListPane->inputPage->GetValue(), wxString::Format("%d", shownPage));
        EXPECT_TRUE(frame.StatusBar()->GetStatusText(0).StartsWith(U("เล่มที่ ๙๙ ไม่มีในฉบับนี้ ฉบับนี้มีเล่มที่ ๑ ถึง ")))
            << frame.StatusBar()->GetStatusText(0);
        // The same typed into the page field and entered: the page stays, its header too, and the
        // status bar says the same; a text that is no number opens nothing.
        frame.StatusBar()->SetStatusText("", 0);
        for (const char* typed : {"99v", "๙๙v", "abc"}) {
            view->bookListPane->inputPage->ChangeValue(wxString::FromUTF8(typed));
            wxCommandEvent enter(wxEVT_TEXT_ENTER, view->bookListPane->inputPage->GetId());
            enter.SetEventObject(view->bookListPane->inputPage);
            view->bookListPane->inputPage->ProcessWindowEvent(enter);
            EXPECT_EQ(presenter->CurrentVolume(), 1) << typed;
            EXPECT_EQ(presenter->CurrentPage(), shownPage) << typed;
            EXPECT_EQ(body->GetValue(), text) << typed;
            EXPECT_TRUE(view->toolPanel->backwardButton->IsEnabled() == (shownPage > 1)) << typed;
        }
        EXPECT_TRUE(frame.StatusBar()->GetStatusText(0).StartsWith(U("เล่มที่ ๙๙ ไม่มีในฉบับนี้")))
            << frame.StatusBar()->GetStatusText(0);

        // Control+F opens the find dialog of the panel.
        Type(body, 'f', true);
        ASSERT_NE(view->mainPanel->FindDialog(), nullptr);
        EXPECT_TRUE(view->mainPanel->FindDialog()->IsShown());
        EXPECT_EQ(view->mainPanel->FindDialog()->GetTitle(), wxString::FromUTF8("ค้นหาในหน้า"));

        // Three "+" raise the stored size by three points; the hits stay highlighted.
        int page = 1;
        while (page < last && presenter->Model().GetPage(1, page).find("ธมฺม") == std::string::npos) ++page;
        presenter->OpenBook(1, page);
        int before = body->GetFont().GetPointSize();
        for (int i = 0; i < 3; ++i) Type(body, '+');
        view->mainPanel->LayOutBody();
        auto stored = LoadFontSpec(test::AppUserPaths().readFont, "pali");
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

// The compare choice after a cancelled and a closed comparison, the theme of a new compare panel,
// the jump fields, a double-clicked word and a selection that ended inside a letter cluster.
TEST(ReadWindow, CompareChoiceThemeJumpFieldsAndSelections) {
    if (!test::FullDataSet()) GTEST_SKIP() << "reads words of the full data set; the program runs on the demo set";
    test::TempDir home;
    test::UseTemporaryHome(home);
    Script script;
    bool finished = false;
    StartOptions options;
    std::shared_ptr<ReadWindowRole> window;
    Presenter* presenter = nullptr;
    View* view = nullptr;
    int page = 0;
    options.onShown = [&](ParentFrame& frame) {
        SaveTheme(test::AppUserPaths().configDir, 1, READ);  // light brown
        script.steps = {
            {[&] {
                 pv::read::Model model("thai");
                 for (page = 1; page < model.GetTotalPages(1) && model.GetItems(1, page).size() < 2; ++page) {}
                 window = frame.Read({.code = "thai", .volume = 1, .page = page});
                 presenter = dynamic_cast<Presenter*>(window.get());
                 ASSERT_NE(presenter, nullptr);
                 view = dynamic_cast<View*>(&presenter->View());
             },
             [&] { return view && view->mainPanel->IsShownOnScreen(); }},
            // The jump fields show the page on screen and its first item, also after a step.
            {[&] {
                 auto* fields = view->bookListPane;
                 EXPECT_EQ(fields->inputPage->GetValue(), wxString::Format("%d", page));
                 auto items = presenter->Model().GetItems(1, page);
                 EXPECT_EQ(fields->inputItem->GetValue(), wxString::Format("%d", items.front()));
                 presenter->Forward();
                 EXPECT_EQ(fields->inputPage->GetValue(), wxString::Format("%d", page + 1));
                 presenter->Backward();
                 EXPECT_EQ(fields->inputPage->GetValue(), wxString::Format("%d", page));

                 // Cancelling the item choice leaves no edition shown; a comparison shows its
                 // edition, in the window's theme; closing the panel shows none again.
                 auto* combo = view->toolPanel->compareComboBox;
                 int position = Cat().ComparePositionOfCode("pali");
                 auto pick = [combo, position] {
                     combo->SetSelection(position);
                     wxCommandEvent event(wxEVT_COMBOBOX, combo->GetId());
                     event.SetInt(position);
                     combo->ProcessWindowEvent(event);
                 };
                 view->answerChoice = [](const std::vector<std::string>&) { return std::optional<int>(); };
                 const bool bookList = view->bookListPane->IsShownOnScreen();
                 pick();
                 EXPECT_TRUE(view->ComparePanels().empty());
                 EXPECT_EQ(combo->GetSelection(), wxNOT_FOUND);
                 EXPECT_EQ(combo->GetValue(), wxString()) << "the drop-down still shows an edition";
                 view->answerChoice = [](const std::vector<std::string>&) { return std::optional<int>(0); };
                 pick();
                 ASSERT_EQ(view->ComparePanels().count("pali:1"), 1u);
                 EXPECT_EQ(combo->GetSelection(), position);
                 ReadPanel* panel = view->ComparePanels().at("pali:1");
                 EXPECT_EQ(panel->GetBackgroundColour(),
                           LoadThemeBackgroundColour(test::AppUserPaths().configDir, READ));
                 EXPECT_EQ(panel->GetBackgroundColour(), view->mainPanel->GetBackgroundColour());
                 presenter->CloseComparePanel(std::string("pali"), 1);
                 EXPECT_TRUE(view->ComparePanels().empty());
                 EXPECT_EQ(combo->GetSelection(), wxNOT_FOUND);
                 EXPECT_EQ(combo->GetValue(), wxString()) << "the drop-down still shows the closed edition";
                 view->Layout();
                 EXPECT_EQ(view->bookListPane->IsShown(), bookList) << "the book list did not come back";
                 view->mainPanel->LayOutBody();
             },
             [] { return true; }},
            // A double click selects the word under the pointer and reports it.
            {[&] {
                 auto* body = view->mainPanel->Body();
                 std::u32string text = ToU32(body->GetValue().utf8_string());
                 std::size_t at = 0;
                 while (at < text.size() && !(pv::read::WordAt(text, int(at)).second - int(at) > 2 &&
                                              pv::read::WordAt(text, int(at)).first < int(at)))
                     ++at;
                 ASSERT_LT(at, text.size());
                 wxRect caret;
                 ASSERT_TRUE(body->GetCaretPositionForIndex(long(at), caret));
                 wxPoint point = body->GetPhysicalPoint(caret.GetPosition()) + wxPoint(1, caret.height / 2);
                 // The word is the one at the character the control finds under that point.
                 long hit = -1;
                 ASSERT_NE(body->HitTest(point, &hit), wxTE_HT_UNKNOWN);
                 auto [start, end] = pv::read::WordAt(text, int(hit));
                 ASSERT_GT(end, start);
                 wxMouseEvent click(wxEVT_LEFT_DCLICK);
                 click.SetPosition(point);
                 click.SetEventObject(body);
                 body->ProcessWindowEvent(click);
                 EXPECT_EQ(body->GetStringSelection().utf8_string(),
                           ToUtf8(text.substr(std::size_t(start), std::size_t(end - start))));
                 EXPECT_EQ(frame.StatusBar()->GetStatusText(0).utf8_string(),
                           "คำที่เลือกคือ \"" + ToUtf8(text.substr(std::size_t(start), std::size_t(end - start))) + "\"");

                 // A selection let go before a vowel above its consonant takes the whole cluster.
                 std::size_t mark = 1;
                 while (mark < text.size() && !pv::read::IsCombiningMark(text[mark])) ++mark;
                 ASSERT_LT(mark, text.size());
                 body->SetSelection(long(mark) - 1, long(mark));
                 wxMouseEvent up(wxEVT_LEFT_UP);
                 up.SetEventObject(body);
                 body->ProcessWindowEvent(up);
                 wxRichTextRange range = body->GetSelectionRange();
                 EXPECT_EQ(range.GetStart(), long(mark) - 1);
                 EXPECT_GT(range.GetEnd(), long(mark));

                 // A colour chosen with no selection marks the whole word at the caret, not the
                 // letter cluster there: the background of its first and last letters.
                 body->SelectNone();
                 auto [wordStart, wordEnd] = pv::read::WordAt(text, int(mark));
                 ASSERT_GT(wordEnd - wordStart, 2);
                 body->SetInsertionPoint(long(mark));
                 presenter->Marks().MarkText(std::nullopt, 1, true, "#FFFF00");
                 for (long at : {long(wordStart), long(wordEnd) - 1}) {
                     wxRichTextAttr marked;
                     body->GetStyle(at, marked);
                     EXPECT_EQ(marked.GetBackgroundColour(), wxColour("#FFFF00")) << at;
                 }
             },
             [] { return true; }},
        };
        script.finish = [&frame, &finished, &window] {
            finished = true;
            window.reset();
            frame.Close();
        };
        script.Run();
    };
    EXPECT_EQ(test::RunApp(options), 0);
    EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace pv::ui::read

namespace pv::ui::read {
namespace {

// A button pressed as the user presses it.
void Press(wxButton* button) {
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

// The first `count` words of a text.
std::string FirstWords(const std::string& text, int count) {
    std::size_t at = 0;
    for (int i = 0; i < count && at != std::string::npos; ++i)
        at = text.find_first_of(" \n", text.find_first_not_of(" \n", at));
    return text.substr(0, at);
}

// What the clipboard holds as text.
std::string ClipboardText() {
    std::string text;
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data)) text = S(data.GetText());
        wxTheClipboard->Close();
    }
    return text;
}

void Shoot(const char* name) {
    if (const char* dir = std::getenv("POTHIVAN_TEST_SCREENSHOT_DIR"))
        std::system(("import -window root " + std::string(dir) + "/" + name + ".png").c_str());
}

// Control+T shows a Thai-script Pali page in Roman letters with its hits, a mark made on the
// Roman letters is kept on the page's own, copying gives what is shown, the next page comes in
// Roman too, and Control+T again brings the Thai script back; a Roman page shows in Thai script;
// a Thai translation has no other script.
TEST(ReadWindow, APaliPageInTheOtherScript) {
    test::TempDir home;
    test::UseTemporaryHome(home);
    Script script;
    bool finished = false;
    const std::string keyword = "ธมฺม";
    std::shared_ptr<ReadWindowRole> window, romanWindow, thaiWindow, englishWindow;
    Presenter *presenter = nullptr, *romanPresenter = nullptr;
    View *view = nullptr, *romanView = nullptr;
    std::string thai;  // the Thai-script page as its edition shows it
    StartOptions options;
    options.onShown = [&](ParentFrame& frame) {
        script.steps = {
            // A Thai-script page with hits, then Control+T: the same page in Roman letters.
            {[&] {
                 window = frame.Read({.code = "pali", .volume = 1, .page = 1, .highlight = true, .keywords = keyword});
                 presenter = dynamic_cast<Presenter*>(window.get());
                 ASSERT_NE(presenter, nullptr);
                 view = dynamic_cast<View*>(&presenter->View());
                 auto* body = view->mainPanel->Body();
                 int last = presenter->Model().GetTotalPages(1), page = 1;
                 while (page < last && presenter->Model().GetPage(1, page).find(keyword) == std::string::npos) ++page;
                 presenter->OpenBook(1, page);
                 view->mainPanel->LayOutBody();
                 thai = S(body->GetValue());
                 ASSERT_TRUE(HasThaiScript(thai));
                 view->UpdateWindowUI(wxUPDATE_UI_RECURSE);
                 EXPECT_TRUE(view->toolPanel->scriptButton->IsEnabled());

                 Type(body, 't', true);
                 view->mainPanel->LayOutBody();
                 const std::string roman = S(body->GetValue());
                 EXPECT_EQ(roman, ThaiToRoman(thai));
                 EXPECT_EQ(FirstWords(roman, 3), ThaiToRoman(FirstWords(thai, 3)));
                 EXPECT_FALSE(HasThaiScript(FirstWords(roman, 3))) << FirstWords(roman, 3);
                 long hit = body->GetValue().Find(U("dhamm"));
                 ASSERT_NE(hit, wxNOT_FOUND) << roman.substr(0, 300);
                 EXPECT_TRUE(PurpleAt(body, hit) && PurpleAt(body, hit + 4)) << "the hit is no longer highlighted";
             },
             [&] { return view && view->mainPanel->Body()->IsShownOnScreen(); }},
            // The reader scrolls to the highlighted word.
            {[&] { view->mainPanel->Body()->ShowPosition(view->mainPanel->Body()->GetValue().Find(U("dhamm"))); },
             [&] {
                 auto* body = view->mainPanel->Body();
                 return body->IsPositionVisible(body->GetValue().Find(U("dhamm")));
             }},
            // Copying gives the Roman letters; a mark made on them is stored on the Thai letters;
            // Control+T again brings the Thai script back with its hit and the mark; the script
            // chosen stays while the pages turn. Then a Roman-script page in Thai script.
            {[&] {
                 Shoot("pali-in-roman");
                 auto* body = view->mainPanel->Body();
                 const std::string roman = S(body->GetValue());
                 long hit = body->GetValue().Find(U("dhamm"));
                 body->SetSelection(hit, hit + 5);
                 body->Copy();
                 EXPECT_EQ(ClipboardText(), "dhamm");
                 presenter->CopyReference();
                 EXPECT_EQ(ClipboardText().rfind("dhamm\n\n\n", 0), 0u) << ClipboardText();

                 const std::u32string shown = ToU32(roman);
                 const long word = long(shown.find(U' ')) + 1;
                 const std::string romanWord = FirstWords(ToUtf8(shown.substr(std::size_t(word))), 1);
                 body->SetSelection(word, word + long(ToU32(romanWord).size()));
                 Press(view->mainPanel->markButton);
                 Press(view->mainPanel->saveMarksButton);
                 auto steps = annotations::LoadMarkSteps(
                     annotations::MarkFilePath(test::AppUserPaths().marksDir, "pali", 1, presenter->CurrentPage()));
                 ASSERT_EQ(steps.size(), 1u);
                 const std::u32string thaiText = ToU32(thai);
                 const std::string stored =
                     ToUtf8(thaiText.substr(std::size_t(steps[0].start), std::size_t(steps[0].end - steps[0].start)));
                 EXPECT_EQ(ThaiToRoman(stored), romanWord);

                 Type(body, 't', true);
                 view->mainPanel->LayOutBody();
                 EXPECT_EQ(S(body->GetValue()), thai);
                 EXPECT_TRUE(PurpleAt(body, body->GetValue().Find(U(keyword))));
                 wxRichTextAttr attr;
                 ASSERT_TRUE(body->GetStyle(steps[0].start, attr));
                 EXPECT_EQ(attr.GetBackgroundColour(), wxColour(U(steps[0].colour)));

                 Type(body, 't', true);
                 if (presenter->CurrentPage() < presenter->Model().GetTotalPages(1)) {
                     presenter->Forward();
                     view->mainPanel->LayOutBody();
                     EXPECT_EQ(S(body->GetValue()),
                               ThaiToRoman(presenter->Model().GetPage(1, presenter->CurrentPage())));
                 }

                 romanWindow = frame.Read(
                     {.code = "romanct", .volume = 1, .page = 1, .highlight = true, .keywords = std::string("dhamm")});
                 romanPresenter = dynamic_cast<Presenter*>(romanWindow.get());
                 ASSERT_NE(romanPresenter, nullptr);
                 romanView = dynamic_cast<View*>(&romanPresenter->View());
                 auto* romanBody = romanView->mainPanel->Body();
                 pv::read::Model& model = romanPresenter->Model();
                 int page = model.GetFirstPageNumber(1), last = model.GetTotalPages(1);
                 while (page < last && model.GetPage(1, page).find("dhamm") == std::string::npos) ++page;
                 romanPresenter->OpenBook(1, page);
                 const std::string romanOwn = S(romanBody->GetValue());
                 ASSERT_FALSE(romanOwn.empty());
                 Press(romanView->toolPanel->scriptButton);
                 romanView->mainPanel->LayOutBody();
                 EXPECT_EQ(S(romanBody->GetValue()), RomanToThai(romanOwn));
                 long thaiScriptHit = romanBody->GetValue().Find(U("ธมฺม"));
                 ASSERT_NE(thaiScriptHit, wxNOT_FOUND);
                 EXPECT_TRUE(PurpleAt(romanBody, thaiScriptHit));
             },
             [&] { return romanView && romanView->mainPanel->Body()->IsShownOnScreen(); }},
            {[&] {
                 auto* body = romanView->mainPanel->Body();
                 body->ShowPosition(body->GetValue().Find(U("ธมฺม")));
             },
             [&] {
                 auto* body = romanView->mainPanel->Body();
                 return body->IsPositionVisible(body->GetValue().Find(U("ธมฺม")));
             }},
            // A Thai translation held as a stand-in shows its Pali, which turns to Roman letters
            // too; a translation itself (English, in the full data set): the button is off and
            // Control+T leaves the page as it is.
            {[&] {
                 Shoot("roman-in-thai");
                 thaiWindow = frame.Read({.code = "thai", .volume = 1, .page = 1});
                 auto* thaiPresenter = dynamic_cast<Presenter*>(thaiWindow.get());
                 ASSERT_NE(thaiPresenter, nullptr);
                 auto* thaiView = dynamic_cast<View*>(&thaiPresenter->View());
                 const wxString shown = thaiView->mainPanel->Body()->GetValue();
                 thaiView->UpdateWindowUI(wxUPDATE_UI_RECURSE);
                 const bool standIn = Cat().IsStandIn("thai");
                 EXPECT_EQ(thaiView->toolPanel->scriptButton->IsEnabled(), standIn);
                 Type(thaiView->mainPanel->Body(), 't', true);
                 const wxString after = thaiView->mainPanel->Body()->GetValue();
                 if (standIn) {
                     // Roman letters where the Thai ones were.
                     const bool thaiLeft = std::any_of(after.begin(), after.end(), [](wxUniChar c) {
                         return c.GetValue() >= 0x0E01 && c.GetValue() <= 0x0E2E;
                     });
                     EXPECT_FALSE(thaiLeft) << S(after).substr(0, 80);
                     EXPECT_TRUE(after.Contains("a")) << S(after).substr(0, 80);
                 } else {
                     EXPECT_EQ(after, shown);
                 }
                 if (!std::filesystem::exists(Cat().DatabasePath(EditionOf("english").layout.file))) return;
                 englishWindow = frame.Read({.code = "english", .volume = 9, .page = 1});
                 auto* englishView = dynamic_cast<View*>(&dynamic_cast<Presenter*>(englishWindow.get())->View());
                 const wxString english = englishView->mainPanel->Body()->GetValue();
                 englishView->UpdateWindowUI(wxUPDATE_UI_RECURSE);
                 EXPECT_FALSE(englishView->toolPanel->scriptButton->IsEnabled());
                 Type(englishView->mainPanel->Body(), 't', true);
                 EXPECT_EQ(englishView->mainPanel->Body()->GetValue(), english);
             },
             [] { return true; }},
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
