// The search window's presenter: runs searches and shows their result pages, keeps one search
// model per edition, switches editions, manages the volume selection, the Buddha's-words option
// and the special characters, keeps the history list, and opens pages through the main window.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/backup/backup_archive.h"
#include "core/cite/citations.h"
#include "core/search/edition_holdings.h"
#include "core/search/model.h"
#include "core/threads/window_jobs.h"
#include "core/updates/background.h"
#include "core/updates/release.h"
#include "ui/commands/presenter.h"
#include "ui/compare/view_role.h"
#include "ui/dict/dict_presenter.h"
#include "ui/read/presenter.h"
#include "ui/read/read_request.h"
#include "ui/search/offers_presenter.h"
#include "ui/search/view_role.h"
#include "ui/texts.h"
#include "ui/widgets/window_roles.h"

class wxMenu;

namespace pv::ui::search {

// What the presenter needs of the main window.
class SearchHost {
public:
    virtual ~SearchHost() = default;
    // Shows a page in a reading window; true when a reading window shows it.
    virtual bool ReadPage(const read::ReadRequest& request) = 0;
    virtual void ShowNotAvailable(const std::string& feature) = 0;
    // Opens a new reading window on the first page with the second in a compare panel beside it;
    // true when the reading window shows the first page.
    virtual bool ReadAndCompare(const compare::Passage& /*first*/, const compare::Passage& /*second*/) { return false; }
    // The application's commands (backups, the data folder) that the search window's buttons
    // give; none where the host has none.
    virtual commands::Presenter* Commands() { return nullptr; }
    // The user's files: history, notes, fonts, settings.
    virtual const UserDataPaths& UserPaths() const = 0;
};

class Presenter : public SearchWindowRole,
                  public read::ReadDelegate,
                  public ResultLinkHandler,
                  public compare::SearchAndCompareHost {
public:
    Presenter(SearchHost& host, SearchViewRole& view);
    ~Presenter() override;

    // The main window's calls.
    void SetFocus() override;
    read::ReadDelegate* AsReadDelegate() override { return this; }
    commands::CommandsViewRole* CommandsView() override { return &view_; }
    // An import changed the user's data: the history list is read again.
    void UserDataChanged() override;
    SearchHost& Host() const { return host_; }
    std::optional<std::string> CurrentKeywords() const override;
    void OpenAccount() override;
    void SaveSearches() override;
    void SaveHistory(const std::string& code) override;
    void AllowClose() override;
    std::string EditionCode() const override { return Code(); }
    void ChooseEdition(const std::string& code) override;

    bool CanBeClosed() const { return canBeClosed_; }
    // Some model's workers are running (tests wait until none is).
    bool Busy() const;
    pv::search::Model& Model() const { return *models_.at(current_); }
    std::string Code() const { return Model().Code(); }
    int CurrentPosition() const { return current_; }

    bool Search(std::optional<std::string> keywords = std::nullopt, std::optional<std::string> code = std::nullopt,
                bool refreshHistoryList = true);
    void OpenBook(int volume = 1, int page = 0, std::optional<std::string> code = std::nullopt);
    // Opens the passage a reference of any scheme names in the chosen edition (or the pivot when
    // the edition lacks it); what is wrong with it goes to the status line. False when nothing
    // opened.
    bool GoToReference(const std::string& typed);
    // Reads the page of result `idx` (0: not a result); the window opens as the search window's
    // box says, with the current keywords.
    void Read(read::ReadRequest page, int idx);
    void ShowResults(int current);
    void NextPagination();
    void PreviousPagination();
    void SelectLanguage(int position);
    // Chooses the edition that was chosen when the window last closed.
    void RestoreChosenEdition();
    void SelectVolumes(int index);
    // Kept for the next start too.
    void SetOpenNewWindow(bool flag);
    void InputSpecialCharacter(char32_t character);
    void ShowInputText(const std::string& text);
    // ReadDelegate: the reading windows' calls.
    void BringToFront() override;
    void OnReadWindowClose(const std::string& code, const ReadWindowRole* presenter) override;
    void OnReadWindowOpenPage(int volume, int page, const std::string& code) override;
    bool SearchingBuddhawaj() const override { return buddhawaj_; }
    bool SearchingLoosely() const override { return Model().LastOptions().loose; }
    bool Search(const std::string& keywords, const std::string& code) override {
        return Search(std::optional<std::string>(keywords), std::optional<std::string>(code));
    }
    void SaveScrollPosition(int position) { scrollPosition_ = position; }
    void TakeNote(const std::string& code, int volume, int page, int idx);
    // The notes dialog of all editions; the chosen page opens like a book.
    void ShowNotesManager();
    // Appends plain text to a page note (see pv::annotations::WriteXmlNoteFile); false when the note
    // was not written, failures logged.
    bool WriteXmlNoteFile(int volume, int page, const std::string& code, const std::string& text);
    // A link of a result page (search/result_links.h): another page, a result, a result's note.
    void OpenResultLink(const std::string& link, int scrollPosition) override;

    // History list.
    void RefreshHistoryList(int index, bool alphabetSort, const std::string& text);
    void ReloadHistory(int position);
    void SortHistoryList(int selection);
    void FilterHistoryList(const std::string& text);
    void DeleteSelectedHistoryItem();

    // Display commands.
    void ShowFontDialog();
    void SelectTheme(int index);

    void ShowAboutDialog();

    // The words offered as the search box is typed in (its keys and clicks come here; a caller
    // may put an action row first through its SetActionSource).
    OffersPresenter& Offers() { return offers_; }
    // The search box's text changed by typing: what it shows in the result view, and the words
    // offered.
    void Typed();

    // Dictionaries opened over the search window.
    dict::DictPresenter& Dicts() { return dicts_; }
    const dict::DictPresenter& Dicts() const { return dicts_; }
    // The search-and-compare window: made when there is none, then shown and raised.
    void OpenSearchAndCompareDialog();
    // A pair of that window: a new reading window on the first passage, the second beside it.
    void OnSearchAndCompareItemClick(const compare::Passage& first, const compare::Passage& second) override;
    const UserDataPaths& UserPaths() const override { return host_.UserPaths(); }

    // Commands whose windows are built elsewhere: they say so in the status bar.
    void NotAvailable(const std::string& feature) override;

    // Bookmarks of the edition being searched: the star button's popup, its bookmark entries and
    // the opening of a picked bookmark's page.
    void ShowBookmarkPopup(int x, int y);
    void LoadBookmarks(wxMenu* menu);
    void OpenBookmark(const std::string& code, const BookmarkRow& row);

private:
    // What the data set holds of each edition, read for the first start page.
    mutable std::optional<std::vector<pv::search::EditionHoldings>> holdings_;
    class ModelDelegateProxy;
    friend class ModelDelegateProxy;

    pv::search::Model& ModelAt(int position);
    bool IsCurrent(const pv::search::Model* model) const;
    std::string BlankPage() const;
    // The start page (no results yet), in the chosen edition's script.
    std::string StartPage() const;
    // The start page while the chosen edition has no results and no search runs, else blank.
    std::string PageWithoutResults() const;
    // The body tag of the result pages in the search window's theme.
    std::string PageBodyTag() const;
    void ShowSearching();
    void ShowNotFound(pv::search::Model& model);
    void SearchWillStart(pv::search::Model* model, const std::string& keywords);
    void SearchDidFinish(pv::search::Model* model, std::vector<pv::search::ResultRecord>& results,
                         const std::string& keywords);
    void SearchDidFail(pv::search::Model* model, const std::string& message);
    void DisplayWillStart(pv::search::Model* model);
    void DisplayDidProgress(pv::search::Model* model, int count);
    void DisplayDidFinish(pv::search::Model* model, const std::string& key, int current);
    void ModelScrollPosition(pv::search::Model* model, int position);
    void HistoryDidFail(pv::search::Model* model);
    // The second upgrade of the start, for databases the object mapper has just made.
    void UpdateUserDatabases();

    SearchHost& host_;
    SearchViewRole& view_;
    std::map<int, std::unique_ptr<pv::search::Model>> models_;
    std::map<int, std::shared_ptr<ModelDelegateProxy>> proxies_;
    int current_ = 0;
    int scrollPosition_ = 0;
    bool openNewWindow_ = false;
    bool canBeClosed_ = false;
    bool refreshHistory_ = true;
    bool buddhawaj_ = false;
    std::vector<std::string> historyLines_;
    std::string historyProblem_;  // shown in status field 0 until the next search
    dict::DictPresenter dicts_;
    // Whether the window has started: an edition chosen from then on has its words made at
    // once (the one the start restores waits for the first key).
    bool started_ = false;
    OffersPresenter offers_;
    // Read when a reference is first typed: the citation tables of the data folder.
    std::unique_ptr<pv::cite::Citations> citations_;
};

}  // namespace pv::ui::search

namespace pv::ui {
class TabHost;
}

namespace pv::ui::search {
// Builds the search window (view, presenter, interactor) as the first tab of the main window
// `frame`, which is also its host and its tabs' host.
std::unique_ptr<SearchWindowRole> CreateSearchWindow(wxAuiMDIParentFrame& frame, SearchHost& host, TabHost& tabs);
}  // namespace pv::ui::search
