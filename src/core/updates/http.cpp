/*
 * Fetches a URL into memory or a file through one shared routine, Perform, which runs a fresh
 * libcurl handle for each hop and decides itself whether a redirect may be followed. libcurl hands
 * the body to Collect, which counts it against the limit and passes it to a Sink; CheckStop polls
 * the process-wide stop flag during the transfer. Failures found here are thrown as HttpError.
 * Once the flag is set, requests fail until ResumeTransfers clears it.
 */
#include "core/updates/http.h"
#include "core/utils/web_address.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <memory>
#include <mutex>

#include <curl/curl.h>

namespace pv::updates {

namespace {
using Clock = std::chrono::steady_clock;

// Atomic because one thread sets it while transfers on worker threads read it.
std::atomic<bool> stopped{false};

constexpr int MAX_REDIRECTS = 10;

// Where the body goes: memory or a file. A redirect's own body is dropped with Reset.
class Sink {
public:
    virtual ~Sink() = default;
    virtual bool Write(const char* data, std::size_t n) = 0;
    virtual void Reset() = 0;
};

class MemorySink : public Sink {
public:
    bool Write(const char* data, std::size_t n) override {
        bytes.append(data, n);
        return true;
    }
    void Reset() override { bytes.clear(); }
    std::string bytes;
};

class FileSink : public Sink {
public:
    explicit FileSink(const std::filesystem::path& path) : path_(path) { Open(); }
    ~FileSink() override {
        if (file_) std::fclose(file_);
    }
    // A short write counts as a failure, which Collect reports to Perform through writeFailed.
    bool Write(const char* data, std::size_t n) override { return file_ && std::fwrite(data, 1, n, file_) == n; }
    void Reset() override { Open(); }
    // Flushes and closes; false when the disk refused the last bytes.
    bool Close() {
        if (!file_) return false;
        bool ok = std::fflush(file_) == 0;
        // fclose stands before the && so that the file is closed even when the flush failed.
        ok = std::fclose(file_) == 0 && ok;
        file_ = nullptr;
        return ok;
    }

private:
    void Open() {
        // Opening with "wb" empties the file, which is how Reset drops the body of an earlier hop.
        // If fopen fails, file_ is null, so the destructor does not close the old handle a second
        // time.
        if (file_) std::fclose(file_);
        file_ = std::fopen(path_.c_str(), "wb");
        if (!file_) throw HttpError("cannot write " + path_.string());
    }
    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
};

struct Transfer {
    // Made anew for each hop, so written starts at 0 and the size limit applies to one hop's body.
    Sink* sink = nullptr;
    std::size_t written = 0;
    std::size_t maxBytes = 0;
    bool tooLarge = false;
    bool writeFailed = false;
};

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    // Tested before anything is stored: with a limit of 1000, 900 bytes written and a block of
    // 200, 1100 is over the limit and none of the block reaches the sink.
    if (t->written + n > t->maxBytes) {
        t->tooLarge = true;
        return 0;  // ends the transfer
    }
    if (!t->sink->Write(data, n)) {
        t->writeFailed = true;
        return 0;
    }
    t->written += n;
    return n;
}

// libcurl calls this often, also while no data comes: a stop ends the transfer at once.
int CheckStop(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return stopped.load() ? 1 : 0; }

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// The scheme and host of a URL as libcurl reads it; empty when it cannot.
std::pair<std::string, std::string> SchemeAndHost(const std::string& url) {
    InitCurlOnce();
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), curl_url_cleanup);
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
    auto part = [&](CURLUPart which) {
        char* text = nullptr;
        std::string out;
        if (curl_url_get(u.get(), which, &text, 0) == CURLUE_OK && text) out = text;
        curl_free(text);
        return out;
    };
    return {Lower(part(CURLUPART_SCHEME)), Lower(part(CURLUPART_HOST))};
}

// A URL that libcurl cannot parse gives an empty scheme and so counts as not https.
bool IsHttps(const std::string& url) { return SchemeAndHost(url).first == "https"; }

std::string Seconds(std::chrono::milliseconds ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", double(ms.count()) / 1000.0);
    return text;
}

