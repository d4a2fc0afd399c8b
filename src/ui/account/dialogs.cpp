/*
 * Builds the account window, the sign-up form and the backup list, and runs their requests on
 * worker threads. A button handler turns busy on, gives RunInThread the work, and gets a success
 * or a failure callback back on the UI thread. The callback is dropped once the dialog's shared
 * alive flag is false, which is why it may capture this. The account window swaps the contents of
 * one panel between logged-out, logged-in and pairing views, and each swap passes through
 * StartView before new controls are made. Requests capture their own shared pointer to the client,
 * so replacing the client does not disturb one that is running.
 */
#include "account/dialogs.h"

#include <typeinfo>

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "backup/backup_archive.h"
#include "catalogue/catalogue.h"
#include "catalogue/service_settings.h"
#include "threads/ui_post.h"
#include "threads/worker_group.h"
#include "updates/http.h"
#include "utils/web_address.h"

namespace pv::ui::account {

using pv::account::BackupRow;
using pv::account::ConnectionError;
using pv::account::PairingSession;

const char* const MSGBOX_TITLE = "Pothivan — บัญชีผู้ใช้";

namespace {
// Text is UTF-8 in std::string and wxString in the controls; U and S are the two crossings.
// wxString::FromUTF8 yields an empty string when the bytes are not valid UTF-8.
wxString U(const std::string& s) { return wxString::FromUTF8(s); }
std::string S(const wxString& s) { return s.utf8_string(); }

constexpr int PULSE_MS = 100;

void Information(wxWindow* parent, const std::string& message, const std::string& title = MSGBOX_TITLE) {
    AccountUi::ShowMessage(parent, U(message), U(title), wxOK | wxICON_INFORMATION);
}
void Warning(wxWindow* parent, const std::string& message, const std::string& title) {
    AccountUi::ShowMessage(parent, U(message), U(title), wxOK | wxICON_WARNING);
}
}  // namespace

// The message boxes of this file go through this replaceable function, so one assignment can
// redirect them all. The parent comes first here but last in wxMessageBox; the result is the
// button pressed, such as wxYES.
std::function<int(wxWindow*, const wxString&, const wxString&, long)> AccountUi::ShowMessage =
    [](wxWindow* parent, const wxString& message, const wxString& title, long style) {
        return wxMessageBox(message, title, style, parent);
    };
// Returns false when no browser could be started, which makes OpenInBrowser show the address
// instead.
std::function<bool(const std::string&)> AccountUi::LaunchBrowser = [](const std::string& url) {
    return wxLaunchDefaultBrowser(U(url), wxBROWSER_NEW_WINDOW);
};

// The client and the returned services share one token store, so a login made through the client
// is seen by services.store at once.
AccountServices DefaultAccountServices() {
    const Catalogue& cat = Cat();
    AccountServices services;
    services.store = std::make_shared<TokenStore>(cat.ACCOUNT_CFG);
    // The address saved in this run's account dialog, else the one of the start.
    std::string url = LoadServiceSettings(cat.CONFIG_PATH).accountUrl;
    services.client = std::make_shared<AccountClient>(url.empty() ? cat.ACCOUNT_BASE_URL : url, services.store);
    // A copy of the path goes into each function below, because they run later on worker threads,
    // long after this function has returned.
    std::filesystem::path dataDir = cat.DATA_PATH;
    // The importers are passed in the order PC, iOS, Android, which differs from the page order of
    // the backup list (PC, Android, iOS). All three take the same types, so the compiler would not
    // notice a swap.
    services.platforms = pv::account::MakePlatformTable(
        [dataDir](const std::filesystem::path& file) { backup::ImportPCData(file, dataDir); },
        [dataDir](const std::filesystem::path& file) { backup::ImportIOSData(file, dataDir); },
        [dataDir](const std::filesystem::path& file) { backup::ImportAndroidData(file, dataDir); });
    services.build = [dataDir](const std::filesystem::path& output) { backup::BuildBackupZip(dataDir, output); };
    return services;
}

// Status 0 stands for a failed connection and -1 for a local failure, both set in RunInThread; the
// other values are HTTP codes. In the default case a message wins over the number: 500 with no
// message gives "HTTP 500", while -1 with "disk full" gives "disk full".
wxString AccountErrorText(const AccountError& error) {
    switch (error.status()) {
    case 401:
        return U("เซสชันหมดอายุ กรุณาเข้าสู่ระบบใหม่");
    case 404:
        return U("ไม่พบข้อมูลสำรอง");
    case 0:
        return U("ไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้ กรุณาตรวจสอบอินเทอร์เน็ต\n\n" + error.message());
    default:
        return error.message().empty() ? wxString::Format("HTTP %d", error.status()) : U(error.message());
    }
}

void ShowAccountError(wxWindow* parent, const AccountError& error) {
    AccountUi::ShowMessage(parent, AccountErrorText(error), U(MSGBOX_TITLE), wxOK | wxICON_ERROR);
}

// Stricter than AccountErrorText about which messages are shown. 502 gives "HTTP 502" whatever its
// body, 400 with " <html>" gives "HTTP 400" because the first visible character is '<', and 400
// with "bad code" shows "bad code".
wxString PairingFailureDetail(const AccountError& error) {
    if (error.status() == 429) return U("มีคำขอมากเกินไป กรุณารอสักครู่แล้วลองใหม่");
    const std::string& message = error.message();
    auto first = message.find_first_not_of(" \t\r\n\f\v");
    // The npos test must stand before message[first], as it stops an empty or blank message from
    // being indexed out of range.
    if (error.status() >= 500 || first == std::string::npos || message[first] == '<')
        return wxString::Format("HTTP %d", error.status());
    return U(message);
}

void OpenInBrowser(wxWindow* parent, const std::string& url) {
    // The address check comes first, so a string that is not a web address never reaches the
    // launcher. Either failure falls through to a warning that carries the address for copying.
    if (pv::updates::IsWebAddress(url) && AccountUi::LaunchBrowser(url)) return;
    Warning(parent, "เปิดเบราว์เซอร์ไม่ได้ กรุณาคัดลอกลิงก์นี้ไปเปิดเอง:\n\n" + url, MSGBOX_TITLE);
}

wxString PairingHint() {
    return U(
        "ลงชื่อเข้าใช้ในเบราว์เซอร์ที่เปิดขึ้น แล้วตรวจว่าหน้าเว็บแสดงรหัสเดียวกันนี้ ถ้าไม่ตรงกัน อย่ากด "
        "\"ใช่\u00A0อนุญาต\"");
}

// Runs work on a worker and then exactly one of the two callbacks on the UI thread, unless alive
// has turned false. The work function must not touch windows; whatever it needs is captured by
// value or by shared pointer. Work that yields more than a string passes it through a shared
// object, as Reload does.
void RunInThread(std::shared_ptr<bool> alive, std::function<std::string()> work,
                 std::function<void(std::string)> onSuccess, std::function<void(AccountError)> onError) {
    pv::account::Workers().Start(
        [alive, work = std::move(work), onSuccess = std::move(onSuccess), onError = std::move(onError)] {
            std::optional<std::string> result;
            // Either result or failure is filled, never both: a throw from work leaves result
            // empty, and each handler sets failure. The callback below relies on this when it
            // dereferences one of them.
            std::optional<AccountError> failure;
            try {
                // Handlers are tried from top to bottom, so the specific types stand before
                // std::exception; otherwise a derived type would lose its status. The final
                // catch-all keeps foreign exceptions from leaving the worker function.
                result = work();
            } catch (const AccountError& e) {
                failure = e;
            } catch (const ConnectionError& e) {
                failure = AccountError(0, e.what());
            } catch (const std::exception& e) {
                std::string what = e.what();
                // An exception with empty text is shown by its type name, since an empty message
                // would make AccountErrorText print "HTTP -1".
                failure = AccountError(-1, what.empty() ? typeid(e).name() : what);
            } catch (...) {
                failure = AccountError(-1, "unknown failure");
            }
            PostToUiThread([alive, result = std::move(result), failure = std::move(failure), onSuccess, onError] {
                // Read here on the UI thread, where the dialog's destructor also writes it, so the
                // flag needs no lock. The check comes before both callbacks, because each may use
                // a dialog that is gone.
                if (!*alive) return;
                if (failure)
                    onError(*failure);
                else
                    onSuccess(*result);
            });
        });
}

// Replaces the whole set of controls and drops the busy mark without enabling or hiding anything.
// A null gauge and an empty list detach this object from controls about to be destroyed.
void BusyState::Reset(wxGauge* gauge, std::vector<wxButton*> buttons) {
    gauge_ = gauge;
    buttons_ = std::move(buttons);
    busy_ = false;
}

void BusyState::Set(bool busy) {
    busy_ = busy;
    for (auto* button : buttons_) button->Enable(!busy);
    if (gauge_) {
        gauge_->Show(busy);
        if (busy) gauge_->Pulse();
        // Showing or hiding the gauge changes the space it takes, so the parent has to lay out its
        // sizer again.
        if (auto* parent = gauge_->GetParent()) parent->Layout();
    }
}

void BusyState::Pulse() {
    // A tick that arrives while the gauge is hidden or detached does nothing.
    if (gauge_ && gauge_->IsShown()) gauge_->Pulse();
}

// The account dialog.

AccountDialog::AccountDialog(wxWindow* parent, AccountServices services)
    : wxDialog(parent, wxID_ANY, U("บัญชีผู้ใช้"), wxDefaultPosition, wxSize(420, 380),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      services_(std::move(services)),
      alive_(std::make_shared<bool>(true)),
      pulse_(this) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    panel_ = new wxPanel(this);
    sizer->Add(panel_, 1, wxEXPAND);
    SetSizer(sizer);
    // The timer was given this window as its owner, so its ticks arrive here for whichever view is
    // current.
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { busy_.Pulse(); });
    Bind(wxEVT_CLOSE_WINDOW, &AccountDialog::OnClose, this);
    ShowStoreView();
    CentreOnParent();
}

