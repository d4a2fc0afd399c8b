#include "release_manifest.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/updates/release.h"
#include "core/utils/file_io.h"

namespace pv::data {

std::filesystem::path WriteReleaseManifest(const std::filesystem::path& outDir, const std::string& version,
                                           const std::map<std::string, std::string>& downloads) {
    // The program ignores a version it cannot compare, so such a manifest would never be offered.
    if (!updates::CompareVersions(version, version))
        throw std::invalid_argument("the version must be dot-separated whole numbers, such as 3.2.4: " + version);
    nlohmann::json links = nlohmann::json::object();
    for (const auto& [platform, url] : downloads) {
        if (platform != "windows" && platform != "mac_arm" && platform != "mac_intel" && platform != "linux")
            throw std::invalid_argument("unknown platform: " + platform);
        // The program opens this address in the user's browser: a plain http one could be changed
        // on the way into anything.
        if (!url.starts_with("https://") || url.size() <= 8)
            throw std::invalid_argument("the download address for " + platform + " must be https: " + url);
        links[platform] = url;
    }
    std::filesystem::create_directories(outDir);
    auto file = outDir / "latest.json";
    WriteFileAtomically(file, nlohmann::json{{"latest_version", version}, {"downloads", links}}.dump(2) + "\n");
    return file;
}

}  // namespace pv::data
