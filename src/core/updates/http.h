// HTTP GET for the update checks: libcurl with certificate checks, bounded connection set-up,
// waits for data and whole requests, capped bodies, and redirects that never go from https to
// plain http.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace pv::updates {

// Bounds the connection set-up and each wait for data of a download, not a whole transfer.
inline constexpr std::chrono::milliseconds DEFAULT_TIMEOUT{30000};

// What one request may take. The total deadline covers every redirect of the request; a server
// that drips a byte now and then is given up at that deadline.
struct HttpLimits {
    std::chrono::milliseconds stall = DEFAULT_TIMEOUT;
    std::chrono::milliseconds total{120000};
    std::size_t maxBytes = 1u << 20;  // indexes and manifests are a few kilobytes
};

// Limits of a patch script download: written to a file, so it may be large.
inline constexpr std::size_t MAX_SCRIPT_BYTES = 512u << 20;
HttpLimits ScriptLimits();

// Takes a URL and returns the response body, or throws.
using Downloader = std::function<std::string(const std::string& url)>;

// A download that failed: no connection, a time-out, a status of 400 or above, a body too large,
// an address or a redirect that is refused.
class HttpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The body of a GET of `url`, held in memory (small replies). Throws HttpError.
std::string HttpGet(const std::string& url, std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);
std::string HttpGet(const std::string& url, const HttpLimits& limits);

// Streams the body of a GET of `url` into `file` (created or replaced). Throws HttpError; the file
// may then hold part of the body.
void HttpDownload(const std::string& url, const std::filesystem::path& file, const HttpLimits& limits);

// True when the address is an http or https URL.
bool IsWebAddress(const std::string& url);
// Whether a download of `from` may be redirected to `to`: never from https to anything else.
bool MayFollow(const std::string& from, const std::string& to);
// Whether an index at `index` may name the script `script`: an allowed address, and https when the
// index is https.
bool MayServeScript(const std::string& index, const std::string& script);

// Ends every transfer in progress and refuses new ones (the program is closing); they fail at
// once instead of waiting for a stalled server. ResumeTransfers undoes it (tests).
void StopTransfers();
void ResumeTransfers();
bool TransfersStopped();

}  // namespace pv::updates