// Turns the alive flag off first, so callbacks still queued or yet to be posted by running work
// return without using this window. Running work is not stopped; only its result is dropped.
AccountDialog::~AccountDialog() {
    *alive_ = false;
    if (pairing_) pairing_->cancel();
    pulse_.Stop();
}

// The token store decides the view, so this also serves as the way back after a pairing that
// failed or was cancelled.
void AccountDialog::ShowStoreView() {
    if (services_.store->is_logged_in())
        BuildLoggedIn();
    else
        BuildLoggedOut();
}

// Empties the panel for the next view. The timer stops and busy_ lets go of its pointers before
// DestroyChildren, or a later tick or SetBusy would reach destroyed controls. Since Reset also
// clears the busy mark, a view change ends the busy state.
void AccountDialog::StartView(View view) {
    pulse_.Stop();
    busy_.Reset(nullptr, {});
    UsernameField = PasswordField = nullptr;
    panel_->DestroyChildren();
    // Removes the old view's sizer, so that each Build method can install its own on the same
    // panel.
    panel_->SetSizer(nullptr);
    view_ = view;
}

// Creates the button on the panel, so StartView destroys it together with the view. The action
// runs inside the click event of that button. Callers collect the returned pointers for busy_.
wxButton* AccountDialog::AddButton(wxSizer* sizer, const std::string& label, std::function<void()> action, int flags,
                                   int proportion) {
    auto* button = new wxButton(panel_, wxID_ANY, U(label));
    button->Bind(wxEVT_BUTTON, [action = std::move(action)](wxCommandEvent&) { action(); });
    sizer->Add(button, proportion, flags, 4);
    return button;
}

