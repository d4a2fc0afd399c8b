/*
 * Finds out whether a newer release exists and where to download it. ReleaseCheck::Start runs the
 * fetch as a window job; the fetch tries the manifest addresses in order, and the first reply that
 * parses as a manifest goes to the delegate. Start neither compares versions nor reads the skip
 * file: ShouldOfferRelease decides from the manifest, the installed version and the skipped text
 * passed to it. ChooseDownload then picks an address from the same manifest by platform.
 */
#include "core/updates/release.h"

#include <nlohmann/json.hpp>

#if defined(__APPLE__)
#include <sys/sysctl.h>
#endif

#include "core/catalogue/catalogue.h"
#include "core/utils/file_io.h"
#include "core/utils/utf8.h"

namespace pv::updates {

namespace {
// Splits at the dots and takes digits only: "3.10" gives {3, 10}, while "v3", "3..1" and "3.1."
// give nothing.
std::optional<std::vector<long>> ReleaseNumbers(const std::string& text) {
    std::vector<long> numbers;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = text.find('.', start);
        std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // Nine digits reach at most 999999999, which fits even a 32-bit long, so std::stol below
        // cannot overflow and throw; an empty part would make it throw too.
        if (part.empty() || part.size() > 9) return std::nullopt;
        for (char c : part)
            if (c < '0' || c > '9') return std::nullopt;
        numbers.push_back(std::stol(part));
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return numbers;
}
}  // namespace

std::optional<ReleaseManifest> ParseManifest(const std::string& bytes) {
    if (!IsValidUtf8(bytes)) return std::nullopt;
    // With exceptions switched off, malformed JSON comes back as a discarded value, tested on the
    // next line.
    auto json = nlohmann::json::parse(bytes, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    auto latest = json.find("latest_version");
    if (latest == json.end() || !latest->is_string() || latest->get<std::string>().empty()) return std::nullopt;
    ReleaseManifest manifest;
    manifest.latestVersion = latest->get<std::string>();
    auto downloads = json.find("downloads");
    // Downloads are optional: when they are missing or not an object the manifest still counts,
    // and an address that is not text is dropped alone.
    if (downloads != json.end() && downloads->is_object())
        for (const auto& [platform, address] : downloads->items())
            if (address.is_string()) manifest.downloads[platform] = address.get<std::string>();
    return manifest;
}

HttpLimits ManifestLimits() {
    HttpLimits limits;
    limits.stall = MANIFEST_TIMEOUT;
    limits.total = MANIFEST_TOTAL;
    return limits;
}

std::optional<ReleaseManifest> FetchUpdateManifest(const std::vector<std::string>& urls, const Downloader& downloader) {
    for (const auto& url : urls) {
        try {
            // A supplied downloader replaces HttpGet entirely, so ManifestLimits does not apply to
            // it.
            std::string body = downloader ? downloader(url) : HttpGet(url, ManifestLimits());
            // A reply that is no manifest moves on to the next address, just as an exception does.
            if (auto manifest = ParseManifest(body)) return manifest;
        } catch (...) {
            // the next address
        }
    }
    return std::nullopt;
}

std::optional<ReleaseManifest> FetchUpdateManifest() {
    const Catalogue& cat = Cat();
    return FetchUpdateManifest({cat.latestInfoUrl, cat.latestInfoFallbackUrl});
}

std::optional<int> CompareVersions(const std::string& a, const std::string& b) {
    auto x = ReleaseNumbers(a), y = ReleaseNumbers(b);
    if (!x || !y) return std::nullopt;
    // Vectors compare element by element and a shorter prefix counts as less, so both are padded
    // with zeros first: "3.9" against "3.9.1" becomes {3, 9, 0} against {3, 9, 1}, giving -1.
    std::size_t n = std::max(x->size(), y->size());
    x->resize(n, 0);
    y->resize(n, 0);
    if (*x < *y) return -1;
    if (*x > *y) return 1;
    return 0;
}

bool ShouldOfferRelease(const ReleaseManifest& manifest, const std::string& installed,
                        const std::optional<std::string>& skipped) {
    if (manifest.latestVersion.empty()) return false;
    // The skip matches the exact text, so skipping one release does not hold back a later one.
    if (skipped && *skipped == manifest.latestVersion) return false;
    auto order = CompareVersions(manifest.latestVersion, installed);
    return order && *order > 0;
}

std::optional<std::string> ReadSkippedVersion(const std::filesystem::path& skipFile) {
    return ReadFileIfExists(skipFile);
}

void WriteSkippedVersion(const std::filesystem::path& skipFile, const std::string& version) {
    std::filesystem::create_directories(skipFile.parent_path());
    WriteFileAtomically(skipFile, version);
}

Platform CurrentPlatform() {
#if defined(_WIN32)
    return Platform::Windows;
#elif defined(__APPLE__)
    // The machine's processor, also when this build runs translated on an Apple processor.
    int arm64 = 0;
    std::size_t size = sizeof arm64;
    // A failed lookup counts as an Intel machine.
    if (sysctlbyname("hw.optional.arm64", &arm64, &size, nullptr, 0) == 0 && arm64) return Platform::MacArm;
    return Platform::MacIntel;
#else
    return Platform::Other;
#endif
}

std::optional<std::string> ChooseDownload(const std::map<std::string, std::string>& downloads, Platform platform) {
    const char* key = platform == Platform::Windows    ? "windows"
                      : platform == Platform::MacArm   ? "mac_arm"
                      : platform == Platform::MacIntel ? "mac_intel"
                                                       : "linux";
    auto it = downloads.find(key);
    if (it == downloads.end() || !IsWebAddress(it->second)) return std::nullopt;
    return it->second;
}

ReleaseCheck::ReleaseCheck(std::weak_ptr<ReleaseCheckDelegate> delegate, Fetch fetch)
    : delegate_(std::move(delegate)), fetch_(std::move(fetch)) {}

void ReleaseCheck::Start(WindowJobs& jobs) {
    // The job and its callback hold their own copies of the fetch and the delegate pointer, so
    // neither uses this object after Start returns.
    Fetch fetch = fetch_;
    if (!fetch) {
        const Catalogue& cat = Cat();
        std::vector<std::string> urls = {cat.latestInfoUrl, cat.latestInfoFallbackUrl};
        fetch = [urls] { return FetchUpdateManifest(urls); };
    }
    // A failed fetch is no news: the check is quiet about the network.
    jobs.Start([fetch = std::move(fetch)](JobContext&) { return fetch(); },
               [delegate = delegate_](JobResult<std::optional<ReleaseManifest>> result) {
                   if (!result.Ok() || !result.Value()) return;
                   // The lock keeps the delegate alive during the call; if it is already gone, the
                   // result is dropped.
                   if (auto d = delegate.lock()) d->CheckNewUpdateDidFinish(*result.Value());
               });
}

}  // namespace pv::updates
