// The service addresses a user may change: the account service and the download host (patch
// index and fallback release manifest). Kept in `services.cfg` of the configuration folder as a
// JSON object; an empty or missing member means the address of build.toml.
#pragma once

#include <filesystem>
#include <string>

namespace pv {

class Catalogue;

inline constexpr const char* SERVICES_FILE_NAME = "services.cfg";

struct ServiceSettings {
    std::string accountUrl;   // e.g. "https://account.example.org"
    std::string downloadUrl;  // e.g. "https://updates.example.org"
    bool operator==(const ServiceSettings&) const = default;
};

// The address without trailing slashes.
std::string TrimServiceUrl(std::string url);

// The stored settings; members that are missing or not acceptable addresses come back empty.
ServiceSettings LoadServiceSettings(const std::filesystem::path& configFolder);
// Writes the settings (readable by the owner only). Throws std::invalid_argument for an address
// that IsHttpsOrLocalHttp refuses, std::runtime_error when the file cannot be written.
void SaveServiceSettings(const std::filesystem::path& configFolder, const ServiceSettings& settings);

// Sets the catalogue's account and update addresses from the settings over its build.toml ones.
void ApplyServiceSettings(Catalogue& catalogue, const ServiceSettings& settings);

}  // namespace pv
