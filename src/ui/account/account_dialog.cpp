/*
 * Runs the account dialog: one panel whose contents are rebuilt for the logged-out, logged-in and
 * pairing views. Each Build method starts with StartView, which empties the panel, and calls
 * Relayout once the panel is filled. Calls to the service run as jobs: a button's method sets the
 * busy state, the job works on captured copies, and a callback reports the result or rebuilds the
 * view. The store decides which of the two resting views is shown, and a non-null pairing_ marks a
 * browser sign-in in progress.
 */
#include "ui/account/account_dialog.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/service_settings.h"
#include "core/utils/web_address.h"
#include "ui/account/account_messages.h"
#include "ui/account/account_texts.h"
#include "ui/account/backup_list_dialog.h"
#include "ui/account/sign_up_dialog.h"
#include "ui/texts.h"

namespace pv::ui::account {

namespace {}  // namespace

using pv::account::PairingSession;

AccountDialog::AccountDialog(wxWindow* parent, AccountServices services)
    : wxDialog(parent, wxID_ANY, U(ACCOUNT_TITLE), wxDefaultPosition, wxSize(420, 380),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      services_(std::move(services)),
      pulse_(this) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Views are built inside panel_, so emptying it replaces a view and leaves the dialog's own
    // sizer and event handlers alone.
    panel_ = new wxPanel(this);
    sizer->Add(panel_, 1, wxEXPAND);
    SetSizer(sizer);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { busy_.Pulse(); });
    Bind(wxEVT_CLOSE_WINDOW, &AccountDialog::OnClose, this);
    ShowStoreView();
    CentreOnParent();
}

// A dialog can be destroyed without a close event, for example when it leaves its scope, so a
// sign-in still running is cancelled here as well as in OnClose.
AccountDialog::~AccountDialog() {
    if (pairing_) pairing_->Cancel();
    pulse_.Stop();
}

void AccountDialog::ShowStoreView() {
    if (services_.store->IsLoggedIn())
        BuildLoggedIn();
    else
        BuildLoggedOut();
}

// busy_ was given the gauge and buttons of the old view, so it is reset before DestroyChildren
// deletes them. The children die at once, so this must not run inside the event handler of one of
// them; CancelPairing defers its rebuild for that reason.
void AccountDialog::StartView(View view) {
    pulse_.Stop();
    busy_.Reset(nullptr, {});
    usernameField = passwordField = nullptr;
    panel_->DestroyChildren();
    panel_->SetSizer(nullptr);
    view_ = view;
}

// The button is a child of panel_, so StartView destroys it with the view. The action runs later,
// at a click, so whatever it captures by reference or pointer must live as long as the button.
wxButton* AccountDialog::AddButton(wxSizer* sizer, const std::string& label, std::function<void()> action, int flags,
                                   int proportion) {
    auto* button = new wxButton(panel_, wxID_ANY, U(label));
    button->Bind(wxEVT_BUTTON, [action = std::move(action)](wxCommandEvent&) { action(); });
    sizer->Add(button, proportion, flags, 4);
    return button;
}