// Every button of this view, the close button included, goes into actions and is therefore
// disabled while a request runs.
void AccountDialog::BuildLoggedOut() {
    StartView(View::LoggedOut);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(panel_, wxID_ANY, U("เข้าสู่ระบบ: -")), 0, wxALL, 8);
    std::vector<wxButton*> actions;
    actions.push_back(AddButton(
        sizer, "เข้าสู่ระบบด้วยพาสคีย์", [this] { StartPasskey(); }, wxEXPAND | wxLEFT | wxRIGHT));
    sizer->Add(new wxStaticText(panel_, wxID_ANY, U("หรือใช้ชื่อผู้ใช้และรหัสผ่าน")), 0, wxALL, 8);
    auto* grid = new wxFlexGridSizer(2, 6, 6);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(panel_, wxID_ANY, U("ชื่อผู้ใช้")), 0, wxALIGN_CENTER_VERTICAL);
    UsernameField =
        new wxTextCtrl(panel_, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "username");
    grid->Add(UsernameField, 1, wxEXPAND);
    grid->Add(new wxStaticText(panel_, wxID_ANY, U("รหัสผ่าน")), 0, wxALIGN_CENTER_VERTICAL);
    PasswordField = new wxTextCtrl(panel_, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD,
                                   wxDefaultValidator, "password");
    grid->Add(PasswordField, 1, wxEXPAND);
    sizer->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    // The service this program signs in to: the build's address unless the user set another
    // (a temple's or a school's own service).
    auto* service = new wxBoxSizer(wxHORIZONTAL);
    service->Add(new wxStaticText(panel_, wxID_ANY, U("ที่อยู่บริการ")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    // Shows the address in use now, taken from the client rather than from the settings file.
    ServiceField = new wxTextCtrl(panel_, wxID_ANY, U(services_.client->BaseUrl()), wxDefaultPosition, wxDefaultSize, 0,
                                  wxDefaultValidator, "service");
    service->Add(ServiceField, 1, wxALIGN_CENTER_VERTICAL);
    actions.push_back(AddButton(
        service, "ใช้ที่อยู่นี้", [this] { ChangeService(); }, wxLEFT));
    sizer->Add(service, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    auto* gauge = new wxGauge(panel_, wxID_ANY, 100);
    gauge->Hide();
    sizer->Add(gauge, 0, wxEXPAND | wxALL, 8);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    actions.push_back(AddButton(
        row, "เข้าสู่ระบบ", [this] { Login(); }, wxALL));
    actions.push_back(AddButton(
        row, "สมัครสมาชิก...",
        [this] {
            // The client is read at the click, so a sign-up after ChangeService goes to the new
            // address. The browser links below read BaseUrl() at the click for the same reason.
            SignUpDialog dialog(this, services_.client);
            dialog.ShowModal();
        },
        wxALL));
    row->AddStretchSpacer();
    actions.push_back(AddButton(
        row, "ปิด", [this] { Close(); }, wxALL));
    sizer->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
    actions.push_back(AddButton(
        sizer, "สมัครสมาชิกด้วยพาสคีย์...", [this] { OpenInBrowser(this, services_.client->BaseUrl() + "/signup/"); },
        wxEXPAND | wxLEFT | wxRIGHT | wxTOP));
    actions.push_back(AddButton(
        sizer, "ลืมรหัสผ่าน / พาสคีย์หาย...",
        [this] { OpenInBrowser(this, services_.client->BaseUrl() + "/password_reset/"); },
        wxEXPAND | wxLEFT | wxRIGHT | wxTOP | wxBOTTOM));
    panel_->SetSizer(sizer);
    // Must follow the last AddButton, because busy_ takes a copy of the list; a button added later
    // would stay enabled during a request.
    busy_.Reset(gauge, actions);
    Relayout();
    UsernameField->SetFocus();
}

// The labels are read from the token store once, while the view is built. A changed upload time
// appears only after this is called again, as Upload does.
void AccountDialog::BuildLoggedIn() {
    StartView(View::LoggedIn);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    std::string last = services_.store->Member("last_upload");
    sizer->Add(new wxStaticText(panel_, wxID_ANY, U("เข้าสู่ระบบ: " + services_.store->Member("username"))), 0,
               wxLEFT | wxRIGHT | wxTOP, 8);
    sizer->Add(new wxStaticText(panel_, wxID_ANY, U("อัปโหลดล่าสุด: " + (last.empty() ? std::string("-") : last))), 0,
               wxALL, 8);
    std::vector<wxButton*> actions;
    int full = wxEXPAND | wxLEFT | wxRIGHT | wxTOP;
    actions.push_back(AddButton(
        sizer, "อัปโหลดขึ้นคลาวด์", [this] { Upload(); }, full));
    actions.push_back(AddButton(
        sizer, "ดาวน์โหลดล่าสุด", [this] { DownloadLatest(); }, full));
    actions.push_back(AddButton(
        sizer, "จัดการข้อมูลสำรอง...", [this] { ManageBackups(); }, full));
    actions.push_back(AddButton(
        sizer, "จัดการพาสคีย์...", [this] { OpenInBrowser(this, services_.client->BaseUrl() + "/account/security/"); },
        full));
    auto* gauge = new wxGauge(panel_, wxID_ANY, 100);
    gauge->Hide();
    sizer->Add(gauge, 0, wxEXPAND | wxALL, 8);
    sizer->AddStretchSpacer();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    actions.push_back(AddButton(
        row, "ออกจากระบบ", [this] { Logout(); }, wxALL));
    row->AddStretchSpacer();
    actions.push_back(AddButton(
        row, "ปิด", [this] { Close(); }, wxALL));
    sizer->Add(row, 0, wxEXPAND | wxALL, 4);
    panel_->SetSizer(sizer);
    busy_.Reset(gauge, actions);
    Relayout();
}

// Shows the code to compare with the browser page while the pairing session waits. Busy() stays
// false in this view; OnClose recognises the wait by pairing_ instead.
void AccountDialog::BuildPairing(const std::string& userCode) {
    StartView(View::Pairing);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(panel_, wxID_ANY, U("Pothivan บนคอมพิวเตอร์เครื่องนี้แสดงรหัส:")), 0, wxALL, 8);
    auto* code = new wxStaticText(panel_, wxID_ANY, U(userCode), wxDefaultPosition, wxDefaultSize,
                                  wxALIGN_CENTRE_HORIZONTAL, "user_code");
    code->SetFont(wxFont(24, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD));
    sizer->Add(code, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 8);
    auto* hint = new wxStaticText(panel_, wxID_ANY, PairingHint(), wxDefaultPosition, wxDefaultSize, 0, "hint");
    hint->Wrap(380);
    sizer->Add(hint, 0, wxALL, 8);
    auto* gauge = new wxGauge(panel_, wxID_ANY, 100);
    sizer->Add(gauge, 0, wxEXPAND | wxALL, 8);
    sizer->Add(new wxStaticText(panel_, wxID_ANY, U("กำลังรอการยืนยันในเบราว์เซอร์...")), 0, wxLEFT | wxRIGHT, 8);
    sizer->AddStretchSpacer();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    AddButton(
        row, "เปิดเบราว์เซอร์อีกครั้ง", [this] { OpenInBrowser(this, verificationUrl_); }, wxALL);
    row->AddStretchSpacer();
    AddButton(
        row, "ยกเลิก", [this] { CancelPairing(); }, wxALL);
    sizer->Add(row, 0, wxEXPAND | wxALL, 4);
    panel_->SetSizer(sizer);
    // An empty button list leaves the reopen and cancel buttons usable while the bar pulses.
    busy_.Reset(gauge, {});
    Relayout();
    // Started directly, as SetBusy is not used for this view; StartView has just stopped the
    // timer.
    pulse_.Start(PULSE_MS);
}

// Grows the window when the new view needs more room, and never shrinks it, so a size chosen by
// the user survives. With a client area of 400 by 340 and a best size of 380 by 420, the result is
// 400 by 420.
void AccountDialog::Relayout() {
    panel_->Layout();
    wxSize best = panel_->GetBestSize();
    wxSize client = GetClientSize();
    if (best.x > client.x || best.y > client.y)
        SetClientSize(wxSize(std::max(best.x, client.x), std::max(best.y, client.y)));
    Layout();
    panel_->Layout();
}

void AccountDialog::SetBusy(bool busy) {
    busy_.Set(busy);
    // In the pairing view a SetBusy(false) leaves the timer running, because the bar there pulses
    // without the busy mark.
    if (busy)
        pulse_.Start(PULSE_MS);
    else if (view_ != View::Pairing)
        pulse_.Stop();
}

// Shared failure path of login, upload and download. A 401 means the stored session is no longer
// accepted, so the store is cleared before the message and the login view follows after it. Other
// failures leave the view as it is, ready for another try.
void AccountDialog::HandleError(const AccountError& error) {
    if (error.status() == 401) services_.store->clear();
    SetBusy(false);
    ShowAccountError(this, error);
    if (error.status() == 401) BuildLoggedOut();
}

// The order matters: check, save, then switch. If saving throws, the old client remains in use and
// the window still matches the settings file.
void AccountDialog::ChangeService() {
    wxString typed = ServiceField->GetValue();
    typed.Trim(true).Trim(false);
    std::string url = TrimServiceUrl(S(typed));
    // An unchanged address ends here without a message or a write to the settings.
    if (url == services_.client->BaseUrl()) return;
    if (!IsHttpsOrLocalHttp(url)) {
        Warning(this, "ที่อยู่บริการต้องขึ้นต้นด้วย https:// (http:// ใช้ได้กับเครื่องนี้เท่านั้น)", "ที่อยู่บริการ");
        return;
    }
    try {
        // Loads the present settings first, so that saving changes the address and carries the
        // other values along.
        ServiceSettings settings = LoadServiceSettings(Cat().CONFIG_PATH);
        settings.accountUrl = url;
        SaveServiceSettings(Cat().CONFIG_PATH, settings);
    } catch (const std::exception& e) {
        ShowAccountError(this, AccountError(-1, e.what()));
        return;
    }
    // The new client gets the same token store. ServiceField keeps the text as typed, as the view
    // is not rebuilt.
    services_.client = std::make_shared<AccountClient>(url, services_.store);
    Information(this, "ตั้งที่อยู่บริการเป็น " + url + " แล้ว", "ที่อยู่บริการ");
}

void AccountDialog::Login() {
    wxString username = UsernameField->GetValue();
    username.Trim(true).Trim(false);
    // The password is taken exactly as typed, spaces included, whereas the user name is trimmed at
    // both ends.
    std::string password = S(PasswordField->GetValue());
    if (username.IsEmpty() || password.empty()) {
        Warning(this, "ต้องระบุชื่อผู้ใช้และรหัสผ่าน", "เข้าสู่ระบบ");
        return;
    }
    SetBusy(true);
    // The work returns an empty string because login has no result to show; BuildLoggedIn reads
    // the user name from the token store.
    RunInThread(
        alive_,
        [client = services_.client, user = S(username), password] {
            client->login(user, password);
            return std::string();
        },
        [this](std::string) {
            SetBusy(false);
            BuildLoggedIn();
        },
        [this](AccountError error) { HandleError(error); });
}

// Starts a browser login. The session reports through three callbacks: a code to show, success, or
// failure with a reason. Each of them replaces the view, which also ends the busy state set here.
void AccountDialog::StartPasskey() {
    SetBusy(true);
    std::weak_ptr<bool> alive = alive_;
    // Wraps a callback so that it does nothing once the dialog is gone. It holds the flag weakly,
    // and tests both that the flag still exists and that it is true before calling code that uses
    // this.
    auto guard = [alive](auto call) {
        return [alive, call](auto&&... args) {
            if (auto a = alive.lock(); a && *a) call(args...);
        };
    };
    pairing_ = PairingSession::Create(
        services_.client, services_.store,
        guard([this](const std::string& code, const std::string& url) { PairingCode(code, url); }),
        guard([this](const std::string&) { PairingDone(); }),
        guard([this](const std::string& reason, const std::optional<AccountError>& error) {
            PairingFailed(reason, error);
        }),
        [](std::function<void()> call) { PostToUiThread(std::move(call)); });
    // Started only after pairing_ is set, so the callbacks, cancel and OnClose find the session in
    // place.
    pairing_->start();
}

void AccountDialog::PairingCode(const std::string& userCode, const std::string& url) {
    // Stored for the reopen button, which reads it at the click. The view is built before the
    // browser opens, so the code is already there to compare.
    verificationUrl_ = url;
    BuildPairing(userCode);
    OpenInBrowser(this, url);
}

void AccountDialog::PairingDone() {
    // Releasing the session first tells OnClose and CancelPairing that no pairing is under way any
    // more.
    pairing_.reset();
    BuildLoggedIn();
    RequestUserAttention();
}

// The view is restored before any message, so the window behind the message box no longer shows a
// dead code. Denied and expired are told apart by reason; a lost connection (status 0) gets the
// usual network text.
void AccountDialog::PairingFailed(const std::string& reason, const std::optional<AccountError>& error) {
    pairing_.reset();
    ShowStoreView();
    if (reason == pv::account::DENIED) {
        AccountUi::ShowMessage(this, U("คำขอเข้าสู่ระบบถูกปฏิเสธในเบราว์เซอร์"), U(MSGBOX_TITLE), wxOK | wxICON_INFORMATION);
    } else if (reason == pv::account::EXPIRED) {
        AccountUi::ShowMessage(this, U("คำขอเข้าสู่ระบบหมดอายุแล้ว กรุณาลองใหม่"), U(MSGBOX_TITLE), wxOK | wxICON_WARNING);
    } else if (error && error->status() == 0) {
        ShowAccountError(this, *error);
    } else {
        AccountError shown = error.value_or(AccountError(-1, ""));
        AccountUi::ShowMessage(this, U("เข้าสู่ระบบด้วยพาสคีย์ไม่สำเร็จ\n\n") + PairingFailureDetail(shown), U(MSGBOX_TITLE),
                               wxOK | wxICON_ERROR);
    }
}

void AccountDialog::CancelPairing() {
    if (pairing_) pairing_->cancel();
    pairing_.reset();
    pulse_.Stop();
    // The button that asked for this goes with the view: the new view is built after its event.
    CallAfter([alive = std::weak_ptr<bool>(alive_), this] {
        // By the time this runs the dialog may have been destroyed or another pairing begun, so
        // both are checked before the view is replaced.
        if (auto a = alive.lock(); a && *a && !pairing_) ShowStoreView();
    });
}

void AccountDialog::Upload() {
    SetBusy(true);
    RunInThread(
        alive_,
        [client = services_.client, build = services_.build, store = services_.store] {
            // The result is the upload's time stamp, which RunInThread hands to the success
            // callback below.
            return pv::account::build_and_upload(*client, build, store->Member("username"));
        },
        [this](std::string stamp) {
            // This callback runs outside the try block of RunInThread, so a failure to store the
            // stamp has to be caught here. The backup itself is already uploaded at that point.
            try {
                services_.store->set_last_upload(stamp);
            } catch (const std::exception& e) {
                SetBusy(false);
                ShowAccountError(this, AccountError(-1, e.what()));
                return;
            }
            SetBusy(false);
            Information(this, "อัปโหลดสำเร็จ");
            // Rebuilds the view so that its label shows the stamp just stored.
            BuildLoggedIn();
        },
        [this](AccountError error) { HandleError(error); });
}

void AccountDialog::DownloadLatest() {
    SetBusy(true);
    RunInThread(
        alive_,
        [client = services_.client, platforms = services_.platforms] {
            pv::account::download_latest(*client, platforms);
            return std::string();
        },
        [this](std::string) {
            SetBusy(false);
            Information(this, "นำเข้าข้อมูลสำเร็จ");
        },
        [this](AccountError error) { HandleError(error); });
}

void AccountDialog::ManageBackups() {
    // The dialog keeps a reference to services_, not a copy. That holds because ShowModal returns
    // before this window can go on to change or lose them.
    BackupListDialog dialog(this, services_);
    dialog.ShowModal();
}

void AccountDialog::Logout() {
    SetBusy(true);
    // Used for success and failure alike: the local tokens are cleared even when the server cannot
    // be reached, so the user is logged out on this computer in either case.
    auto done = [this] {
        services_.store->clear();
        SetBusy(false);
        BuildLoggedOut();
    };
    RunInThread(
        alive_,
        [client = services_.client] {
            client->logout();
            return std::string();
        },
        [done](std::string) { done(); }, [done](AccountError) { done(); });
}

// A waiting pairing is cancelled and the window closes. A running request refuses the close,
// unless the event cannot be vetoed, as in a forced close.
void AccountDialog::OnClose(wxCloseEvent& event) {
    if (pairing_) {
        pairing_->cancel();
        pairing_.reset();
    } else if (busy_.Busy() && event.CanVeto()) {
        event.Veto();
        return;
    }
    pulse_.Stop();
    // A modal window only ends its loop and is destroyed by its owner. A modeless one destroys
    // itself, so it must have been created with new.
    if (IsModal())
        EndModal(wxID_CLOSE);
    else
        Destroy();
}

// The sign-up dialog.

SignUpDialog::SignUpDialog(wxWindow* parent, std::shared_ptr<AccountClient> client)
    : wxDialog(parent, wxID_ANY, U("สมัครสมาชิก"), wxDefaultPosition, wxSize(360, 260),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      client_(std::move(client)),
      alive_(std::make_shared<bool>(true)),
      pulse_(this) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 6, 6);
    grid->AddGrowableCol(1);
    // Adds one label and one text field per call, filling a row of the two-column grid. The calls
    // below thus set both the visible order and the tab order.
    auto field = [&](const char* label, long style, const char* name) {
        grid->Add(new wxStaticText(this, wxID_ANY, U(label)), 0, wxALIGN_CENTER_VERTICAL);
        auto* text =
            new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, style, wxDefaultValidator, name);
        grid->Add(text, 1, wxEXPAND);
        return text;
    };
    EmailField = field("อีเมล", 0, "email");
    UsernameField = field("ชื่อผู้ใช้", 0, "username");
    PasswordField = field("รหัสผ่าน", wxTE_PASSWORD, "password");
    ConfirmField = field("ยืนยันรหัสผ่าน", wxTE_PASSWORD, "confirm");
    sizer->Add(grid, 0, wxEXPAND | wxALL, 10);
    auto* gauge = new wxGauge(this, wxID_ANY, 100);
    gauge->Hide();
    sizer->Add(gauge, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    sizer->AddStretchSpacer();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer();
    auto* signUp = new wxButton(this, wxID_ANY, U("สมัครสมาชิก"));
    auto* cancel = new wxButton(this, wxID_ANY, U("ยกเลิก"));
    row->Add(signUp, 0, wxALL, 4);
    row->Add(cancel, 0, wxALL, 4);
    sizer->Add(row, 0, wxEXPAND | wxALL, 6);
    SetSizer(sizer);
    busy_.Reset(gauge, {signUp, cancel});
    signUp->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SignUp(); });
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { busy_.Pulse(); });
    // Closing by the cancel button or the title bar ends here. EndModal requires that the dialog
    // was opened with ShowModal.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (busy_.Busy() && event.CanVeto()) return event.Veto();
        pulse_.Stop();
        EndModal(wxID_CANCEL);
    });
    CentreOnParent();
}

