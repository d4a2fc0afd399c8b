/*
 * Lays out the search tab (tool panel on top, results in the centre, history on the right) and
 * turns calls made with plain strings, numbers and FontSpec values into operations on the wx
 * controls. Text crosses that border through U() and S(). Events go the other way through
 * callbacks set from outside, such as onOfferClicked and onWindowMoved, and through the delegate
 * of the result window. Work that has to wait for the current event, such as status texts and
 * focus checks, is posted with CallAfter. Colours are asked from ThemeOf whenever they are needed
 * and are not kept in the view.
 */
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
    results = new ResultsWindow(resultsFrame);
    resultsFrame->Hold(results);
    // A blank body in the theme's colours. It goes straight to the window and not through
    // View::SetPage, so lastPage stays empty until a real page is shown.
    results->SetPage(U("<html>" + BodyTag(ThemeOf(user_.configDir, SEARCH)) + "</body></html>"));
    // A page without results to step through (the start page, nothing found) has nothing for the
    // keys: a click on it leaves them with the search box, where the reader goes on typing.
    results->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
        // This handler runs before the HTML window's own one; without Skip the click would end
        // here and links would not open.
        e.Skip();
        // Only while the click left the keys with the page: a place link opens a reading tab,
        // which keeps them.
        if (results->ResultLinks().empty())
            CallAfter([this] {
                if (wxWindow::FindFocus() == results) FocusSearch();
            });
    });
    // The font has to be loaded before the tool panel and the history pane are built, since both
    // use it. If no valid font comes back, the results keep their default fonts.
    font = LoadFont(user_.searchFont);
    if (font.IsOk()) SetResultFonts(results, font);
    topBar = new SearchToolPanel(this, font, user_);
    SetCenterPane(resultsFrame);
    AddPane(
        topBar,
        wxAuiPaneInfo().Top().CloseButton(false).Resizable(false).CaptionVisible(false).FloatingSize(720, 125).MinSize(
            720, 125));
    AddPane(MakeHistoryPane(), wxAuiPaneInfo().Right().CloseButton(false).CaptionVisible(false).BestSize(200, -1));
    // Paints topBar and historyPane_, so both must exist by now. The qualified name makes plain
    // that no override of a derived class can run from a constructor.
    View::ApplyTheme();
    // Handlers bound later run first: this one can refuse before the base releases its manager.
    Bind(wxEVT_CLOSE_WINDOW, &View::OnClose, this);
    // The offers hang under the box: when the main window moves or changes size they close
    // rather than float where the box was.
    parentFrame_ = parent;
    parentFrame_->Bind(wxEVT_MOVE, &View::OnParentMoved, this);
    parentFrame_->Bind(wxEVT_SIZE, &View::OnParentMoved, this);
}

// The two handlers sit on the parent frame, not on this window, so they are taken off here, before
// the members that OnParentMoved reads are gone. Unbind finds a handler only by the same event,
// method and object, so these lines must mirror the Bind calls of the constructor.
View::~View() {
    parentFrame_->Unbind(wxEVT_MOVE, &View::OnParentMoved, this);
    parentFrame_->Unbind(wxEVT_SIZE, &View::OnParentMoved, this);
}

// Skip comes first and on every path, so that the main window still handles its own move or
// resize.
void View::OnParentMoved(wxEvent& event) {
    event.Skip();
    if (offersPopup_ && offersPopup_->IsShown() && onWindowMoved) onWindowMoved();
}

std::string View::TypedText() const { return S(topBar->searchCtrl->GetValue()); }

// Insertion points count from 0: with three characters in the box this is true at 3 only, and an
// empty box is at its end at 0.
bool View::InsertionAtEnd() const {
    auto* box = topBar->searchCtrl;
    return box->GetInsertionPoint() == box->GetLastPosition();
}

// Two cases count as keeping the focus: the box has it, or no window of the application has it
// while the pointer is over the visible pop-up. If another control has the focus the answer is
// false, even with the pointer over the pop-up.
bool View::BoxKeepsFocus() const {
    wxWindow* focus = wxWindow::FindFocus();
    if (focus == topBar->searchCtrl) return true;
    return !focus && offersPopup_ && offersPopup_->IsShown() &&
           offersPopup_->GetScreenRect().Contains(wxGetMousePosition());
}

