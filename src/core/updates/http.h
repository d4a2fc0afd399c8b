// HTTP GET for the update checks: libcurl with certificate checks, bounded connection set-up and
// waits for data, redirects followed, http and https only.
#pragma once

#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>

namespace pv::updates {

// Bounds the connection set-up and each wait for data of a download, not a whole transfer.
inline constexpr std::chrono::milliseconds DEFAULT_TIMEOUT{30000};

// Takes a URL and returns the response body, or throws.
using Downloader = std::function<std::string(const std::string& url)>;

// A download that failed: no connection, a time-out, a status of 400 or above, a body too large.
class HttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The body of a GET of `url`. Throws HttpError.
std::string http_get(const std::string& url, std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);

// True when the address is an http or https URL (the only kinds the update code opens).
bool IsWebAddress(const std::string& url);

}  // namespace pv::updates