SignUpDialog::~SignUpDialog() {
    *alive_ = false;
    pulse_.Stop();
}

void SignUpDialog::SetBusy(bool busy) {
    busy_.Set(busy);
    if (busy)
        pulse_.Start(PULSE_MS);
    else
        pulse_.Stop();
}

// Checks the form before any request is made; each failed check leaves the fields as they are.
void SignUpDialog::SignUp() {
    wxString email = EmailField->GetValue(), username = UsernameField->GetValue();
    email.Trim(true).Trim(false);
    username.Trim(true).Trim(false);
    std::string password = S(PasswordField->GetValue());
    if (email.IsEmpty() || username.IsEmpty() || password.empty()) {
        Warning(this, "ต้องระบุอีเมล ชื่อผู้ใช้ และรหัสผ่าน", "สมัครสมาชิก");
        return;
    }
    if (password != S(ConfirmField->GetValue())) {
        Warning(this, "รหัสผ่านไม่ตรงกัน", "สมัครสมาชิก");
        return;
    }
    SetBusy(true);
    // The address is converted twice, once for the worker and once for the message, so neither
    // function depends on the local variables. Success closes the dialog with wxID_OK, while a
    // failure keeps it open with the typed values.
    RunInThread(
        alive_,
        [client = client_, email = S(email), user = S(username), password] {
            client->register_account(email, user, password);
            return std::string();
        },
        [this, email = S(email)](std::string) {
            SetBusy(false);
            Information(this, "ส่งอีเมลยืนยันไปยัง " + email + " แล้ว", "สมัครสมาชิก");
            EndModal(wxID_OK);
        },
        [this](AccountError error) {
            SetBusy(false);
            ShowAccountError(this, error);
        });
}

