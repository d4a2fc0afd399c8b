#include "ui/account/sign_up_dialog.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "ui/account/account_failure.h"
#include "ui/account/account_messages.h"
#include "ui/account/account_texts.h"
#include "ui/texts.h"

namespace pv::ui::account {

namespace {}  // namespace

SignUpDialog::SignUpDialog(wxWindow* parent, std::shared_ptr<AccountClient> client)
    : wxDialog(parent, wxID_ANY, U(SIGN_UP), wxDefaultPosition, wxSize(360, 260),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      client_(std::move(client)),
      pulse_(this) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, 6, 6);
    grid->AddGrowableCol(1);
    auto field = [&](const char* label, long style, const char* name) {
        grid->Add(new wxStaticText(this, wxID_ANY, U(label)), 0, wxALIGN_CENTER_VERTICAL);
        auto* text =
            new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, style, wxDefaultValidator, name);
        grid->Add(text, 1, wxEXPAND);
        return text;
    };
    emailField = field(EMAIL_LABEL, 0, "email");
    usernameField = field(USERNAME_LABEL, 0, "username");
    passwordField = field(PASSWORD_LABEL, wxTE_PASSWORD, "password");
    confirmField = field(CONFIRM_PASSWORD_LABEL, wxTE_PASSWORD, "confirm");
    sizer->Add(grid, 0, wxEXPAND | wxALL, 10);
    auto* gauge = new wxGauge(this, wxID_ANY, 100);
    gauge->Hide();
    sizer->Add(gauge, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    sizer->AddStretchSpacer();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer();
    auto* signUp = new wxButton(this, wxID_ANY, U(SIGN_UP));
    auto* cancel = new wxButton(this, wxID_ANY, U(CANCEL_BUTTON));
    row->Add(signUp, 0, wxALL, 4);
    row->Add(cancel, 0, wxALL, 4);
    sizer->Add(row, 0, wxEXPAND | wxALL, 6);
    SetSizer(sizer);
    busy_.Reset(gauge, {signUp, cancel});
    signUp->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SignUp(); });
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(); });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { busy_.Pulse(); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (busy_.Busy() && event.CanVeto()) return event.Veto();
        pulse_.Stop();
        EndModal(wxID_CANCEL);
    });
    CentreOnParent();
}

SignUpDialog::~SignUpDialog() { pulse_.Stop(); }

void SignUpDialog::SetBusy(bool busy) {
    busy_.Set(busy);
    if (busy)
        pulse_.Start(PULSE_MS);
    else
        pulse_.Stop();
}

void SignUpDialog::SignUp() {
    wxString email = emailField->GetValue(), username = usernameField->GetValue();
    email.Trim(true).Trim(false);
    username.Trim(true).Trim(false);
    std::string password = S(passwordField->GetValue());
    if (email.IsEmpty() || username.IsEmpty() || password.empty()) {
        ShowWarning(this, SIGN_UP_FIELDS_REQUIRED, SIGN_UP);
        return;
    }
    if (password != S(confirmField->GetValue())) {
        ShowWarning(this, PASSWORDS_DIFFER, SIGN_UP);
        return;
    }
    SetBusy(true);
    jobs_.Start<AccountFailure>([client = client_, email = S(email), user = S(username),
                                 password](JobContext&) { client->RegisterAccount(email, user, password); },
                                [this, email = S(email)](const JobResult<JobDone, AccountFailure>& result) {
                                    SetBusy(false);
                                    if (!result.Ok()) return ShowAccountFailure(this, result.Failure());
                                    ShowInformation(this, CONFIRMATION_SENT_TO + email + DONE_SUFFIX, SIGN_UP);
                                    EndModal(wxID_OK);
                                });
}
}  // namespace pv::ui::account
