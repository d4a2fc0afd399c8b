/*
 * Builds three dialogs: the offer of a newer release, the installer of pending database patches,
 * and the about box. The offer only reports the user's choice through its modal result. The
 * installer lists one row per pending patch, hands the whole list to a background apply and writes
 * the outcomes back into the same rows. Its state and busy flag together decide which buttons work
 * and whether the window may close, so the state has to change before the busy flag is applied.
 * Texts with numbers or names in them are put together by a small positional fill helper.
 */
#include "ui/updates/dialogs.h"

#include <wx/sizer.h>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/i18n.h"
#include "core/utils/thai_text.h"
#include "ui/texts.h"
#include "ui/updates/updates_texts.h"

namespace pv::ui::updates {

namespace {
// Where the about dialog invites suggestions and comments.
constexpr const char* CONTACT_ADDRESS = "contact@pothivan.org";

// Replaces the "%s" and "%d" marks of a text in order.
std::string Fill(std::string text, std::initializer_list<std::string> values) {
    // The search resumes after each inserted value, so a '%' inside a value is not taken for a
    // mark. With "%s version %s" and {"A", "2"}, the first pass gives "A version %s" and moves to
    // 1; the second finds the mark at 10 and gives "A version 2". The letter after '%' is not
    // checked: two characters are replaced whatever they are. Surplus values are dropped and
    // surplus marks stay in the text.
    std::size_t at = 0;
    for (const auto& value : values) {
        at = text.find('%', at);
        if (at == std::string::npos || at + 1 >= text.size()) break;
        text.replace(at, 2, value);
        at += value.size();
    }
    return text;
}

std::string Digits(long long n) { return ArabicToThai(n); }

// The values double as wxListCtrl column indices, so they must keep counting from 0 in the order
// in which the columns are inserted.
enum { ColDb, ColFrom, ColTo, ColStatus };
}  // namespace

// UpdateDialog -------------------------------------------------------------------------------

UpdateDialog::UpdateDialog(wxWindow* parent, const std::string& installed, const std::string& latest)
    : wxDialog(parent, wxID_ANY, T("Update New Version")) {
    auto* rows = new wxFlexGridSizer(2, 2, 6, 10);
    rows->Add(new wxStaticText(this, wxID_ANY, T("Installed version:")), 0, wxALIGN_RIGHT);
    rows->Add(new wxStaticText(this, wxID_ANY, U(installed)));
    rows->Add(new wxStaticText(this, wxID_ANY, T("Latest version:")), 0, wxALIGN_RIGHT);
    rows->Add(new wxStaticText(this, wxID_ANY, U(latest)));

    auto* buttons = new wxGridSizer(1, 3, 0, 6);  // three equally wide buttons
    downloadButton = new wxButton(this, wxID_OK, T("Download"));
    // With wxID_CANCEL, Escape and the title bar's close button also count as "remind me later".
    remindButton = new wxButton(this, wxID_CANCEL, T("Remind me later"));
    skipButton = new wxButton(this, wxID_NO, T("Skip this version"));
    for (auto* b : {downloadButton, remindButton, skipButton}) buttons->Add(b, 0, wxEXPAND);
    // wxDialog ends itself for wxID_OK and wxID_CANCEL but not for wxID_NO, so this button needs
    // its own handler.
    skipButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_NO); });
    downloadButton->SetDefault();

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(rows, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 15);
    top->Add(buttons, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 15);
    SetSizerAndFit(top);
    Centre();
}

// UpdatesDialog ------------------------------------------------------------------------------

