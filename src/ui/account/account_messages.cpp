/*
 * Routes message boxes and browser launches through two replaceable function objects, whose
 * defaults call wxWidgets. The helpers convert their texts with U and call through these objects,
 * so a replacement takes effect for them too.
 */
#include "ui/account/account_messages.h"

#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "core/updates/http.h"
#include "ui/account/account_texts.h"
#include "ui/texts.h"

namespace pv::ui::account {

namespace {}  // namespace

std::function<int(wxWindow*, const wxString&, const wxString&, long)> AccountUi::ShowMessage =
    [](wxWindow* parent, const wxString& message, const wxString& title, long style) {
        return wxMessageBox(message, title, style, parent);
    };
std::function<bool(const std::string&)> AccountUi::LaunchBrowser = [](const std::string& url) {
    return wxLaunchDefaultBrowser(U(url), wxBROWSER_NEW_WINDOW);
};

void ShowInformation(wxWindow* parent, const std::string& message, const std::string& title) {
    AccountUi::ShowMessage(parent, U(message), U(title), wxOK | wxICON_INFORMATION);
}

void ShowWarning(wxWindow* parent, const std::string& message, const std::string& title) {
    AccountUi::ShowMessage(parent, U(message), U(title), wxOK | wxICON_WARNING);
}

void OpenInBrowser(wxWindow* parent, const std::string& url) {
    // The address test runs first, so text that is not a web address never reaches the launcher.
    // Both a rejected address and a failed launch fall through to the warning.
    if (pv::updates::IsWebAddress(url) && AccountUi::LaunchBrowser(url)) return;
    ShowWarning(parent, CANNOT_OPEN_BROWSER + url, MSGBOX_TITLE);
}

wxString PairingHint() { return U(PAIRING_HINT); }
}  // namespace pv::ui::account
