// The service's log: one line per event on standard error (journald keeps it under systemd).
// Callers pass only what may be read by anyone with access to the log: never passwords,
// tokens, device codes or confirmation codes.
#pragma once

#include <string>

namespace pv::server {

void Log(const std::string& line);
// A request path fit for the log: secret path segments and query strings left out.
std::string LoggablePath(const std::string& path);

}  // namespace pv::server
