// The account dialog: sign-in with a password or a passkey, the cloud backups, sign-out. Network
// work runs on the account workers and reports to the UI thread; the buttons are disabled
// meanwhile.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "core/account/pairing.h"
#include "core/threads/window_jobs.h"
#include "ui/account/account_failure.h"
#include "ui/account/account_services.h"
#include "ui/account/busy_state.h"

class wxButton;
class wxSizer;

namespace pv::ui::account {

class AccountDialog : public wxDialog {
public:
    enum class View { LoggedOut, LoggedIn, Pairing };

    AccountDialog(wxWindow* parent, AccountServices services);
    ~AccountDialog() override;

    View CurrentView() const { return view_; }
    bool Busy() const { return busy_.Busy(); }
    bool Pairing() const { return pairing_ != nullptr; }
    // The logged-out view's fields.
    wxTextCtrl* usernameField = nullptr;
    wxTextCtrl* passwordField = nullptr;
    // The account service address (logged-out view).
    wxTextCtrl* serviceField = nullptr;

private:
    void ShowStoreView();
    void StartView(View view);
    void BuildLoggedOut();
    void BuildLoggedIn();
    void BuildPairing(const std::string& userCode);
    void Relayout();
    wxButton* AddButton(wxSizer* sizer, const std::string& label, std::function<void()> action, int flags,
                        int proportion = 0);
    void SetBusy(bool busy);
    void HandleError(const AccountFailure& failure);

    void Login();
    void ChangeService();
    void StartPasskey();
    void PairingCode(const std::string& userCode, const std::string& url);
    void PairingDone();
    void PairingFailed(const std::string& reason, const std::optional<AccountError>& error);
    void CancelPairing();
    void Upload();
    void DownloadLatest();
    void ManageBackups();
    void Logout();
    void OnClose(wxCloseEvent& event);

    AccountServices services_;
    wxPanel* panel_ = nullptr;
    wxTimer pulse_;
    BusyState busy_;
    View view_ = View::LoggedOut;
    std::shared_ptr<pv::account::PairingSession> pairing_;
    std::string verificationUrl_;
    // Requests run on the account workers; their outcomes are dropped once the dialog has gone.
    WindowJobs jobs_{pv::account::Workers()};
};

}  // namespace pv::ui::account