UpdatesDialog::UpdatesDialog(wxWindow* parent, PendingList pending, std::filesystem::path userDbDir,
                             Downloader downloader)
    : wxDialog(parent, wxID_ANY, U(UPDATE_DIALOG_TITLE), wxDefaultPosition, wxSize(420, 260),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      pending_(std::move(pending)),
      downloader_(std::move(downloader)),
      userDbDir_(std::move(userDbDir)),
      pulse_(this) {
    wxASSERT_MSG(!pending_.empty(), "UpdatesDialog needs pending patches");
    status_ = new wxStaticText(this, wxID_ANY, U(Fill(UPDATES_FOUND_QUESTION, {Digits(long(pending_.size()))})));
    gauge_ = new wxGauge(this, wxID_ANY, 100);
    list_ =
        new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES);
    list_->InsertColumn(ColDb, U(DATABASE_COLUMN), wxLIST_FORMAT_LEFT, 150);
    list_->InsertColumn(ColFrom, U(FROM_COLUMN), wxLIST_FORMAT_LEFT, 70);
    list_->InsertColumn(ColTo, U(TO_COLUMN), wxLIST_FORMAT_LEFT, 70);
    list_->InsertColumn(ColStatus, U(STATUS_COLUMN), wxLIST_FORMAT_LEFT, 100);
    // Row n stands for pending_[n]. ShowResults relies on this, so neither the list nor pending_
    // may be reordered afterwards.
    long row = 0;
    for (const auto& entry : pending_) {
        list_->InsertItem(row, U(entry.key));
        // A chain is shown by its two ends: steps 3 to 4 and 4 to 5 appear as from 3, to 5. An
        // empty chain has no front or back to read, so both cells stay blank.
        if (!entry.patch.chain.empty()) {
            list_->SetItem(row, ColFrom, U(Digits(entry.patch.chain.front().from)));
            list_->SetItem(row, ColTo, U(Digits(entry.patch.chain.back().to)));
        }
        list_->SetItem(row, ColStatus, U(WAITING_TO_INSTALL));
        ++row;
    }
    install_ = new wxButton(this, wxID_ANY, U(INSTALL_UPDATES));
    close_ = new wxButton(this, wxID_ANY, U(CLOSE_BUTTON));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(install_);
    buttons->AddStretchSpacer();
    buttons->Add(close_);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(status_, 0, wxALL | wxEXPAND, 8);
    top->Add(gauge_, 0, wxLEFT | wxRIGHT | wxEXPAND, 8);
    top->Add(list_, 1, wxALL | wxEXPAND, 8);
    top->Add(buttons, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 8);
    // SetSizer without fitting keeps the 420 by 260 size given to the constructor; Layout then
    // places the controls in it.
    SetSizer(top);
    Layout();

    install_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Install(); });
    // Close sends wxEVT_CLOSE_WINDOW, so this button and the title bar both go through OnClose and
    // its busy check.
    close_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
    Bind(wxEVT_CLOSE_WINDOW, &UpdatesDialog::OnClose, this);
    pulse_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { gauge_->Pulse(); });
    // Needs the buttons and the gauge to exist. It brings the window to its idle look: gauge
    // hidden, both buttons enabled while the state is Ready.
    SetBusy(false);
    Centre();
}

UpdatesDialog::~UpdatesDialog() { pulse_.Stop(); }

// Install also depends on state_, so it stays disabled once the state has left Ready, even when
// the work is over. Layout runs at the end because showing or hiding the gauge changes the room
// left for the list.
void UpdatesDialog::SetBusy(bool busy) {
    busy_ = busy;
    install_->Enable(!busy && state_ == State::Ready);
    close_->Enable(!busy);
    gauge_->Show(busy);
    if (busy) {
        gauge_->Pulse();
        pulse_.Start(100);
    } else {
        pulse_.Stop();
    }
    Layout();
}

void UpdatesDialog::Install() {
    // A second call, during or after an apply, does nothing, so the patches are started at most
    // once per dialog.
    if (state_ != State::Ready || pending_.empty()) return;
    state_ = State::Installing;
    SetBusy(true);
    status_->SetLabel(U(INSTALLING_UPDATES));
    pv::updates::ApplyInBackground(
        jobs_, pending_, [this](const ApplyResults& results) { ShowResults(results); }, downloader_, userDbDir_);
}

void UpdatesDialog::ShowResults(const ApplyResults& results) {
    state_ = State::Done;
    int ok = 0, failed = 0;
    // Goes through pending_ rather than the results, so each row gets a status. A key with no
    // result counts as failed and shows "?"; any value other than "ok" is shown as the reason.
    // Three patches with two "ok" and one "timeout" give ok = 2 and failed = 1.
    for (std::size_t row = 0; row < pending_.size(); ++row) {
        auto it = results.find(pending_[row].key);
        std::string status;
        if (it != results.end() && it->second == "ok") {
            status = UPDATE_SUCCEEDED;
            ++ok;
        } else {
            status = UPDATE_FAILED_PREFIX + (it == results.end() ? std::string("?") : it->second);
            ++failed;
        }
        list_->SetItem(long(row), ColStatus, U(status));
    }
    status_->SetLabel(U(failed == 0 ? Fill(INSTALLED_COUNT, {Digits(ok)})
                                    : Fill(SUCCEEDED_FAILED_COUNTS, {Digits(ok), Digits(failed)})));
    // Comes after state_ is Done: the window can be closed again, but Install remains disabled.
    SetBusy(false);
}

