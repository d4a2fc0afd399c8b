/*
 * Sorts whatever a request threw into an AccountFailure, then turns that value into the text the
 * user reads. The failure functions rebuild an AccountError from the kind and status, so failures
 * and plain errors share the single status mapping in AccountErrorText.
 */
#include "ui/account/account_failure.h"

#include <typeinfo>

#include <wx/msgdlg.h>

#include "ui/account/account_messages.h"
#include "ui/account/account_texts.h"
#include "ui/texts.h"

namespace pv::ui::account {

namespace {}  // namespace

AccountFailure AccountFailure::FromCurrentException() {
    try {
        // Rethrows the exception being handled so the handlers below can sort it by type, the
        // general ones last. With no exception in flight this ends in std::terminate.
        throw;
    } catch (const AccountError& e) {
        // The account layer's own errors say "not reached" and "failed here" by status.
        if (e.Status() == 0) return {AccountFailureKind::Unreachable, 0, e.Message()};
        if (e.Status() < 0) return {AccountFailureKind::Failed, 0, e.Message()};
        // The status is kept here, so a 401 makes SessionExpired() true.
        return {AccountFailureKind::Refused, e.Status(), e.Message()};
    } catch (const pv::account::ConnectionError& e) {
        return {AccountFailureKind::Unreachable, 0, e.what()};
    } catch (const std::exception& e) {
        std::string what = e.what();
        // The type's name stands in for an empty what(), so the failure still carries some text.
        return {AccountFailureKind::Failed, 0, what.empty() ? typeid(e).name() : what};
    } catch (...) {
        return {AccountFailureKind::Failed, 0, "unknown failure"};
    }
}

wxString AccountErrorText(const AccountError& error) {
    switch (error.Status()) {
    case 401:
        return U(SESSION_EXPIRED);
    case 404:
        return U(NO_BACKUP_FOUND);
    case 0:
        return U(CANNOT_REACH_SERVER + error.Message());
    default:
        return error.Message().empty() ? wxString::Format("HTTP %d", error.Status()) : U(error.Message());
    }
}

void ShowAccountError(wxWindow* parent, const AccountError& error) {
    AccountUi::ShowMessage(parent, AccountErrorText(error), U(MSGBOX_TITLE), wxOK | wxICON_ERROR);
}

wxString AccountFailureText(const AccountFailure& failure) {
    switch (failure.kind) {
    case AccountFailureKind::Refused:
        return AccountErrorText(AccountError(failure.status, failure.message));
    case AccountFailureKind::Unreachable:
        return AccountErrorText(AccountError(0, failure.message));
    case AccountFailureKind::Failed:
        break;
    }
    // Status -1 matches no case in AccountErrorText and reaches its default, which shows a
    // non-empty message as it is.
    return AccountErrorText(AccountError(-1, failure.message));
}

void ShowAccountFailure(wxWindow* parent, const AccountFailure& failure) {
    AccountUi::ShowMessage(parent, AccountFailureText(failure), U(MSGBOX_TITLE), wxOK | wxICON_ERROR);
}

wxString PairingFailureDetail(const AccountError& error) {
    if (error.Status() == 429) return U(TOO_MANY_REQUESTS);
    const std::string& message = error.Message();
    auto first = message.find_first_not_of(" \t\r\n\f\v");
    // The npos test must come before the indexing. Status 503 with "busy" gives "HTTP 503", 400
    // with "  <html>" gives "HTTP 400", and 400 with "Bad code" shows "Bad code".
    if (error.Status() >= 500 || first == std::string::npos || message[first] == '<')
        return wxString::Format("HTTP %d", error.Status());
    return U(message);
}

}  // namespace pv::ui::account
