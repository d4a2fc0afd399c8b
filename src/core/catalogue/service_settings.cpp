/*
 * Loads, checks and stores the two service addresses, and lays them over those in the catalogue.
 * Loading never rejects a file for its content: what it cannot use becomes an empty address.
 * Saving throws on an address that is not acceptable. An empty address means that the catalogue
 * keeps its own.
 */
#include "core/catalogue/service_settings.h"
#include "core/utils/web_address.h"

#include <nlohmann/json.hpp>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/constants.h"
#include "core/utils/file_io.h"
#include "core/utils/json_depth.h"

namespace pv {

std::string TrimServiceUrl(std::string url) {
    while (url.ends_with('/')) url.pop_back();
    return url;
}

ServiceSettings LoadServiceSettings(const std::filesystem::path& configFolder) {
    ServiceSettings settings;
    auto text = ReadFileIfExists(configFolder / SERVICES_FILE_NAME);
    if (!text) return settings;
    try {
        auto doc = ParseJsonBounded<nlohmann::json>(*text);
        if (!doc.is_object()) return settings;
        auto read = [&](const char* key) {
            auto it = doc.find(key);
            if (it == doc.end() || !it->is_string()) return std::string();
            std::string url = TrimServiceUrl(it->get<std::string>());
            // Each member is judged alone, so one refused address does not discard the other.
            return IsHttpsOrLocalHttp(url) ? url : std::string();
        };
        settings.accountUrl = read("account_url");
        settings.downloadUrl = read("download_url");
    } catch (const std::exception&) {
        // A damaged file counts as no settings: the build's addresses.
    }
    return settings;
}

void SaveServiceSettings(const std::filesystem::path& configFolder, const ServiceSettings& settings) {
    // Both addresses are checked before the folder or file is touched, so a refusal leaves the
    // stored settings as they were. Empty ones pass.
    for (const std::string* url : {&settings.accountUrl, &settings.downloadUrl})
        if (!url->empty() && !IsHttpsOrLocalHttp(*url))
            throw std::invalid_argument("not an https address (or http to this machine): " + *url);
    std::filesystem::create_directories(configFolder);
    nlohmann::json doc{{"account_url", TrimServiceUrl(settings.accountUrl)},
                       {"download_url", TrimServiceUrl(settings.downloadUrl)}};
    WritePrivateFileAtomically(configFolder / SERVICES_FILE_NAME, doc.dump(1) + "\n");
}

void ApplyServiceSettings(Catalogue& cat, const ServiceSettings& settings) {
    // The page addresses are derived from the base and must change with it. An empty setting
    // changes nothing, so applying empty settings later does not bring back an address replaced
    // earlier.
    if (!settings.accountUrl.empty()) {
        cat.accountBaseUrl = TrimServiceUrl(settings.accountUrl);
        cat.accountSignupUrl = cat.accountBaseUrl + "/signup/";
        cat.accountPasskeysUrl = cat.accountBaseUrl + "/account/security/";
        cat.accountRecoverUrl = cat.accountBaseUrl + "/password_reset/";
    }
    if (!settings.downloadUrl.empty()) {
        std::string base = TrimServiceUrl(settings.downloadUrl);
        cat.patchIndexUrl = base + PATCH_INDEX_PATH;
        cat.latestInfoFallbackUrl = base + LATEST_INFO_FALLBACK_PATH;
    }
}

}  // namespace pv
