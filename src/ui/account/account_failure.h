// Why an account request failed, and the texts that say so.
#pragma once

#include <string>

#include <wx/string.h>

#include "core/account/client.h"

class wxWindow;

namespace pv::ui::account {

using pv::account::AccountError;

enum class AccountFailureKind {
    Refused,      // the service answered with an error (its HTTP status)
    Unreachable,  // the service could not be reached
    Failed,       // anything else on this side: a file, an archive, a store
};

// The failure of a request the account windows made on a worker.
struct AccountFailure {
    AccountFailureKind kind = AccountFailureKind::Failed;
    int status = 0;  // the HTTP status of a refusal
    std::string message;

    // Inside a catch block: the failure the error stands for.
    static AccountFailure FromCurrentException();
    bool SessionExpired() const { return kind == AccountFailureKind::Refused && status == 401; }
};

// The text the error display shows for an error of the account layer, whose status 0 means the
// service was not reached and -1 another failure.
wxString AccountErrorText(const AccountError& error);
// The text the error display shows for a failure.
wxString AccountFailureText(const AccountFailure& failure);
// The error display: one modal error message over `parent`.
void ShowAccountError(wxWindow* parent, const AccountError& error);
void ShowAccountFailure(wxWindow* parent, const AccountFailure& failure);
// The detail line of a failed passkey sign-in.
wxString PairingFailureDetail(const AccountError& error);

}  // namespace pv::ui::account
