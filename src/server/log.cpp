/*
 * Writes log lines with a UTC time to standard error, and shortens and masks request paths for
 * them.
 */
#include "server/log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace pv::server {

void Log(const std::string& line) {
    static std::mutex mutex;
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    // Held over both print and flush, so each line is out before another thread's begins.
    std::lock_guard lock(mutex);
    std::fprintf(stderr, "%s %s\n", stamp, line.c_str());
    std::fflush(stderr);
}

std::string LoggablePath(const std::string& path) {
    std::string clean = path.substr(0, path.find('?'));
    // /confirm-email/<code>/ carries the confirmation code itself.
    if (clean.starts_with("/confirm-email/")) return "/confirm-email/.../";
    if (clean.size() > 200) clean = clean.substr(0, 200) + "...";
    // A line break in a path becomes '?', so one request cannot forge a second log line.
    for (char& c : clean)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return clean;
}

}  // namespace pv::server
