#include "ui/search/view.h"

#include <cstdio>
#include <cstdlib>

#include <wx/filedlg.h>
#include <wx/fontdlg.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/i18n.h"
#include "core/userdata/appearance_store.h"
#include "core/utils/thai_text.h"
#include "ui/account/dialogs.h"
#include "ui/dialogs/annotation_dialogs.h"
#include "ui/dialogs/bookmark_dialogs.h"
#include "ui/dialogs/user_data_dir_dialog.h"
#include "ui/dict/dict_window.h"
#include "ui/search/presenter.h"
#include "ui/search/search_texts.h"
#include "ui/search/view_helpers.h"
#include "ui/texts.h"
#include "ui/updates/dialogs.h"
#include "ui/widgets/appearance.h"
#include "ui/widgets/focus_frame.h"
#include "ui/widgets/keyboard.h"

namespace pv::ui::search {

using namespace detail;

// View ---------------------------------------------------------------------------------------

View::View(wxAuiMDIParentFrame* parent, TabHost& host, const UserDataPaths& user)
    : AuiBaseFrame(parent, T("Search")), host_(host), user_(user) {
    SetBackgroundColour(wxColour(237, 237, 237));
    // The results show a frame while they hold the keyboard focus.
    auto* resultsFrame = new FocusFrame(this);
    Results = new ResultsWindow(resultsFrame);
    resultsFrame->Hold(Results);
    Results->SetPage(
        U("<html><body bgcolor=\"" + LoadThemeBackgroundHex(user_.configDir, SEARCH) + "\"></body></html>"));
    Font = LoadFont(user_.searchFont);
    if (Font.IsOk()) SetResultFonts(Results, Font);
    TopBar = new SearchToolPanel(this, Font, user_);
    SetCenterPane(resultsFrame);
    AddPane(
        TopBar,
        wxAuiPaneInfo().Top().CloseButton(false).Resizable(false).CaptionVisible(false).FloatingSize(720, 125).MinSize(
            720, 125));
    AddPane(MakeHistoryPane(), wxAuiPaneInfo().Right().CloseButton(false).CaptionVisible(false).BestSize(200, -1));
    pv::ui::ApplyTheme(this, user_.configDir, SEARCH);
    // Handlers bound later run first: this one can refuse before the base releases its manager.
    Bind(wxEVT_CLOSE_WINDOW, &View::OnClose, this);
}

wxPanel* View::MakeHistoryPane() {
    auto* panel = new wxPanel(this);
    panel->SetBackgroundColour(*wxWHITE);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, panel, T("History"));
    wxString sorting[] = {T("Alphabet"), T("Creation")};
    SortingRadioBox = new wxRadioBox(box->GetStaticBox(), wxID_ANY, T("Sorting"), wxDefaultPosition, wxDefaultSize, 2,
                                     sorting, 2, wxRA_SPECIFY_COLS);
    HistoryList = new wxListBox(box->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                wxLB_SINGLE | wxLB_NEEDED_SB);
#ifdef __WXMSW__
    if (Font.IsOk()) HistoryList->SetFont(Font);
#endif
    FilterCtrl =
        new wxSearchCtrl(box->GetStaticBox(), wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
#ifdef __WXOSX__
    FilterCtrl->SetFont(wxFont(14, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Tahoma"));
#endif
    DeleteButton = new wxBitmapButton(box->GetStaticBox(), wxID_ANY, Image(FILE_DELETE_IMAGE, 18));
    DeleteButton->Disable();
    MarkFocus(DeleteButton);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(FilterCtrl, 1, wxALIGN_CENTER_VERTICAL);
    row->AddSpacer(5);
    row->Add(DeleteButton, 0, wxALIGN_CENTER_VERTICAL);
    box->Add(SortingRadioBox, 0, wxALIGN_CENTER | wxBOTTOM, 5);
    box->Add(HistoryList, 1, wxEXPAND);
    box->Add(row, 0, wxEXPAND | wxTOP, 5);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(box, 1, wxEXPAND | wxALL, 3);
    panel->SetSizer(sizer);
    return panel;
}

void View::SetDelegate(Presenter* presenter) { Results->Delegate = presenter; }

void View::OnClose(wxCloseEvent& event) {
    if (!closeAllowed_ && event.CanVeto()) {
        event.Veto();
        return;
    }
    event.Skip();
}

void View::DisableSearchControls() {
    for (wxWindow* w : {static_cast<wxWindow*>(TopBar->SearchButton), static_cast<wxWindow*>(TopBar->ForwardButton),
                        static_cast<wxWindow*>(TopBar->BackwardButton)}) {
        w->Disable();
        w->Refresh();
    }
}

void View::EnableSearchControls() {
    for (wxWindow* w : {static_cast<wxWindow*>(TopBar->SearchButton), static_cast<wxWindow*>(TopBar->ForwardButton),
                        static_cast<wxWindow*>(TopBar->BackwardButton)}) {
        w->Enable();
        w->Refresh();
    }
}

void View::DisableHistoryControls() {
    for (wxWindow* w : {static_cast<wxWindow*>(HistoryList), static_cast<wxWindow*>(FilterCtrl),
                        static_cast<wxWindow*>(SortingRadioBox), static_cast<wxWindow*>(DeleteButton)}) {
        w->Disable();
        w->Refresh();
    }
}

void View::EnableHistoryControls() {
    for (wxWindow* w : {static_cast<wxWindow*>(HistoryList), static_cast<wxWindow*>(FilterCtrl),
                        static_cast<wxWindow*>(SortingRadioBox)}) {
        w->Enable();
        w->Refresh();
    }
    DeleteButton->Enable(HistoryList->GetSelection() != wxNOT_FOUND);
}

void View::EnableBackward(bool enable) { TopBar->BackwardButton->Enable(enable); }
void View::EnableForward(bool enable) { TopBar->ForwardButton->Enable(enable); }
void View::SetPage(const std::string& html) {
    LastPage = html;
    Results->SetPage(U(html));
}

void View::SetProgress(int percent) { host_.ShowProgress(std::clamp(percent, 0, 100)); }

void View::SetStatusText(const std::string& text, int field) {
    // A search changes the status fields several times within a few milliseconds, and each
    // change lays out and repaints the bar: the texts are kept and shown together once the
    // UI thread is idle.
    pendingStatus_[field] = text;
    if (statusPosted_) return;
    statusPosted_ = true;
    CallAfter([this] {
        statusPosted_ = false;
        auto texts = std::move(pendingStatus_);
        pendingStatus_.clear();
        for (const auto& [index, value] : texts) ShowStatus(U(value), index);
    });
}

int View::ScrollPosition() const {
    int x = 0, y = 0;
    Results->GetViewStart(&x, &y);
    return y;
}

void View::ScrollTo(int position) { Results->Scroll(0, position); }

void View::SetHistoryListItems(const std::vector<std::string>& items) {
    wxArrayString lines;
    for (const auto& item : items) lines.Add(U(item));
    HistoryList->Set(lines);
    DeleteButton->Disable();
}

int View::SelectedHistoryLine() const {
    int line = HistoryList->GetSelection();
    return line == wxNOT_FOUND ? -1 : line;
}

void View::SelectHistoryLine(int line) {
    HistoryList->SetSelection(line);
    HistoryList->EnsureVisible(line);
    DeleteButton->Enable();
}

int View::SortingSelection() const { return SortingRadioBox->GetSelection(); }
std::string View::FilterText() const { return S(FilterCtrl->GetValue()); }
std::string View::SearchText() const { return S(TopBar->SearchCtrl->GetValue()); }
void View::SetSearchText(const std::string& text) { TopBar->SearchCtrl->ChangeValue(U(text)); }

void View::InsertSearchText(const std::string& text) {
    auto* box = TopBar->SearchCtrl;
    long at = box->GetInsertionPoint();
    box->WriteText(U(text));
    box->SetFocus();
    box->SetInsertionPoint(at + long(U(text).length()));
}

void View::FocusSearch() { TopBar->SearchCtrl->SetFocus(); }
void View::AddLatestSearch(const std::string& text) { TopBar->SearchCtrl->AppendSearch(text); }
void View::SaveSearches() { TopBar->SearchCtrl->SaveSearches(); }
int View::LanguageSelection() const { return TopBar->LanguagesComboBox->GetSelection(); }
void View::SetLanguageSelection(int position) { TopBar->LanguagesComboBox->SetSelection(position); }
void View::EnableVolumesRadio(bool enable) { TopBar->VolumesRadio->Enable(enable); }
void View::SetVolumesRadio(int index) { TopBar->VolumesRadio->SetSelection(index); }
void View::EnableBuddhawaj(bool enable) { TopBar->EnableBuddhawaj(enable); }
void View::ShowRomanLetters(bool roman) { TopBar->ShowRomanLetters(roman); }

std::vector<wxWindow*> View::TabControls() const {
    // From the search box, which has the focus first, to the results it fills; then in reading
    // order: the rest of the top row, the lower row, the history pane, the row's start (letters,
    // font).
    SearchToolPanel* b = TopBar;
    std::vector<wxWindow*> controls = {b->SearchCtrl,
                                       Results,
                                       b->BuddhawajOnly,
                                       b->SearchButton,
                                       b->VolumesRadio,
                                       b->AboutButton,
                                       b->LanguagesComboBox,
                                       b->ReadButton,
                                       b->CheckBox,
                                       b->BackwardButton,
                                       b->ForwardButton,
                                       b->StarButton,
                                       b->NotesButton,
                                       b->ExportButton,
                                       b->ImportButton,
                                       b->AccountButton,
                                       b->SettingButton,
                                       b->PaliDictButton,
                                       b->ThaiDictButton,
                                       b->EnglishDictButton,
                                       b->SearchAndCompareButton,
                                       b->ThemeComboBox,
                                       SortingRadioBox,
                                       HistoryList,
                                       FilterCtrl,
                                       DeleteButton};
    for (wxWindow* w : {static_cast<wxWindow*>(b->NikhahitButton), static_cast<wxWindow*>(b->ThothanButton),
                        static_cast<wxWindow*>(b->YoyingButton)})
        controls.push_back(w);
    for (wxButton* letter : b->RomanButtons) controls.push_back(letter);
    controls.push_back(b->FontsButton);
    return controls;
}
bool View::BuddhawajTicked() const { return TopBar->BuddhawajOnly->IsChecked(); }
void View::SetBuddhawaj(bool ticked) { TopBar->BuddhawajOnly->SetValue(ticked); }
void View::SetOpenNewWindowBox(bool ticked) { TopBar->CheckBox->SetValue(ticked); }
bool View::BuddhawajEnabled() const { return TopBar->BuddhawajOnly->IsEnabled(); }

void View::ShowVolumesDialog(const std::vector<std::string>& names, const std::vector<int>& boundaries,
                             const std::vector<int>& ticked, std::function<void(bool, std::vector<int>)> done) {
    VolumesDialog dialog(this, names, boundaries, ticked);
    bool ok = dialog.ShowModal() == wxID_OK;
    done(ok, dialog.GetCheckedVolumes());
}

std::optional<FontSpec> View::ChooseFont(const FontSpec& current) {
    wxFontData data;
    data.EnableEffects(false);
    data.SetInitialFont(ToWxFont(current));
    wxFontDialog dialog(this, data);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    wxFont chosen = dialog.GetFontData().GetChosenFont();
    if (!chosen.IsOk()) return std::nullopt;
    return ToFontSpec(chosen);
}

void View::ApplySearchFont(const FontSpec& chosen) {
    Font = ToWxFont(chosen);
#ifndef __WXOSX__
    wxFont box = Font;
    box.SetPointSize(16);
    TopBar->SearchCtrl->SetFont(box);
#endif
    SetResultFonts(Results, Font);
}

void View::ApplyTheme() { pv::ui::ApplyTheme(this, user_.configDir, SEARCH); }

void View::BringToFront() {
    if (auto* top = wxGetTopLevelParent(this)) {
        if (auto* frame = dynamic_cast<wxTopLevelWindow*>(top); frame && frame->IsIconized()) frame->Iconize(false);
        top->Raise();
    }
    Activate();
}

void View::Start() { Activate(); }

UpdateChoice View::ShowUpdateDialog(const std::string& installed, const std::string& latest) {
    updates::UpdateDialog dialog(wxGetTopLevelParent(this), installed, latest);
    int answer = dialog.ShowModal();
    if (answer == wxID_OK) return UpdateChoice::Download;
    if (answer == wxID_NO) return UpdateChoice::Skip;
    return UpdateChoice::RemindLater;
}

void View::OpenInBrowser(const std::string& url) { wxLaunchDefaultBrowser(U(url), wxBROWSER_NEW_WINDOW); }

void View::ShowAccountDialog(const account::AccountServices& services) {
    account::AccountDialog dialog(wxGetTopLevelParent(this), services);
    dialog.ShowModal();
}

void View::ShowAboutDialog() { updates::ShowAboutDialog(wxGetTopLevelParent(this)); }

void View::ShowBookmarkPopup(int x, int y) {
    auto* presenter = dynamic_cast<Presenter*>(Results->Delegate);
    if (!presenter) return;
    bookmarkMenu_ = std::make_unique<wxMenu>();
    wxMenuItem* manage = bookmarkMenu_->Append(wxID_ANY, U(MANAGE_BOOKMARKS));
    std::string code = presenter->Code();
    bookmarkMenu_->Bind(
        wxEVT_MENU,
        [this, code, presenter](wxCommandEvent&) {
            BookmarkManagerDialog dialog(wxGetTopLevelParent(this), BookmarksOf(user_, code));
            if (dialog.ShowModal() == wxID_OK && dialog.Chosen)
                presenter->OpenBook(dialog.Chosen->first, dialog.Chosen->second, code);
        },
        manage->GetId());
    bookmarkMenu_->AppendSeparator();
    AppendEditionLine(bookmarkMenu_.get(), code);
    presenter->LoadBookmarks(bookmarkMenu_.get());
    if (PopupHook) return PopupHook(*bookmarkMenu_);
    TopBar->PopupMenu(bookmarkMenu_.get(), x, y);
}

std::optional<SearchViewRole::UserDataDirChoice> View::AskUserDataDir(const std::string& current) {
    DialogTexts texts{{"path", current}};
    DialogValues values{{"copy", 0}};
    SettingUserDataDirDialog dialog(wxGetTopLevelParent(this), texts, values);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return UserDataDirChoice{texts["path"], values["copy"] != 0};
}

void View::ShowMessage(const std::string& message, const std::string& caption, bool error) {
    wxMessageBox(U(message), U(caption), wxOK | (error ? wxICON_ERROR : wxICON_INFORMATION), wxGetTopLevelParent(this));
}

void View::ShowTransferProgress(const std::string& title, std::function<void()> cancel) {
    transferCancel_ = std::move(cancel);
    transferPercent_ = 0;
    // No elapsed time: the toolkit labels it in English.
    transferDialog_ = std::make_unique<wxProgressDialog>(U(title), U(WORKING_CANCEL_ALLOWED), 100,
                                                         wxGetTopLevelParent(this), wxPD_APP_MODAL | wxPD_CAN_ABORT);
    transferDialog_->CentreOnParent();
    transferDialog_->Raise();
    if (!transferTimerBound_) {
        transferTimerBound_ = true;
        transferTimer_.SetOwner(this);
        Bind(
            wxEVT_TIMER, [this](wxTimerEvent&) { SetTransferProgress(transferPercent_); }, transferTimer_.GetId());
    }
    transferTimer_.Start(200);
}

void View::SetTransferProgress(int percent) {
    if (!transferDialog_) return;
    transferPercent_ = percent;
    // Update is false once the cancel button was pressed; the work ends soon after and closes
    // the dialog.
    if (!transferDialog_->Update(std::min(percent, 99)) && transferCancel_) {
        auto cancel = std::move(transferCancel_);
        transferCancel_ = nullptr;
        cancel();
    }
}

void View::CloseTransferProgress() {
    transferTimer_.Stop();
    transferCancel_ = nullptr;
    transferDialog_.reset();
}

void View::ShowSearchAndCompareWindow(compare::SearchAndCompareHost& host) {
    if (!compareWindow_) {
        compareWindow_ = new compare::SearchAndCompareWindow(wxGetTopLevelParent(this), host);
        // It floats over the main window: never over the search box the reader types in.
        CompareWindow()->PlaceClearOf(TopBar->SearchCtrl->GetScreenRect());
    }
    compareWindow_->Show();
    compareWindow_->Raise();
}

compare::SearchAndCompareWindow* View::CompareWindow() const {
    return static_cast<compare::SearchAndCompareWindow*>(compareWindow_.get());
}

std::optional<std::string> View::ChooseSaveFile(const std::string& title, const std::string& directory,
                                                const std::string& name, const std::string& filter) {
    wxFileDialog dialog(wxGetTopLevelParent(this), U(title), U(directory), U(name), U(filter),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (ShowModalOnScreen(dialog) != wxID_OK) return std::nullopt;
    return S(dialog.GetPath());
}

std::optional<std::string> View::ChooseOpenFile(const std::string& title, const std::string& directory,
                                                const std::string& filter) {
    wxFileDialog dialog(wxGetTopLevelParent(this), U(title), U(directory), "", U(filter),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (ShowModalOnScreen(dialog) != wxID_OK) return std::nullopt;
    return S(dialog.GetPath());
}

void View::QuitApplication() {
    // At once: the main window's closing steps would store state into the old directory.
    std::fflush(nullptr);
    std::_Exit(0);
}

dict::DictWindowRole* View::CreateDictWindow(dict::Kind kind, std::function<void()> gone) {
    return dict::CreateDictWindow(this, kind, std::move(gone), user_.dictFont);
}

std::optional<std::pair<std::string, int>> View::ShowNoteDialog(const std::string& text, int state) {
    NoteDialog dialog(this, text, state);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return std::make_pair(dialog.GetNote(), dialog.GetState());
}

std::optional<read::ChosenPage> View::ShowNoteManager() {
    NoteManagerDialog dialog(this, std::nullopt, user_);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return dialog.Result;
}

}  // namespace pv::ui::search
