// The HTML pages of the service: the device approval page of a pairing, sign-up and the small
// information pages. Plain forms, no script: they work in any browser.
#pragma once

#include <string>

namespace pv::server {

std::string HtmlEscape(const std::string& text);
// A whole page around `body` (already HTML) with the title.
std::string Page(const std::string& title, const std::string& body);
std::string DevicePageHtml(const std::string& userCode, const std::string& message);
std::string SignUpPageHtml(const std::string& message);
// The page where a signed-in user adds a passkey (the script does the ceremony).
std::string PasskeysPageHtml();
// The script of the passkey buttons on the device page and the passkey page.
const std::string& PasskeyScript();

}  // namespace pv::server
