// The read presenter with a fake view and a fake search window, over the demo data set.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/annotations/marks.h"
#include "core/annotations/notes.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/constants.h"
#include "core/catalogue/i18n.h"
#include "core/read/commentary_links.h"
#include "core/read/page_export.h"
#include "core/read/panel_keys.h"
#include "core/utils/pali_script.h"
#include "core/utils/thai_text.h"
#include "core/utils/utf8.h"
#include "demo_data.h"
#include "demo_set.h"
#include "edition_format.h"
#include "test_support.h"
#include "ui/read/presenter.h"
#include "ui/read/read_texts.h"
#include "ui_queue.h"

namespace pv::ui::read {
namespace {

std::string Key(const PanelId& p) { return p.code ? pv::read::MakeKey(*p.code, p.index) : "main"; }

// The last values the presenter pushed to one panel. The slider fields start at -1, so a test can
// tell a slider that was never set from one set to page 0.
struct FakePanel {
    std::string title, subtitle, text;
    std::optional<int> page;
    std::vector<int> items;
    int slider = -1, sliderMin = -1, sliderMax = -1;
    std::string formatter;
    // Start, end, colour and point size of each styled hit.
    std::vector<std::tuple<int, int, std::string, int>> keywords;
    std::vector<std::pair<int, int>> itemMarks;
    std::string selection;
};

struct FakeView : ReadViewRole {
    std::map<std::string, FakePanel> panels{{"main", {}}};
    std::map<std::string, std::string> status;
    bool forward = true, backward = true, compare = true, bookList = true, ticked = false;
    int bookListSelection = 0, baseSize = 20;
    std::vector<std::string> errors, copied;
    std::optional<int> answer;  // the choice dialog's answer
    std::vector<std::string> offered;
    // What the compare choice shows (none: nothing), and what the jump fields show.
    std::optional<int> compareShown;
    std::pair<std::optional<int>, std::optional<int>> jumpFields;
    void ShowCompareChoice(std::optional<int> position) override { compareShown = position; }
    // The caret of every panel, and the paragraphs highlighted by panel.
    int caret = 0;
    std::map<std::string, std::pair<int, int>> highlights;
    int CaretPosition(const PanelId&) const override { return caret; }
    void HighlightParagraph(const PanelId& p, int start, int end) override { highlights[Key(p)] = {start, end}; }
    void SetJumpFields(std::optional<int> page, std::optional<int> item) override { jumpFields = {page, item}; }

    FakePanel* At(const PanelId& p) {
        auto it = panels.find(Key(p));
        return it == panels.end() ? nullptr : &it->second;
    }
    void Start() override {}
    void SetTitles(const PanelId& p, const std::string& t, const std::string& s) override {
        if (auto* f = At(p)) f->title = t, f->subtitle = s;
    }
    void SetPageNumber(const PanelId& p, std::optional<int> page) override {
        if (auto* f = At(p)) f->page = page;
    }
    void SetItemNumber(const PanelId& p, const std::vector<int>& items) override {
        if (auto* f = At(p)) f->items = items;
    }
    void SetText(const PanelId& p, const std::string& text, bool) override {
        if (auto* f = At(p)) f->text = text, f->keywords.clear(), f->itemMarks.clear();
    }
    std::string GetStringSelection(const PanelId& p) const override {
        auto it = panels.find(Key(p));
        return it == panels.end() ? "" : it->second.selection;
    }
    void UpdateSlider(const PanelId& p, int v, int lo, int hi) override {
        if (auto* f = At(p)) f->slider = v, f->sliderMin = lo, f->sliderMax = hi;
    }
    void FormatText(const PanelId& p, const std::string& formatter) override {
        if (auto* f = At(p)) f->formatter = formatter;
    }
    int BodyFontSize(const PanelId&) const override { return baseSize; }
    void StyleKeyword(const PanelId& p, int s, int e, const std::string& c, int size) override {
        if (auto* f = At(p)) f->keywords.emplace_back(s, e, c, size);
    }
    void StyleItemMark(const PanelId& p, int s, int e, const std::string&) override {
        if (auto* f = At(p)) f->itemMarks.emplace_back(s, e);
    }
    bool HasPanel(const PanelId& p) const override { return panels.count(Key(p)) > 0; }
    void EnableForward(bool e) override { forward = e; }
    void EnableBackward(bool e) override { backward = e; }
    void EnableCompare(bool e) override { compare = e; }
    int AddReadPanel(const std::string& code) override {
        int index = 1;
        while (panels.count(pv::read::MakeKey(code, index))) ++index;
        panels[pv::read::MakeKey(code, index)] = {};
        return index;
    }
    void RemoveReadPanel(const std::string& code, int index) override { panels.erase(pv::read::MakeKey(code, index)); }
    bool BookListVisible() override { return bookList; }
    void SetTabToolTip(const std::string& text) override { tabTip = text; }
    std::string tabTip;
    void HideBookList() override { bookList = false; }
    void ShowBookList() override { bookList = true; }
    void ToggleBookList() override { bookList = !bookList; }
    void SetBookListSelection(int volume) override { bookListSelection = volume; }
    bool ItemCheckBoxTicked() const override { return ticked; }
    void SetStatusText(const std::string& text, int field) override { status[std::to_string(field)] = text; }
    void ShowBookmarkPopup(int, int, const PanelId&, const std::vector<BookmarkNode>&) override {}
    void BringToFront() override {}
    void ApplyTheme() override {}
    bool IsSmallScreen() const override { return false; }
    std::optional<int> ChooseOne(const std::string&, const std::string&,
                                 const std::vector<std::string>& choices) override {
        offered = choices;
        return answer;
    }
    void ShowError(const std::string& message) override { errors.push_back(message); }
    void CopyText(const std::string& text) override { copied.push_back(text); }
    std::vector<std::string> infos;
    std::vector<std::pair<int, int>> selections;
    std::string findText;
    std::map<std::string, FontSpec> fonts;
    FontSpec bookFont;
    std::optional<FontSpec> chosenFont;
    void ShowInfo(const std::string& message, const std::string&) override { infos.push_back(message); }
    void ShowFindDialog(const PanelId&, const std::string& text, int) override { findText = text; }
    void SetSelection(const PanelId&, int start, int end) override { selections.emplace_back(start, end); }
    std::optional<FontSpec> ChooseFont(const FontSpec&) override { return chosenFont; }
    FontSpec PanelFont(const PanelId& p) const override {
        auto it = fonts.find(Key(p));
        return it == fonts.end() ? FontSpec{"Loma", 70, 90, 400, 14} : it->second;
    }
    void SetContentFont(const PanelId& p, const FontSpec& font) override {
        fonts[Key(p)] = font;
        baseSize = p.IsMain() ? font.pointSize : baseSize;
    }
    void SetBookListFont(const FontSpec& font) override { bookFont = font; }
    std::vector<std::string> warnings, documents, browsed;
    std::optional<pv::read::PageRange> range;  // the page-range dialog's answer
    bool pdfOffered = false;
    int rangesAsked = 0;
    std::string rangeTitle;
    std::optional<std::string> saveFile;
    std::string proposedName, proposedDirectory, rangeLine1;
    void ShowWarning(const std::string& message, const std::string&) override { warnings.push_back(message); }
    std::optional<pv::read::PageRange> ChoosePageRange(const std::string& title, const std::string& line1,
                                                       const std::string&, int, const pv::read::PageRange&,
                                                       bool pdf) override {
        ++rangesAsked;
        rangeTitle = title;
        rangeLine1 = line1;
        pdfOffered = pdf;
        return range;
    }
    std::optional<std::string> ChooseSaveFile(const std::string&, const std::string& dir, const std::string& name,
                                              const std::string&) override {
        proposedDirectory = dir;
        proposedName = name;
        return saveFile;
    }
    bool OpenDocument(const std::string& path) override {
        documents.push_back(path);
        return opens;
    }
    bool opens = true;
    void OpenBrowser(const std::string& url) override { browsed.push_back(url); }
    void SetBusy(bool on) override { busy = on; }
    bool busy = false;

    // Notes and marks: the loaded note file per panel, the painted ranges, and scripted answers.
    std::map<std::string, std::string> noteFiles;
    std::string noteText;
    std::vector<std::tuple<std::string, bool, int, int, std::string>> painted;  // panel, mark, start, end, colour
    std::pair<int, int> selectionRange{0, 0};
    bool yes = true;
    std::optional<dialogs::ChosenPage> chosenPage;
    bool noteModified = false;
    bool NoteModified(const PanelId&) const override { return noteModified; }
    void LoadNote(const PanelId& p, const std::string& file) override { noteFiles[Key(p)] = file; }
    std::optional<std::pair<std::string, std::string>> SaveNote(const PanelId& p) override {
        return std::make_pair(noteFiles[Key(p)], noteText);
    }
    std::pair<int, int> MarkText(const PanelId& p, std::optional<std::pair<int, int>> r,
                                 const std::string& c) override {
        auto range = r.value_or(selectionRange);
        painted.emplace_back(Key(p), true, range.first, range.second, c);
        return range;
    }
    std::pair<int, int> UnmarkText(const PanelId& p, std::optional<std::pair<int, int>> r) override {
        auto range = r.value_or(selectionRange);
        painted.emplace_back(Key(p), false, range.first, range.second, "");
        return range;
    }
    void ClearMarks(const PanelId& p) override { painted.emplace_back(Key(p), false, -1, -1, "clear"); }
    bool AskYesNo(const PanelId&, const std::string&, const std::string&) override { return yes; }
    std::optional<dialogs::ChosenPage> ShowNoteManager(const PanelId&, const std::string&) override {
        return chosenPage;
    }
    std::optional<dialogs::ChosenPage> ShowMarkManager(const PanelId&, const std::string&) override {
        if (inMarkManager) inMarkManager();
        return chosenPage;
    }
    std::function<void()> inMarkManager;  // what the reader does in the manager