void UpdatesDialog::OnClose(wxCloseEvent& event) {
    // A close that cannot be vetoed goes ahead even while busy.
    if (busy_ && event.CanVeto()) {
        event.Veto();  // the apply must finish first
        return;
    }
    // A modal dialog only ends its loop here and is left for the caller of ShowModal to destroy; a
    // modeless one has to destroy itself.
    if (IsModal())
        EndModal(wxID_CLOSE);
    else
        Destroy();
}

// AboutDialog --------------------------------------------------------------------------------

AboutDialog::AboutDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, T("About Pothivan")) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Fill works by position, so a translation must keep the order name, version, maker. Tr is
    // used instead of T because Fill takes a std::string; U converts the finished text.
    top->Add(
        new wxStaticText(this, wxID_ANY,
                         U(Fill(Tr("%s version %s, made by %s and volunteers"), {Tr("AppName"), VERSION, APP_AUTHOR}))),
        0, wxLEFT | wxRIGHT | wxTOP, 15);
    top->Add(new wxStaticText(this, wxID_ANY,
                              T("Pothivan is free software under the GNU General Public License, "
                                "version 3 or later")),
             0, wxALL, 15);
    // The word look-up's data keeps its own licence.
    auto* dpd =
        new wxStaticText(this, wxID_ANY,
                         T("Word look-up: Digital Pāḷi Dictionary (DPD), under its own licence, Creative Commons "
                           "Attribution-NonCommercial 4.0 (CC BY-NC 4.0); its data is not part of Pothivan"));
    // Without wrapping at 520 pixels, the final fit would make the dialog as wide as this whole
    // sentence.
    dpd->Wrap(520);
    top->Add(dpd, 0, wxLEFT | wxRIGHT | wxBOTTOM, 15);
    // The sources of the editions built from texts of their own, each with its authors and licence
    // (a data set built without one of them lacks its editions).
    for (const char* source :
         {"Commentaries and sub-commentaries: the Chaṭṭha Saṅgāyana text of the Vipassana Research Institute (VRI), "
          "via the Digital Pali Reader, under Creative Commons Attribution-NonCommercial-ShareAlike 4.0 (CC BY-NC-SA "
          "4.0)",
          "Translations: SuttaCentral, dedicated to the public domain (CC0): English by Bhikkhu Sujato (the four "
          "Nikāyas and much of the Khuddaka) and Bhikkhu Brahmali (the Vinaya), the Thai Pātimokkha by Ajahn "
          "Jayasāro"}) {
        // The English text is itself the message id, so changing a word in it needs the same
        // change in the catalogue. Adjacent literals join into one id; the comma separates the two
        // sources.
        auto* line = new wxStaticText(this, wxID_ANY, T(source));
        line->Wrap(520);
        top->Add(line, 0, wxLEFT | wxRIGHT | wxBOTTOM, 15);
    }
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(
        new wxStaticText(this, wxID_ANY, U(Fill(Tr("Suggestions and comments are welcome at %s"), {CONTACT_ADDRESS}))),
        0, wxALIGN_CENTER_VERTICAL);
    // The stretch pushes OK to the right edge; the fixed 20 pixels keep a gap when there is
    // nothing to stretch.
    bottom->AddStretchSpacer();
    bottom->AddSpacer(20);
    auto* ok = new wxButton(this, wxID_OK, T("OK"));
    ok->SetDefault();
    bottom->Add(ok, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(bottom, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxEXPAND, 15);
    SetSizerAndFit(top);
}

void ShowAboutDialog(wxWindow* parent) {
    auto* dialog = new AboutDialog(parent);
    // AboutDialog's constructor fits its size but does not centre, unlike the other two dialogs.
    dialog->Centre();
    dialog->ShowModal();
    // ShowModal returns once the dialog is closed but does not free it.
    dialog->Destroy();
}

}  // namespace pv::ui::updates