// The backup list dialog.

BackupListDialog::BackupListDialog(wxWindow* parent, const AccountServices& services)
    : wxDialog(parent, wxID_ANY, U("จัดการข้อมูลสำรอง"), wxDefaultPosition, wxSize(560, 360),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      services_(services),
      alive_(std::make_shared<bool>(true)),
      pulse_(this) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    Pages = new wxNotebook(this, wxID_ANY);
    // One index serves titles, PLATFORMS, Lists and Rows, so the four must keep the same order:
    // index 1 is the "Android" page and the "android" rows.
    const char* titles[3] = {"PC", "Android", "iOS"};
    for (int i = 0; i < 3; ++i) {
        Lists[i] = new wxListCtrl(Pages, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
        Lists[i]->AppendColumn(U("วันที่"), wxLIST_FORMAT_LEFT, 180);
        Lists[i]->AppendColumn(U("ชื่อไฟล์"), wxLIST_FORMAT_LEFT, 320);
        // A double click or Enter on a row downloads it. This path bypasses the disabled buttons,
        // hence the busy check in DownloadSelected.
        Lists[i]->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { DownloadSelected(); });
        Pages->AddPage(Lists[i], titles[i]);
    }
    sizer->Add(Pages, 1, wxEXPAND | wxALL, 6);
    auto* gauge = new wxGauge(this, wxID_ANY, 100);
    gauge->Hide();
    sizer->Add(gauge, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* download = new wxButton(this, wxID_ANY, U("ดาวน์โหลด"));
    auto* remove = new wxButton(this, wxID_ANY, U("ลบ"));
    auto* close = new wxButton(this, wxID_ANY, U("ปิด"));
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
        if (busy_.Busy() && event.CanVeto()) return event.Veto();
        pulse_.Stop();
        EndModal(wxID_CLOSE);
    });
    CentreOnParent();
    // Comes last because Reload uses busy_ and, in its callback, the lists.
    Reload();
}