// Runs the call on a later turn of the event loop, when the event being handled now has done its
// work on the box. The call is dropped without notice if the focus has left the box by then;
// unlike BoxKeepsFocus, this does not count focus lent to the pop-up.
void View::AfterChange(std::function<void()> call) {
    // Pending calls of a window that goes are dropped with it.
    CallAfter([this, call = std::move(call)] {
        if (wxWindow::FindFocus() == topBar->searchCtrl) call();
    });
}

void View::ReplaceTypedText(const std::string& text) {
    auto* box = topBar->searchCtrl;
    // ChangeValue sends no text event, so the replacement is not taken for typing by the reader.
    box->ChangeValue(U(text));
    // The focus first: GTK selects the whole text of an entry that takes it, and the next key
    // would replace the query.
    if (!BoxKeepsFocus()) box->SetFocus();
    // Last, because both the new text and the focus change can move the insertion point or leave a
    // selection.
    box->SetInsertionPointEnd();
}

// The pop-up is made on first use and then reused. The search box is its parent and destroys it,
// so the view holds a plain pointer and must not delete it. The click handler looks up
// onOfferClicked at the time of the click, so that callback may be set or changed after the pop-up
// exists.
void View::ShowOffers(const std::vector<OfferRow>& rows, int chosen) {
    if (!offersPopup_) {
        offersPopup_ = new OffersPopup(topBar->searchCtrl);
        offersPopup_->onClick = [this](int row) {
            if (onOfferClicked) onOfferClicked(row);
        };
    }
    // Set on each showing, so a pop-up made under an earlier theme takes the current colours.
    offersPopup_->SetTheme(ThemeOf(user_.configDir, SEARCH));
    offersPopup_->ShowRows(rows, chosen);
}

void View::CloseOffers() {
    if (offersPopup_) offersPopup_->Close();
}

// Stores the panel in historyPane_ for ApplyTheme and also returns it for the layout. The controls
// take the static box as their parent, not the panel, as wx recommends for a wxStaticBoxSizer.
wxPanel* View::MakeHistoryPane() {
    auto* panel = historyPane_ = new wxPanel(this);
    panel->SetBackgroundColour(*wxWHITE);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, panel, T("History"));
    // The order fixes what SortingSelection returns: 0 for the alphabet, 1 for the creation order.
    wxString sorting[] = {T("Alphabet"), T("Creation")};
    sortingRadioBox = new wxRadioBox(box->GetStaticBox(), wxID_ANY, T("Sorting"), wxDefaultPosition, wxDefaultSize, 2,
                                     sorting, 2, wxRA_SPECIFY_COLS);
    historyList = new wxListBox(box->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                wxLB_SINGLE | wxLB_NEEDED_SB);
#ifdef __WXMSW__
    if (font.IsOk()) historyList->SetFont(font);