    // Dictionary windows: every window made, in order; a closed one stays listed as closed.
    struct FakeDict : dict::DictWindowRole {
        dict::Kind kind;
        // The callback received from the presenter, through which it learns that the user has
        // closed the window.
        std::function<void()> gone;
        std::string title, input;
        std::vector<std::string> inputs;
        int shown = 0;
        bool closed = false;
        void SetWindowTitle(const std::string& t) override { title = t; }
        // The history is kept beside the current text, so a test can show that a closed window
        // received nothing further.
        void SetInput(const std::string& text) override { input = text, inputs.push_back(text); }
        std::string Input() const override { return input; }
        void ShowAndRaise() override { ++shown; }
        // Just notes the closing and does not call gone, so a presenter that closes a window
        // itself must also forget it by itself.
        void CloseWindow() override { closed = true; }
        // The user closes the window.
        void UserCloses() {
            closed = true;
            gone();
        }
    };
    // Held by pointer so that a window keeps its address while the vector grows; the tests keep
    // references to earlier windows while later ones are made.
    std::vector<std::unique_ptr<FakeDict>> dicts;
    // The view keeps ownership and the presenter gets a plain pointer. As closed windows stay in
    // the list, that pointer never dangles while the view lives.
    dict::DictWindowRole* CreateDictWindow(dict::Kind kind, std::function<void()> gone) override {
        dicts.push_back(std::make_unique<FakeDict>());
        dicts.back()->kind = kind;
        dicts.back()->gone = std::move(gone);
        return dicts.back().get();
    }
};

// The search window as the presenter sees it through its delegate. Opened pages are noted as "code
// volume/page" and searches as "code keywords"; the buddhawaj flag is set by the tests to restrict
// the highlights.
struct FakeSearch : ReadDelegate {
    std::vector<std::string> opened, searched;
    bool buddhawaj = false;
    int closed = 0;
    void OnReadWindowOpenPage(int v, int p, const std::string& code) override {
        opened.push_back(code + " " + std::to_string(v) + "/" + std::to_string(p));
    }
    void OnReadWindowClose(const std::string&, const ReadWindowRole*) override { ++closed; }
    bool SearchingBuddhawaj() const override { return buddhawaj; }
    void BringToFront() override {}
    bool Search(const std::string& keywords, const std::string& code) override {
        searched.push_back(code + " " + keywords);
        return true;
    }
    void NotAvailable(const std::string&) override {}
};

class ReadPresenter : public testing::Test {
protected:
    void SetUp() override {
        test::UseCatalogue(test::DemoRoot(), true);
        std::filesystem::remove_all(test::UserPaths().configDir);
        std::filesystem::create_directories(test::UserPaths().configDir);
        std::filesystem::create_directories(test::UserPaths().root);
        Make("thai");
    }
    void Make(const std::string& code) {
        presenter_ =
            std::make_unique<Presenter>(std::make_unique<pv::read::Model>(code), view_, code, test::UserPaths());
        presenter_->SetDelegate(&search_);
    }
    pv::read::Model& M() { return presenter_->Model(); }
    FakePanel& Main() { return view_.panels["main"]; }
    // Waits for a print or a scans request to end (without a UI thread, its outcome is handled
    // on the worker, before the work counts as ended).
    void FinishWork() {
        for (int i = 0; i < 3000 && presenter_->Export().Working(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_FALSE(presenter_->Export().Working());
        EXPECT_FALSE(view_.busy);
    }
    // The first page of a demo volume with more than one item.
    int PageWithItems(int volume, std::size_t count) {
        for (int page = 1; page <= M().GetTotalPages(volume); ++page)
            if (M().GetItems(volume, page).size() >= count) return page;
        return 0;
    }

    // The order of the members matters: they are destroyed from the last to the first, so the
    // presenter goes while the view and the delegate it was given still exist.
    FakeView view_;
    FakeSearch search_;
    std::unique_ptr<Presenter> presenter_;
};

TEST_F(ReadPresenter, OpensTheSummaryPageAndAPage) {
    ASSERT_TRUE(presenter_->OpenBook(1, 0, {.selectInBookList = true}));
    // Page 0 is the summary: it has no page number to show, cannot be compared, and has nothing
    // before it.
    EXPECT_FALSE(view_.compare);
    EXPECT_FALSE(Main().page);
    EXPECT_FALSE(view_.backward);
    EXPECT_TRUE(view_.forward);
    EXPECT_EQ(Main().text, M().GetPage(1, 0));
    EXPECT_EQ(view_.bookListSelection, 1);
    // The delegate hears of the opened page too, which keeps the search window informed of what is
    // being read.
    EXPECT_EQ(search_.opened, std::vector<std::string>{"thai 1/0"});

    // The keywords are set before the page is opened, because opening is what styles the hits and
    // fills the status field.
    presenter_->SetKeywords(std::string("ธมฺม"));
    ASSERT_TRUE(presenter_->OpenBook(1, 3, {.showBookList = false}));
    EXPECT_TRUE(view_.compare);
    EXPECT_EQ(Main().page, 3);
    EXPECT_EQ(Main().items, M().GetItems(1, 3));
    EXPECT_EQ(Main().slider, 3);
    EXPECT_EQ(Main().sliderMax, M().GetTotalPages(1));
    EXPECT_EQ(Main().formatter, M().GetFormatter(1, 3));
    EXPECT_EQ(view_.status["1"], "คำค้นหาคือ \"ธมฺม\"");
    EXPECT_FALSE(view_.bookList);
    // Every styled keyword range holds the keyword.
    auto text = ToU32(Main().text);
    for (const auto& [start, end, colour, size] : Main().keywords) {
        EXPECT_EQ(ToUtf8(text.substr(std::size_t(start), std::size_t(end - start))), "ธมฺม");
        EXPECT_EQ(colour, "purple");
    }

    // A page past the volume's end opens nothing; a volume without pages says so.
    EXPECT_FALSE(presenter_->OpenBook(1, 99999));
    // The refused page leaves the window where it was, on page 3.
    EXPECT_EQ(presenter_->CurrentPage(), 3);
    EXPECT_FALSE(presenter_->OpenBook(3, 1));
    // Volume 3 has no pages in the demo data, so the panel shows the notice that the database is
    // not finished yet.
    EXPECT_EQ(Main().text, "ฐานข้อมูลยังจัดทำไม่เสร็จ");
}

TEST_F(ReadPresenter, ForwardAndBackwardAtTheEnds) {
    int last = M().GetTotalPages(1);
    presenter_->OpenBook(1, last);
    // On the last page the button is off, and a step forward that arrives all the same does
    // nothing.
    EXPECT_FALSE(view_.forward);
    presenter_->Forward();
    EXPECT_EQ(presenter_->CurrentPage(), last);
    presenter_->Backward();
    EXPECT_EQ(presenter_->CurrentPage(), last - 1);
    EXPECT_TRUE(view_.forward);

    // The first page is asked of the model and not taken to be 1. A step back from it stays there
    // and does not fall through to the summary.
    int first = M().GetFirstPageNumber(1);
    presenter_->OpenBook(1, first);
    presenter_->Backward();
    EXPECT_EQ(presenter_->CurrentPage(), first);
}

// Stepping and closing a compare panel must leave the window's own edition, thai, in place. The
// pali panel is put on its last page, so both the refused step forward and the accepted step back
// can be seen.
TEST_F(ReadPresenter, CompareStepsLeaveTheModelOnTheWindowsEdition) {
    presenter_->OpenBook(1, 2);
    int index = presenter_->AddReadPanel("pali");
    // A separate model of the same edition supplies the expected pages, independent of the
    // presenter's state.
    pv::read::Model pali("pali");
    int last = pali.GetTotalPages(1);
    ASSERT_TRUE(presenter_->OpenAnotherBook("pali", index, 1, last));
    EXPECT_EQ(view_.panels["pali:1"].text, pali.GetPage(1, last));
    presenter_->SetFocus(true, std::string("pali"), index);
    // The buttons describe the focused panel: the pali panel is on its last page, while the main
    // panel on page 2 could still go forward.
    EXPECT_FALSE(view_.forward);
    presenter_->Forward();
    // The pair is volume and page, so second is the page.
    EXPECT_EQ(presenter_->ComparePosition("pali", 1)->second, last);
    EXPECT_EQ(presenter_->Code(), "thai");
    presenter_->Backward();
    EXPECT_EQ(presenter_->ComparePosition("pali", 1)->second, last - 1);

    // Closing the focused compare panel hands the buttons back to the main panel.
    presenter_->CloseComparePanel(std::string("pali"), 1);
    EXPECT_FALSE(presenter_->LastFocus());
    EXPECT_FALSE(view_.panels.count("pali:1"));
    // No edition code means the main panel. The step below then takes it from 2 to 3, showing that
    // the moves in the compare panel did not touch its page.
    presenter_->SetFocus(true, std::nullopt, 1);
    presenter_->Forward();
    EXPECT_EQ(presenter_->CurrentPage(), 3);
    EXPECT_EQ(Main().text, M().GetPage(1, 3));
}

// Two compare panels each keep their own edition and page: a step in one moves neither the other
// nor the main panel, and closing one leaves the other's page, reference and compare choice.
TEST_F(ReadPresenter, ComparePanelsKeepTheirOwnState) {
    ASSERT_GE(Cat().ComparePositionOfCode("thaimc"), 0);
    presenter_->OpenBook(1, 2);
    pv::read::Model& windowModel = presenter_->Model();
    const pv::read::Engine* windowEngine = &windowModel.CurrentEngine();
    int pali = presenter_->AddReadPanel("pali");
    int mc = presenter_->AddReadPanel("thaimc");
    ASSERT_TRUE(presenter_->OpenAnotherBook("pali", pali, 1, 2));
    ASSERT_TRUE(presenter_->OpenAnotherBook("thaimc", mc, 1, 3));
    presenter_->SetFocus(true, std::string("pali"), pali);
    presenter_->Forward();
    EXPECT_EQ(presenter_->ComparePosition("pali", pali), std::make_pair(1, 3));
    EXPECT_EQ(presenter_->ComparePosition("thaimc", mc), std::make_pair(1, 3));
    EXPECT_EQ(presenter_->CurrentPage(), 2);
    // The window's model stays the same object on the window's edition, with the same engine.
    EXPECT_EQ(&presenter_->Model(), &windowModel);
    EXPECT_EQ(windowModel.Code(), "thai");
    EXPECT_EQ(&windowModel.CurrentEngine(), windowEngine);

    pv::read::Model paliModel("pali"), mcModel("thaimc");
    EXPECT_EQ(view_.panels[pv::read::MakeKey("pali", pali)].text, paliModel.GetPage(1, 3));
    EXPECT_EQ(view_.panels[pv::read::MakeKey("thaimc", mc)].text, mcModel.GetPage(1, 3));
    EXPECT_EQ(Main().text, M().GetPage(1, 2));
    EXPECT_EQ(presenter_->GetReference(std::string("thaimc"), mc).rfind(mcModel.GetTitles(1).first, 0), 0u);
    EXPECT_EQ(presenter_->GetReference(std::string("pali"), pali).rfind(paliModel.GetTitles(1).first, 0), 0u);

    presenter_->CloseComparePanel(std::string("thaimc"), mc);
    EXPECT_FALSE(presenter_->ComparePosition("thaimc", mc));
    EXPECT_EQ(presenter_->ComparePosition("pali", pali), std::make_pair(1, 3));
    EXPECT_EQ(view_.compareShown, Cat().ComparePositionOfCode("pali"));
    presenter_->Backward();
    EXPECT_EQ(presenter_->ComparePosition("pali", pali), std::make_pair(1, 2));
    EXPECT_EQ(view_.panels[pv::read::MakeKey("pali", pali)].text, paliModel.GetPage(1, 2));
}

TEST_F(ReadPresenter, CompareToOffersTheItemsAndMapsThroughThePivot) {
    int page = PageWithItems(1, 2);
    ASSERT_GT(page, 0);
    presenter_->OpenBook(1, page);
    auto items = M().GetItems(1, page);
    int position = Cat().ComparePositionOfCode("pali");

    view_.answer = std::nullopt;  // cancel
    presenter_->CompareTo(position);
    ASSERT_EQ(view_.offered.size(), items.size());
    EXPECT_EQ(view_.offered[0], "ข้อที่ " + ArabicToThai(items[0]));
    EXPECT_FALSE(view_.panels.count("pali:1"));

    view_.answer = 1;
    presenter_->CompareTo(position);
    ASSERT_TRUE(view_.panels.count("pali:1"));
    EXPECT_FALSE(view_.bookList);
    auto pivot = M().ConvertToPivot(1, page, items[1]);
    pv::read::Model pali("pali");
    auto there = pali.ConvertFromPivot(pivot.volume, pivot.item, pivot.sub);
    ASSERT_GT(there.volume, 0);
    EXPECT_EQ(presenter_->ComparePosition("pali", 1), std::make_pair(there.volume, there.page));
    EXPECT_EQ(presenter_->Code(), "thai");
    // The book list that the panel hid comes back when it closes.
    presenter_->CloseComparePanel(std::string("pali"), 1);
    EXPECT_TRUE(view_.bookList);
}

TEST_F(ReadPresenter, AReferenceOpensItsPivotPassageInANewPanel) {
    presenter_->OpenBook(1, 2);
    auto items = M().GetItems(1, 3);
    ASSERT_FALSE(items.empty());
    auto pivot = M().ConvertToPivot(1, 3, items.front());
    // A reference already carries pivot numbers, so it is converted only once, into pali. It names
    // no sub number, and the expected place is worked out with 1.
    presenter_->OnLinkToReference("pali", pivot.volume, pivot.item);
    pv::read::Model pali("pali");
    auto there = pali.ConvertFromPivot(pivot.volume, pivot.item, 1);
    EXPECT_EQ(presenter_->ComparePosition("pali", 1), std::make_pair(there.volume, there.page));
    // A reference without a position leaves its new panel empty.
    presenter_->OnLinkToReference("romanct", 99, 1);
    EXPECT_TRUE(view_.panels.count("romanct:1"));
    EXPECT_FALSE(presenter_->ComparePosition("romanct", 1));
    EXPECT_EQ(presenter_->Code(), "thai");
}

TEST_F(ReadPresenter, MahachulaComparesItsFirstItemWithoutAsking) {
    Make("thaimc");
    // Two items, so that the choice would come up for the thai edition. No answer is scripted
    // here: had the presenter asked, it would have got a cancel and opened no panel.
    int page = PageWithItems(1, 2);
    ASSERT_GT(page, 0);
    presenter_->OpenBook(1, page);
    presenter_->CompareTo(Cat().ComparePositionOfCode("pali"));
    EXPECT_TRUE(view_.offered.empty());
    EXPECT_TRUE(view_.panels.count("pali:1"));
}

TEST_F(ReadPresenter, JumpsByPageAndItem) {
    presenter_->OpenBook(1, 2);
    presenter_->JumpToPage(5);
    EXPECT_EQ(presenter_->CurrentPage(), 5);
    // A jump past the end lands on the volume's first page, unlike OpenBook, which refuses such a
    // page and stays.
    presenter_->JumpToPage(99999);
    EXPECT_EQ(presenter_->CurrentPage(), M().GetFirstPageNumber(1));

    auto items = M().GetItems(1, 4);
    ASSERT_FALSE(items.empty());
    // Thai digits are accepted as well as Arabic ones. The expected page is asked of the model and
    // not taken to be 4, since an item seen on page 4 may have begun earlier.
    presenter_->JumpToItem(ArabicToThai(items.back()));
    EXPECT_EQ(presenter_->CurrentPage(), M().ConvertItemToPage(1, items.back(), 1));
    presenter_->JumpToItem(std::to_string(items.back()) + ".1");
    EXPECT_EQ(presenter_->CurrentPage(), M().ConvertItemToPage(1, items.back(), 1));
    // Text that is no item number ends on page 0, the summary.
    presenter_->JumpToItem("abc");
    EXPECT_EQ(presenter_->CurrentPage(), 0);
}

TEST_F(ReadPresenter, ReferenceCopyAndSearchOfTheFocusedPanel) {
    int page = PageWithItems(1, 2);
    presenter_->OpenBook(1, page);
    auto items = M().GetItems(1, page);
    auto [title, subtitle] = M().GetTitles(1);
    std::string reference = presenter_->GetReference(std::nullopt, 1);
    EXPECT_EQ(reference, title + "  " + (subtitle.empty() ? "" : subtitle + "  ") + Tr("Page") + " " +
                             ArabicToThai(page) + "  " + Tr("Item") + " " + ArabicToThai(items.front()) + " - " +
                             ArabicToThai(items.back()));

    Main().selection = "  ธมฺโม\nอื่น ";
    presenter_->CopyReference();
    ASSERT_EQ(view_.copied.size(), 1u);
    EXPECT_EQ(view_.copied[0], "  ธมฺโม\nอื่น \n\n\n" + reference);
    presenter_->SearchSelection();
    EXPECT_EQ(search_.searched, std::vector<std::string>{"thai ธมฺโม\nอื่น"});
    presenter_->SearchSelection(std::string("   "));
    EXPECT_EQ(search_.searched.size(), 1u);

    presenter_->HandleTextSelection("  ธมฺโม\nอื่น ", std::nullopt, 1);
    EXPECT_EQ(view_.status["0"], "คำที่เลือกคือ \"ธมฺโม\"");

    // The copy leaves in standard letters, whatever forms the page shows.
    Main().selection = "ป\uF700ม\uF711";
    presenter_->CopyReference();
    ASSERT_EQ(view_.copied.size(), 2u);
    EXPECT_EQ(view_.copied[1], "ปฐมํ\n\n\n" + ToStandardLetters(reference));

    // A compare panel without a position copies nothing.
    int index = presenter_->AddReadPanel("pali");
    presenter_->SetFocus(true, std::string("pali"), index);
    presenter_->CopyReference(std::string("x"));
    EXPECT_EQ(view_.copied.size(), 2u);
}

TEST_F(ReadPresenter, ReferencesInTheJumpFieldsAndCitationsOfThePage) {
    // The demo set has no citation tables: the Siam Rath form works, the other schemes say why.
    Make("pali");
    int page = PageWithItems(1, 1);
    ASSERT_GT(page, 0);
    presenter_->OpenBook(1, 1);
    presenter_->JumpToTypedPage("เล่ม ๑ หน้า " + ArabicToThai(page));
    EXPECT_EQ(presenter_->CurrentPage(), page);
    EXPECT_EQ(Main().page, page);
    // The status bar shows the page's citations, and again when a selection is let go.
    const std::string citation = view_.status["0"];
    EXPECT_TRUE(citation.starts_with("วิ.มหา. (บาลี) ๑/")) << citation;
    EXPECT_TRUE(citation.ends_with("/" + ArabicToThai(page))) << citation;
    presenter_->HandleTextSelection("ธมฺโม", std::nullopt, 1);
    presenter_->HandleTextSelection("", std::nullopt, 1);
    EXPECT_EQ(view_.status["0"], citation);

    // Wrong references open nothing and say which part is wrong.
    const std::pair<const char*, const char*> wrong[] = {
        {"ม.มู. ๙๙/๑/๑", "99"}, {"1/1/99999", "99999"}, {"M i 56", "M i 56"}};
    for (const auto& [typed, part] : wrong) {
        presenter_->JumpToTypedPage(typed);
        EXPECT_EQ(presenter_->CurrentPage(), page) << typed;
        EXPECT_TRUE(view_.status["0"].starts_with("ไปที่อ้างอิงไม่ได้: ")) << view_.status["0"];
        EXPECT_NE(view_.status["0"].find(part), std::string::npos) << view_.status["0"];
    }
    // The item field takes a reference too; an item number stays an item.
    presenter_->JumpToItem("1/" + std::to_string(M().GetItems(1, page).front()) + "/" +
                           std::to_string(page - 1 > 0 ? page - 1 : 1));
    EXPECT_EQ(presenter_->CurrentPage(), page - 1 > 0 ? page - 1 : 1);

    // Copy citation as: the citation, then the selection or, without one, the page.
    presenter_->OpenBook(1, page);
    Main().selection = "ธมฺโม";
    presenter_->CopyCitationAs(pv::cite::Scheme::SiamRath);
    ASSERT_EQ(view_.copied.size(), 1u);
    EXPECT_EQ(view_.copied[0], view_.status["0"] + "\nธมฺโม");
    Main().selection = "";
    presenter_->CopyCitationAs(pv::cite::Scheme::SiamRath);
    ASSERT_EQ(view_.copied.size(), 2u);
    EXPECT_EQ(view_.copied[1], ToStandardLetters(view_.status["0"] + "\n" + M().GetPage(1, page)));
    presenter_->CopyCitationAs(pv::cite::Scheme::Pts);
    EXPECT_EQ(view_.copied.size(), 2u);
    EXPECT_EQ(view_.status["0"], "หน้านี้ไม่มีอ้างอิงแบบ pts");
}

// Finds a page with an eh1 range and makes the start of that range the keyword, so at least one
// hit is certain to lie inside it. The same page is then opened with the restriction on and off.
TEST_F(ReadPresenter, BuddhasWordsRestrictHighlights) {
    Make("thaidv");
    // A page with an eh1 range and the first word inside it.
    for (int page = 1; page <= M().GetTotalPages(1); ++page) {
        auto formatter = M().GetFormatter(1, page);
        auto at = formatter.find("eh1|");
        if (at == std::string::npos) continue;
        // The four characters of "eh1|" are skipped, and stoi stops by itself at the next bar:
        // "eh1|5|10" gives 5.
        int start = std::stoi(formatter.substr(at + 4));
        auto text = ToU32(M().GetPage(1, page));
        std::string word = ToUtf8(text.substr(std::size_t(start), 3));
        presenter_->SetKeywords(word);
        search_.buddhawaj = true;
        presenter_->OpenBook(1, page);
        ASSERT_FALSE(Main().keywords.empty());
        // Inside eh1 a hit is drawn at 1.2 times the base of 20, so 24 marks it as lying there; a
        // hit in plain text would be 20.
        for (const auto& hit : Main().keywords) EXPECT_EQ(std::get<3>(hit), 24);  // every hit inside eh1
        search_.buddhawaj = false;
        presenter_->OpenBook(1, page);
        EXPECT_GE(Main().keywords.size(), 1u);
        return;
    }
    GTEST_SKIP() << "no eh1 range in the demo thaidv volume 1";
}

TEST_F(ReadPresenter, TypedJumpsAndFind) {
    presenter_->OpenBook(1, 1);
    auto type = [&](std::u32string keys, std::optional<std::string> code = std::nullopt) {
        for (char32_t c : keys) presenter_->ProcessKeyCommand({int(c), false, false, false}, code, 1);
    };
    // The digits as typed on a Latin and on a Thai keyboard layout.
    auto latin = [](int n) { return ToU32(std::to_string(n)); };
    auto thai = [](int n) {
        const std::u32string row = U"ใๅ/_ภถุึคต";
        std::u32string keys;
        for (char c : std::to_string(n)) keys += row[std::size_t(c - '0')];
        return keys;
    };
    int last = M().GetTotalPages(1);
    ASSERT_GE(last, 3);
    type(latin(last) + U"p");
    EXPECT_EQ(presenter_->CurrentPage(), last);
    type(thai(last - 1) + U"ย");
    EXPECT_EQ(presenter_->CurrentPage(), last - 1);
    type(U"p");  // an empty jump does nothing
    EXPECT_EQ(presenter_->CurrentPage(), last - 1);
    type(U"2v");
    EXPECT_EQ(presenter_->CurrentVolume(), 2);
    EXPECT_EQ(presenter_->CurrentPage(), 1);
    // A volume the edition lacks: the page stays, and the status says which volumes there are.
    type(U"99v");
    EXPECT_EQ(presenter_->CurrentVolume(), 2);
    EXPECT_EQ(presenter_->CurrentPage(), 1);
    int lastVolume = 1;
    for (int volume = 2; volume <= 120; ++volume)
        if (M().GetTotalPages(volume) > 0) lastVolume = volume;
    EXPECT_EQ(view_.status["0"], "เล่มที่ ๙๙ ไม่มีในฉบับนี้ ฉบับนี้มีเล่มที่ ๑ ถึง " + ArabicToThai(lastVolume));
    presenter_->OpenBook(1, 1);

    // Three finds down a page with two hits: first, second, the end; a fourth starts again.
    std::string content = "ab word cd word ef";
    for (int i = 0; i < 4; ++i) presenter_->DoFind(std::nullopt, 1, "word", content, DOWN);
    EXPECT_EQ(view_.selections, (std::vector<std::pair<int, int>>{{3, 7}, {11, 15}, {3, 7}}));
    EXPECT_EQ(view_.infos, std::vector<std::string>{"การค้นหาสิ้นสุดแล้ว"});
    // Another word that the page lacks, right after a found one, is not found: the end of the
    // search belongs to a word that was found.
    presenter_->DoFind(std::nullopt, 1, "word", content, DOWN);
    presenter_->DoFind(std::nullopt, 1, "none", content, DOWN);
    EXPECT_EQ(view_.infos.back(), "ไม่พบคำที่ค้นหา");
    presenter_->OpenBook(1, 1);  // a new page starts at its top
    presenter_->DoFind(std::nullopt, 1, "none", content, DOWN);
    EXPECT_EQ(view_.infos.back(), "ไม่พบคำที่ค้นหา");
    presenter_->ProcessKeyCommand({'f', true, false, false}, std::nullopt, 1);
    EXPECT_EQ(view_.findText, "none");  // the dialog opens with the last text

    // F3 goes on with the last text without the dialog, up as well as down.
    presenter_->OpenBook(1, 1);
    view_.selections.clear();
    presenter_->DoFind(std::nullopt, 1, "word", content, DOWN);
    presenter_->FindNext(std::nullopt, 1, content, DOWN);
    presenter_->FindNext(std::nullopt, 1, content, UP);
    EXPECT_EQ(view_.selections, (std::vector<std::pair<int, int>>{{3, 7}, {11, 15}, {3, 7}}));
}

// Taking the marks off a page (clearing them, or the marks manager closing) draws its hits and
// formatting again: the colours under the marks are the page's, not plain text.
TEST_F(ReadPresenter, MarksTakenOffLeaveTheHitsAndFormatting) {
    presenter_->SetKeywords(std::string("ธมฺม"));
    int page = 1;
    while (page < M().GetTotalPages(1) && M().GetPage(1, page).find("ธมฺม") == std::string::npos) ++page;
    ASSERT_TRUE(presenter_->OpenBook(1, page));
    const auto hits = Main().keywords;
    ASSERT_FALSE(hits.empty());
    const std::optional<std::string> main;
    for (auto takeOff : std::initializer_list<std::function<void()>>{
             [&] { presenter_->Marks().ClearMarkedText(main, 1); }, [&] { presenter_->Marks().ShowMarkManager(); }}) {
        view_.selectionRange = {2, 9};
        presenter_->Marks().MarkText(main, 1, true, "#99CCFF");
        presenter_->Marks().SaveMarkedText(main, 1);
        Main().keywords.clear();
        Main().formatter = "stale";
        view_.yes = true;
        takeOff();
        EXPECT_EQ(Main().keywords, hits);
        EXPECT_NE(Main().formatter, "stale");
    }
}

TEST_F(ReadPresenter, FontStepsStoreTheSizeAndKeepTheHighlights) {
    presenter_->SetKeywords(std::string("ธมฺม"));
    int page = 1;
    while (page < M().GetTotalPages(1) && M().GetPage(1, page).find("ธมฺม") == std::string::npos) ++page;
    presenter_->OpenBook(1, page);
    ASSERT_FALSE(Main().keywords.empty());
    for (int i = 0; i < 3; ++i) presenter_->ProcessKeyCommand({'+', false, false, false}, std::nullopt, 1);
    auto stored = LoadFontSpec(test::UserPaths().readFont, "thai");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->pointSize, 17);
    EXPECT_EQ(view_.fonts["main"].pointSize, 17);
    ASSERT_FALSE(Main().keywords.empty());
    EXPECT_EQ(std::get<3>(Main().keywords.back()), 17);  // highlighted again at the new size

    // The focused compare panel's edition gets its own stored font; no step below one point.
    int index = presenter_->AddReadPanel("pali");
    presenter_->SetFocus(true, std::string("pali"), index);
    SaveFontSpec({"Loma", 70, 90, 400, MIN_FONT_POINT_SIZE}, test::UserPaths().readFont, "pali");
    presenter_->DecreaseFontSize();
    EXPECT_EQ(LoadFontSpec(test::UserPaths().readFont, "pali")->pointSize, MIN_FONT_POINT_SIZE);
    view_.chosenFont = FontSpec{"Loma", 70, 90, 400, 30};
    presenter_->ShowFontDialog(Presenter::FontTarget::Read);
    EXPECT_EQ(LoadFontSpec(test::UserPaths().readFont, "pali")->pointSize, 30);
    EXPECT_EQ(view_.fonts["pali:1"].pointSize, 30);
    presenter_->ShowFontDialog(Presenter::FontTarget::Book);
    EXPECT_EQ(LoadFontSpec(test::UserPaths().bookFont, "thai")->pointSize, 30);
    EXPECT_EQ(LoadFontSpec(test::UserPaths().readFont, "thai")->pointSize, 17);
}

TEST_F(ReadPresenter, PrintAndSaveThePagesOfTheFocusedPanel) {
    presenter_->OpenBook(1, 2);
    int index = presenter_->AddReadPanel("pali");
    presenter_->OpenAnotherBook("pali", index, 1, 3);
    presenter_->SetFocus(true, std::string("pali"), index);

    // Saving pages 3 down to 2 of the pali panel as text, with separators.
    test::TempDir dir;
    view_.range = pv::read::PageRange{2, 1, true, false};
    view_.saveFile = (dir / "saved.txt").string();
    presenter_->Export().ShowSaveDialog();
    EXPECT_EQ(view_.rangeTitle, "โปรดเลือกหน้าที่ต้องการบันทึก");
    EXPECT_TRUE(view_.pdfOffered);  // pali has its scans
    EXPECT_EQ(view_.proposedName, "pali_volumn-01_page-0003-0002");
    pv::read::Model pali("pali");
    auto [title, subtitle] = pali.GetTitles(1);
    EXPECT_EQ(test::ReadText(dir / "saved.txt"),
              pv::read::BuildSavedText(title, subtitle, {{3, pali.GetPage(1, 3)}, {2, pali.GetPage(1, 2)}}, true));
    EXPECT_EQ(presenter_->Export().SaveDirectory(), dir.Path().string());
    EXPECT_EQ(presenter_->Code(), "thai");

    // The scans service unreachable: nothing is shown, and the model is back on its edition.
    view_.range = pv::read::PageRange{2, 1, false, true};
    presenter_->Export().ShowSaveDialog();
    FinishWork();
    EXPECT_TRUE(view_.warnings.empty());
    EXPECT_TRUE(view_.browsed.empty());
    EXPECT_EQ(presenter_->Code(), "thai");

    // Printing the main panel's page makes printing.pdf and opens it.
    presenter_->SetFocus(true, std::nullopt, 1);
    view_.range = pv::read::PageRange{1, 1, false, false};
    presenter_->Export().ShowPrintDialog();
    FinishWork();
    EXPECT_EQ(view_.rangeTitle, "โปรดเลือกหน้าที่ต้องการพิมพ์");
    EXPECT_FALSE(view_.pdfOffered);
    if (std::system("command -v weasyprint >/dev/null 2>&1") != 0) GTEST_SKIP() << "weasyprint is not installed";
    ASSERT_EQ(view_.documents.size(), 1u);
    EXPECT_EQ(view_.documents[0], (test::UserPaths().root / "printing.pdf").string());
    EXPECT_EQ(test::ReadText(test::UserPaths().root / "printing.pdf").substr(0, 4), "%PDF");
}

// Printing where no program opens PDF files says where the file is and offers a copy; without
// the converter it says so. Both act on the panel used last, also without focus events.
TEST_F(ReadPresenter, PrintWithoutViewerOrConverterTellsTheReader) {
    presenter_->OpenBook(1, 2);
    int index = presenter_->AddReadPanel("pali");
    presenter_->OpenAnotherBook("pali", index, 1, 3);
    presenter_->OpenBook(1, 4);  // the main panel used last
    view_.range = pv::read::PageRange{3, 3, false, false};
    const auto pdf = test::UserPaths().root / "printing.pdf";
    test::TempDir dir;
    if (std::system("command -v weasyprint >/dev/null 2>&1") == 0) {
        view_.opens = false;
        view_.yes = true;
        view_.saveFile = (dir / "kept.pdf").string();
        presenter_->Export().ShowPrintDialog();
        FinishWork();
        EXPECT_EQ(view_.rangeTitle, "โปรดเลือกหน้าที่ต้องการพิมพ์");
        EXPECT_EQ(view_.rangeLine1, M().GetTitles(1).first);  // the main panel's edition
        ASSERT_EQ(view_.documents.size(), 1u);
        EXPECT_EQ(view_.proposedName, "printing.pdf");
        EXPECT_EQ(test::ReadText(pdf).substr(0, 4), "%PDF");
        EXPECT_EQ(test::ReadText(dir / "kept.pdf"), test::ReadText(pdf));
        EXPECT_EQ(presenter_->Export().SaveDirectory(), dir.Path().string());
    }
    // The converter missing: a Thai message, no document.
    const char* path = std::getenv("PATH");
    std::string saved = path ? path : "";
    setenv("PATH", dir.Path().string().c_str(), 1);
    std::size_t documents = view_.documents.size();
    presenter_->Export().ShowPrintDialog();
    FinishWork();
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(view_.documents.size(), documents);
    ASSERT_FALSE(view_.warnings.empty());
    EXPECT_NE(view_.warnings.back().find("ไม่พบโปรแกรมแปลงเอกสารเป็นไฟล์ PDF"), std::string::npos);
    EXPECT_EQ(presenter_->Code(), "thai");
}

// The conversion runs off the UI thread: the window waits, busy, for its outcome; pressing print
// again meanwhile starts nothing; a window closed before the outcome arrives is left alone.
TEST_F(ReadPresenter, PrintWaitsOffTheUiThreadAndSurvivesTheWindowClosing) {
    test::UiQueue queue;
    test::TempDir dir;  // no converter on this PATH: the conversion fails at once
    struct Restore {
        std::string path;
        ~Restore() {
            setenv("PATH", path.c_str(), 1);
            SetUiPoster({});
        }
    } restore{std::getenv("PATH") ? std::getenv("PATH") : ""};
    SetUiPoster([&](std::function<void()> call) { queue.Post(std::move(call)); });
    setenv("PATH", dir.Path().string().c_str(), 1);
    presenter_->OpenBook(1, 2);
    view_.range = pv::read::PageRange{1, 1, false, false};

    presenter_->Export().ShowPrintDialog();
    EXPECT_TRUE(view_.busy);
    presenter_->Export().ShowPrintDialog();
    EXPECT_EQ(view_.rangesAsked, 1);
    ASSERT_TRUE(queue.RunUntil([&] { return !view_.warnings.empty(); }));
    EXPECT_FALSE(view_.busy);
    EXPECT_EQ(view_.warnings.size(), 1u);
    presenter_->Export().ShowPrintDialog();  // printing again once it has ended
    EXPECT_EQ(view_.rangesAsked, 2);

    presenter_.reset();  // the window closes before the outcome arrives
    EXPECT_TRUE(pv::read::PageExportWorkers().WaitIdle(std::chrono::seconds(20)));
    for (auto& call : queue.Take()) call();
    EXPECT_EQ(view_.warnings.size(), 1u);
}

// The compare choice shows the window's state, and the jump fields the main panel's page.
TEST_F(ReadPresenter, CompareChoiceAndJumpFieldsFollowTheWindow) {
    int page = PageWithItems(1, 2);
    ASSERT_GT(page, 0);
    presenter_->OpenBook(1, page);
    // The item field takes the first of the page's items, while the labels and references give the
    // whole range.
    EXPECT_EQ(view_.jumpFields, std::make_pair(std::optional<int>(page), std::optional<int>(M().GetItems(1, page)[0])));
    presenter_->OpenBook(1, 0);
    // The summary has no page number, so the field is emptied and does not keep the old one.
    EXPECT_EQ(view_.jumpFields.first, std::nullopt);
    presenter_->OpenBook(1, page);

    int position = Cat().ComparePositionOfCode("pali");
    view_.compareShown = position;  // as the drop-down shows the user's choice
    view_.answer = std::nullopt;    // cancel the item choice
    presenter_->CompareTo(position);
    // The drop-down had already moved to the user's choice, so a cancelled comparison must set it
    // back to showing none.
    EXPECT_EQ(view_.compareShown, std::nullopt);
    view_.answer = 0;
    presenter_->CompareTo(position);
    EXPECT_EQ(view_.compareShown, position);
    presenter_->CloseComparePanel(std::string("pali"), 1);
    // The last compare panel is gone, so nothing is being compared.
    EXPECT_EQ(view_.compareShown, std::nullopt);
}

TEST_F(ReadPresenter, ABrokenDatabaseShowsAMessage) {
    test::TempDir root;
    // The tables are dropped in a copy, as the demo data is shared with the other tests.
    std::filesystem::copy(test::DemoRoot() / "resources", root / "resources", std::filesystem::copy_options::recursive);
    {
        // The connection lives in this inner block, so it is closed before the presenter opens the
        // same file.
        SQLite::Database db((root / "resources" / "thai.sqlite").string(), SQLite::OPEN_READWRITE);
        for (auto& table : std::vector<std::string>{"main", "thai"}) db.exec("DROP TABLE IF EXISTS \"" + table + "\"");
    }
    // The catalogue must point at the damaged copy before Make builds a model, since the fixture's
    // presenter was made over the intact data.
    test::UseCatalogue(root.Path(), true);
    Make("thai");
    EXPECT_FALSE(presenter_->OpenBook(1, 1));
    // One message for one failed opening, and no exception reaches the caller.
    ASSERT_EQ(view_.errors.size(), 1u);
    EXPECT_EQ(presenter_->Code(), "thai");
}

class ReadPresenterAnnotations : public ReadPresenter {
protected:
    void SetUp() override {
        ReadPresenter::SetUp();
        std::filesystem::remove_all(test::UserPaths().notesDir);
        std::filesystem::remove_all(test::UserPaths().marksDir);
        std::filesystem::remove(test::UserPaths().noteDb);
    }
    std::vector<std::tuple<std::string, bool, int, int, std::string>> TakePainted() {
        auto painted = view_.painted;
        view_.painted.clear();
        return painted;
    }
    using Painted = std::vector<std::tuple<std::string, bool, int, int, std::string>>;
};

TEST_F(ReadPresenterAnnotations, MarksAreKeptOnlyWhenSavedAndReplayedOnTheirPage) {
    const std::optional<std::string> main;
    ASSERT_TRUE(presenter_->OpenBook(1, 3));
    EXPECT_TRUE(TakePainted().empty());
    EXPECT_FALSE(presenter_->Marks().HasMarkText(main, 1));
    view_.selectionRange = {2, 9};
    presenter_->Marks().MarkText(main, 1, true, "#99CCFF");
    view_.selectionRange = {4, 6};
    presenter_->Marks().UnmarkText(main, 1);
    EXPECT_TRUE(presenter_->Marks().HasMarkText(main, 1));
    EXPECT_FALSE(presenter_->Marks().HasSavedMark(main, 1));
    auto file = annotations::MarkFilePath(test::UserPaths().marksDir, "thai", 1, 3);
    EXPECT_FALSE(std::filesystem::exists(file));

    presenter_->Marks().SaveMarkedText(main, 1);
    ASSERT_TRUE(presenter_->Marks().HasSavedMark(main, 1));
    annotations::MarkSteps saved{{true, 2, 9, "#99CCFF"}, {false, 4, 6, "yellow"}};
    EXPECT_EQ(annotations::LoadMarkSteps(file), saved);

    // A mark made after the save is gone once the page is left.
    view_.selectionRange = {20, 30};
    presenter_->Marks().MarkText(main, 1);
    presenter_->Forward();
    presenter_->Backward();
    EXPECT_EQ(TakePainted(), (Painted{{"main", true, 2, 9, "#99CCFF"},
                                      {"main", false, 4, 6, ""},
                                      {"main", true, 20, 30, "yellow"},
                                      {"main", true, 2, 9, "#99CCFF"},
                                      {"main", false, 4, 6, ""}}));

    // Clearing asks first; then the file goes.
    view_.yes = false;
    presenter_->Marks().ClearMarkedText(main, 1);
    EXPECT_TRUE(presenter_->Marks().HasSavedMark(main, 1));
    view_.yes = true;
    presenter_->Marks().ClearMarkedText(main, 1);
    EXPECT_FALSE(presenter_->Marks().HasSavedMark(main, 1));
    EXPECT_FALSE(presenter_->Marks().HasMarkText(main, 1));
    EXPECT_EQ(TakePainted(), (Painted{{"main", false, -1, -1, "clear"}}));

    // A mark deleted in the marks manager leaves the page on screen when the manager closes.
    view_.selectionRange = {2, 9};
    presenter_->Marks().MarkText(main, 1, true, "#99CCFF");
    presenter_->Marks().SaveMarkedText(main, 1);
    TakePainted();
    view_.inMarkManager = [&file] { std::filesystem::remove(file); };
    presenter_->Marks().ShowMarkManager();
    EXPECT_EQ(TakePainted(), (Painted{{"main", false, -1, -1, "clear"}}));
    EXPECT_FALSE(presenter_->Marks().HasMarkText(main, 1));
}

TEST_F(ReadPresenterAnnotations, ComparePanelsKeepTheirOwnEditionsMarks) {
    ASSERT_TRUE(presenter_->OpenBook(1, 3));
    int index = presenter_->AddReadPanel("pali");
    // Without a page, a compare panel neither marks nor saves.
    presenter_->Marks().MarkText(std::string("pali"), index);
    presenter_->Marks().SaveMarkedText(std::string("pali"), index);
    EXPECT_TRUE(TakePainted().empty());
    EXPECT_FALSE(presenter_->Marks().HasSavedMark(std::string("pali"), index));

    ASSERT_TRUE(presenter_->OpenAnotherBook("pali", index, 1, 2));
    view_.selectionRange = {1, 3};
    presenter_->Marks().MarkText(std::string("pali"), index);
    presenter_->Marks().SaveMarkedText(std::string("pali"), index);
    EXPECT_TRUE(std::filesystem::exists(annotations::MarkFilePath(test::UserPaths().marksDir, "pali", 1, 2)));
    EXPECT_FALSE(presenter_->Marks().HasMarkText(std::nullopt, 1));
    EXPECT_EQ(view_.noteFiles[pv::read::MakeKey("pali", index)],
              annotations::NoteFilePath(test::UserPaths().notesDir, "pali", 1, 2).string());
}

TEST_F(ReadPresenterAnnotations, SavedNotesAreMirroredAndAnEmptyNoteIsRemoved) {
    const std::optional<std::string> main;
    ASSERT_TRUE(presenter_->OpenBook(2, 4));
    auto file = annotations::NoteFilePath(test::UserPaths().notesDir, "thai", 2, 4).string();
    EXPECT_EQ(view_.noteFiles["main"], file);
    EXPECT_TRUE(std::filesystem::is_directory(test::UserPaths().notesDir / "thai"));
    annotations::NoteStore store(test::UserPaths().noteDb);
    view_.noteText = "a note";
    presenter_->Notes().SaveNoteText(main, 1);
    view_.noteText = "a better note";
    presenter_->Notes().SaveNoteText(main, 1);
    auto rows = store.GetNotes("thai");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text, "a better note");
    EXPECT_EQ(rows[0].filename, file);
    EXPECT_EQ(std::make_pair(rows[0].volume, rows[0].page), std::make_pair(2, 4));
    view_.noteText = "";
    presenter_->Notes().SaveNoteText(main, 1);
    EXPECT_TRUE(store.GetNotes(std::nullopt).empty());
}

TEST_F(ReadPresenterAnnotations, UnsavedNoteEditsAreKeptWithTheirPage) {
    ASSERT_TRUE(presenter_->OpenBook(1, 3));
    annotations::NoteStore store(test::UserPaths().noteDb);
    // Turning the page saves the typed note to the page it was typed on.
    view_.noteModified = true;
    view_.noteText = "typed on page 3";
    presenter_->Forward();
    view_.noteModified = false;
    auto row = store.Find(1, 3, "thai");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text, "typed on page 3");
    EXPECT_FALSE(store.Find(1, 4, "thai"));
    // So does closing a compare panel, and the window.
    int index = presenter_->AddReadPanel("pali");
    ASSERT_TRUE(presenter_->OpenAnotherBook("pali", index, 1, 2));
    view_.noteModified = true;
    view_.noteText = "typed in the comparison";
    presenter_->CloseComparePanel(std::string("pali"), index);
    ASSERT_TRUE(store.Find(1, 2, "pali"));
    EXPECT_EQ(store.Find(1, 2, "pali")->text, "typed in the comparison");
    view_.noteText = "typed before closing";
    presenter_->Close();
    EXPECT_EQ(store.Find(1, 4, "thai")->text, "typed before closing");
}

TEST_F(ReadPresenterAnnotations, APageChosenInTheManagersOpensInTheFocusedPanel) {
    ASSERT_TRUE(presenter_->OpenBook(1, 3));
    view_.chosenPage = dialogs::ChosenPage{2, 5, "thai"};
    presenter_->Notes().ShowNotesManager();
    EXPECT_EQ(presenter_->CurrentVolume(), 2);
    EXPECT_EQ(presenter_->CurrentPage(), 5);
    EXPECT_EQ(view_.bookListSelection, 2);

    int index = presenter_->AddReadPanel("pali");
    ASSERT_TRUE(presenter_->OpenAnotherBook("pali", index, 1, 2));
    presenter_->SetFocus(true, std::string("pali"), index);
    view_.chosenPage = dialogs::ChosenPage{1, 4, "pali"};
    presenter_->Marks().ShowMarkManager();
    EXPECT_EQ(presenter_->ComparePosition("pali", index), std::make_pair(1, 4));
    EXPECT_EQ(presenter_->CurrentPage(), 5);
    // Cancel changes nothing.
    view_.chosenPage.reset();
    presenter_->Marks().ShowMarkManager();
    EXPECT_EQ(presenter_->ComparePosition("pali", index), std::make_pair(1, 4));
}

TEST_F(ReadPresenter, DictionariesStartWithAndFollowTheSelection) {
    presenter_->OpenBook(1, 1);
    int index = presenter_->AddReadPanel("pali");
    presenter_->SetFocus(true, std::string("pali"), index);
    view_.panels[pv::read::MakeKey("pali", index)].selection = "  ธมฺโม \n ทุติยา\n";
    Main().selection = "main text";

    // The focused compare panel's selection, first line, trimmed; the window titled and shown.
    presenter_->Dicts().OpenPaliDict();
    ASSERT_EQ(view_.dicts.size(), 1u);
    auto& pali = *view_.dicts[0];
    EXPECT_EQ(pali.kind, dict::Kind::PaliThai);
    EXPECT_EQ(pali.title, "พจนานุกรม บาลี-ไทย");
    EXPECT_EQ(pali.input, "ธมฺโม");
    EXPECT_EQ(pali.shown, 1);

    // Opening it again shows the same window with the new selection; the main panel's when it
    // has the focus.
    presenter_->SetFocus(true, std::nullopt, 1);
    presenter_->Dicts().OpenPaliDict();
    EXPECT_EQ(view_.dicts.size(), 1u);
    EXPECT_EQ(pali.shown, 2);
    EXPECT_EQ(pali.input, "main text");
    presenter_->Dicts().OpenEnglishDict();
    ASSERT_EQ(view_.dicts.size(), 2u);
    auto& english = *view_.dicts[1];
    EXPECT_EQ(english.title, "Pali-English Dictionary (พจนานุกรม บาลี-อังกฤษ)");

    // Later selections go to every open window; an empty one empties their search boxes.
    presenter_->HandleTextSelection("\tdhammo\r\nnext", std::string("pali"), index);
    EXPECT_EQ(pali.input, "dhammo");
    EXPECT_EQ(english.input, "dhammo");
    presenter_->HandleTextSelection("  ", std::nullopt, 1);
    EXPECT_EQ(pali.input, "");
    EXPECT_EQ(english.input, "");

    // A window the user closes is forgotten: it gets no more selections, and opening makes a new one.
    english.UserCloses();
    presenter_->HandleTextSelection("sati", std::nullopt, 1);
    EXPECT_EQ(english.inputs.back(), "");
    EXPECT_EQ(pali.input, "sati");
    presenter_->Dicts().OpenEnglishDict();
    ASSERT_EQ(view_.dicts.size(), 3u);
    EXPECT_EQ(view_.dicts[2]->input, "main text");
}

TEST_F(ReadPresenter, ComparisonNotesAndMarksCloseTheDictionaries) {
    presenter_->OpenBook(1, PageWithItems(1, 1));
    const std::function<void()> steps[] = {
        [this] {
            view_.answer = std::nullopt;
            presenter_->CompareTo(Cat().ComparePositionOfCode("pali"));
        },
        [this] { presenter_->Notes().ShowNotesManager(); },
        [this] { presenter_->Marks().ShowMarkManager(); },
    };
    for (const auto& step : steps) {
        const std::size_t first = view_.dicts.size();
        presenter_->Dicts().OpenPaliDict();
        presenter_->Dicts().OpenThaiDict();
        presenter_->Dicts().OpenEnglishDict();
        ASSERT_EQ(view_.dicts.size(), first + 3);
        step();
        for (std::size_t i = first; i < first + 3; ++i) EXPECT_TRUE(view_.dicts[i]->closed);
        // Closed windows are forgotten: selections reach none of them, and each opens anew.
        presenter_->HandleTextSelection("x", std::nullopt, 1);
        for (std::size_t i = first; i < first + 3; ++i) EXPECT_NE(view_.dicts[i]->input, "x");
        presenter_->Dicts().OpenThaiDict();
        ASSERT_EQ(view_.dicts.size(), first + 4);
        view_.dicts.back()->UserCloses();
    }
}

}  // namespace
}  // namespace pv::ui::read

