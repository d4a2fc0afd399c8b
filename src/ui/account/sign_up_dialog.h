// The sign-up dialog: e-mail, user name and password sent to the account service on a worker.
#pragma once

#include <memory>

#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "core/account/pairing.h"
#include "core/threads/window_jobs.h"
#include "ui/account/account_services.h"
#include "ui/account/busy_state.h"

namespace pv::ui::account {

class SignUpDialog : public wxDialog {
public:
    SignUpDialog(wxWindow* parent, std::shared_ptr<AccountClient> client);
    ~SignUpDialog() override;
    bool Busy() const { return busy_.Busy(); }
    wxTextCtrl* emailField;
    wxTextCtrl* usernameField;
    wxTextCtrl* passwordField;
    wxTextCtrl* confirmField;

private:
    void SignUp();
    void SetBusy(bool busy);
    std::shared_ptr<AccountClient> client_;
    wxTimer pulse_;
    BusyState busy_;
    WindowJobs jobs_{pv::account::Workers()};
};

}  // namespace pv::ui::account
