// The one rule for the addresses of our services (account, patches, release manifest): https to
// any host, plain http only to this machine (a service of one's own, or a test server), since plain
// http would carry passwords, tokens and patch scripts in the clear.
#pragma once

#include <string>

namespace pv {

// https with a host, or http to 127.0.0.1, localhost or [::1] (any port). Refuses white space and
// control characters anywhere, and a user name or password in the address.
bool IsHttpsOrLocalHttp(const std::string& url);

}  // namespace pv