void AccountDialog::BuildLoggedOut() {
    StartView(View::LoggedOut);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(panel_, wxID_ANY, U(NOT_SIGNED_IN)), 0, wxALL, 8);
    std::vector<wxButton*> actions;
    actions.push_back(AddButton(
        sizer, SIGN_IN_WITH_PASSKEY, [this] { StartPasskey(); }, wxEXPAND | wxLEFT | wxRIGHT));
    sizer->Add(new wxStaticText(panel_, wxID_ANY, U(OR_USE_PASSWORD)), 0, wxALL, 8);
    auto* grid = new wxFlexGridSizer(2, 6, 6);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(panel_, wxID_ANY, U(USERNAME_LABEL)), 0, wxALIGN_CENTER_VERTICAL);
    usernameField =
        new wxTextCtrl(panel_, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "username");
    grid->Add(usernameField, 1, wxEXPAND);
    grid->Add(new wxStaticText(panel_, wxID_ANY, U(PASSWORD_LABEL)), 0, wxALIGN_CENTER_VERTICAL);
    passwordField = new wxTextCtrl(panel_, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD,
                                   wxDefaultValidator, "password");
    grid->Add(passwordField, 1, wxEXPAND);
    sizer->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    // The service this program signs in to: the build's address unless the user set another
    // (a temple's or a school's own service).
    auto* service = new wxBoxSizer(wxHORIZONTAL);
    service->Add(new wxStaticText(panel_, wxID_ANY, U(SERVICE_ADDRESS)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    serviceField = new wxTextCtrl(panel_, wxID_ANY, U(services_.client->BaseUrl()), wxDefaultPosition, wxDefaultSize, 0,
                                  wxDefaultValidator, "service");
    service->Add(serviceField, 1, wxALIGN_CENTER_VERTICAL);
    actions.push_back(AddButton(
        service, USE_THIS_ADDRESS, [this] { ChangeService(); }, wxLEFT));
    sizer->Add(service, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    auto* gauge = new wxGauge(panel_, wxID_ANY, 100);
    gauge->Hide();
    sizer->Add(gauge, 0, wxEXPAND | wxALL, 8);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    actions.push_back(AddButton(
        row, SIGN_IN, [this] { Login(); }, wxALL));
    actions.push_back(AddButton(
        row, SIGN_UP_MORE,
        [this] {
            SignUpDialog dialog(this, services_.client);
            dialog.ShowModal();
        },
        wxALL));
    row->AddStretchSpacer();
    actions.push_back(AddButton(
        row, CLOSE_BUTTON, [this] { Close(); }, wxALL));
    sizer->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
    // Reads the address at the click, not when the view is built, so one set by ChangeService
    // counts without a rebuild.
    actions.push_back(AddButton(
        sizer, SIGN_UP_WITH_PASSKEY, [this] { OpenInBrowser(this, services_.client->BaseUrl() + "/signup/"); },
        wxEXPAND | wxLEFT | wxRIGHT | wxTOP));
    actions.push_back(AddButton(
        sizer, FORGOT_PASSWORD, [this] { OpenInBrowser(this, services_.client->BaseUrl() + "/password_reset/"); },
        wxEXPAND | wxLEFT | wxRIGHT | wxTOP | wxBOTTOM));
    panel_->SetSizer(sizer);
    // Comes after the last AddButton because actions is handed over complete; a button added below
    // this line would be unknown to busy_.
    busy_.Reset(gauge, actions);
    Relayout();
    usernameField->SetFocus();
}

void AccountDialog::BuildLoggedIn() {
    StartView(View::LoggedIn);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    std::string last = services_.store->Member("last_upload");
    sizer->Add(new wxStaticText(panel_, wxID_ANY, U(SIGNED_IN_AS + services_.store->Member("username"))), 0,
               wxLEFT | wxRIGHT | wxTOP, 8);
    sizer->Add(new wxStaticText(panel_, wxID_ANY, U(LAST_UPLOAD + (last.empty() ? std::string("-") : last))), 0, wxALL,
               8);
    std::vector<wxButton*> actions;
    int full = wxEXPAND | wxLEFT | wxRIGHT | wxTOP;
    actions.push_back(AddButton(
        sizer, UPLOAD_TO_CLOUD, [this] { Upload(); }, full));
    actions.push_back(AddButton(
        sizer, DOWNLOAD_LATEST, [this] { DownloadLatest(); }, full));
    actions.push_back(AddButton(
        sizer, MANAGE_BACKUPS_MORE, [this] { ManageBackups(); }, full));
    actions.push_back(AddButton(
        sizer, MANAGE_PASSKEYS, [this] { OpenInBrowser(this, services_.client->BaseUrl() + "/account/security/"); },
        full));
    auto* gauge = new wxGauge(panel_, wxID_ANY, 100);
    gauge->Hide();
    sizer->Add(gauge, 0, wxEXPAND | wxALL, 8);
    sizer->AddStretchSpacer();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    actions.push_back(AddButton(
        row, SIGN_OUT, [this] { Logout(); }, wxALL));
    row->AddStretchSpacer();
    actions.push_back(AddButton(
        row, CLOSE_BUTTON, [this] { Close(); }, wxALL));
    sizer->Add(row, 0, wxEXPAND | wxALL, 4);
    panel_->SetSizer(sizer);
    busy_.Reset(gauge, actions);
    Relayout();
}

void AccountDialog::BuildPairing(const std::string& userCode) {
    StartView(View::Pairing);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(panel_, wxID_ANY, U(PAIRING_CODE_LABEL)), 0, wxALL, 8);
    auto* code = new wxStaticText(panel_, wxID_ANY, U(userCode), wxDefaultPosition, wxDefaultSize,
                                  wxALIGN_CENTRE_HORIZONTAL, "user_code");
    code->SetFont(wxFont(24, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    sizer->Add(code, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 8);
    auto* hint = new wxStaticText(panel_, wxID_ANY, PairingHint(), wxDefaultPosition, wxDefaultSize, 0, "hint");
    hint->Wrap(380);
    sizer->Add(hint, 0, wxALL, 8);
    auto* gauge = new wxGauge(panel_, wxID_ANY, 100);
    sizer->Add(gauge, 0, wxEXPAND | wxALL, 8);
    sizer->Add(new wxStaticText(panel_, wxID_ANY, U(WAITING_FOR_BROWSER)), 0, wxLEFT | wxRIGHT, 8);
    sizer->AddStretchSpacer();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    AddButton(
        row, OPEN_BROWSER_AGAIN, [this] { OpenInBrowser(this, verificationUrl_); }, wxALL);
    row->AddStretchSpacer();
    AddButton(
        row, CANCEL_BUTTON, [this] { CancelPairing(); }, wxALL);
    sizer->Add(row, 0, wxEXPAND | wxALL, 4);
    panel_->SetSizer(sizer);
    // No buttons are handed over, so the busy state does not reach Cancel and the browser button,
    // which are needed during the wait. The timer is started directly, without SetBusy.
    busy_.Reset(gauge, {});
    Relayout();
    pulse_.Start(PULSE_MS);
}

// Grows the dialog when a view needs more room and never shrinks it, so a larger size chosen by
// the user stays. A client area of 400 x 300 and a best size of 380 x 340 give 400 x 340. The
// panel is laid out again at the end because the dialog's layout may have resized it.
void AccountDialog::Relayout() {
    panel_->Layout();
    wxSize best = panel_->GetBestSize();
    wxSize client = GetClientSize();
    if (best.x > client.x || best.y > client.y)
        SetClientSize(wxSize(std::max(best.x, client.x), std::max(best.y, client.y)));
    Layout();
    panel_->Layout();
}

// The pairing view pulses its gauge on the same timer for as long as it waits, so ending a busy
// state there leaves the timer running.
void AccountDialog::SetBusy(bool busy) {
    busy_.Set(busy);
    if (busy)
        pulse_.Start(PULSE_MS);
    else if (view_ != View::Pairing)
        pulse_.Stop();
}

// For an expired session the store is cleared before the message, so it already says signed out
// while the message is shown, and the view changes last. After other failures the user stays in
// the same view, with what was typed.
void AccountDialog::HandleError(const AccountFailure& failure) {
    if (failure.SessionExpired()) services_.store->Clear();
    SetBusy(false);
    ShowAccountFailure(this, failure);
    if (failure.SessionExpired()) BuildLoggedOut();
}

void AccountDialog::ChangeService() {
    wxString typed = serviceField->GetValue();
    typed.Trim(true).Trim(false);
    std::string url = TrimServiceUrl(S(typed));
    if (url == services_.client->BaseUrl()) return;
    if (!IsHttpsOrLocalHttp(url)) {
        ShowWarning(this, SERVICE_MUST_BE_HTTPS, SERVICE_ADDRESS);
        return;
    }
    try {
        // Loaded afresh and changed in one field, so the other settings are kept. Saving comes
        // before the client is replaced: if it throws, the old client stays in use.
        ServiceSettings settings = LoadServiceSettings(services_.configDir);
        settings.accountUrl = url;
        SaveServiceSettings(services_.configDir, settings);
    } catch (const std::exception& e) {
        ShowAccountFailure(this, {AccountFailureKind::Failed, 0, e.what()});
        return;
    }
    // Jobs capture their own shared_ptr, so one already started finishes with the old client and
    // the old address.
    services_.client = std::make_shared<AccountClient>(url, services_.store);
    ShowInformation(this, SERVICE_SET_TO + url + DONE_SUFFIX, SERVICE_ADDRESS);
}

// Spaces around the user name are dropped, but the password is taken as typed, since they may
// belong to it. The job gets copies of both and does not touch the dialog; that is left to the
// result callback.
void AccountDialog::Login() {
    wxString username = usernameField->GetValue();
    username.Trim(true).Trim(false);
    std::string password = S(passwordField->GetValue());
    if (username.IsEmpty() || password.empty()) {
        ShowWarning(this, USERNAME_PASSWORD_REQUIRED, SIGN_IN);
        return;
    }
    SetBusy(true);
    jobs_.Start<AccountFailure>(
        [client = services_.client, user = S(username), password](JobContext&) { client->Login(user, password); },
        [this](const JobResult<JobDone, AccountFailure>& result) {
            if (!result.Ok()) return HandleError(result.Failure());
            SetBusy(false);
            BuildLoggedIn();
        });
}

// The busy state is not ended here: PairingCode, PairingDone and PairingFailed each rebuild the
// view, which replaces the gauge and the buttons. The pairing view appears when the code arrives,
// not at the click.
void AccountDialog::StartPasskey() {
    SetBusy(true);
    // The callbacks come through the job's posts: none reaches the dialog once it has gone.
    pairing_ = PairingSession::Create(
        services_.client, services_.store,
        [this](const std::string& code, const std::string& url) { PairingCode(code, url); },
        [this](const std::string&) { PairingDone(); },
        [this](const std::string& reason, const std::optional<AccountError>& error) { PairingFailed(reason, error); },
        {});
    pairing_->Start(jobs_);
}

void AccountDialog::PairingCode(const std::string& userCode, const std::string& url) {
    // Kept for the button that opens the browser again, which reads it at the click.
    verificationUrl_ = url;
    BuildPairing(userCode);
    OpenInBrowser(this, url);
}

// pairing_ is dropped first, so a later close is not taken for giving up a sign-in. The new view
// reads the user name from the store, which must hold the account by now.
void AccountDialog::PairingDone() {
    pairing_.reset();
    BuildLoggedIn();
    RequestUserAttention();
}

void AccountDialog::PairingFailed(const std::string& reason, const std::optional<AccountError>& error) {
    pairing_.reset();
    // The view is restored before any message, so a code that no longer works does not stay on
    // show behind it.
    ShowStoreView();
    if (reason == pv::account::DENIED) {
        AccountUi::ShowMessage(this, U(SIGN_IN_REFUSED), U(MSGBOX_TITLE), wxOK | wxICON_INFORMATION);
    } else if (reason == pv::account::EXPIRED) {
        AccountUi::ShowMessage(this, U(SIGN_IN_EXPIRED), U(MSGBOX_TITLE), wxOK | wxICON_WARNING);
    } else if (error && error->Status() == 0) {
        ShowAccountError(this, *error);
    } else {
        // When no error came with the reason, status -1 stands in for it, distinct from the 0
        // handled above.
        AccountError shown = error.value_or(AccountError(-1, ""));
        AccountUi::ShowMessage(this, U(PASSKEY_SIGN_IN_FAILED) + PairingFailureDetail(shown), U(MSGBOX_TITLE),
                               wxOK | wxICON_ERROR);
    }
}

void AccountDialog::CancelPairing() {
    if (pairing_) pairing_->Cancel();
    pairing_.reset();
    pulse_.Stop();
    // The button that asked for this goes with the view: the new view is built after its event.
    CallAfter(jobs_.Guard([this] {
        // A new sign-in may have started between the click and this call; its view is then left
        // alone.
        if (!pairing_) ShowStoreView();
    }));
}

void AccountDialog::Upload() {
    SetBusy(true);
    jobs_.Start<AccountFailure>(
        [client = services_.client, build = services_.build, store = services_.store](JobContext&) {
            return pv::account::BuildAndUpload(*client, build, store->Member("username"));
        },
        [this](const JobResult<std::string, AccountFailure>& result) {
            if (!result.Ok()) return HandleError(result.Failure());
            try {
                // The upload itself has succeeded by now. An exception here concerns just the
                // local record of it, and is caught so that it cannot leave the callback with the
                // dialog still busy.
                services_.store->SetLastUpload(result.Value());
            } catch (const std::exception& e) {
                SetBusy(false);
                ShowAccountFailure(this, {AccountFailureKind::Failed, 0, e.what()});
                return;
            }
            SetBusy(false);
            ShowInformation(this, UPLOAD_DONE);
            // Rebuilt so that the line with the last upload shows the new value.
            BuildLoggedIn();
        });
}

void AccountDialog::DownloadLatest() {
    SetBusy(true);
    // The free function is named in full because inside the class the plain name would find this
    // method.
    jobs_.Start<AccountFailure>([client = services_.client, platforms = services_.platforms](
                                    JobContext&) { pv::account::DownloadLatest(*client, platforms); },
                                [this](const JobResult<JobDone, AccountFailure>& result) {
                                    if (!result.Ok()) return HandleError(result.Failure());
                                    SetBusy(false);
                                    ShowInformation(this, IMPORT_DONE);
                                });
}

void AccountDialog::ManageBackups() {
    BackupListDialog dialog(this, services_);
    dialog.ShowModal();
}

void AccountDialog::Logout() {
    SetBusy(true);
    // Signed out here whether or not the service heard of it.
    jobs_.Start<AccountFailure>([client = services_.client](JobContext&) { client->Logout(); },
                                [this](const JobResult<JobDone, AccountFailure>&) {
                                    // Cleared after the job, not before, since the client works
                                    // with the same store and may need what it holds to sign out
                                    // at the service.
                                    services_.store->Clear();
                                    SetBusy(false);
                                    BuildLoggedOut();
                                });
}

// A browser sign-in can be given up at any moment, so it is cancelled and the dialog closes. While
// another job runs the close is refused, unless the event cannot be vetoed.
void AccountDialog::OnClose(wxCloseEvent& event) {
    if (pairing_) {
        pairing_->Cancel();
        pairing_.reset();
    } else if (busy_.Busy() && event.CanVeto()) {
        event.Veto();
        return;
    }
    pulse_.Stop();
    // EndModal is valid just for a dialog shown with ShowModal and leaves the object to its
    // caller; a modeless one has to be destroyed here.
    if (IsModal())
        EndModal(wxID_CLOSE);
    else
        Destroy();
}
}  // namespace pv::ui::account
