// The backup list dialog: the cloud backups of each platform, to download or delete.
#pragma once

#include <optional>
#include <vector>

#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/timer.h>

#include "core/account/pairing.h"
#include "core/threads/window_jobs.h"
#include "ui/account/account_failure.h"
#include "ui/account/account_services.h"
#include "ui/account/busy_state.h"

namespace pv::ui::account {

class BackupListDialog : public wxDialog {
public:
    BackupListDialog(wxWindow* parent, const AccountServices& services);
    ~BackupListDialog() override;
    bool Busy() const { return busy_.Busy(); }
    wxNotebook* pages;
    // The lists of the pages "PC", "Android" and "iOS", and their rows as shown.
    wxListCtrl* lists[3];
    std::vector<pv::account::BackupRow> rows[3];
    static constexpr const char* PLATFORMS[3] = {"pc", "android", "ios"};

    // Lists every backup (busy meanwhile).
    void Reload();

private:
    void Fill(std::vector<pv::account::BackupRow> rows);
    std::optional<pv::account::BackupRow> Selected() const;
    void DownloadSelected();
    void DeleteSelected();
    void SetBusy(bool busy);
    void Failed(const AccountFailure& failure);

    const AccountServices& services_;
    wxTimer pulse_;
    BusyState busy_;
    WindowJobs jobs_{pv::account::Workers()};
};

}  // namespace pv::ui::account