#endif
    filterCtrl =
        new wxSearchCtrl(box->GetStaticBox(), wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
#ifdef __WXOSX__
    filterCtrl->SetFont(wxFont(14, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Tahoma"));
#endif
    deleteButton = new wxBitmapButton(box->GetStaticBox(), wxID_ANY, Image(FILE_DELETE_IMAGE, 18));
    // A new list has no selected line, so there is nothing to delete. SetHistoryListItems,
    // SelectHistoryLine and EnableHistoryControls adjust the button later.
    deleteButton->Disable();
    MarkFocus(deleteButton);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(filterCtrl, 1, wxALIGN_CENTER_VERTICAL);
    row->AddSpacer(5);
    row->Add(deleteButton, 0, wxALIGN_CENTER_VERTICAL);
    box->Add(sortingRadioBox, 0, wxALIGN_CENTER | wxBOTTOM, 5);
    box->Add(historyList, 1, wxEXPAND);
    box->Add(row, 0, wxEXPAND | wxTOP, 5);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(box, 1, wxEXPAND | wxALL, 3);
    panel->SetSizer(sizer);
    return panel;
}

// Must be called before ShowBookmarkPopup can do anything, since that method gets its presenter
// back by casting this delegate.
void View::SetDelegate(Presenter* presenter) { results->delegate = presenter; }

// Refuses to close until AllowClose has been called. A close that cannot be vetoed goes through
// regardless, and Skip then hands the event to the base class for the actual closing.
void View::OnClose(wxCloseEvent& event) {
    if (!closeAllowed_ && event.CanVeto()) {
        event.Veto();
        return;
    }
    event.Skip();
}

void View::DisableSearchControls() {
    // The casts give the braced list a single element type; with different button classes in it
    // the loop could not deduce one.
    for (wxWindow* w : {static_cast<wxWindow*>(topBar->searchButton), static_cast<wxWindow*>(topBar->forwardButton),
                        static_cast<wxWindow*>(topBar->backwardButton)}) {
        w->Disable();
        w->Refresh();
    }
}

// Turns on both step buttons whether or not there is a page to step to, so EnableBackward and
// EnableForward have to be called after this, not before.
void View::EnableSearchControls() {
    for (wxWindow* w : {static_cast<wxWindow*>(topBar->searchButton), static_cast<wxWindow*>(topBar->forwardButton),
                        static_cast<wxWindow*>(topBar->backwardButton)}) {
        w->Enable();
        w->Refresh();
    }
}

void View::DisableHistoryControls() {
    for (wxWindow* w : {static_cast<wxWindow*>(historyList), static_cast<wxWindow*>(filterCtrl),
                        static_cast<wxWindow*>(sortingRadioBox), static_cast<wxWindow*>(deleteButton)}) {
        w->Disable();
        w->Refresh();
    }
}

void View::EnableHistoryControls() {
    for (wxWindow* w : {static_cast<wxWindow*>(historyList), static_cast<wxWindow*>(filterCtrl),
                        static_cast<wxWindow*>(sortingRadioBox)}) {
        w->Enable();
        w->Refresh();
    }
    // The selection is asked for anew, because the list may have been refilled, and so have lost
    // its selection, while the controls were disabled.
    deleteButton->Enable(historyList->GetSelection() != wxNOT_FOUND);
}

void View::EnableBackward(bool enable) { topBar->backwardButton->Enable(enable); }
void View::EnableForward(bool enable) { topBar->forwardButton->Enable(enable); }
void View::SetPage(const std::string& html) {
    lastPage = html;
    results->SetPage(U(html));
}

// Values outside the range are brought to its ends: 120 shows as 100 and -5 as 0.
void View::SetProgress(int percent) { host_.ShowProgress(std::clamp(percent, 0, 100)); }

void View::SetStatusText(const std::string& text, int field) {
    // A search changes the status fields several times within a few milliseconds, and each
    // change lays out and repaints the bar: the texts are kept and shown together once the
    // UI thread is idle.
    pendingStatus_[field] = text;
    if (statusPosted_) return;
    statusPosted_ = true;
    CallAfter([this] {
        // The flag is reset and the map emptied before anything is shown, so a SetStatusText call
        // made during ShowStatus posts a new pass and its text is not lost.
        statusPosted_ = false;
        auto texts = std::move(pendingStatus_);
        // A moved-from map is valid but not guaranteed to be empty, hence the clear.
        pendingStatus_.clear();
        for (const auto& [index, value] : texts) ShowStatus(U(value), index);
    });
}

// Measured in scroll units, not pixels. ScrollTo takes the same unit, so a value from here can be
// handed back to it unchanged.
int View::ScrollPosition() const {
    int x = 0, y = 0;
    results->GetViewStart(&x, &y);
    return y;
}

void View::ScrollTo(int position) { results->Scroll(0, position); }

// Set replaces the whole list and drops the selection, so the delete button goes off with it. To
// keep a line selected, call SelectHistoryLine after this.
void View::SetHistoryListItems(const std::vector<std::string>& items) {
    wxArrayString lines;
    for (const auto& item : items) lines.Add(U(item));
    historyList->Set(lines);
    deleteButton->Disable();
}

int View::SelectedHistoryLine() const {
    int line = historyList->GetSelection();
    return line == wxNOT_FOUND ? -1 : line;
}

// The line must be an index in the current list. A selection made by code sends no event, so the
// delete button is enabled here directly.
void View::SelectHistoryLine(int line) {
    historyList->SetSelection(line);
    historyList->EnsureVisible(line);
    deleteButton->Enable();
}

int View::SortingSelection() const { return sortingRadioBox->GetSelection(); }
std::string View::FilterText() const { return S(filterCtrl->GetValue()); }
std::string View::SearchText() const { return S(topBar->searchCtrl->GetValue()); }
// Unlike ReplaceTypedText, this does not move the focus to the box.
void View::SetSearchText(const std::string& text) { topBar->searchCtrl->ChangeValue(U(text)); }

void View::InsertSearchText(const std::string& text) {
    auto* box = topBar->searchCtrl;
    // Remembered before the focus moves, because taking the focus can select the whole text and
    // lose the place.
    long at = box->GetInsertionPoint();
    box->WriteText(U(text));
    box->SetFocus();
    // Puts the insertion point behind the inserted text: from 3, two characters lead to 5. The
    // length is taken from the converted string, since a std::string counts bytes and a Thai
    // letter in UTF-8 takes three.
    box->SetInsertionPoint(at + long(U(text).length()));
}

void View::FocusSearch() { topBar->searchCtrl->SetFocus(); }
void View::AddLatestSearch(const std::string& text) { topBar->searchCtrl->AppendSearch(text); }
void View::SaveSearches() { topBar->searchCtrl->SaveSearches(); }
int View::LanguageSelection() const { return topBar->languagesComboBox->GetSelection(); }
void View::SetLanguageSelection(int position) { topBar->languagesComboBox->SetSelection(position); }
void View::EnableVolumesRadio(bool enable) { topBar->volumesRadio->Enable(enable); }
void View::SetVolumesRadio(int index) { topBar->volumesRadio->SetSelection(index); }
void View::EnableBuddhawaj(bool enable) {
    topBar->EnableBuddhawaj(enable);
    // Recoloured together with the state, as EnableLoose also does; ColourBoxLabels repeats this
    // for both boxes after a theme change.
    SetBoxLabelColour(topBar->buddhawajOnly, enable, ThemeOf(user_.configDir, SEARCH));
}
void View::ShowRomanLetters(bool roman) { topBar->ShowRomanLetters(roman); }

std::vector<wxWindow*> View::TabControls() const {
    // From the search box, which has the focus first, to the results it fills; then in reading
    // order: the rest of the top row, the lower row, the history pane, the row's start (letters,
    // font).
    SearchToolPanel* b = topBar;
    // The list does not depend on the current state: the Thai and the Roman letter buttons are
    // both in it whichever set is shown, so an entry may be hidden or disabled.
    std::vector<wxWindow*> controls = {b->searchCtrl,        results,
                                       b->buddhawajOnly,     b->looseMatch,
                                       b->searchButton,      b->volumesRadio,
                                       b->aboutButton,       b->languagesComboBox,
                                       b->readButton,        b->checkBox,
                                       b->backwardButton,    b->forwardButton,
                                       b->starButton,        b->notesButton,
                                       b->exportButton,      b->importButton,
                                       b->accountButton,     b->settingButton,
                                       b->paliDictButton,    b->thaiDictButton,
                                       b->englishDictButton, b->searchAndCompareButton,
                                       b->themeComboBox,     sortingRadioBox,
                                       historyList,          filterCtrl,
                                       deleteButton};
    for (wxWindow* w : {static_cast<wxWindow*>(b->nikhahitButton), static_cast<wxWindow*>(b->thothanButton),
                        static_cast<wxWindow*>(b->yoyingButton)})
        controls.push_back(w);
    for (wxButton* letter : b->romanButtons) controls.push_back(letter);
    controls.push_back(b->fontsButton);
    return controls;
}
bool View::BuddhawajTicked() const { return topBar->buddhawajOnly->IsChecked(); }
void View::SetBuddhawaj(bool ticked) { topBar->buddhawajOnly->SetValue(ticked); }
void View::SetOpenNewWindowBox(bool ticked) { topBar->checkBox->SetValue(ticked); }
bool View::BuddhawajEnabled() const { return topBar->buddhawajOnly->IsEnabled(); }
void View::EnableLoose(bool enable) {
    topBar->looseMatch->Enable(enable);
    SetBoxLabelColour(topBar->looseMatch, enable, ThemeOf(user_.configDir, SEARCH));
}
// A disabled box counts as not ticked, though its tick stays: ticked, then EnableLoose(false),
// gives false here, and EnableLoose(true) gives true again without a new tick. BuddhawajTicked
// differs, as it reports the bare tick even while its box is disabled.
bool View::LooseTicked() const { return topBar->looseMatch->IsEnabled() && topBar->looseMatch->IsChecked(); }
void View::SetLoose(bool ticked) { topBar->looseMatch->SetValue(ticked); }
bool View::LooseEnabled() const { return topBar->looseMatch->IsEnabled(); }

// Blocks until the dialog is closed and calls done before returning. The callback also runs after
// a cancel, with ok false and the volumes ticked at that moment, so it must look at ok before
// using them.
void View::ShowVolumesDialog(const std::vector<std::string>& names, const std::vector<int>& boundaries,
                             const std::vector<int>& ticked, std::function<void(bool, std::vector<int>)> done) {
    VolumesDialog dialog(this, names, boundaries, ticked);
    bool ok = dialog.ShowModal() == wxID_OK;
    done(ok, dialog.GetCheckedVolumes());
}

// Returns nothing both when the reader cancels and when the dialog yields an invalid font, so a
// caller can use any returned value directly.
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

// Changes the shown fonts only; storing the choice is left to the caller. The search box takes the
// typeface but stays at 16 points, so a choice of 30 points does not make the tool panel grow. On
// macOS the box keeps the font it has.
void View::ApplySearchFont(const FontSpec& chosen) {
    font = ToWxFont(chosen);
#ifndef __WXOSX__
    // A copy, so that the fixed size does not reach the font used for the results.
    wxFont box = font;
    box.SetPointSize(16);
    topBar->searchCtrl->SetFont(box);
#endif
    SetResultFonts(results, font);
}

// The order matters: first the whole window, then the tool panel and the history pane over it, and
// the check box labels last, because the earlier steps would paint over the muted colour. The
// prefix pv::ui:: is needed since this member hides the free function of the same name.
void View::ApplyTheme() {
    pv::ui::ApplyTheme(this, user_.configDir, SEARCH);
    pv::ui::ApplyChrome(topBar, user_.configDir, SEARCH);
    pv::ui::ApplyChrome(historyPane_, user_.configDir, SEARCH);
    ColourBoxLabels();
}

void View::ColourBoxLabels() {
    // The theme paints every label alike; a box that cannot be ticked shows it in the muted colour.
    const ThemeColours theme = ThemeOf(user_.configDir, SEARCH);
    for (wxCheckBox* box : {topBar->buddhawajOnly, topBar->looseMatch}) SetBoxLabelColour(box, box->IsEnabled(), theme);
}

// A minimised main window is restored first, since raising alone would leave it minimised.
// Activate then brings this tab to the front inside it.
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
    // Covers every other way out of the dialog, including closing its window.
    return UpdateChoice::RemindLater;
}

void View::OpenInBrowser(const std::string& url) { wxLaunchDefaultBrowser(U(url), wxBROWSER_NEW_WINDOW); }

void View::ShowAccountDialog(const account::AccountServices& services) {
    account::AccountDialog dialog(wxGetTopLevelParent(this), services);
    dialog.ShowModal();
}

void View::ShowAboutDialog() { updates::ShowAboutDialog(wxGetTopLevelParent(this)); }

void View::ShowBookmarkPopup(int x, int y) {
    // Without a delegate, or with one that is not a Presenter, the cast gives null and no menu
    // opens.
    auto* presenter = dynamic_cast<Presenter*>(results->delegate);
    if (!presenter) return;
    // Held in a member so that BookmarkMenu() can still hand it out after this call returns.
    // Assigning a new menu destroys the one before.
    bookmarkMenu_ = std::make_unique<wxMenu>();
    wxMenuItem* manage = bookmarkMenu_->Append(wxID_ANY, U(MANAGE_BOOKMARKS));
    // Captured by value in the handler below, so the bookmark list and the opened book belong to
    // the edition that was current when the menu was built.
    std::string code = presenter->Code();
    bookmarkMenu_->Bind(
        wxEVT_MENU,
        [this, code, presenter](wxCommandEvent&) {
            dialogs::BookmarkManagerDialog dialog(wxGetTopLevelParent(this), BookmarksOf(user_, code));
            // OK alone is not enough: the dialog can be accepted with no bookmark chosen.
            if (dialog.ShowModal() == wxID_OK && dialog.chosen)
                presenter->OpenBook(dialog.chosen->first, dialog.chosen->second, code);
        },
        manage->GetId());
    bookmarkMenu_->AppendSeparator();
    dialogs::AppendEditionLine(bookmarkMenu_.get(), code);
    presenter->LoadBookmarks(bookmarkMenu_.get());
    // The hook stands in for the pop-up, which would block until the reader dismisses it.
    if (popupHook) return popupHook(*bookmarkMenu_);
    topBar->PopupMenu(bookmarkMenu_.get(), x, y);
}

std::optional<SearchViewRole::UserDataDirChoice> View::AskUserDataDir(const std::string& current) {
    // Both maps carry the starting values into the dialog and are read again after OK, so they
    // have to outlive it. The copy option starts at 0, that is, off.
    dialogs::DialogTexts texts{{"path", current}};
    dialogs::DialogValues values{{"copy", 0}};
    dialogs::SettingUserDataDirDialog dialog(wxGetTopLevelParent(this), texts, values);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return UserDataDirChoice{texts["path"], values["copy"] != 0};
}

void View::ShowMessage(const std::string& message, const std::string& caption, bool error) {
    wxMessageBox(U(message), U(caption), wxOK | (error ? wxICON_ERROR : wxICON_INFORMATION), wxGetTopLevelParent(this));
}

void View::ShowTransferProgress(const std::string& title, std::function<void()> cancel) {
    transferCancel_ = std::move(cancel);
    // Reset for each transfer; otherwise the first timer tick would show the figure the previous
    // one ended with.
    transferPercent_ = 0;
    // No elapsed time: the toolkit labels it in English.
    transferDialog_ = std::make_unique<wxProgressDialog>(U(title), U(WORKING_CANCEL_ALLOWED), 100,
                                                         wxGetTopLevelParent(this), wxPD_APP_MODAL | wxPD_CAN_ABORT);
    transferDialog_->CentreOnParent();
    transferDialog_->Raise();
    // The timer and its handler serve all transfers of this view. Binding again for each one would
    // stack up handlers, and a tick would then update the dialog several times.
    if (!transferTimerBound_) {
        transferTimerBound_ = true;
        // Before the Bind, because SetOwner gives the timer the id by which the handler is bound.
        transferTimer_.SetOwner(this);
        Bind(
            wxEVT_TIMER, [this](wxTimerEvent&) { SetTransferProgress(transferPercent_); }, transferTimer_.GetId());
    }
    // Each tick sends the last known percentage again, so a press on cancel is noticed within
    // about 200 ms even when the work reports nothing.
    transferTimer_.Start(200);
}

void View::SetTransferProgress(int percent) {
    // A report that arrives after CloseTransferProgress is ignored.
    if (!transferDialog_) return;
    transferPercent_ = percent;
    // Update is false once the cancel button was pressed; the work ends soon after and closes
    // the dialog.
    if (!transferDialog_->Update(std::min(percent, 99)) && transferCancel_) {
        // Moved out and cleared before the call: Update goes on returning false at each tick, yet
        // the cancel function must run only once. The local copy also stays alive if that function
        // closes the progress and so clears the member.
        auto cancel = std::move(transferCancel_);
        transferCancel_ = nullptr;
        cancel();
    }
}

// The timer stops first, so no tick comes for a dialog that is being taken down. With no transfer
// running, the steps have no effect.
void View::CloseTransferProgress() {
    transferTimer_.Stop();
    transferCancel_ = nullptr;
    transferDialog_.reset();
}

// At most one window exists at a time. While it is open, a further call only shows and raises it,
// and the host passed then is not used. Once it is destroyed the weak reference is null and the
// next call builds a new one.
void View::ShowSearchAndCompareWindow(compare::SearchAndCompareHost& host) {
    if (!compareWindow_) {
        compareWindow_ =
            new compare::SearchAndCompareWindow(wxGetTopLevelParent(this), host, ThemeOf(user_.configDir, SEARCH));
        // It floats over the main window: never over the search box the reader types in.
        CompareWindow()->PlaceClearOf(topBar->searchCtrl->GetScreenRect());
    }
    compareWindow_->Show();
    compareWindow_->Raise();
}

// The cast holds because compareWindow_ is assigned in one place only, from a new
// SearchAndCompareWindow. A destroyed window gives nullptr.
compare::SearchAndCompareWindow* View::CompareWindow() const {
    return static_cast<compare::SearchAndCompareWindow*>(compareWindow_.get());
}

// The dialog asks before it accepts the name of an existing file, so the reader has already agreed
// to overwrite a returned path.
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

// Does not return. _Exit runs no destructors or exit handlers and need not write out C streams,
// hence the flush before it. That flush does not reach the buffers of C++ file streams, so these
// must be closed or flushed before the call.
void View::QuitApplication() {
    // At once: the main window's closing steps would store state into the old directory.
    std::fflush(nullptr);
    std::_Exit(0);
}

dict::DictWindowRole* View::CreateDictWindow(dict::Kind kind, std::function<void()> gone) {
    return dict::CreateDictWindow(this, kind, std::move(gone), user_.dictFont, ThemeOf(user_.configDir, SEARCH));
}

// No value means the dialog was not accepted; a note accepted with OK comes back as it stands,
// together with its state.
std::optional<std::pair<std::string, int>> View::ShowNoteDialog(const std::string& text, int state) {
    dialogs::NoteDialog dialog(this, text, state);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return std::make_pair(dialog.GetNote(), dialog.GetState());
}

std::optional<read::ChosenPage> View::ShowNoteManager() {
    dialogs::NoteManagerDialog dialog(this, std::nullopt, user_);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return dialog.result;
}

}  // namespace pv::ui::search
