// The dictionary windows in real windows: opened from the search window's buttons, typed into,
// a word chosen and double-clicked; and a selection in a reading window looked up in the open
// Pali–English dictionary. The expected lists and entries are the core's look-ups.
#include <set>

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "app/app.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/constants.h"
#include "core/userdata/appearance_store.h"
#include "gui_support.h"
#include "test_support.h"
#include "ui/dict/dict_window.h"
#include "ui/read/presenter.h"
#include "ui/read/view.h"
#include "ui/run/parent_frame.h"
#include "ui/search/presenter.h"
#include "ui/search/view.h"
#include "ui/texts.h"

using pv::ui::U;

namespace pv::ui::dict {
namespace {

// Keeps the order and the duplicates of a look-up, so two results can be compared with one
// EXPECT_EQ. Rows that share a head word look alike here even when their entries differ; those are
// told apart through Content().
std::vector<std::string> Heads(const std::vector<pv::dict::HeadWord>& words) {
    std::vector<std::string> heads;
    for (const auto& w : words) heads.push_back(w.head);
    return heads;
}

std::vector<std::string> Lines(const std::vector<pv::dict::HeadWord>& words) {
    std::vector<std::string> lines;
    for (const auto& w : words) lines.push_back(pv::dict::ListText(w));
    return lines;
}

// Reads the first column back from the control itself, so a test can tell that the rows on screen
// agree with the words the window holds in Words().
std::vector<std::string> ListedLines(wxListCtrl* list) {
    std::vector<std::string> lines;
    for (long i = 0; i < list->GetItemCount(); ++i) lines.push_back(list->GetItemText(i).utf8_string());
    return lines;
}

// The handlers run before this returns, so a test can check the window on the next line. The event
// only carries the row's index; sending it does not itself mark the row as selected in the
// control.
void ListEvent(wxListCtrl* list, wxEventType type, long line) {
    wxListEvent event(type, list->GetId());
    event.m_itemIndex = line;
    event.SetEventObject(list);
    list->ProcessWindowEvent(event);
}

// Types a word as the user does: the box's text changes.
void Type(DictWindow* window, const std::string& word) { window->searchBox->SetValue(U(word)); }

TEST(DictWindows, OpenedFromTheSearchWindow) {
    test::TempDir home;
    test::UseTemporaryHome(home);
    bool finished = false;
    StartOptions options;
    options.onShown = [&](ParentFrame& frame) {
        auto* view = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
        auto* presenter = dynamic_cast<search::Presenter*>(frame.Presenter());
        ASSERT_TRUE(view && presenter);
        struct Case {
            wxWindow* button;
            Kind kind;
            std::string title, word;
        } cases[] = {
            {view->topBar->paliDictButton, Kind::PaliThai, "พจนานุกรม บาลี-ไทย", "ธมฺม"},
            // The title the database gives, naming what it holds (a word list written for the
            // program, not the Royal Institute's dictionary).
            {view->topBar->thaiDictButton, Kind::Thai, "คำอธิบายศัพท์ธรรมะภาษาไทย (๒๘ คำ เขียนขึ้นสำหรับโปรแกรมนี้)", "กร"},
            {view->topBar->englishDictButton, Kind::PaliEnglish, "Pali-English Dictionary (พจนานุกรม บาลี-อังกฤษ)",
             "Dhamm"},
        };
        for (const auto& c : cases) {
            test::Click(static_cast<wxButton*>(c.button));
            auto* window = dynamic_cast<DictWindow*>(presenter->Dicts().Windows().Window(c.kind));
            ASSERT_NE(window, nullptr) << c.title;
            EXPECT_TRUE(window->IsShown());
            EXPECT_EQ(window->GetTitle().utf8_string(), c.title);
            EXPECT_EQ(window->GetSize(), wxSize(705, 400));
            EXPECT_TRUE(window->Dictionary().Problem().empty()) << window->Dictionary().Problem();
            if (c.kind == Kind::PaliThai) {
                // The shipped face draws the Pali letter forms: no install message; the window
                // says that its meanings are English only.
                EXPECT_EQ(window->Content(),
                          "\nกรุณาป้อนคำที่ต้องการค้นหา\n\n"
                          "พจนานุกรมนี้ยังมีเฉพาะความหมายภาษาอังกฤษ ยังไม่มีความหมายภาษาไทย");
                EXPECT_EQ(window->searchBox->GetHint(), "");
                EXPECT_EQ(window->searchBox->GetFont().GetPointSize(), 22);
            } else if (c.kind == Kind::Thai) {
                EXPECT_EQ(window->Content(), "\nกรุณาป้อนคำที่ต้องการค้นหา");
                // The button's tip, once the pointer has come over it, names the same word list.
                wxMouseEvent enter(wxEVT_ENTER_WINDOW);
                enter.SetEventObject(c.button);
                c.button->ProcessWindowEvent(enter);
                EXPECT_EQ(c.button->GetToolTipText(), window->GetTitle());
                EXPECT_EQ(window->searchBox->GetHint(), "");
                EXPECT_EQ(window->searchBox->GetFont().GetPointSize(), 22);
            } else {
                EXPECT_EQ(window->Content(), "");
            }

            auto dictionary = pv::dict::Dictionary::OpenInstalled(c.kind);
            auto expected = dictionary->LookUp(c.word);
            ASSERT_FALSE(expected.words.empty()) << c.word;
            Type(window, c.word);
            EXPECT_EQ(Heads(window->Words()), Heads(expected.words));
            EXPECT_EQ(ListedLines(window->wordList), Lines(expected.words));
            ListEvent(window->wordList, wxEVT_LIST_ITEM_SELECTED, 0);
            EXPECT_EQ(window->Content(), dictionary->EntryOf(expected.words[0]).value_or("?"));
            // A double click looks the chosen word up anew.
            ListEvent(window->wordList, wxEVT_LIST_ITEM_ACTIVATED, 0);
            EXPECT_EQ(window->Input(), expected.words[0].head);
            EXPECT_EQ(Heads(window->Words()), Heads(dictionary->LookUp(expected.words[0].head).words));
            // A word no head word begins with.
            Type(window, "zzqx");
            EXPECT_TRUE(window->Words().empty());
            EXPECT_EQ(window->Content(), "zzqx\n\nไม่พบคำนี้ในพจนานุกรม");

            // The button again shows the same window.
            test::Click(static_cast<wxButton*>(c.button));
            EXPECT_EQ(presenter->Dicts().Windows().Window(c.kind), window);
        }

        // The letter buttons of the Pali–English window append their letter.
        auto* english = dynamic_cast<EnglishDictWindow*>(presenter->Dicts().Windows().Window(Kind::PaliEnglish));
        ASSERT_TRUE(english && english->letterButtons.size() == 10u);
        Type(english, "");
        test::Click(english->letterButtons[5]);  // ñ
        test::Click(english->letterButtons[0]);  // ā
        EXPECT_EQ(english->Input(), "ñā");
        EXPECT_FALSE(english->Words().empty());
        for (const auto& w : english->Words()) EXPECT_EQ(w.head.rfind("ñā", 0), 0u) << w.head;
        // Capitals are looked up in lower case.
        Type(english, "ÑĀ");
        EXPECT_EQ(Heads(english->Words()), Heads(english->Dictionary().LookUp("ñā").words));

        // The seven "dhamma" entries of the full dictionary come together, the main article
        // (the longest) first, each line with its own first words.
        if (std::getenv("POTHIVAN_FULL_DATA_DIR")) {
            Type(english, "dhamma");
            std::vector<std::string> lines = ListedLines(english->wordList), dhamma;
            for (const auto& line : lines)
                if (line.rfind("dhamma  ", 0) == 0) dhamma.push_back(line);
            ASSERT_EQ(dhamma.size(), 7u);
            EXPECT_EQ(lines.front(), dhamma.front());
            EXPECT_EQ(dhamma.front().rfind("dhamma  \u2013 (m. & rarely nt.) [Ved.", 0), 0u) << dhamma.front();
            EXPECT_EQ(std::set<std::string>(dhamma.begin(), dhamma.end()).size(), 7u) << "two lines read the same";
            // The Pali–Thai list likewise, its meanings being the same English ones.
            auto* paliThai = dynamic_cast<DictWindow*>(presenter->Dicts().Windows().Window(Kind::PaliThai));
            ASSERT_NE(paliThai, nullptr);
            Type(paliThai, "ธมฺม");
            lines = ListedLines(paliThai->wordList);
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.front().rfind("ธมฺม  \u2013 (m. & rarely nt.) [Ved.", 0), 0u) << lines.front();
        }

        // The font button: a cancelled choice changes nothing; a chosen font is stored and set,
        // and the search box starts empty again.
        auto* thai = dynamic_cast<DictWindow*>(presenter->Dicts().Windows().Window(Kind::Thai));
        ASSERT_NE(thai, nullptr);
        Type(thai, "กร");
        bool hidden = false;
        thai->answerFont = [&](const wxFont&) {
            hidden = !thai->IsShown();
            return std::optional<wxFont>();
        };
        test::Click(thai->fontsButton);
        EXPECT_TRUE(hidden);
        EXPECT_TRUE(thai->IsShown());
        EXPECT_FALSE(LoadFontSpec(test::AppUserPaths().dictFont));
        EXPECT_EQ(thai->Input(), "กร");
        thai->answerFont = [](const wxFont&) {
            return std::optional<wxFont>(wxFont(30, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
        };
        test::Click(thai->fontsButton);
        auto stored = LoadFontSpec(test::AppUserPaths().dictFont);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->pointSize, 30);
        EXPECT_EQ(thai->contentBox->GetFont().GetPointSize(), 30);
        EXPECT_EQ(thai->wordList->GetFont().GetPointSize(), 30);
        EXPECT_EQ(thai->Input(), "");
        EXPECT_EQ(thai->Content(), "\nกรุณาป้อนคำที่ต้องการค้นหา");

        // Closing a window makes the presenter forget it; the button makes a new one.
        auto* pali = presenter->Dicts().Windows().Window(Kind::PaliThai);
        dynamic_cast<DictWindow*>(pali)->Close();
        EXPECT_EQ(presenter->Dicts().Windows().Window(Kind::PaliThai), nullptr);
        test::Click(view->topBar->paliDictButton);
        EXPECT_NE(presenter->Dicts().Windows().Window(Kind::PaliThai), nullptr);

        // Escape pressed in a window's search box closes that window.
        for (Kind kind : {Kind::PaliThai, Kind::PaliEnglish}) {
            auto* window = dynamic_cast<DictWindow*>(presenter->Dicts().Windows().Window(kind));
            ASSERT_NE(window, nullptr);
            wxKeyEvent escape(wxEVT_CHAR_HOOK);
            escape.m_keyCode = WXK_ESCAPE;
            escape.SetEventObject(window->searchBox);
            window->searchBox->ProcessWindowEvent(escape);
            EXPECT_FALSE(window->IsShown());
            EXPECT_EQ(presenter->Dicts().Windows().Window(kind), nullptr);
        }
        finished = true;
        frame.CallAfter([&frame] { frame.Close(); });
    };
    EXPECT_EQ(test::RunApp(options), 0);
    EXPECT_TRUE(finished);
}

TEST(DictWindows, AnUnusableDatabaseIsExplainedInTheWindow) {
    test::TempDir home;
    test::UseTemporaryHome(home);
    bool finished = false;
    StartOptions options;
    options.onShown = [&](ParentFrame& frame) {
        auto* view = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
        auto* presenter = dynamic_cast<search::Presenter*>(frame.Presenter());
        ASSERT_TRUE(view && presenter);
        // Per-user copies replace the shipped files: one without its table, one that is no database.
        std::filesystem::create_directories(test::AppUserPaths().userDbDir);
        {
            SQLite::Database db((test::AppUserPaths().userDbDir / PALI_DICT_DB).string(),
                                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            db.exec("CREATE TABLE other (x TEXT)");
        }
        test::WriteText(test::AppUserPaths().userDbDir / THAI_DICT_DB, std::string(2048, 'x'));
        const std::pair<wxButton*, Kind> cases[] = {{view->topBar->paliDictButton, Kind::PaliThai},
                                                    {view->topBar->thaiDictButton, Kind::Thai}};
        for (const auto& [button, kind] : cases) {
            test::Click(button);
            auto* window = dynamic_cast<DictWindow*>(presenter->Dicts().Windows().Window(kind));
            ASSERT_NE(window, nullptr);
            const std::string problem = window->Dictionary().Problem();
            EXPECT_NE(problem.find((test::AppUserPaths().userDbDir / pv::dict::DatabaseFile(kind)).string()),
                      std::string::npos)
                << problem;
            EXPECT_EQ(window->Content(), problem);
            Type(window, "ก");
            EXPECT_TRUE(window->Words().empty());
            EXPECT_EQ(window->Content(), problem);
        }
        finished = true;
        frame.CallAfter([&frame] { frame.Close(); });
    };
    EXPECT_EQ(test::RunApp(options), 0);
    EXPECT_TRUE(finished);
}

// Rows that share a head word: each listed "dhamma" shows its own entry, the main article among
// them; Enter and a handed-over word show the first entry at once; the windows do not open one
// exactly over another, and the word list is written at the entry's size.
TEST(DictWindows, EachListedRowShowsItsOwnEntry) {
    if (!test::FullDataSet()) GTEST_SKIP() << "reads words of the full data set; the program runs on the demo set";
    test::TempDir home;
    test::UseTemporaryHome(home);
    bool finished = false;
    StartOptions options;
    options.onShown = [&](ParentFrame& frame) {
        auto* view = dynamic_cast<search::View*>(frame.GetNotebook()->GetPage(0));
        auto* presenter = dynamic_cast<search::Presenter*>(frame.Presenter());
        ASSERT_TRUE(view && presenter);
        test::Click(view->topBar->englishDictButton);
        auto* english = dynamic_cast<DictWindow*>(presenter->Dicts().Windows().Window(Kind::PaliEnglish));
        ASSERT_NE(english, nullptr);
        english->searchBox->ChangeValue("dhamma");
        wxCommandEvent enter(wxEVT_TEXT_ENTER, english->searchBox->GetId());
        enter.SetEventObject(english->searchBox);
        english->searchBox->ProcessWindowEvent(enter);
        ASSERT_FALSE(english->Words().empty());
        EXPECT_EQ(english->Content(), english->Dictionary().EntryOf(english->Words()[0]).value_or("?"));
        EXPECT_EQ(english->wordList->GetItemState(0, wxLIST_STATE_SELECTED), wxLIST_STATE_SELECTED);

        std::set<std::string> entries;
        int rows = 0;
        bool mainArticle = false;
        for (long line = 0; line < long(english->Words().size()); ++line) {
            if (english->Words()[std::size_t(line)].head != "dhamma") continue;
            ++rows;
            ListEvent(english->wordList, wxEVT_LIST_ITEM_SELECTED, line);
            entries.insert(english->Content());
            if (english->Content().find("[Ved. dharma") != std::string::npos) mainArticle = true;
        }
        EXPECT_GT(rows, 1);
        EXPECT_EQ(int(entries.size()), rows) << "rows of one head word show the same entry";
        EXPECT_TRUE(mainArticle);

        test::Click(view->topBar->paliDictButton);
        auto* pali = dynamic_cast<DictWindow*>(presenter->Dicts().Windows().Window(Kind::PaliThai));
        ASSERT_NE(pali, nullptr);
        EXPECT_NE(pali->GetPosition(), english->GetPosition());
        EXPECT_EQ(pali->wordList->GetFont().GetPointSize(), pali->contentBox->GetFont().GetPointSize());
        pali->SetInput("ธมฺม");
        ASSERT_FALSE(pali->Words().empty());
        EXPECT_EQ(pali->Content(), pali->Dictionary().EntryOf(pali->Words()[0]).value_or("?"));
        finished = true;
        frame.CallAfter([&frame] { frame.Close(); });
    };
    EXPECT_EQ(test::RunApp(options), 0);
    EXPECT_TRUE(finished);
}

// The first word of the text that the dictionary lists head words for: (start, end) in
// characters, and the word.
std::optional<std::tuple<long, long, std::string>> WordInDictionary(const wxString& text,
                                                                    pv::dict::Dictionary& dictionary) {
    // -1 means that the scan is not inside a word.
    long start = -1;
    // Runs one step past the last character, so that a word ending the text is closed and tested
    // too.
    for (long i = 0; i <= long(text.length()); ++i) {
        // The length is tested first, so text[i] is not read at the extra step. Characters above
        // 0x7F count as letters, which keeps words with diacritics whole.
        bool letter = i < long(text.length()) && (wxIsalpha(text[i]) || text[i] > 0x7F);
        if (letter && start < 0) start = i;
        if (!letter && start >= 0) {
            std::string word = text.Mid(start, i - start).utf8_string();
            // Words under four characters are passed over. In "so dhamma." the scan skips "so"
            // and, if the dictionary lists "dhamma", returns (3, 9, "dhamma"); the end is
            // exclusive, as SetSelection expects.
            if (i - start >= 4 && !dictionary.LookUp(word).words.empty()) return std::make_tuple(start, i, word);
            start = -1;
        }
    }
    return std::nullopt;
}

TEST(DictWindows, ReadingWindowSelectionIsLookedUp) {
    test::TempDir home;
    test::UseTemporaryHome(home);
    bool finished = false;
    StartOptions options;
    options.onShown = [&](ParentFrame& frame) {
        auto window = frame.Read({.code = "romanct", .volume = 1, .page = 1, .highlight = true});
        auto* presenter = dynamic_cast<read::Presenter*>(window.get());
        ASSERT_NE(presenter, nullptr);
        auto* view = dynamic_cast<read::View*>(&presenter->View());
        auto* body = view->mainPanel->Body();
        test::Click(view->toolPanel->englishDictButton);
        auto* english = dynamic_cast<EnglishDictWindow*>(presenter->Dicts().Windows().Window(Kind::PaliEnglish));
        ASSERT_NE(english, nullptr);
        EXPECT_EQ(english->Input(), "");  // nothing was selected

        auto found = WordInDictionary(body->GetValue(), english->Dictionary());
        ASSERT_TRUE(found) << "no word of the page is in the dictionary";
        auto [start, end, word] = *found;
        body->SetSelection(start, end);
        wxMouseEvent up(wxEVT_LEFT_UP);
        up.SetEventObject(body);
        body->ProcessWindowEvent(up);
        EXPECT_EQ(english->Input(), word);
        EXPECT_EQ(Heads(english->Words()), Heads(english->Dictionary().LookUp(word).words));
        EXPECT_EQ(ListedLines(english->wordList), Lines(english->Words()));
        finished = true;
        frame.CallAfter([&frame] { frame.Close(); });
    };
    EXPECT_EQ(test::RunApp(options), 0);
    EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace pv::ui::dict
