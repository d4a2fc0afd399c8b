// The account windows' message boxes and the browser, replaceable by tests.
#pragma once

#include <functional>
#include <string>

#include <wx/string.h>

#include "ui/account/account_texts.h"

class wxWindow;

namespace pv::ui::account {

// Message boxes and the browser, replaceable by tests. ShowMessage returns wxYES, wxNO, wxOK...
struct AccountUi {
    static std::function<int(wxWindow* parent, const wxString& message, const wxString& title, long style)> ShowMessage;
    // Opens an address in a new browser window; false when the system cannot.
    static std::function<bool(const std::string& url)> LaunchBrowser;
};

// An information box and a warning box (UTF-8 texts).
void ShowInformation(wxWindow* parent, const std::string& message, const std::string& title = MSGBOX_TITLE);
void ShowWarning(wxWindow* parent, const std::string& message, const std::string& title);

// Opens an http or https address in the browser; anything else, or a failure, gives the warning
// with the address to copy.
void OpenInBrowser(wxWindow* parent, const std::string& url);
// The hint under the pairing code (the browser's button label joined by a no-break space).
wxString PairingHint();

}  // namespace pv::ui::account
