// The update dialogs: the newer-release dialog, the database update dialog with its states
// Ready, Installing and Done, and the about dialog.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "core/threads/window_jobs.h"
#include "core/updates/background.h"
#include "ui/updates/updates_texts.h"

namespace pv::ui::updates {

using pv::updates::ApplyResults;
using pv::updates::Downloader;
using pv::updates::PendingList;

// Offers a newer release: ends with wxID_OK (download), wxID_CANCEL (remind me later) or wxID_NO
// (skip this version).
class UpdateDialog : public wxDialog {
public:
    UpdateDialog(wxWindow* parent, const std::string& installed, const std::string& latest);
    wxButton* downloadButton = nullptr;
    wxButton* remindButton = nullptr;
    wxButton* skipButton = nullptr;
};

// Confirms the pending database patches, applies them on a worker and shows each database's
// result. Ready -> Installing -> Done; never back to Ready.
class UpdatesDialog : public wxDialog {
public:
    enum class State { Ready, Installing, Done };

    // `pending` must not be empty (callers say "up to date" instead). The patches go to the user's
    // corrected copies in userDbDir; the downloader defaults to the patcher's own.
    UpdatesDialog(wxWindow* parent, PendingList pending, std::filesystem::path userDbDir, Downloader downloader = {});
    ~UpdatesDialog() override;

    State GetState() const { return state_; }
    wxString StatusText() const { return status_->GetLabel(); }
    int RowCount() const { return list_->GetItemCount(); }
    wxString Cell(int row, int column) const { return list_->GetItemText(row, column); }
    wxButton* InstallButton() const { return install_; }
    wxButton* CloseButton() const { return close_; }
    wxGauge* Progress() const { return gauge_; }

    // "ติดตั้งอัปเดต": starts the apply.
    void Install();
    // The apply's per-database results, on the UI thread.
    void ShowResults(const ApplyResults& results);

private:
    void SetBusy(bool busy);
    void OnClose(wxCloseEvent& event);

    PendingList pending_;
    Downloader downloader_;
    std::filesystem::path userDbDir_;
    State state_ = State::Ready;
    bool busy_ = false;
    wxStaticText* status_ = nullptr;
    wxGauge* gauge_ = nullptr;
    wxListCtrl* list_ = nullptr;
    wxButton* install_ = nullptr;
    wxButton* close_ = nullptr;
    wxTimer pulse_;
    // Results that arrive after the dialog has gone are dropped.
    WindowJobs jobs_{pv::updates::Workers()};  // the apply's outcome reaches the dialog only while it lives
};

// Name, version and credits; the licence; an invitation to write to the makers; OK.
class AboutDialog : public wxDialog {
public:
    explicit AboutDialog(wxWindow* parent);
};

// Shows the about dialog centred and modal, then destroys it.
void ShowAboutDialog(wxWindow* parent);

}  // namespace pv::ui::updates