BackupListDialog::~BackupListDialog() {
    *alive_ = false;
    pulse_.Stop();
}

void BackupListDialog::SetBusy(bool busy) {
    busy_.Set(busy);
    if (busy)
        pulse_.Start(PULSE_MS);
    else
        pulse_.Stop();
}

// Leaves the rows as they were, so the list stays usable after a failed request.
void BackupListDialog::Failed(const AccountError& error) {
    SetBusy(false);
    ShowAccountError(this, error);
}

void BackupListDialog::Reload() {
    SetBusy(true);
    // RunInThread can return only a string, so the rows travel in this shared vector. The worker
    // fills it before the callback is posted and does not touch it afterwards, so no lock is
    // needed.
    auto rows = std::make_shared<std::vector<BackupRow>>();
    RunInThread(
        alive_,
        [client = services_.client, rows] {
            *rows = client->list_backups();
            return std::string();
        },
        [this, rows](std::string) {
            Fill(std::move(*rows));
            SetBusy(false);
        },
        [this](AccountError error) { Failed(error); });
}

// Sorts the rows into the three pages, ignoring the case of the platform: "PC" and "pc" both land
// on page 0. A row of another platform is left out of the dialog.
void BackupListDialog::Fill(std::vector<BackupRow> rows) {
    for (int i = 0; i < 3; ++i) Rows[i].clear();
    for (auto& row : rows) {
        std::string platform = S(U(row.platform).Lower());
        for (int i = 0; i < 3; ++i)
            if (platform == PLATFORMS[i]) Rows[i].push_back(row);
    }
    for (int i = 0; i < 3; ++i) {
        // Sorting must come before the list is filled. Item n on the page then is Rows[i][n],
        // which Selected relies on; sorting the visible list alone would make it pick the wrong
        // backup.
        pv::account::SortNewestFirst(Rows[i]);
        Lists[i]->DeleteAllItems();
        for (const auto& row : Rows[i]) {
            long item = Lists[i]->InsertItem(Lists[i]->GetItemCount(), U(row.created_at));
            std::string file = row.file;
            // Shows only the part after the last slash of either kind: "backups/pc/a.zip" becomes
            // "a.zip", and a name without a slash is shown whole.
            auto slash = file.find_last_of("/\\");
            Lists[i]->SetItem(item, 1, U(slash == std::string::npos ? file : file.substr(slash + 1)));
        }
    }
}

