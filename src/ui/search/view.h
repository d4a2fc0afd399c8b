// The search window: tool panel with the search box and buttons, the result view, the history
// pane, the search box with its latest searches and the volume dialog.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/html/htmlwin.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/progdlg.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/srchctrl.h>
#include <wx/timer.h>

#include "core/userdata/latest_searches.h"
#include "core/userdata/user_data_paths.h"
#include "ui/compare/view.h"
#include "ui/search/offers_popup.h"
#include "ui/search/view_role.h"
#include "ui/widgets/aui_base_frame.h"
#include "ui/widgets/tab_host.h"

namespace pv::ui::search {

class Presenter;

// The search box: reports Enter, keeps the latest searches in its file and its menu.
class MySearchCtrl : public wxSearchCtrl {
public:
    MySearchCtrl(wxWindow* parent, const std::filesystem::path& file);
    void LoadSearches();
    void SaveSearches();
    void AppendSearch(const std::string& text);
    wxMenu* MakeMenu();
    const LatestSearches& Searches() const { return searches_; }
    // Called with a chosen menu entry's text.
    std::function<void(const std::string&)> onChooseLatest;

private:
    std::filesystem::path file_;
    LatestSearches searches_;
};

// The result view: an HTML window whose links go to the presenter.
// From the keyboard, Down and Up choose the next or previous result of the page (its line is
// selected and scrolled into view) and Enter opens the chosen one.
class ResultsWindow : public wxHtmlWindow {
public:
    explicit ResultsWindow(wxWindow* parent);
    ResultLinkHandler* delegate = nullptr;
    void OnLinkClicked(const wxHtmlLinkInfo& link) override;
    bool SetPage(const wxString& source) override;
    // The reading links of the shown page, in page order, and the chosen one (-1: none).
    std::vector<std::string> ResultLinks() const;
    // Where the reading link `index` of ResultLinks() starts on the screen (empty: no such link).
    wxRect ResultLinkRect(int index) const;
    int ChosenResult() const { return chosen_; }
    void ChooseResult(int index);
    void OpenChosenResult();

private:
    void OnKeyDown(wxKeyEvent& event);
    // Control+C or Control+Insert: the selection is copied by the window itself.
    static bool IsCopyKey(const wxKeyEvent& event);
    int chosen_ = -1;
};

class VolumesDialog : public wxDialog {
public:
    VolumesDialog(wxWindow* parent, const std::vector<std::string>& names, const std::vector<int>& boundaries,
                  const std::vector<int>& ticked);
    std::vector<int> GetCheckedVolumes() const;
    wxCheckListBox* List() const { return list_; }
    void TickRange(int from, int to);
    void UpdateOk();

private:
    wxCheckListBox* list_;
    wxButton* ok_;
    std::vector<int> boundaries_;
};

class SearchToolPanel : public wxPanel {
public:
    SearchToolPanel(wxWindow* parent, const wxFont& font, const UserDataPaths& user);

    MySearchCtrl* searchCtrl;
    wxCheckBox* buddhawajOnly;
    wxCheckBox* looseMatch;
    wxComboBox* languagesComboBox;
    wxRadioBox* volumesRadio;
    wxButton* searchButton;
    wxBitmapButton *nikhahitButton, *thothanButton, *yoyingButton, *fontsButton, *backwardButton, *forwardButton,
        *importButton, *exportButton, *accountButton, *settingButton, *readButton, *aboutButton, *starButton,
        *notesButton, *paliDictButton, *thaiDictButton, *englishDictButton, *searchAndCompareButton;
    wxCheckBox* checkBox;
    wxComboBox* themeComboBox;
    // The Roman letters that take the Thai ones' place in the special-character box while a
    // Roman-script edition is chosen.
    std::vector<wxButton*> romanButtons;
    static const std::vector<std::string>& RomanLetters();
    void ShowRomanLetters(bool roman);
    bool ShowsRomanLetters() const { return showsRoman_; }
    // The Buddha's-words box, enabled or not, with a tip that says why.
    void EnableBuddhawaj(bool enable);

private:
    wxStaticBoxSizer* special_ = nullptr;
    bool showsRoman_ = false;
    bool buddhawajTick_ = false;
};

class View : public AuiBaseFrame, public SearchViewRole, public OffersViewRole {
public:
    View(wxAuiMDIParentFrame* parent, TabHost& host, const UserDataPaths& user);
    ~View() override;

    void SetDelegate(Presenter* presenter);
    wxFont font;
    std::string lastPage;  // the HTML last shown in the result view

    SearchToolPanel* topBar = nullptr;
    ResultsWindow* results = nullptr;
    wxListBox* historyList = nullptr;
    wxRadioBox* sortingRadioBox = nullptr;
    wxSearchCtrl* filterCtrl = nullptr;
    wxBitmapButton* deleteButton = nullptr;