// One GET of `url` into `sink`, following redirects by hand so that each hop is checked.
void Perform(const std::string& url, Sink& sink, const HttpLimits& limits) {
    if (!IsWebAddress(url)) throw HttpError("not an http or https address: " + url);
    if (stopped) throw HttpError("stopped: the program is closing");
    InitCurlOnce();
    // Fixed once before the loop, so redirects share one allowance: with a total of 120 s and 50 s
    // spent on the first hop, the second gets at most 70 s.
    const auto deadline = Clock::now() + limits.total;
    std::string current = url;
    for (int hop = 0;; ++hop) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Zero must not get through to CURLOPT_TIMEOUT_MS either, since libcurl takes 0 as no time
        // limit.
        if (left.count() <= 0) throw HttpError("the request took longer than " + Seconds(limits.total) + " s");
        std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
        if (!curl) throw HttpError("cannot start an HTTP request");
        CURL* h = curl.get();
        Transfer transfer{&sink, 0, limits.maxBytes};
        sink.Reset();
        char error[CURL_ERROR_SIZE] = {0};
        // Rounded up to whole seconds and at least 1, because a low-speed time of 0 turns the
        // check off: 1500 ms gives 2, 0 ms gives 1.
        long stallSeconds = std::max<long>(1, long((limits.stall.count() + 999) / 1000));
        curl_easy_setopt(h, CURLOPT_URL, current.c_str());
        curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // safe on worker threads
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(std::min(limits.stall, left).count()));
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(left.count()));
        // A wait for data longer than the stall time: fewer than one byte a second for that long.
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, stallSeconds);
        // Refuses a reply whose announced size is too large before its body is read; Collect
        // catches the replies that announce no size.
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.maxBytes));
        // Despite its name this is needed for stopping: libcurl calls CheckStop only when the
        // progress meter is not switched off.
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, CheckStop);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Collect);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
        curl_easy_setopt(h, CURLOPT_USERAGENT, "Pothivan");
        CURLcode rc = curl_easy_perform(h);
        // The flags are read before the general rc test, because a refusal by Collect reaches rc
        // only as a write error that does not tell the reason.
        if (transfer.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
            throw HttpError("response larger than the limit of " + std::to_string(limits.maxBytes) + " bytes");
        if (transfer.writeFailed) throw HttpError("cannot store the response (disk full?)");
        if (rc == CURLE_ABORTED_BY_CALLBACK) throw HttpError("stopped: the program is closing");
        // The whole-request limit rather than a stall (libcurl's clock starts a little later).
        if (rc == CURLE_OPERATION_TIMEDOUT && Clock::now() + std::chrono::milliseconds(100) >= deadline)
            throw HttpError("the request took longer than " + Seconds(limits.total) + " s");
        if (rc != CURLE_OK) throw HttpError(error[0] ? std::string(error) : std::string(curl_easy_strerror(rc)));
        long status = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        char* location = nullptr;
        curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location);
        if (status >= 300 && status < 400 && location) {
            // The redirect address belongs to the curl handle, which is cleaned up at the end of
            // this pass, so it is copied.
            std::string next = location;
            // hop starts at 0, so ten redirects are followed and the eleventh is refused.
            if (hop >= MAX_REDIRECTS) throw HttpError("too many redirects");
            if (!MayFollow(current, next)) throw HttpError("refused redirect from " + current + " to " + next);
            current = next;
            continue;
        }
        if (status >= 400) throw HttpError("HTTP status " + std::to_string(status));
        return;
    }
}
}  // namespace

HttpLimits ScriptLimits() {
    HttpLimits limits;
    limits.total = std::chrono::minutes(10);
    limits.maxBytes = MAX_SCRIPT_BYTES;
    return limits;
}

bool IsWebAddress(const std::string& url) {
    std::string lower = Lower(url.substr(0, 8));
    return (lower.starts_with("http://") && url.size() > 7) || (lower.starts_with("https://") && url.size() > 8);
}

bool MayFollow(const std::string& from, const std::string& to) {
    if (!IsWebAddress(to) || SchemeAndHost(to).second.empty()) return false;
    // From http both schemes are allowed, from https only https; the test is made per hop, so a
    // chain that has reached https cannot drop back to http.
    return !IsHttps(from) || IsHttps(to);
}

bool MayServeScript(const std::string& index, const std::string& script) {
    return IsHttpsOrLocalHttp(script) && MayFollow(index, script);
}

std::string HttpGet(const std::string& url, std::chrono::milliseconds timeout) {
    HttpLimits limits;
    // The timeout replaces only the stall limit; the total time and the size keep their defaults.
    limits.stall = timeout;
    return HttpGet(url, limits);
}

std::string HttpGet(const std::string& url, const HttpLimits& limits) {
    MemorySink sink;
    Perform(url, sink, limits);
    return std::move(sink.bytes);
}

void HttpDownload(const std::string& url, const std::filesystem::path& file, const HttpLimits& limits) {
    // Perform makes the same test, but by then the FileSink would already have created or emptied
    // the file.
    if (!IsWebAddress(url)) throw HttpError("not an http or https address: " + url);
    FileSink sink(file);
    Perform(url, sink, limits);
    // Buffered bytes may fail only when they are flushed, and the sink's destructor ignores that
    // result, so the close is checked here.
    if (!sink.Close()) throw HttpError("cannot store the response in " + file.string() + " (disk full?)");
}

void StopTransfers() { stopped = true; }
void ResumeTransfers() { stopped = false; }
bool TransfersStopped() { return stopped; }

}  // namespace pv::updates
