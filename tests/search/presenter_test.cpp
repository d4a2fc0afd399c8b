// The search presenter with a fake view and a fake main window, over the demo data set. Worker
// notifications are queued and run here, as the UI thread would run them.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/i18n.h"
#include "core/errors/uncaught.h"
#include "core/search/edition_holdings.h"
#include "core/search/result_links.h"
#include "core/search/word_list.h"
#include "core/threads/ui_post.h"
#include "core/threads/worker_group.h"
#include "core/userdata/bookmarks.h"
#include "core/userdata/session_store.h"
#include "core/userdata/theme_palette.h"
#include "core/userdata/user_data_dir.h"
#include "core/userdata/user_databases.h"
#include "core/utils/thai_text.h"
#include "demo_data.h"
#include "test_support.h"
#include "ui/account/dialogs.h"
#include "ui/search/presenter.h"
#include "ui/search/search_texts.h"
#include "ui/search/start_page.h"
#include "ui/widgets/widgets_texts.h"
#include "ui_queue.h"

namespace pv::ui::search {
namespace {

using test::UiQueue;

// The search box and the pop-up of the words offered under it.
struct FakeOffersBox : OffersViewRole {
    std::string text;
    std::vector<std::string> shown;  // each row's text and note; empty while closed
    int chosen = -1;
    std::string TypedText() const override { return text; }
    bool InsertionAtEnd() const override { return true; }
    void AfterChange(std::function<void()> call) override { call(); }
    void ReplaceTypedText(const std::string& t) override { text = t; }
    void ShowOffers(const std::vector<OfferRow>& rows, int c) override {
        shown.clear();
        for (const auto& row : rows) shown.push_back(row.text + " " + row.note);
        chosen = c;
    }
    void CloseOffers() override { shown.clear(); }
};

struct FakeView : SearchViewRole {
    FakeOffersBox offers;
    OffersViewRole& OffersView() override { return offers; }
    bool searchEnabled = true, historyEnabled = true, backward = false, forward = false;
    bool volumesEnabled = true, buddhawajEnabled = false, buddhawajTicked = false;
    std::string page, searchText, filter;
    std::map<int, std::string> status;
    int progress = -1, scroll = 0, language = 0, volumesRadio = 0, selectedLine = -1, sorting = 0;
    std::vector<std::string> history;
    bool dialogOk = false;
    std::vector<int> dialogVolumes;
    int pagesShown = 0;

    void DisableSearchControls() override { searchEnabled = false; }
    void EnableSearchControls() override { searchEnabled = true; }
    void DisableHistoryControls() override { historyEnabled = false; }
    void EnableHistoryControls() override { historyEnabled = true; }
    void EnableBackward(bool e) override { backward = e; }
    void EnableForward(bool e) override { forward = e; }
    void SetPage(const std::string& html) override {
        page = html;
        ++pagesShown;
    }
    void SetProgress(int p) override { progress = p; }
    void SetStatusText(const std::string& t, int f) override { status[f] = t; }
    int ScrollPosition() const override { return scroll; }
    void ScrollTo(int p) override { scroll = p; }
    void SetHistoryListItems(const std::vector<std::string>& items) override {
        history = items;
        selectedLine = -1;
    }
    int SelectedHistoryLine() const override { return selectedLine; }
    void SelectHistoryLine(int line) override { selectedLine = line; }
    int SortingSelection() const override { return sorting; }
    std::string FilterText() const override { return filter; }
    std::string SearchText() const override { return searchText; }
    void SetSearchText(const std::string& t) override { searchText = t; }
    void InsertSearchText(const std::string& t) override { searchText += t; }
    void FocusSearch() override {}
    void AddLatestSearch(const std::string&) override {}
    void SaveSearches() override {}
    int LanguageSelection() const override { return language; }
    void SetLanguageSelection(int p) override { language = p; }
    void EnableVolumesRadio(bool e) override { volumesEnabled = e; }
    void SetVolumesRadio(int i) override { volumesRadio = i; }
    void EnableBuddhawaj(bool e) override { buddhawajEnabled = e; }
    bool BuddhawajTicked() const override { return buddhawajTicked; }
    bool BuddhawajEnabled() const override { return buddhawajEnabled; }
    void SetBuddhawaj(bool ticked) override { buddhawajTicked = ticked; }
    void SetOpenNewWindowBox(bool ticked) override { openNewWindowTicked = ticked; }
    bool openNewWindowTicked = false;
    bool romanLetters = false;
    void ShowRomanLetters(bool roman) override { romanLetters = roman; }
    void ShowVolumesDialog(const std::vector<std::string>&, const std::vector<int>&, const std::vector<int>&,
                           std::function<void(bool, std::vector<int>)> done) override {
        done(dialogOk, dialogVolumes);
    }
    std::optional<FontSpec> ChooseFont(const FontSpec&) override { return std::nullopt; }
    void ApplySearchFont(const FontSpec&) override {}
    void ApplyTheme() override {}
    void BringToFront() override {}
    void AllowClose() override {}
    void Start() override {}
    std::vector<std::string> updateDialogs, browsed;
    UpdateChoice updateAnswer = UpdateChoice::RemindLater;
    int abouts = 0;
    UpdateChoice ShowUpdateDialog(const std::string& installed, const std::string& latest) override {
        updateDialogs.push_back(installed + " " + latest);
        return updateAnswer;
    }
    void OpenInBrowser(const std::string& url) override { browsed.push_back(url); }
    void ShowAccountDialog(const account::AccountServices& services) override {
        accountBaseUrls.push_back(services.client->BaseUrl());
        accountStores.push_back(services.store->Path());
    }
    std::vector<std::string> accountBaseUrls;
    std::vector<std::filesystem::path> accountStores;
    void ShowAboutDialog() override { ++abouts; }
    void ShowBookmarkPopup(int, int) override {}
    std::optional<UserDataDirChoice> dataDirAnswer;
    std::vector<std::string> messages;
    int quits = 0;
    std::optional<UserDataDirChoice> AskUserDataDir(const std::string&) override { return dataDirAnswer; }
    void ShowMessage(const std::string& message, const std::string& caption, bool) override {
        messages.push_back(caption + ": " + message);
    }
    void QuitApplication() override { ++quits; }
    // The backup file dialogs: what they were opened with, and the path chosen (none: cancel).
    std::vector<std::string> fileDialogs;
    std::optional<std::string> fileAnswer;
    std::optional<std::string> ChooseSaveFile(const std::string& title, const std::string& directory,
                                              const std::string& name, const std::string& filter) override {
        fileDialogs.push_back("save|" + title + "|" + directory + "|" + name + "|" + filter);
        return fileAnswer;
    }
    std::optional<std::string> ChooseOpenFile(const std::string& title, const std::string& directory,
                                              const std::string& filter) override {
        fileDialogs.push_back("open|" + title + "|" + directory + "|" + filter);
        return fileAnswer;
    }
    // The progress dialog of imports and exports: open or not, what it showed, and whether the
    // user presses its cancel button at once.
    bool transferOpen = false;
    bool cancelTransfers = false;
    std::vector<int> transferPercents;
    void ShowTransferProgress(const std::string&, std::function<void()> cancel) override {
        transferOpen = true;
        transferPercents.clear();
        if (cancelTransfers) cancel();
    }
    void SetTransferProgress(int percent) override { transferPercents.push_back(percent); }
    void CloseTransferProgress() override { transferOpen = false; }
    // The result-note dialog's answer, and the notes dialog's.
    std::vector<std::pair<std::string, int>> noteDialogs;
    std::optional<std::pair<std::string, int>> noteAnswer;
    std::optional<read::ChosenPage> chosenNote;
    std::optional<std::pair<std::string, int>> ShowNoteDialog(const std::string& text, int state) override {
        noteDialogs.emplace_back(text, state);
        return noteAnswer;
    }
    std::optional<read::ChosenPage> ShowNoteManager() override { return chosenNote; }
};

struct FakeHost : SearchHost, commands::CommandsHost {
    std::vector<std::string> reads, missing;
    bool shows = true;  // whether a reading window shows the page
    bool ReadPage(const read::ReadRequest& request) override {
        reads.push_back(request.code + " " + std::to_string(request.volume) + "/" + std::to_string(request.page) + " " +
                        (request.highlight ? request.keywords.value_or("") : "-"));
        return shows;
    }
    void ShowNotAvailable(const std::string& feature) override { missing.push_back(feature); }
    // The release check's manifest source; counts its fetches.
    std::optional<pv::updates::ReleaseManifest> release;
    std::shared_ptr<std::atomic<int>> fetches = std::make_shared<std::atomic<int>>(0);
    pv::updates::ReleaseCheck::Fetch ReleaseManifestSource() override {
        if (!release) return {};
        return [m = *release, n = fetches] {
            ++*n;
            return std::optional<pv::updates::ReleaseManifest>(m);
        };
    }
    const UserDataPaths& UserPaths() const override { return test::UserPaths(); }
    // The application's commands of the main window, and the search window told of an import.
    commands::Presenter* commandsPresenter = nullptr;
    commands::Presenter* Commands() override { return commandsPresenter; }
    std::function<void()> dataChanged;
    void UserDataChanged() override {
        if (dataChanged) dataChanged();
    }
};

class SearchPresenter : public testing::Test {
protected:
    static void SetUpTestSuite() { SetUpMessageCatalogue(ExecutableDir() / "resources"); }
    void SetUp() override {
        test::UseCatalogue(test::DemoRoot(), true);
        std::filesystem::remove_all(test::DemoRoot() / "data");
        std::filesystem::create_directories(test::UserPaths().root);
        db::CreateMissingTables(test::UserPaths().historyDb, {pv::search::HistoryEntity()});
        SetUiPoster([this](std::function<void()> call) { queue_.Post(std::move(call)); });
        presenter_ = std::make_unique<Presenter>(host_, view_);
        commands_ = std::make_unique<commands::Presenter>(host_, view_);
        host_.commandsPresenter = commands_.get();
        host_.dataChanged = [this] { presenter_->UserDataChanged(); };
        queue_.busy = [this] { return (presenter_ && presenter_->Busy()) || (commands_ && commands_->Busy()); };
    }
    // Waits until the current model's workers have ended, without running their notifications.
    void WaitForWorkers() { ASSERT_TRUE(presenter_->Model().Workers().WaitIdle(std::chrono::seconds(20))); }
    std::string FoundPages(std::size_t count) { return "พบ " + std::to_string(count) + " หน้า"; }
    void TearDown() override {
        queue_.Drain();
        commands_.reset();
        presenter_.reset();
        EXPECT_EQ(WorkerGroup::LiveWorkers(), 0) << "a worker outlived its presenter";
        SetUiPoster({});
    }
    // Searches and waits until the first result page (or the not-found page) is shown.
    void SearchAndWait(const std::string& keywords) {
        int before = view_.pagesShown;
        ASSERT_TRUE(presenter_->Search(keywords));
        ASSERT_TRUE(queue_.RunUntil([&] {
            return view_.searchEnabled && view_.pagesShown > before + 1 &&
                   (view_.page.find("</body></html>") != std::string::npos);
        }));
        queue_.Drain();
    }

