// The release check: the manifest of the newest release on the web site (or its fallback on the
// download server), release-number comparison, the skipped version and the choice of download.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/threads/window_jobs.h"
#include "core/updates/http.h"

namespace pv::updates {

// Bounds the connection set-up and each wait for data of a manifest fetch.
inline constexpr std::chrono::milliseconds MANIFEST_TIMEOUT{3000};
// Bounds a whole manifest fetch, so that a dripping server cannot hold the release check.
inline constexpr std::chrono::milliseconds MANIFEST_TOTAL{15000};
// The limits of a manifest fetch: the two above and the small cap on replies.
HttpLimits ManifestLimits();

struct ReleaseManifest {
    std::string latestVersion;
    std::map<std::string, std::string> downloads;  // windows, mac_arm, mac_intel, linux
};

// A JSON object with a non-empty text `latest_version`, else nothing.
std::optional<ReleaseManifest> ParseManifest(const std::string& bytes);

// The first of `urls` that gives a manifest; nothing when none does. Never throws.
std::optional<ReleaseManifest> FetchUpdateManifest(const std::vector<std::string>& urls,
                                                   const Downloader& downloader = {});
// The web site's manifest, then the fallback on the download server (the catalogue's URLs).
std::optional<ReleaseManifest> FetchUpdateManifest();

// Compares dotted release numbers ("3.10" > "3.9.2", "3.2.3" == "3.2.3.0"): negative, 0 or
// positive; nothing when either text is not a release number.
std::optional<int> CompareVersions(const std::string& a, const std::string& b);

// Whether the manifest's release should be offered: newer than `installed` and not skipped. A
// version text that is not a release number is never offered.
bool ShouldOfferRelease(const ReleaseManifest& manifest, const std::string& installed,
                        const std::optional<std::string>& skipped);

// The skip file's content as written, or nothing when there is none.
std::optional<std::string> ReadSkippedVersion(const std::filesystem::path& skipFile);
// Writes the version into the skip file (its folder is made when missing).
void WriteSkippedVersion(const std::filesystem::path& skipFile, const std::string& version);

enum class Platform { Windows, MacArm, MacIntel, Other };
Platform CurrentPlatform();
// The download address for the platform, when the manifest has one that is http or https.
std::optional<std::string> ChooseDownload(const std::map<std::string, std::string>& downloads, Platform platform);

class ReleaseCheckDelegate {
public:
    virtual ~ReleaseCheckDelegate() = default;
    virtual void CheckNewUpdateDidFinish(const ReleaseManifest& manifest) = 0;
};

// Fetches the manifest as a job of the window that asked and, when there is one and the window
// and its delegate still exist, posts CheckNewUpdateDidFinish to the user-interface thread.
class ReleaseCheck {
public:
    using Fetch = std::function<std::optional<ReleaseManifest>()>;
    ReleaseCheck(std::weak_ptr<ReleaseCheckDelegate> delegate, Fetch fetch = {});
    // `jobs` is the window's, made on updates::Workers(): the fetch is a network call.
    void Start(WindowJobs& jobs);

private:
    std::weak_ptr<ReleaseCheckDelegate> delegate_;
    Fetch fetch_;
};

}  // namespace pv::updates