// Returns a copy of the row, or nothing when no page or no item is selected. The copy stays valid
// even if a later Fill replaces the rows.
std::optional<BackupRow> BackupListDialog::Selected() const {
    int page = Pages->GetSelection();
    if (page < 0 || page > 2) return std::nullopt;
    long item = Lists[page]->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (item < 0 || item >= long(Rows[page].size())) return std::nullopt;
    return Rows[page][std::size_t(item)];
}

void BackupListDialog::DownloadSelected() {
    if (busy_.Busy()) return;
    auto row = Selected();
    if (!row) return;
    // Selected has already proved that the page is 0 to 2, so the index is within PLATFORMS. The
    // name is taken now, since the user may change pages during the download.
    std::string platform = PLATFORMS[Pages->GetSelection()];
    SetBusy(true);
    RunInThread(
        alive_,
        [client = services_.client, platforms = services_.platforms, pk = row->pk, platform] {
            pv::account::download_and_import(*client, platforms, pk, platform);
            return std::string();
        },
        [this](std::string) {
            SetBusy(false);
            Information(this, "นำเข้าข้อมูลสำเร็จ");
        },
        [this](AccountError error) { Failed(error); });
}

void BackupListDialog::DeleteSelected() {
    if (busy_.Busy()) return;
    auto row = Selected();
    if (!row) return;
    // Asked before busy is set, so any answer other than yes leaves without a state to undo.
    if (AccountUi::ShowMessage(this, U("ลบข้อมูลสำรองนี้ถาวรหรือไม่?"), U("ยืนยัน"), wxYES_NO | wxICON_QUESTION) != wxYES)
        return;
    SetBusy(true);
    RunInThread(
        alive_,
        [client = services_.client, pk = row->pk] {
            client->delete_backup(pk);
            return std::string();
        },
        [this](std::string) {
            SetBusy(false);
            // Fetches the list again rather than removing the row here, so the page shows what the
            // server now holds. Reload sets busy itself.
            Reload();
        },
        [this](AccountError error) { Failed(error); });
}

}  // namespace pv::ui::account