    UiQueue queue_;
    FakeView view_;
    FakeHost host_;
    std::unique_ptr<Presenter> presenter_;
    std::unique_ptr<commands::Presenter> commands_;
};

TEST_F(SearchPresenter, BlankKeywordsDoNothing) {
    view_.status[0] = "before";
    std::string page = view_.page;
    // The keywords hold nothing but separators, so no term is left to search for. Search returns
    // false and must not blank the page or the status line on the way.
    EXPECT_FALSE(presenter_->Search(std::string("+ +")));
    queue_.Drain();
    EXPECT_EQ(view_.page, page);
    EXPECT_EQ(view_.status[0], "before");
}

TEST_F(SearchPresenter, AWrongReferenceIsToldInThaiAndClearsTheSearchCount) {
    SearchAndWait("ธมฺม");
    ASSERT_FALSE(view_.status[1].empty());
    const std::pair<const char*, std::string> cases[] = {
        {"เล่ม ๙๙ หน้า ๑", "99: " + std::string(REFERENCE_NO_SUCH_VOLUME)},
        {"เล่ม ๑ หน้า ๙๙๙๙๙", "99999: " + std::string(REFERENCE_NO_SUCH_PAGE)},
        // Item 9 begins on page 4: a page that does not hold it is named, and where it is.
        {"1/9/2", "2: " + std::string(REFERENCE_ITEM_NOT_ON_PAGE) + "๙" + REFERENCE_ITEM_IS_ON_PAGE + "๔)"},
    };
    for (const auto& [typed, told] : cases) {
        EXPECT_FALSE(presenter_->GoToReference(typed)) << typed;
        EXPECT_EQ(view_.status[0], GO_TO_FAILED + told) << typed;
        EXPECT_NE(view_.page.find(pv::search::EscapeHtml(GO_TO_FAILED + told)), std::string::npos) << view_.page;
        EXPECT_EQ(view_.status[1], "") << typed;
        EXPECT_EQ(view_.status[2], "") << typed;
    }
}

TEST_F(SearchPresenter, ResultPagesButtonsAndHistory) {
    SearchAndWait("ธมฺม");
    ASSERT_GT(presenter_->Model().GetPages(), 2);
    EXPECT_NE(view_.page.find("class=\"match term0\">ธมฺม</font>"), std::string::npos);
    EXPECT_FALSE(view_.backward);
    EXPECT_TRUE(view_.forward);
    EXPECT_EQ(view_.status[1], "พบ " + std::to_string(presenter_->Model().results.size()) + " หน้า");
    EXPECT_EQ(view_.status[2], "ผลการค้นหา 1 - 20");
    ASSERT_EQ(view_.history.size(), 1u);
    EXPECT_EQ(view_.history[0].rfind("ธมฺม (", 0), 0u);

    int last = presenter_->Model().GetPages();
    presenter_->ShowResults(last);
    ASSERT_TRUE(queue_.RunUntil(
        [&] { return view_.page.find("<font color=\"blue\">" + ArabicToThai(last)) != std::string::npos; }));
    EXPECT_TRUE(view_.backward);
    EXPECT_FALSE(view_.forward);

    // Opening a result goes to the main window with the keywords; it counts as read only once a
    // reading window shows its page.
    host_.shows = false;
    presenter_->Read({.code = "thai", .volume = 1, .page = 2, .highlight = true}, 4);
    EXPECT_TRUE(presenter_->Model().ReadItems().empty());
    host_.shows = true;
    presenter_->Read({.code = "thai", .volume = 1, .page = 2, .highlight = true}, 3);
    ASSERT_EQ(host_.reads.size(), 2u);
    EXPECT_EQ(host_.reads[1], "thai 1/2 ธมฺม");
    EXPECT_EQ(presenter_->Model().ReadItems(), std::vector<int>{3});
}

TEST_F(SearchPresenter, ResultNotesAreStoredWithTheHistoryAndShownOnTheResultPage) {
    SearchAndWait("ธมฺม");
    // Cancel stores nothing.
    presenter_->TakeNote("thai", 1, 2, 3);
    EXPECT_EQ(view_.noteDialogs.back(), std::make_pair(std::string(), 0));
    EXPECT_EQ(presenter_->Model().GetNote(3), std::make_pair(std::string(), 0));

    view_.noteAnswer = std::make_pair(std::string("see | this ~ one"), 2);
    int shown = view_.pagesShown;
    presenter_->TakeNote("thai", 1, 2, 3);
    ASSERT_TRUE(queue_.RunUntil([&] { return view_.pagesShown > shown; }));
    queue_.Drain();
    EXPECT_EQ(presenter_->Model().GetNote(3), std::make_pair(std::string("see | this ~ one"), 2));
    EXPECT_NE(view_.page.find("memory:ok.png\"> (see | this ~ one)"), std::string::npos);
    // The dialog opens on the stored note; a link naming another edition is ignored.
    view_.noteAnswer = std::make_pair(std::string("other"), 1);
    presenter_->TakeNote("pali", 1, 2, 3);
    EXPECT_EQ(view_.noteDialogs.back(), std::make_pair(std::string("see | this ~ one"), 2));
    EXPECT_EQ(presenter_->Model().GetNote(3), std::make_pair(std::string("see | this ~ one"), 2));

    // The history row keeps the note for the next search of the keywords.
    auto row = pv::search::HistoryStore(test::UserPaths().historyDb.string())
                   .Find(presenter_->Model().ConvertSpecialCharacters(presenter_->Model().TypedKeywords()), "thai");
    ASSERT_TRUE(row);
    EXPECT_EQ(pv::search::DecodeNotes(row->notes), (pv::search::ResultNotes{{3, {"see | this ~ one", 2}}}));
}

TEST_F(SearchPresenter, ANoteChosenInTheNotesDialogOpensItsPage) {
    // The dialog returns nothing the first time, as if it had been closed, and no page may open.
    presenter_->ShowNotesManager();
    EXPECT_TRUE(host_.reads.empty());
    view_.chosenNote = read::ChosenPage{2, 7, "pali"};
    presenter_->ShowNotesManager();
    ASSERT_EQ(host_.reads.size(), 1u);
    // Volume 2, page 7 of pali opens although thai is the edition being searched. The "-" shows
    // that no keywords are highlighted, since a chosen note comes from no search.
    EXPECT_EQ(host_.reads[0], "pali 2/7 -");
}

TEST_F(SearchPresenter, NothingFoundShowsTheEditionsText) {
    // SearchAndWait also ends on the not-found page, as that is a complete page too and the
    // controls come back for it.
    SearchAndWait("ไม่มีคำนี้");
    EXPECT_NE(view_.page.find(
                  "<h2>" +
                  Tr("Not found %s in Thai Royal").replace(Tr("Not found %s in Thai Royal").find("%s"), 2, "ไม่มีคำนี้")),
              std::string::npos)
        << view_.page;
    EXPECT_TRUE(view_.searchEnabled);
    EXPECT_TRUE(view_.historyEnabled);
    EXPECT_EQ(view_.status[1], "พบ 0 หน้า");
}

TEST_F(SearchPresenter, SwitchingEditionsKeepsEachModelsPage) {
    SearchAndWait("ธมฺม");
    // Page 2 is chosen because a model that lost its place would come back on page 1 and the
    // difference would show.
    presenter_->ShowResults(2);
    ASSERT_TRUE(queue_.RunUntil([&] { return view_.page.find("<font color=\"blue\">๒</font>") != std::string::npos; }));
    presenter_->SelectLanguage(1);  // pali: a new model without a search
    queue_.Drain();
    EXPECT_EQ(presenter_->Code(), "pali");
    // The results heading must be gone: pali has had no search, so its own empty page replaces
    // thai's.
    EXPECT_EQ(view_.page.find("ผลการค้นหา"), std::string::npos);
    presenter_->SelectLanguage(0);
    ASSERT_TRUE(queue_.RunUntil([&] { return view_.page.find("<font color=\"blue\">๒</font>") != std::string::npos; }));
    // The keywords belong to the edition's model as well and return to the search box with it.
    EXPECT_EQ(view_.searchText, "ธมฺม");
}

TEST_F(SearchPresenter, ASearchThatFinishesAfterASwitchStaysWithItsEdition) {
    auto& thai = presenter_->Model();
    ASSERT_TRUE(presenter_->Search(std::string("ธมฺม")));  // thai's worker runs
    presenter_->SelectLanguage(1);                        // the user picks pali meanwhile
    ASSERT_TRUE(queue_.RunUntil([&] { return !thai.results.empty(); }));
    queue_.Drain();
    EXPECT_EQ(presenter_->Code(), "pali");
    EXPECT_TRUE(presenter_->Model().results.empty());
    EXPECT_EQ(view_.page.find("ผลการค้นหา"), std::string::npos);  // thai's page is not shown over pali
    EXPECT_TRUE(pv::search::Model::GetHistoryListItems(test::UserPaths().historyDb, 1).empty());
    ASSERT_EQ(pv::search::Model::GetHistoryListItems(test::UserPaths().historyDb, 0).size(),
              1u);  // the row belongs to thai
    presenter_->SelectLanguage(0);
    EXPECT_FALSE(presenter_->Model().results.empty());
}

TEST_F(SearchPresenter, SearchFromAReadingWindowOfAnotherEdition) {
    SearchAndWait("สติ");
    // Naming an edition switches to it within the call. The language selection and the code are
    // checked before the queue is drained, so neither may depend on a notification.
    ASSERT_TRUE(presenter_->Search(std::string("ธมฺม"), std::string("pali")));
    EXPECT_EQ(view_.language, 1);
    EXPECT_EQ(presenter_->Code(), "pali");
    queue_.Drain();
}

TEST_F(SearchPresenter, BuddhawajOptionAndVolumes) {
    presenter_->SelectLanguage(3);  // thaidv: its volumes can be chosen too
    EXPECT_TRUE(view_.buddhawajEnabled);
    EXPECT_TRUE(view_.volumesEnabled);
    view_.buddhawajTicked = true;
    SearchAndWait("ธมฺม");
    EXPECT_TRUE(presenter_->SearchingBuddhawaj());
    presenter_->SelectLanguage(0);  // thai: the ticked box does not restrict its search
    EXPECT_FALSE(view_.buddhawajEnabled);
    SearchAndWait("ธมฺม");
    EXPECT_FALSE(presenter_->SearchingBuddhawaj());

    view_.dialogOk = false;
    view_.volumesRadio = 1;
    presenter_->SelectVolumes(1);  // cancelled: back to "All"
    EXPECT_EQ(view_.volumesRadio, 0);
    EXPECT_EQ(presenter_->Model().mode, MODE_ALL);
    view_.dialogOk = true;
    view_.dialogVolumes = {0};
    presenter_->SelectVolumes(1);
    EXPECT_EQ(presenter_->Model().mode, MODE_CUSTOM);
    SearchAndWait("ธมฺม");
    for (const auto& r : presenter_->Model().results) EXPECT_EQ(r.volume, "1");
}

TEST_F(SearchPresenter, AHistoryRowRunsAgainWithTheOptionsItWasMadeWith) {
    presenter_->SelectLanguage(3);  // thaidv
    SearchAndWait("ธมฺม");
    std::size_t all = presenter_->Model().results.size();
    view_.buddhawajTicked = true;
    view_.dialogOk = true;
    view_.dialogVolumes = {0};
    presenter_->SelectVolumes(1);
    SearchAndWait("ธมฺม");
    std::size_t some = presenter_->Model().results.size();
    ASSERT_EQ(view_.history.size(), 2u);
    EXPECT_EQ(view_.history[0], "ธมฺม (" + std::to_string(all) + ")");
    EXPECT_EQ(view_.history[1], "ธมฺม [พุทธวจน; เล่ม ๑] (" + std::to_string(some) + ")");
    // The plain row runs without the options, the other with them again.
    presenter_->ReloadHistory(0);
    WaitForWorkers();
    queue_.Drain();
    EXPECT_FALSE(view_.buddhawajTicked);
    EXPECT_EQ(view_.volumesRadio, 0);
    EXPECT_EQ(presenter_->Model().results.size(), all);
    EXPECT_EQ(view_.searchText, "ธมฺม");
    presenter_->ReloadHistory(1);
    WaitForWorkers();
    queue_.Drain();
    EXPECT_TRUE(view_.buddhawajTicked);
    EXPECT_EQ(view_.volumesRadio, 1);
    EXPECT_EQ(presenter_->Model().selectedVolumes, std::vector<int>{0});
    EXPECT_EQ(presenter_->Model().results.size(), some);
}

TEST_F(SearchPresenter, AFailedSearchReenablesTheControls) {
    test::TempDir broken;
    std::filesystem::copy(test::DemoRoot() / "resources", broken / "resources");
    {
        SQLite::Database db((broken / "resources" / "thai.sqlite").string(), SQLite::OPEN_READWRITE);
        db.exec("DROP TABLE main");
    }
    CatalogueOptions options;
    options.baseDir = broken.Path();
    SetCatalogue(Catalogue::Load(options));
    ASSERT_TRUE(presenter_->Search(std::string("ธมฺม")));
    ASSERT_TRUE(queue_.RunUntil([&] { return view_.page.find("ค้นหาไม่สำเร็จ") != std::string::npos; }));
    EXPECT_TRUE(view_.searchEnabled);
    EXPECT_TRUE(view_.historyEnabled);
}

TEST_F(SearchPresenter, ResultsAreShownWhenTheHistoryCannotBeSaved) {
    {
        // data.sqlite refuses every write, as on a full disk or in a read-only folder.
        SQLite::Database db(test::UserPaths().historyDb.string(), SQLite::OPEN_READWRITE);
        for (const char* action : {"INSERT", "UPDATE", "DELETE"})
            db.exec(std::string("CREATE TRIGGER refuse_") + action + " BEFORE " + action +
                    " ON History BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    }
    std::filesystem::create_directories(test::UserPaths().logDir);
    std::filesystem::remove(test::UserPaths().errorLog);
    SetErrorLogPath(test::UserPaths().errorLog);
    SearchAndWait("ธมฺม");
    EXPECT_NE(view_.page.find("ผลการค้นหา ๑ - ๒๐"), std::string::npos) << view_.page;
    EXPECT_EQ(view_.status[0], "บันทึกประวัติการค้นหาไม่ได้");
    EXPECT_EQ(view_.status[2], "ผลการค้นหา 1 - 20");
    presenter_->ShowResults(2);  // a second page tries to save again: shown, said and logged once
    ASSERT_TRUE(queue_.RunUntil([&] { return view_.page.find("<font color=\"blue\">๒</font>") != std::string::npos; }));
    EXPECT_EQ(view_.status[0], "บันทึกประวัติการค้นหาไม่ได้");
    EXPECT_EQ(test::CountErrorLogEntries(test::ReadText(test::UserPaths().errorLog)), 1);
    SetErrorLogPath({});

    SearchAndWait("สติ");  // the next search starts with a clean status line and says it again
    EXPECT_EQ(view_.status[0], "บันทึกประวัติการค้นหาไม่ได้");
    EXPECT_TRUE(view_.searchEnabled);
    EXPECT_TRUE(view_.history.empty());
}

TEST_F(SearchPresenter, FontAndThemeCommands) {
    struct FontView : FakeView {
        std::optional<FontSpec> applied;
        std::optional<FontSpec> ChooseFont(const FontSpec&) override { return FontSpec{"Loma", 70, 90, 90, 30}; }
        void ApplySearchFont(const FontSpec& font) override { applied = font; }
    };
    FontView view;
    Presenter presenter(host_, view);
    presenter.ShowFontDialog();
    ASSERT_TRUE(view.applied);
    EXPECT_EQ(view.applied->pointSize, 30);
    EXPECT_EQ(test::ReadText(test::UserPaths().searchFont), "Loma,70,90,90,30");
    presenter.SelectTheme(1);
    EXPECT_EQ(LoadTheme(test::UserPaths().configDir, SEARCH), 1);
    EXPECT_EQ(LoadTheme(test::UserPaths().configDir, READ), 0);
    // Without results the start page shows again, in the new theme's colours.
    EXPECT_TRUE(view.page.starts_with("<html><body bgcolor=\"#F9EFD8\" text=\"#5E4933\" link=\"blue\">"));
    EXPECT_NE(view.page.find(START_TITLE), std::string::npos);
    // The words being typed show in the theme too.
    presenter.SelectTheme(DARK_THEME);
    presenter.ShowInputText("sati");
    EXPECT_TRUE(view.page.starts_with("<html><body bgcolor=\"#1E1F22\" text=\"#E4E4E4\"")) << view.page;
    SaveTheme(test::UserPaths().configDir, 0, SEARCH);
}

TEST_F(SearchPresenter, SpecialCharactersAndInputText) {
    view_.searchText = "ธมฺม";
    presenter_->InputSpecialCharacter(NIKHAHIT_CHAR);
    EXPECT_EQ(view_.searchText, "ธมฺม\uF711");
    presenter_->ShowInputText("<b>");
    EXPECT_NE(view_.page.find("<div align=\"center\"><h1>ค้นหา: &lt;b&gt;</h1></div>"), std::string::npos) << view_.page;
    // The account dialog, on the catalogue's service and token file.
    presenter_->OpenAccount();
    EXPECT_TRUE(host_.missing.empty());
    EXPECT_EQ(view_.accountBaseUrls, std::vector<std::string>{Cat().accountBaseUrl});
    EXPECT_EQ(view_.accountStores, std::vector<std::filesystem::path>{test::UserPaths().accountFile});
}

TEST_F(SearchPresenter, ReleaseCheckOffersANewerVersionUntilItIsSkipped) {
    // A start of the search window; waits for the dialog, or for the check to have reported.
    auto start = [&](bool dialog) {
        int fetched = *host_.fetches;
        std::size_t shown = view_.updateDialogs.size();
        auto presenter = std::make_unique<commands::Presenter>(host_, view_);
        presenter->CheckNewUpdate();
        if (dialog) {
            EXPECT_TRUE(queue_.RunUntil([&] { return view_.updateDialogs.size() > shown; }));
        } else {
            EXPECT_TRUE(queue_.RunUntil([&] { return *host_.fetches > fetched; }));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            queue_.Drain();
        }
        return presenter;
    };
    host_.release = pv::updates::ReleaseManifest{"3.9.0", {{"linux", "https://d/p.deb"}}};
    view_.updateAnswer = UpdateChoice::RemindLater;
    start(true);
    ASSERT_EQ(view_.updateDialogs, std::vector<std::string>{"3.2.3 3.9.0"});
    EXPECT_FALSE(std::filesystem::exists(test::UserPaths().skipVersionFile));  // remind later stores nothing

    view_.updateAnswer = UpdateChoice::Skip;
    start(true);
    EXPECT_EQ(view_.updateDialogs.size(), 2u);  // asked again at the next start
    EXPECT_EQ(test::ReadText(test::UserPaths().skipVersionFile), "3.9.0");
    start(false);
    EXPECT_EQ(view_.updateDialogs.size(), 2u);  // skipped

    host_.release->latestVersion = "3.10.0";  // a newer release than the skipped one
    view_.updateAnswer = UpdateChoice::Download;
    auto presenter = start(true);
    EXPECT_EQ(view_.updateDialogs.back(), "3.2.3 3.10.0");
    EXPECT_EQ(view_.browsed, std::vector<std::string>{"https://d/p.deb"});

    // The installed version or an older one: no dialog.
    for (const char* version : {"3.2.3", "3.2.2", "not-a-version"}) {
        host_.release->latestVersion = version;
        start(false);
    }
    EXPECT_EQ(view_.updateDialogs.size(), 3u);
}

TEST_F(SearchPresenter, DownloadWithoutAnAddressForThisPlatformDoesNothing) {
    commands_->CheckNewUpdateDidFinish({"1.0", {{"windows", "https://w"}, {"mac_arm", "https://a"}}});
    commands_->Download();
    EXPECT_TRUE(view_.browsed.empty());
    presenter_->ShowAboutDialog();
    EXPECT_EQ(view_.abouts, 1);
}

TEST_F(SearchPresenter, StoreBuildNeverFetchesTheManifest) {
    test::TempDir base;
    test::WriteText(base / "build.toml", "[features]\nstore_build = true\n");
    CatalogueOptions options;
    options.baseDir = base.Path();
    options.resourcesDir = test::DemoRoot() / "resources";
    SetCatalogue(Catalogue::Load(options));
    ASSERT_TRUE(Cat().isStoreBuild);
    std::filesystem::create_directories(test::UserPaths().root);
    db::CreateMissingTables(test::UserPaths().historyDb, {pv::search::HistoryEntity()});
    host_.release = pv::updates::ReleaseManifest{"9.0", {}};
    auto presenter = std::make_unique<commands::Presenter>(host_, view_);
    presenter->CheckNewUpdate();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    queue_.Drain();
    EXPECT_EQ(*host_.fetches, 0);
    EXPECT_TRUE(view_.updateDialogs.empty());
}

TEST_F(SearchPresenter, SetUpBringsTheDatabasesOfThisStartToTheirLayout) {
    // The object mapper made data.sqlite at version 0; the presenter's set-up upgraded it.
    EXPECT_EQ(ReadUserVersion(test::UserPaths().historyDb), DATA_DB_VERSION);
    EXPECT_EQ(ReadUserVersion(test::UserPaths().favDb), FAV_DB_VERSION);
}

TEST_F(SearchPresenter, APickedBookmarkOpensItsPageInTheSearchedEdition) {
    presenter_->OpenBookmark("thai", BookmarkRow{.id = 1, .note = "ศีล 8", .volume = 2, .page = 15});
    presenter_->OpenBookmark("thai", BookmarkRow{.id = 2, .note = "กลุ่มหนึ่ง"});  // a folder opens nothing
    EXPECT_EQ(host_.reads, std::vector<std::string>{"thai 2/15 -"});
}

TEST_F(SearchPresenter, ChangingTheDataDirectory) {
    namespace fs = std::filesystem;
    test::TempDir home;
    test::UseTemporaryHome(home);
    const fs::path current = test::UserPaths().root;
    test::WriteText(current / "notes" / "thai" / "01-0001.xml", "<note/>");
    const fs::path cfg = DefaultUserDataDir() / DATA_PATH_CFG;
    struct Case {
        const char* name;
        std::string path;
        bool copy;
        bool changes;
        const char* message;  // start of the message shown, empty for none
    };
    const Case cases[] = {
        {"empty", "", true, false, ""},
        {"the same folder", current.string(), true, false, ""},
        {"the same folder written differently", (current / ".").string(), true, false, ""},
        {"a folder inside the current one", (current / "sub").string(), true, false, "พบข้อผิดพลาด: ไม่สามารถ"},
        {"a relative path", "relative/folder", true, false, "พบข้อผิดพลาด: กรุณา"},
        {"a new folder with a copy", (home / "copied").string(), true, true, "การตั้งค่าใหม่สำเร็จแล้ว: "},
        {"a new folder without a copy", (home / "empty").string(), false, true, "การตั้งค่าใหม่สำเร็จแล้ว: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(cfg);
        view_.messages.clear();
        view_.quits = 0;
        EXPECT_EQ(commands_->ChangeUserDataDir(c.path, c.copy), c.changes);
        EXPECT_EQ(view_.quits, c.changes ? 1 : 0);
        if (*c.message) {
            ASSERT_EQ(view_.messages.size(), 1u);
            EXPECT_EQ(view_.messages[0].rfind(c.message, 0), 0u) << view_.messages[0];
        } else {
            EXPECT_TRUE(view_.messages.empty());
        }
        EXPECT_EQ(fs::exists(cfg), c.changes);
        EXPECT_FALSE(fs::exists(current / "sub"));
        if (c.changes) {
            EXPECT_EQ(test::ReadText(cfg), c.path);
            EXPECT_EQ(GetUserDataDir(), fs::path(c.path));
            EXPECT_EQ(fs::exists(fs::path(c.path) / "notes" / "thai" / "01-0001.xml"), c.copy);
            EXPECT_EQ(fs::exists(fs::path(c.path) / "data.sqlite"), c.copy);
        }
    }
    // A cancelled dialog changes nothing.
    fs::remove(cfg);
    view_.dataDirAnswer.reset();
    commands_->SetUserDataDir();
    EXPECT_FALSE(fs::exists(cfg));
    EXPECT_EQ(test::UserPaths().root, current);
}

TEST_F(SearchPresenter, AWindowThatClosesDuringAnExportHearsNothingOfIt) {
    // The main window (and its commands) goes before the UI thread has run any of the export's
    // posts: none of them (progress, the closing of the dialog, the message) reaches the window,
    // and the job is joined with it (TearDown checks that no worker is left).
    test::TempDir files;
    view_.fileAnswer = (files / "backup.pvz").string();
    commands_->ExportData();
    EXPECT_TRUE(view_.transferOpen);
    commands_.reset();
    queue_.Drain();
    EXPECT_TRUE(view_.transferOpen);
    EXPECT_TRUE(view_.transferPercents.empty());
    EXPECT_TRUE(view_.messages.empty());
}

TEST_F(SearchPresenter, ExportAndImportFromTheSearchWindow) {
    namespace fs = std::filesystem;
    test::TempDir files;
    fs::create_directories(test::UserPaths().logDir);
    SetErrorLogPath(test::UserPaths().errorLog);
    const std::string code = presenter_->Code();
    EXPECT_TRUE(commands_->ImportHistory("ธรรม", 7, code, "1", "", "1", ""));
    EXPECT_FALSE(commands_->ImportHistory("ธรรม", 9, code, "", "", "", ""));
    const std::string complete = std::string(APP_NAME) + ": " + Tr("Import data complete");
    auto run = [&](void (commands::Presenter::*command)(), std::optional<fs::path> answer) {
        view_.messages.clear();
        view_.fileDialogs.clear();
        view_.fileAnswer = answer ? std::optional<std::string>(answer->string()) : std::nullopt;
        ((*commands_).*command)();
        queue_.Drain();  // the import or export runs on a worker
        EXPECT_EQ(view_.fileDialogs.size(), 1u);
    };

    // Export: the save dialog in the home folder with the day's name, then the message.
    fs::path archive = files / "backup.pvz";
    run(&commands::Presenter::ExportData, archive);
    EXPECT_EQ(
        view_.fileDialogs[0].rfind("save|" + Tr("Save data") + "|" + test::UserPaths().home.string() + "|backup-", 0),
        0u);
    EXPECT_NE(view_.fileDialogs[0].find(".pvz|Pothivan Backup File (*.pvz;*.js;*.json)|"), std::string::npos);
    EXPECT_EQ(view_.messages, (std::vector<std::string>{std::string(APP_NAME) + ": " + Tr("Export data complete")}));
    ASSERT_TRUE(fs::exists(archive));

    // Import after the row was deleted: the row is back and listed.
    pv::search::HistoryStore(test::UserPaths().historyDb.string())
        .Delete(pv::search::HistoryStore(test::UserPaths().historyDb.string()).Find("ธรรม", code)->id);
    presenter_->RefreshHistoryList(0, true, "");
    EXPECT_TRUE(view_.history.empty());
    run(&commands::Presenter::ImportData, archive);
    EXPECT_EQ(view_.messages, std::vector<std::string>{complete});
    EXPECT_EQ(view_.history, std::vector<std::string>{"ธรรม (7)"});

    // The work ran behind the progress dialog, which is closed again.
    EXPECT_FALSE(view_.transferOpen);
    ASSERT_FALSE(view_.transferPercents.empty());
    EXPECT_EQ(view_.transferPercents.back(), 100);

    // A cancelled import leaves the data folder as it was, and says so.
    pv::search::HistoryStore(test::UserPaths().historyDb.string())
        .Delete(pv::search::HistoryStore(test::UserPaths().historyDb.string()).Find("ธรรม", code)->id);
    const std::string history = test::ReadText(test::UserPaths().historyDb);
    view_.cancelTransfers = true;
    run(&commands::Presenter::ImportData, archive);
    view_.cancelTransfers = false;
    EXPECT_EQ(view_.messages,
              std::vector<std::string>{std::string(APP_NAME) + ": ยกเลิกการนำเข้าข้อมูลแล้ว ข้อมูลเดิมไม่เปลี่ยนแปลง"});
    EXPECT_FALSE(view_.transferOpen);
    EXPECT_EQ(test::ReadText(test::UserPaths().historyDb), history);
    EXPECT_TRUE(view_.history.empty());
    run(&commands::Presenter::ImportData, archive);
    EXPECT_EQ(view_.history, std::vector<std::string>{"ธรรม (7)"});

    // A file of another ending imports nothing and still completes; a cancelled dialog does nothing.
    test::WriteText(files / "notes.txt", "{}");
    run(&commands::Presenter::ImportData, files / "notes.txt");
    EXPECT_EQ(view_.messages, std::vector<std::string>{complete});
    run(&commands::Presenter::ImportData, std::nullopt);
    EXPECT_TRUE(view_.messages.empty());

    // A phone backup with a highlight for a damaged mark file: the rest is imported, the file is
    // left as it is, and the message says that one item was not.
    test::WriteText(test::UserPaths().marksDir / "thai" / "01-0001.json", "{broken");
    test::WriteText(files / "phone.json", R"({"version":2,"bookmarks":[{"code":1,"volume":1,"page":2,"note":"n"}],)"
                                          R"("highlights":[{"code":1,"volume":1,"page":1,"start":0,"end":3}]})");
    run(&commands::Presenter::ImportData, files / "phone.json");
    EXPECT_EQ(view_.messages, std::vector<std::string>{complete + "\n\nนำเข้าไม่ได้ ๑ รายการ รายละเอียดอยู่ในไฟล์ error.log"});
    EXPECT_EQ(test::ReadText(test::UserPaths().marksDir / "thai" / "01-0001.json"), "{broken");
    EXPECT_TRUE(fs::exists(test::UserPaths().notesDir / "thai" / "01-0002.xml"));

    // A broken archive: logged, and the user is told that the import failed.
    for (const char* name : {"broken.pvz", "broken.json"}) {
        SCOPED_TRACE(name);
        test::WriteText(files / name, "not a backup");
        int logged = test::CountErrorLogEntries(test::ReadText(test::UserPaths().errorLog));
        run(&commands::Presenter::ImportData, files / name);
        ASSERT_EQ(view_.messages.size(), 1u);
        EXPECT_EQ(view_.messages[0].rfind("พบข้อผิดพลาด: นำเข้าข้อมูลไม่สำเร็จ", 0), 0u) << view_.messages[0];
        EXPECT_EQ(test::CountErrorLogEntries(test::ReadText(test::UserPaths().errorLog)), logged + 1);
    }
    // An export that cannot be written says so too.
    run(&commands::Presenter::ExportData, files / "no-such-folder" / "backup.pvz");
    ASSERT_EQ(view_.messages.size(), 1u);
    EXPECT_EQ(view_.messages[0].rfind("พบข้อผิดพลาด: ส่งออกข้อมูลไม่สำเร็จ", 0), 0u) << view_.messages[0];
    SetErrorLogPath({});
}

// Overlapping searches in one edition: the earlier search's notifications reach the UI thread
// after the later search's. Only the later one may change the page, the results or a History row.
TEST_F(SearchPresenter, AnEarlierSearchThatFinishesLastChangesNothing) {
    using pv::search::EncodeNotes;
    pv::search::HistoryStore store(test::UserPaths().historyDb.string());
    auto first = store.Create("ธมฺม", "thai", 0);
    store.Update(first.id, "1,2", "3", "1", EncodeNotes({{1, {"first note", 2}}}));
    auto second = store.Create("สติ", "thai", 0);
    store.Update(second.id, "4", "", "1", EncodeNotes({{4, {"second note", 1}}}));
    auto expected = presenter_->Model().MakeWorker("สติ", false)->Run();
    ASSERT_FALSE(expected.empty());

    ASSERT_TRUE(presenter_->Search(std::string("ธมฺม")));
    WaitForWorkers();
    std::size_t firstCalls = queue_.Size();
    ASSERT_GT(firstCalls, 0u);
    ASSERT_TRUE(presenter_->Search(std::string("สติ")));  // Enter pressed again with new keywords
    WaitForWorkers();
    queue_.MoveFirstToBack(firstCalls);  // the first search finishes last
    queue_.Drain();

    const auto& model = presenter_->Model();
    ASSERT_EQ(model.results.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(model.results[i].volume, expected[i].volume);
        EXPECT_EQ(model.results[i].page, expected[i].page);
    }
    EXPECT_NE(view_.page.find("จาก " + ArabicToThai(long(expected.size())) + " สำหรับคำค้น \"สติ\""), std::string::npos)
        << view_.page;
    EXPECT_EQ(view_.status[1], FoundPages(expected.size()));
    EXPECT_EQ(model.ReadItems(), std::vector<int>{4});

    auto firstRow = store.Find("ธมฺม", "thai");
    ASSERT_TRUE(firstRow);
    EXPECT_EQ(firstRow->read, "1,2");
    EXPECT_EQ(firstRow->skimmed, "3");
    EXPECT_EQ(firstRow->pages, "1");
    EXPECT_EQ(firstRow->notes, EncodeNotes({{1, {"first note", 2}}}));
    auto secondRow = store.Find("สติ", "thai");
    ASSERT_TRUE(secondRow);
    EXPECT_EQ(secondRow->read, "4");
    EXPECT_EQ(secondRow->notes, EncodeNotes({{4, {"second note", 1}}}));
}

// A search that finishes while another edition is chosen: coming back shows it (its first page),
// and coming back before it finishes says that it is still searching.
TEST_F(SearchPresenter, ASearchThatFinishedWhileAnotherEditionWasChosenIsShownOnReturn) {
    ASSERT_TRUE(presenter_->Search(std::string("ธมฺม")));
    presenter_->SelectLanguage(1);
    presenter_->SelectLanguage(0);  // back while the search runs
    EXPECT_EQ(view_.status[0], Tr("Searching data"));
    EXPECT_FALSE(view_.searchEnabled);
    presenter_->SelectLanguage(1);
    queue_.Drain();  // the thai search finishes while pali is chosen
    EXPECT_EQ(view_.page.find("ผลการค้นหา"), std::string::npos);
    EXPECT_EQ(view_.status[0], "");

    presenter_->SelectLanguage(0);
    queue_.Drain();
    auto& thai = presenter_->Model();
    ASSERT_FALSE(thai.results.empty());
    EXPECT_EQ(thai.CurrentPagination(), 1);
    EXPECT_NE(view_.page.find("<font color=\"blue\">๑</font>"), std::string::npos) << view_.page;
    EXPECT_NE(view_.page.find("class=\"match term0\">ธมฺม</font>"), std::string::npos);
    EXPECT_TRUE(view_.searchEnabled);
    EXPECT_EQ(view_.status[0], "");
    EXPECT_EQ(view_.status[1], FoundPages(thai.results.size()));
    EXPECT_EQ(view_.progress, 0);
}

// Closing while a search runs: the presenter's models join their workers, and what they posted
// before stopping changes nothing.
TEST_F(SearchPresenter, ClosingWhileASearchRunsLeavesNoWorkerAndChangesNothing) {
    test::TempDir logs;
    SetErrorLogPath(logs / "error.log");
    ASSERT_TRUE(presenter_->Search(std::string("ธมฺม")));
    int pages = view_.pagesShown;
    presenter_.reset();
    EXPECT_EQ(WorkerGroup::LiveWorkers(), 0);
    queue_.Drain();
    EXPECT_EQ(view_.pagesShown, pages);
    EXPECT_TRUE(pv::search::Model::GetHistoryListItems(test::UserPaths().historyDb, 0).empty());
    EXPECT_FALSE(std::filesystem::exists(logs / "error.log")) << test::ReadText(logs / "error.log");
    SetErrorLogPath({});
}

// An excerpt job whose page is no longer current leaves neither the gauge part-filled nor its
// blank page and status text.
TEST_F(SearchPresenter, AStalePageWorkerLeavesTheGaugeAndPageAlone) {
    SearchAndWait("ธมฺม");
    ASSERT_GT(presenter_->Model().GetPages(), 2);
    presenter_->ShowResults(2);  // page 2 is made item by item, with its progress...
    WaitForWorkers();
    // Everything waiting now belongs to page 2, as the search itself was drained completely
    // before. The number is used below to move exactly these calls.
    std::size_t pageTwoCalls = queue_.Size();
    // There must be several calls, so that progress reports are among the late ones and not just
    // the finished page.
    ASSERT_GT(pageTwoCalls, 2u);
    presenter_->ShowResults(3);  // ...but the user went on to page 3 before any of it was shown
    WaitForWorkers();
    queue_.MoveFirstToBack(pageTwoCalls);  // page 2's notifications arrive after page 3's
    queue_.Drain();
    // A late progress report from page 2 would leave the gauge somewhere above 0, because page 3,
    // which resets it, has already finished.
    EXPECT_EQ(view_.progress, 0);
    EXPECT_EQ(view_.status[0], "");
    EXPECT_NE(view_.page.find("<font color=\"blue\">๓</font>"), std::string::npos) << view_.page;
}

// Queries beyond SQLite's limits: a Thai message on the page; the failure is logged to the error
// log and standard error, not standard output.
TEST_F(SearchPresenter, AQueryTooLargeForTheDatabaseGetsAThaiMessage) {
    // Two ways of being too large: 1200 short terms, or a single term of 60000 letters. Both have
    // to end in the same message.
    std::string manyTerms, longTerm(60000, 'x');
    for (int i = 0; i < 1200; ++i) manyTerms += "ก" + std::to_string(i) + " ";
    for (const auto& keywords : {manyTerms, longTerm}) {
        test::TempDir logs;
        SetErrorLogPath(logs / "error.log");
        // Capturing starts before the search and ends after the queue is drained, so output from
        // the worker and from its notifications is included.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ASSERT_TRUE(presenter_->Search(keywords));
        queue_.Drain();
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        // The log path is cleared while the temporary folder still exists, because the folder
        // belongs to this round of the loop.
        SetErrorLogPath({});
        EXPECT_NE(view_.page.find("คำค้นยาวเกินไปหรือมีคำค้นมากเกินไป"), std::string::npos) << view_.page.substr(0, 300);
        EXPECT_TRUE(view_.searchEnabled);
        EXPECT_EQ(out.find("Uncaught exception"), std::string::npos) << out.substr(0, 300);
        EXPECT_NE(err.find("Uncaught exception"), std::string::npos);
        // Each round has its own log, so one entry means that the failure was reported once and
        // not by both the worker and the presenter.
        EXPECT_EQ(test::CountErrorLogEntries(test::ReadText(logs / "error.log")), 1);
    }
}

// The links of result pages, from the model's builders back to what the presenter does.
// Before any search the results area shows the start page: how to search, example searches that
// run when clicked, the places open when the program last closed, the editions of the data set.
TEST_F(SearchPresenter, TheStartPageRunsItsExamplesAndOpensItsPlaces) {
    EXPECT_NE(view_.page.find(START_TITLE), std::string::npos);
    EXPECT_NE(view_.page.find(START_NO_PLACES), std::string::npos);  // no session yet
    const auto holdings = pv::search::HoldingsOfDataSet();
    auto chosen =
        std::find_if(holdings.begin(), holdings.end(), [&](const auto& h) { return h.code == presenter_->Code(); });
    ASSERT_NE(chosen, holdings.end());
    for (const auto& example : ExampleSearches(ExampleScriptOf(*chosen)))
        EXPECT_NE(view_.page.find("href=\"" + StartSearchLink(example) + "\""), std::string::npos) << example;
    // Every edition of the data set with its volumes; the stand-ins marked.
    for (const auto& h : holdings) {
        const std::string entry = "<b>" + h.name + (h.standIn ? STAND_IN_MARK : "") +
                                  "</b>: " + ArabicToThai(h.volumes) + " " + START_VOLUMES_UNIT + ", ";
        EXPECT_NE(view_.page.find(entry), std::string::npos) << entry;
    }

    // The places of the session, each once, those of editions the data set lacks left out.
    SaveSession(SessionFile(test::UserPaths().configDir),
                {"pali", {{"pali", 9, 3}, {"nosuch", 1, 1}, {"romanct", 1, 2}, {"pali", 9, 3}}});
    presenter_->SelectTheme(DARK_THEME);
    const std::string dark = BodyTag(ThemePalette(DARK_THEME));
    EXPECT_TRUE(view_.page.starts_with("<html>" + dark)) << view_.page.substr(0, 100);
    EXPECT_EQ(view_.page.find(START_NO_PLACES), std::string::npos);
    const auto place = view_.page.find("href=\"" + StartReadLink({"pali", 9, 3}) + "\"");
    EXPECT_NE(place, std::string::npos);
    EXPECT_EQ(view_.page.find("href=\"" + StartReadLink({"pali", 9, 3}) + "\"", place + 1), std::string::npos);
    EXPECT_NE(view_.page.find(std::string(START_VOLUME) + " ๑ " + START_PAGE + " ๒"), std::string::npos);
    EXPECT_EQ(view_.page.find("nosuch"), std::string::npos);
    presenter_->SelectTheme(WHITE_THEME);

    // A place opens its page, without keywords.
    presenter_->OpenResultLink(StartReadLink({"romanct", 1, 2}), 0);
    ASSERT_EQ(host_.reads.size(), 1u);
    EXPECT_EQ(host_.reads[0], "romanct 1/2 -");
    // An example runs its search: the search box shows it, then its results.
    presenter_->OpenResultLink(StartSearchLink("สติ ปญฺญา"), 0);
    EXPECT_EQ(view_.searchText, "สติ ปญฺญา");
    ASSERT_TRUE(queue_.RunUntil([&] { return view_.status[1] == FoundPages(presenter_->Model().results.size()); }));
    EXPECT_FALSE(presenter_->Model().results.empty());
    queue_.Drain();
    EXPECT_NE(view_.page.find("class=\"match term0\">สติ</font>"), std::string::npos);
    EXPECT_EQ(view_.page.find(START_TITLE), std::string::npos);
    // With results, a theme change shows them again, not the start page.
    presenter_->SelectTheme(LIGHT_BROWN_THEME);
    EXPECT_EQ(view_.page.find(START_TITLE), std::string::npos);
    presenter_->SelectTheme(WHITE_THEME);
    queue_.Drain();
}

TEST_F(SearchPresenter, StartLinksRoundTrip) {
    struct Case {
        std::string link;
        std::optional<std::string> keywords;
        std::optional<OpenReadingTab> place;
    };
    const Case cases[] = {
        {StartSearchLink("เมตฺตา|กรุณา"), "เมตฺตา|กรุณา", std::nullopt},
        {StartReadLink({"thaimc2", 12, 345}), std::nullopt, OpenReadingTab{"thaimc2", 12, 345}},
        {"start-read:pali_0_3", std::nullopt, std::nullopt},  // no volume 0
        {"start-read:pali_1", std::nullopt, std::nullopt},    // no page
        {"start-read:_1_2", std::nullopt, std::nullopt},      // no edition
        {"start-read:pali_x_2", std::nullopt, std::nullopt},  // not a number
        {"start-search:  ", std::nullopt, std::nullopt},      // nothing to search
        {pv::search::MakePaginationLink(2, 20, 45), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        auto parsed = ParseStartLink(c.link);
        EXPECT_EQ(parsed.has_value(), c.keywords || c.place) << c.link;
        if (!parsed) continue;
        EXPECT_EQ(parsed->keywords, c.keywords) << c.link;
        EXPECT_EQ(parsed->place, c.place) << c.link;
    }
    // The examples are in the chosen edition's script and language.
    struct Script {
        bool roman, pali, standIn, english;
        const char* first;
    };
    const Script scripts[] = {
        {true, true, false, false, "nibbāna"},
        {false, true, false, false, "นิพฺพาน"},
        {false, false, true, false, "นิพฺพาน"},  // a stand-in holds Thai-script Pali
        {false, false, false, false, "นิพพาน"},
        {false, false, false, true, "quenching"},  // the English translation: English words
    };
    for (const auto& c : scripts) {
        pv::search::EditionHoldings edition;
        edition.romanScript = c.roman;
        edition.paliText = c.pali;
        edition.standIn = c.standIn;
        edition.english = c.english;
        EXPECT_EQ(ExampleSearches(ExampleScriptOf(edition)).front(), c.first) << c.first;
    }
}

TEST_F(SearchPresenter, ResultLinksRoundTrip) {
    using pv::search::ResultLink;
    using Kind = ResultLink::Kind;
    struct Case {
        std::string link;
        std::optional<ResultLink> parsed;
    };
    const Case cases[] = {
        {pv::search::MakePaginationLink(3, 20, 45), ResultLink{Kind::Pagination, "", 0, 3, 0}},
        {pv::search::MakeReadLink("๑๒", "0034", "thaimm", 2, 20, 45, 27), ResultLink{Kind::Read, "thaimm", 12, 34, 27}},
        {pv::search::MakeReadLink("3", "5", "romanct", 1, 20, 7, 1), ResultLink{Kind::Read, "romanct", 3, 5, 1}},
        {pv::search::MakeNoteLink(4, "02", "๑๐", "pali"), ResultLink{Kind::Note, "pali", 2, 10, 4}},
        {pv::search::MakeFormsLink(true), ResultLink{Kind::Forms, "", 0, 0, 0, true}},
        {pv::search::MakeFormsLink(false), ResultLink{Kind::Forms, "", 0, 0, 0, false}},
        {"forms:some", std::nullopt},
        {"p:1_2_thai", std::nullopt},         // too few fields
        {"note:1_2_3_pali_x", std::nullopt},  // too many
        {"http://example.org/", std::nullopt},
        {"no link at all", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(pv::search::ParseResultLink(c.link), c.parsed) << c.link;

    SearchAndWait("ธมฺม");
    presenter_->OpenResultLink(pv::search::MakeReadLink("1", "2", "thai", 1, 20, 45, 3), 120);
    ASSERT_EQ(host_.reads.size(), 1u);
    EXPECT_EQ(host_.reads[0], "thai 1/2 ธมฺม");
    EXPECT_EQ(presenter_->Model().ReadItems(), std::vector<int>{3});
    presenter_->OpenResultLink(pv::search::MakePaginationLink(2, 20, 45), 0);
    ASSERT_TRUE(queue_.RunUntil([&] { return view_.page.find("<font color=\"blue\">๒</font>") != std::string::npos; }));
    presenter_->OpenResultLink("note:1_1_2_thai", 0);
    EXPECT_EQ(view_.noteDialogs.size(), 1u);  // the result's note dialog
}

}  // namespace
}  // namespace pv::ui::search

namespace pv::ui::search {
namespace {

TEST_F(SearchPresenter, TypingOffersTheEditionsOwnWordsTakingOneKeepsTheQueryAndASearchClosesThem) {
    // The first edition is a Thai translation: its own words are offered as well.
    auto typeInBox = [&](const std::string& text) {
        view_.offers.text = view_.searchText = text;
        presenter_->Typed();
    };
    typeInBox("สติ ธ");
    ASSERT_TRUE(queue_.RunUntil([&] { return !view_.offers.shown.empty(); }));
    std::vector<std::string> expected;
    for (const auto& word : pv::search::WordList::OfEdition("thai").Complete("ธ", OffersPresenter::MAX_WORDS))
        expected.push_back(word.word + " " + CountText(word.count));
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(view_.offers.shown, expected);
    EXPECT_EQ(view_.offers.chosen, -1);

    // Down and Enter: the first word in place of ธ, the rest kept, shown as typed; no search.
    ASSERT_TRUE(presenter_->Offers().Down());
    ASSERT_TRUE(presenter_->Offers().Take());
    const std::string first = expected[0].substr(0, expected[0].find(' '));
    EXPECT_EQ(view_.offers.text, "สติ " + first);
    EXPECT_TRUE(view_.offers.shown.empty());
    EXPECT_NE(view_.page.find(": สติ " + first + "</h1>"), std::string::npos) << view_.page;
    EXPECT_TRUE(presenter_->Model().Keywords().empty());

    // A search closes the list.
    typeInBox("ธ");
    ASSERT_FALSE(view_.offers.shown.empty());
    SearchAndWait("ธมฺม");
    EXPECT_TRUE(view_.offers.shown.empty());

    // Choosing an edition makes its words at once, before anything is typed in it.
    const int roman = Cat().LangPositionOfCode("romanct");
    ASSERT_GT(roman, 0);
    presenter_->SelectLanguage(roman);
    ASSERT_TRUE(queue_.RunUntil([&] { return presenter_->Offers().Ready("romanct"); }));
    typeInBox("ธมฺม");
    EXPECT_FALSE(view_.offers.shown.empty());
    for (const auto& row : view_.offers.shown) EXPECT_EQ(row.rfind("dhamm", 0), 0u) << row;
}

TEST_F(SearchPresenter, AReferenceTypedIsOfferedFirstAndEnterGoesToIt) {
    auto typeInBox = [&](const std::string& text) {
        view_.offers.text = view_.searchText = text;
        presenter_->Typed();
    };
    // The demo set has no citation tables: the Siam Rath form leads to its page, in the edition
    // chosen (the first, a translation paged on its own, reached item by item).
    typeInBox("เล่ม ๑ หน้า ๒");
    ASSERT_TRUE(queue_.RunUntil([&] { return !view_.offers.shown.empty(); }));
    EXPECT_EQ(view_.offers.shown.front(), "ไปที่ เล่ม ๑ หน้า ๒ ");
    EXPECT_EQ(view_.offers.chosen, 0);
    ASSERT_TRUE(presenter_->Offers().Take());
    ASSERT_EQ(host_.reads.size(), 1u);
    EXPECT_EQ(host_.reads[0].rfind(presenter_->Code() + " 1/", 0), 0u) << host_.reads[0];
    EXPECT_TRUE(presenter_->Model().Keywords().empty());  // nothing was searched

    // A reference that leads nowhere opens nothing and says why.
    typeInBox("M i 56");
    ASSERT_FALSE(view_.offers.shown.empty());
    EXPECT_EQ(view_.offers.shown.front(), "ไปที่ M i 56 ");
    ASSERT_TRUE(presenter_->Offers().Take());
    EXPECT_EQ(host_.reads.size(), 1u);
    EXPECT_EQ(view_.status[0].rfind("ไปที่อ้างอิงไม่ได้: M i 56", 0), 0u) << view_.status[0];

    // Words are no reference: no such row.
    typeInBox("ธมฺม");
    for (const auto& row : view_.offers.shown) EXPECT_EQ(row.rfind("ไปที่ ", 0), std::string::npos) << row;
}

}  // namespace
}  // namespace pv::ui::search
