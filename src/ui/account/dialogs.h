// The account dialog (sign-in with a password or a passkey, the cloud backups, sign-out), the
// sign-up dialog and the backup list dialog. Network work runs on owned workers and reports to
// the UI thread; the buttons are disabled meanwhile.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "account/client.h"
#include "account/cloud_backups.h"
#include "account/pairing.h"

class wxButton;

namespace pv::ui::account {

using pv::account::AccountClient;
using pv::account::AccountError;
using pv::account::TokenStore;

// "Pothivan — บัญชีผู้ใช้".
extern const char* const MSGBOX_TITLE;

// What the dialogs work with: the client and its store, how a downloaded backup of each platform
// is restored, and how the backup archive is built.
struct AccountServices {
    std::shared_ptr<AccountClient> client;
    std::shared_ptr<TokenStore> store;
    pv::account::PlatformTable platforms;
    pv::account::BackupBuilder build;
};

// The services of the catalogue: ACCOUNT_CFG, ACCOUNT_BASE_URL and the user data folder.
AccountServices DefaultAccountServices();

// Message boxes and the browser, replaceable by tests. ShowMessage returns wxYES, wxNO, wxOK...
struct AccountUi {
    static std::function<int(wxWindow* parent, const wxString& message, const wxString& title, long style)> ShowMessage;
    // Opens an address in a new browser window; false when the system cannot.
    static std::function<bool(const std::string& url)> LaunchBrowser;
};

// The error display: one modal error message over `parent`.
void ShowAccountError(wxWindow* parent, const AccountError& error);
// The text the error display shows for an error.
wxString AccountErrorText(const AccountError& error);
// The detail line of a failed passkey sign-in.
wxString PairingFailureDetail(const AccountError& error);
// Opens an http or https address in the browser; anything else, or a failure, gives the warning
// with the address to copy.
void OpenInBrowser(wxWindow* parent, const std::string& url);
// The hint under the pairing code (the browser's button label joined by a no-break space).
wxString PairingHint();

// Runs `work` on an owned worker; its result or its failure (as an AccountError: status 0 when
// the service was not reached, -1 for other failures) is posted to the UI thread, and dropped
// when `alive` has become false by then.
void RunInThread(std::shared_ptr<bool> alive, std::function<std::string()> work,
                 std::function<void(std::string)> onSuccess, std::function<void(AccountError)> onError);

// A pulsing progress bar with the action buttons it stands for.
class BusyState {
public:
    void Reset(wxGauge* gauge, std::vector<wxButton*> buttons);
    void Set(bool busy);
    bool Busy() const { return busy_; }
    void Pulse();

private:
    wxGauge* gauge_ = nullptr;
    std::vector<wxButton*> buttons_;
    bool busy_ = false;
};

class AccountDialog : public wxDialog {
public:
    enum class View { LoggedOut, LoggedIn, Pairing };

    AccountDialog(wxWindow* parent, AccountServices services);
    ~AccountDialog() override;

    View CurrentView() const { return view_; }
    bool Busy() const { return busy_.Busy(); }
    bool Pairing() const { return pairing_ != nullptr; }
    // The logged-out view's fields.
    wxTextCtrl* UsernameField = nullptr;
    wxTextCtrl* PasswordField = nullptr;
    // The account service address (logged-out view).
    wxTextCtrl* ServiceField = nullptr;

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
    void HandleError(const AccountError& error);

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
    std::shared_ptr<bool> alive_;
    wxPanel* panel_ = nullptr;
    wxTimer pulse_;
    BusyState busy_;
    View view_ = View::LoggedOut;
    std::shared_ptr<pv::account::PairingSession> pairing_;
    std::string verificationUrl_;
};

class SignUpDialog : public wxDialog {
public:
    SignUpDialog(wxWindow* parent, std::shared_ptr<AccountClient> client);
    ~SignUpDialog() override;
    bool Busy() const { return busy_.Busy(); }
    wxTextCtrl* EmailField;
    wxTextCtrl* UsernameField;
    wxTextCtrl* PasswordField;
    wxTextCtrl* ConfirmField;

private:
    void SignUp();
    void SetBusy(bool busy);
    std::shared_ptr<AccountClient> client_;
    std::shared_ptr<bool> alive_;
    wxTimer pulse_;
    BusyState busy_;
};

class BackupListDialog : public wxDialog {
public:
    BackupListDialog(wxWindow* parent, const AccountServices& services);
    ~BackupListDialog() override;
    bool Busy() const { return busy_.Busy(); }
    wxNotebook* Pages;
    // The lists of the pages "PC", "Android" and "iOS", and their rows as shown.
    wxListCtrl* Lists[3];
    std::vector<pv::account::BackupRow> Rows[3];
    static constexpr const char* PLATFORMS[3] = {"pc", "android", "ios"};

    // Lists every backup (busy meanwhile).
    void Reload();

private:
    void Fill(std::vector<pv::account::BackupRow> rows);
    std::optional<pv::account::BackupRow> Selected() const;
    void DownloadSelected();
    void DeleteSelected();
    void SetBusy(bool busy);
    void Failed(const AccountError& error);

    const AccountServices& services_;
    std::shared_ptr<bool> alive_;
    wxTimer pulse_;
    BusyState busy_;
};

}  // namespace pv::ui::account
