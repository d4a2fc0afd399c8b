// services: the account and update addresses in use, and setting them, as the settings dialog does.
#include <iostream>

#include <nlohmann/json.hpp>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/service_settings.h"
#include "core/utils/web_address.h"
#include "operations.h"

namespace pv::cli {

int RunServices(const Invocation& in) {
    const UserDataPaths user = LoadCatalogue(in, {.userDir = true});
    if (in.accountUrl || in.downloadUrl) {
        ServiceSettings settings = LoadServiceSettings(user.configDir);
        if (in.accountUrl) settings.accountUrl = TrimServiceUrl(*in.accountUrl);
        if (in.downloadUrl) settings.downloadUrl = TrimServiceUrl(*in.downloadUrl);
        SaveServiceSettings(user.configDir, settings);
        LoadCatalogue(in, {.userDir = true});  // the addresses now in use
    }
    const Catalogue& cat = Cat();
    std::cout << nlohmann::json{{"account_url", cat.accountBaseUrl},
                                {"patch_index_url", cat.patchIndexUrl},
                                {"release_manifest_fallback_url", cat.latestInfoFallbackUrl}}
                     .dump()
              << "\n";
    return 0;
}

}  // namespace pv::cli
