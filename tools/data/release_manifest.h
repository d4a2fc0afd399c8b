// Publishing a release: the manifest that the program's release check reads (latest.json in the
// updates folder, served at /data/pothivan/latest.json and /api/version.json).
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace pv::data {

// Writes `outDir`/latest.json with `latest_version` and the download address per platform
// (windows, mac_arm, mac_intel, linux), replacing the file all at once. Throws
// std::invalid_argument for a version that is not a release number ("3.2.4"), an unknown platform
// or an address that is not https; std::runtime_error when the file cannot be written.
std::filesystem::path WriteReleaseManifest(const std::filesystem::path& outDir, const std::string& version,
                                           const std::map<std::string, std::string>& downloads);

}  // namespace pv::data