    // SearchViewRole
    void DisableSearchControls() override;
    void EnableSearchControls() override;
    void DisableHistoryControls() override;
    void EnableHistoryControls() override;
    void EnableBackward(bool enable) override;
    void EnableForward(bool enable) override;
    void SetPage(const std::string& html) override;
    void SetProgress(int percent) override;
    // The frame's own status text setter stays callable beside the role's.
    using AuiBaseFrame::SetStatusText;
    void SetStatusText(const std::string& text, int field) override;
    int ScrollPosition() const override;
    void ScrollTo(int position) override;
    void SetHistoryListItems(const std::vector<std::string>& items) override;
    int SelectedHistoryLine() const override;
    void SelectHistoryLine(int line) override;
    int SortingSelection() const override;
    std::string FilterText() const override;
    std::string SearchText() const override;
    void SetSearchText(const std::string& text) override;
    void InsertSearchText(const std::string& text) override;
    void FocusSearch() override;
    void FocusDefault() override { FocusSearch(); }
    void AddLatestSearch(const std::string& text) override;
    void SaveSearches() override;
    int LanguageSelection() const override;
    void SetLanguageSelection(int position) override;
    void EnableVolumesRadio(bool enable) override;
    void SetVolumesRadio(int index) override;
    void EnableBuddhawaj(bool enable) override;
    bool BuddhawajTicked() const override;
    void SetBuddhawaj(bool ticked) override;
    void SetOpenNewWindowBox(bool ticked) override;
    void ShowRomanLetters(bool roman) override;
    // The controls that Tab visits, in order.
    std::vector<wxWindow*> TabControls() const;
    bool BuddhawajEnabled() const override;
    void EnableLoose(bool enable) override;
    bool LooseTicked() const override;
    void SetLoose(bool ticked) override;
    bool LooseEnabled() const override;
    void ShowVolumesDialog(const std::vector<std::string>& names, const std::vector<int>& boundaries,
                           const std::vector<int>& ticked,
                           std::function<void(bool ok, std::vector<int> volumes)> done) override;
    std::optional<FontSpec> ChooseFont(const FontSpec& current) override;
    void ApplySearchFont(const FontSpec& font) override;
    void ApplyTheme() override;
    void ColourBoxLabels();
    void BringToFront() override;
    void AllowClose() override { closeAllowed_ = true; }
    UpdateChoice ShowUpdateDialog(const std::string& installed, const std::string& latest) override;
    void OpenInBrowser(const std::string& url) override;
    void ShowAccountDialog(const account::AccountServices& services) override;
    void ShowAboutDialog() override;
    std::optional<std::pair<std::string, int>> ShowNoteDialog(const std::string& text, int state) override;
    std::optional<read::ChosenPage> ShowNoteManager() override;
    void Start() override;
    void ShowBookmarkPopup(int x, int y) override;
    std::optional<UserDataDirChoice> AskUserDataDir(const std::string& current) override;
    void ShowMessage(const std::string& message, const std::string& caption, bool error) override;
    void QuitApplication() override;
    std::optional<std::string> ChooseSaveFile(const std::string& title, const std::string& directory,
                                              const std::string& name, const std::string& filter) override;
    std::optional<std::string> ChooseOpenFile(const std::string& title, const std::string& directory,
                                              const std::string& filter) override;
    void ShowTransferProgress(const std::string& title, std::function<void()> cancel) override;
    void SetTransferProgress(int percent) override;
    void CloseTransferProgress() override;
    // The progress dialog of a running import or export; nullptr when none.
    wxProgressDialog* TransferDialog() const { return transferDialog_.get(); }
    dict::DictWindowRole* CreateDictWindow(dict::Kind kind, std::function<void()> gone) override;
    void ShowSearchAndCompareWindow(compare::SearchAndCompareHost& host) override;
    // The open search-and-compare window; nullptr when none.
    compare::SearchAndCompareWindow* CompareWindow() const;
    // The current bookmark popup; tests take it through this instead of a popped-up menu.
    wxMenu* BookmarkMenu() const { return bookmarkMenu_.get(); }
    std::function<void(wxMenu&)> popupHook;

    // OffersViewRole: the search box and the pop-up of the words offered under it.
    OffersViewRole& OffersView() override { return *this; }
    std::string TypedText() const override;
    bool InsertionAtEnd() const override;
    void AfterChange(std::function<void()> call) override;
    void ReplaceTypedText(const std::string& text) override;
    void ShowOffers(const std::vector<OfferRow>& rows, int chosen) override;
    void CloseOffers() override;
    // Whether the search box has the keyboard focus, or lent it to the pop-up under the pointer.
    bool BoxKeepsFocus() const;
    // The pop-up of offered words; nullptr until it is first shown.
    OffersPopup* Offers() const { return offersPopup_; }
    // A click on an offered row, and the main window moved or resized (the offers close).
    std::function<void(int row)> onOfferClicked;
    std::function<void()> onWindowMoved;

private:
    void OnParentMoved(wxEvent& event);
    void OnClose(wxCloseEvent& event);
    wxPanel* MakeHistoryPane();
    TabHost& host_;
    const UserDataPaths user_;
    wxPanel* historyPane_ = nullptr;  // the history list and its sorting, beside the results
    bool closeAllowed_ = false;
    std::map<int, std::string> pendingStatus_;  // status texts waiting for the idle UI thread
    bool statusPosted_ = false;
    std::unique_ptr<wxMenu> bookmarkMenu_;
    wxWeakRef<wxFrame> compareWindow_;  // nulled when the window is destroyed
    std::unique_ptr<wxProgressDialog> transferDialog_;
    wxTimer transferTimer_;  // asks the dialog for its cancel button between progress reports
    std::function<void()> transferCancel_;
    int transferPercent_ = 0;
    bool transferTimerBound_ = false;
    OffersPopup* offersPopup_ = nullptr;  // a child of the search box
    wxWindow* parentFrame_ = nullptr;     // the main window, whose moves close the offers
};

// Binds the view's controls to the presenter.
class Interactor {
public:
    static void Install(Presenter& presenter, View& view);
};

}  // namespace pv::ui::search