namespace pv::ui::read {
namespace {

// The code point range of the first `word` in `text`, from `from` on.
std::pair<int, int> WordRange(const std::string& text, const std::string& word, std::size_t from = 0) {
    std::u32string u = ToU32(text), w = ToU32(word);
    auto at = u.find(w, from);
    if (at == std::u32string::npos) return {-1, -1};
    return {int(at), int(at + w.size())};
}

// A compare panel of a Pali edition beside a Thai translation: only the Pali panel changes
// script; its marks (unsaved ones too) and hits move with its letters, a mark made on the Roman
// letters is stored on the Thai ones, find takes a word in either script, the pages saved are in
// the script shown, and the choice stays while the panel's pages turn.
TEST_F(ReadPresenterAnnotations, APaliComparePanelInTheOtherScript) {
    const std::optional<std::string> main, pali = std::string("pali");
    ASSERT_TRUE(presenter_->OpenBook(1, 2));
    int index = presenter_->AddReadPanel("pali");
    pv::read::Model paliModel("pali");
    int page = 1;
    while (page < paliModel.GetTotalPages(1) && paliModel.GetPage(1, page).find("ธมฺม") == std::string::npos) ++page;
    ASSERT_TRUE(presenter_->OpenAnotherBook("pali", index, 1, page, {.keywords = std::string("ธมฺม")}));
    const std::string key = pv::read::MakeKey("pali", index);
    const std::string thai = view_.panels[key].text, translation = Main().text;
    ASSERT_EQ(thai, paliModel.GetPage(1, page));
    ASSERT_FALSE(view_.panels[key].keywords.empty());

    // The translation has no other script.
    presenter_->SetFocus(true, main, 1);
    EXPECT_FALSE(presenter_->CanToggleScript());
    presenter_->ToggleScript();
    EXPECT_EQ(Main().text, translation);

    // An unsaved mark on a Thai word, then the toggle.
    presenter_->SetFocus(true, pali, index);
    EXPECT_TRUE(presenter_->CanToggleScript());
    const auto thaiWord = WordRange(thai, "ธมฺม");
    view_.selectionRange = thaiWord;
    presenter_->Marks().MarkText(pali, index);
    TakePainted();
    presenter_->ToggleScript();
    const std::string roman = view_.panels[key].text;
    EXPECT_EQ(roman, ThaiToRoman(thai));
    EXPECT_EQ(Main().text, translation);
    EXPECT_EQ(presenter_->ShownScript(pali, index), pv::read::Script::Roman);
    // ธมฺม reads dhamma: its last consonant has its vowel.
    const auto romanWord = WordRange(roman, "dhamma");
    ASSERT_GE(romanWord.first, 0);
    // The hits and the unsaved mark on the Roman letters of the same word.
    bool hitOnWord = false;
    for (const auto& [start, end, colour, size] : view_.panels[key].keywords)
        hitOnWord = hitOnWord || (start == romanWord.first && end >= romanWord.second);
    EXPECT_TRUE(hitOnWord);
    EXPECT_EQ(TakePainted(), (Painted{{key, true, romanWord.first, romanWord.second, "yellow"}}));

    // A mark made on Roman letters is saved on the Thai letters, the half syllable taken whole.
    const auto secondRoman = WordRange(roman, "dhamm", std::size_t(romanWord.second));
    ASSERT_GE(secondRoman.first, 0) << "the page holds the word once";
    view_.selectionRange = {secondRoman.first, secondRoman.second};
    presenter_->Marks().MarkText(pali, index, true, "#99CCFF");
    presenter_->Marks().SaveMarkedText(pali, index);
    const auto secondThai = WordRange(thai, "ธมฺม", std::size_t(thaiWord.second));
    EXPECT_EQ(annotations::LoadMarkSteps(annotations::MarkFilePath(test::UserPaths().marksDir, "pali", 1, page)),
              (annotations::MarkSteps{{true, thaiWord.first, thaiWord.second, "yellow"},
                                      {true, secondThai.first, secondThai.second, "#99CCFF"}}));

    // Find: the word typed in Thai script is found in the Roman letters shown.
    view_.selections.clear();
    presenter_->DoFind(pali, index, "ธมฺม", roman, 1);
    ASSERT_FALSE(view_.selections.empty());
    EXPECT_EQ(view_.selections.back(), romanWord);

    // The saved pages are in Roman letters.
    test::TempDir dir;
    view_.range = pv::read::PageRange{page - 1, page - 1, false, false};
    view_.saveFile = (dir / "roman.txt").string();
    presenter_->Export().ShowSaveDialog();
    auto [title, subtitle] = paliModel.GetTitles(1);
    EXPECT_EQ(test::ReadText(dir / "roman.txt"), pv::read::BuildSavedText(title, subtitle, {{page, roman}}, false));

    // The next page comes in Roman letters; the toggle brings the Thai script back.
    if (page < paliModel.GetTotalPages(1)) {
        presenter_->Forward();
        EXPECT_EQ(view_.panels[key].text, ThaiToRoman(paliModel.GetPage(1, page + 1)));
        presenter_->Backward();
    }
    presenter_->ToggleScript();
    EXPECT_EQ(view_.panels[key].text, thai);
    EXPECT_EQ(presenter_->ShownScript(pali, index), std::nullopt);
}

// A commentary beside the demo pivot, built from files: four paragraphs explaining items 1, 2, 4
// and 6 of volume 1 on two pages.
class ReadPresenterCommentary : public ReadPresenter {
protected:
    void SetUp() override {
        data::WriteDemoSet(root_ / "resources");
        test::WriteText(folder_ / "edition.toml", R"toml(code = "attha"
name_th = "อรรถกถา"
name_en = "Commentary"
script = "thai"
language = "pi"
licence = "a test"
attribution = "a test"
[[volumes]]
number = 1
name = "เล่มทดลอง"
file = "001.txt"
)toml");
        test::WriteText(folder_ / "001.txt",
                        "@page 1\n@item 1 = 1/1/1\nหนึ่ง\n@item 2 = 1/1/2\nสอง\n"
                        "@page 2\n@item 4 = 1/1/4\nสี่\n@item 6 = 1/1/6\nหก\n");
        data::BuildEdition(data::ReadEditionFolder(folder_.Path()), root_ / "resources");
        test::UseCatalogue(root_.Path(), true);
        std::filesystem::create_directories(test::UserPaths().configDir);
        Make("pali");
    }
    FakePanel& Commentary() { return view_.panels["attha:1"]; }
    test::TempDir root_, folder_;
};

TEST_F(ReadPresenterCommentary, OpensTheParagraphUnderTheCaretFollowsThePagesAndLeadsBack) {
    ASSERT_TRUE(presenter_->OpenBook(1, 1));
    // The caret in item 2's paragraph: the commentary's page 1, its second paragraph highlighted.
    auto span = pv::read::ItemSpan(M(), 1, 1, 2, 1000);
    ASSERT_TRUE(span);
    view_.caret = span->first + 1;
    presenter_->OpenCommentary(1);
    ASSERT_TRUE(view_.panels.count("attha:1"));
    EXPECT_EQ(Commentary().text, "[๑] หนึ่ง\n[๒] สอง");
    EXPECT_EQ(Commentary().page, 1);
    EXPECT_EQ(view_.highlights["attha:1"], (std::pair<int, int>{10, 17}));
    EXPECT_EQ(Commentary().title, "อรรถกถา เล่มทดลอง");
    // The sub-commentary is not in this data set; Thai Royal has none.
    presenter_->OpenCommentary(2);
    EXPECT_EQ(view_.status["0"], COMMENTARY_NOT_INSTALLED);

    // Page 3 begins inside item 6: the panel follows to the commentary's page 2, on item 6.
    ASSERT_EQ(M().GetItems(1, 3).front(), 6);
    ASSERT_TRUE(presenter_->OpenBook(1, 3));
    EXPECT_EQ(Commentary().page, 2);
    EXPECT_EQ(view_.highlights["attha:1"], (std::pair<int, int>{8, 14}));

    // From the commentary's paragraph of item 4 back to the root's page of item 4.
    presenter_->SetFocus(true, std::string("attha"), 1);
    view_.caret = 1;
    view_.highlights.clear();
    presenter_->OpenCommentary(1);
    auto items = M().GetItems(presenter_->CurrentVolume(), presenter_->CurrentPage());
    EXPECT_NE(std::find(items.begin(), items.end(), 4), items.end());
    auto root = pv::read::ItemSpan(M(), 1, presenter_->CurrentPage(), 4, int(CodePoints(Main().text)));
    ASSERT_TRUE(root);
    EXPECT_EQ(view_.highlights["main"], *root);
}

// A commentary read in a window of its own leads back to its root in a panel beside it.
TEST_F(ReadPresenterCommentary, FromACommentaryWindowTheRootOpensBesideIt) {
    Make("attha");
    ASSERT_TRUE(presenter_->OpenBook(1, 2));
    EXPECT_TRUE(presenter_->OffersCommentary(1));
    EXPECT_FALSE(presenter_->OffersCommentary(2));
    view_.caret = 9;  // in "[๖] หก", after "[๔] สี่\n"
    presenter_->OpenCommentary(1);
    ASSERT_TRUE(view_.panels.count("pali:1"));
    auto position = presenter_->ComparePosition("pali", 1);
    ASSERT_TRUE(position);
    auto items = M().GetItems(1, 2);  // the window's own model stays on the commentary
    EXPECT_EQ(items, (std::vector<int>{4, 6}));
    pv::read::Model pali("pali");
    auto rootItems = pali.GetItems(position->first, position->second);
    EXPECT_NE(std::find(rootItems.begin(), rootItems.end(), 6), rootItems.end());
    auto span =
        pv::read::ItemSpan(pali, position->first, position->second, 6, int(CodePoints(view_.panels["pali:1"].text)));
    ASSERT_TRUE(span);
    EXPECT_EQ(view_.highlights["pali:1"], *span);
}

TEST_F(ReadPresenterCommentary, EditionsWithoutCommentarySayWhy) {
    Make("thai");
    ASSERT_TRUE(presenter_->OpenBook(1, 1));
    EXPECT_FALSE(presenter_->OffersCommentary(1));
    presenter_->OpenCommentary(1);
    EXPECT_EQ(view_.status["0"], NO_COMMENTARY_FOR_EDITION);
    EXPECT_FALSE(view_.panels.count("attha:1"));
    // A Thai translation has none; the Roman-script edition reads the pivot's, which the demo set
    // lacks: each says so.
    for (auto [code, told] : {std::pair{"thai", NO_TRANSLATION_FOR_EDITION}, {"romanct", TRANSLATION_NOT_INSTALLED}}) {
        Make(code);
        ASSERT_TRUE(presenter_->OpenBook(1, 1)) << code;
        view_.status.erase("0");
        presenter_->OpenTranslation();
        EXPECT_EQ(view_.status["0"], told) << code;
    }
    Make("pali");
    EXPECT_TRUE(presenter_->OffersCommentary(1));
    EXPECT_TRUE(presenter_->OffersTranslation());
    ASSERT_TRUE(presenter_->OpenBook(1, 1));
    presenter_->OpenTranslation();  // the demo set has no translation
    EXPECT_EQ(view_.status["0"], TRANSLATION_NOT_INSTALLED);
}

}  // namespace
}  // namespace pv::ui::read
