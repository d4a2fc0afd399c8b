/*
 * Shows the account's cloud backups on one page per platform and lets the user restore or delete
 * the selected one. Each request marks the dialog busy, runs as a job with its own copies of what
 * it needs, and ends in a callback that clears the busy state and reports the outcome. Row n of a
 * page's list always stands for element n of that page's rows, which is how a selection leads back
 * to a backup.
 */
#include "ui/account/backup_list_dialog.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "ui/account/account_messages.h"
#include "ui/account/account_texts.h"
#include "ui/texts.h"

namespace pv::ui::account {

namespace {}  // namespace

using pv::account::BackupRow;

BackupListDialog::BackupListDialog(wxWindow* parent, const AccountServices& services)
    : wxDialog(parent, wxID_ANY, U(MANAGE_BACKUPS_TITLE), wxDefaultPosition, wxSize(560, 360),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      services_(services),
      pulse_(this) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    pages = new wxNotebook(this, wxID_ANY);
    // The page order must match PLATFORMS, lists and rows, since one page index is used for all of
    // them.
    const char* titles[3] = {"PC", "Android", "iOS"};
    for (int i = 0; i < 3; ++i) {
        lists[i] = new wxListCtrl(pages, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
        lists[i]->AppendColumn(U(DATE_COLUMN), wxLIST_FORMAT_LEFT, 180);
        lists[i]->AppendColumn(U(FILE_NAME_COLUMN), wxLIST_FORMAT_LEFT, 320);
        // Activating a row, by double click or Enter, does the same as the download button.
        lists[i]->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { DownloadSelected(); });
        pages->AddPage(lists[i], titles[i]);
    }
    sizer->Add(pages, 1, wxEXPAND | wxALL, 6);
    auto* gauge = new wxGauge(this, wxID_ANY, 100);
    gauge->Hide();
    sizer->Add(gauge, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* download = new wxButton(this, wxID_ANY, U(DOWNLOAD_BUTTON));
    auto* remove = new wxButton(this, wxID_ANY, U(DELETE_BUTTON));
    auto* close = new wxButton(this, wxID_ANY, U(CLOSE_BUTTON));
    row->Add(download, 0, wxALL, 4);
    row->Add(remove, 0, wxALL, 4);
    row->AddStretchSpacer();
    row->Add(close, 0, wxALL, 4);
    sizer->Add(row, 0, wxEXPAND | wxALL, 4);
    SetSizer(sizer);
    busy_.Reset(gauge, {download, remove, close});
    download->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DownloadSelected(); });
    remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteSelected(); });
    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { busy_.Pulse(); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // Closing is refused while a request runs, unless the event cannot be vetoed.
        if (busy_.Busy() && event.CanVeto()) return event.Veto();
        pulse_.Stop();
        // EndModal requires that the dialog was opened with ShowModal.
        EndModal(wxID_CLOSE);
    });
    CentreOnParent();
    Reload();
}

// Covers a dialog destroyed without a close event.
BackupListDialog::~BackupListDialog() { pulse_.Stop(); }

// Keeps the timer in step with the busy state, so the gauge pulses only while a request runs.
void BackupListDialog::SetBusy(bool busy) {
    busy_.Set(busy);
    if (busy)
        pulse_.Start(PULSE_MS);
    else
        pulse_.Stop();
}

void BackupListDialog::Failed(const AccountFailure& failure) {
    // Cleared before the modal message, so the gauge does not keep pulsing behind it.
    SetBusy(false);
    ShowAccountFailure(this, failure);
}

void BackupListDialog::Reload() {
    SetBusy(true);
    // The job holds its own shared pointer to the client instead of reaching through the dialog.
    jobs_.Start<AccountFailure>([client = services_.client](JobContext&) { return client->ListBackups(); },
                                [this](JobResult<std::vector<BackupRow>, AccountFailure> result) {
                                    // On failure Fill is skipped, so the rows already shown stay
                                    // in place.
                                    if (!result.Ok()) return Failed(result.Failure());
                                    Fill(std::move(result.Value()));
                                    SetBusy(false);
                                });
}

void BackupListDialog::Fill(std::vector<BackupRow> fetched) {
    for (int i = 0; i < 3; ++i) rows[i].clear();
    for (auto& row : fetched) {
        // Lower-casing makes the match independent of the service's spelling, so "Android" becomes
        // "android". A row whose platform matches no entry is not listed.
        std::string platform = S(U(row.platform).Lower());
        for (int i = 0; i < 3; ++i)
            if (platform == PLATFORMS[i]) rows[i].push_back(row);
    }
    for (int i = 0; i < 3; ++i) {
        // Sorting comes before the list is filled; doing it afterwards would make a selection
        // point at another backup.
        pv::account::SortNewestFirst(rows[i]);
        lists[i]->DeleteAllItems();
        for (const auto& row : rows[i]) {
            long item = lists[i]->InsertItem(lists[i]->GetItemCount(), U(row.createdAt));
            std::string file = row.file;
            // Only the part after the last slash of either kind is shown: "a/b/c.zip" becomes
            // "c.zip", and a name without a slash stays whole.
            auto slash = file.find_last_of("/\\");
            lists[i]->SetItem(item, 1, U(slash == std::string::npos ? file : file.substr(slash + 1)));
        }
    }
}

std::optional<BackupRow> BackupListDialog::Selected() const {
    int page = pages->GetSelection();
    // GetSelection returns -1 when no page is selected.
    if (page < 0 || page > 2) return std::nullopt;
    // Starting from -1 includes the first row in the search; the result is -1 when nothing is
    // selected.
    long item = lists[page]->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (item < 0 || item >= long(rows[page].size())) return std::nullopt;
    // Returns a copy, so the caller's row stays valid when Fill replaces the lists.
    return rows[page][std::size_t(item)];
}

void BackupListDialog::DownloadSelected() {
    // Needed besides the disabled buttons, because activating a row in the list also leads here.
    if (busy_.Busy()) return;
    auto row = Selected();
    if (!row) return;
    // Selected() has just checked the page, so the index is within 0 to 2.
    std::string platform = PLATFORMS[pages->GetSelection()];
    SetBusy(true);
    jobs_.Start<AccountFailure>([client = services_.client, platforms = services_.platforms, pk = row->pk, platform](
                                    JobContext&) { pv::account::DownloadAndImport(*client, platforms, pk, platform); },
                                [this](const JobResult<JobDone, AccountFailure>& result) {
                                    if (!result.Ok()) return Failed(result.Failure());
                                    SetBusy(false);
                                    ShowInformation(this, IMPORT_DONE);
                                });
}

void BackupListDialog::DeleteSelected() {
    if (busy_.Busy()) return;
    auto row = Selected();
    if (!row) return;
    // The question comes before the busy state, so answering no leaves nothing to undo.
    if (AccountUi::ShowMessage(this, U(DELETE_BACKUP_QUESTION), U(CONFIRM_TITLE), wxYES_NO | wxICON_QUESTION) != wxYES)
        return;
    SetBusy(true);
    jobs_.Start<AccountFailure>([client = services_.client, pk = row->pk](JobContext&) { client->DeleteBackup(pk); },
                                [this](const JobResult<JobDone, AccountFailure>& result) {
                                    if (!result.Ok()) return Failed(result.Failure());
                                    SetBusy(false);
                                    // Fetches the list again instead of removing the row here, so
                                    // the pages show what the service now holds.
                                    Reload();
                                });
}
}  // namespace pv::ui::account
