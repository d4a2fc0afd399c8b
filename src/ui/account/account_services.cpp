/*
 * Assembles the object the account windows share, binding the client, the token store and the
 * backup functions to one user's paths.
 */
#include "ui/account/account_services.h"

#include <filesystem>

#include "core/backup/backup_archive.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/service_settings.h"
#include "core/userdata/user_data_paths.h"

namespace pv::ui::account {

AccountServices DefaultAccountServices(const UserDataPaths& user) {
    AccountServices services;
    services.store = std::make_shared<TokenStore>(user.accountFile);
    services.configDir = user.configDir;
    // The address saved in this run's account dialog, else the one of the start.
    std::string url = LoadServiceSettings(user.configDir).accountUrl;
    // Client and services hold the same store, so both work on one sign-in. An empty saved address
    // falls back to the catalogue's.
    services.client = std::make_shared<AccountClient>(url.empty() ? Cat().accountBaseUrl : url, services.store);
    std::filesystem::path dataDir = user.root;
    // Each lambda copies dataDir, because the table outlives this call and must not refer to the
    // caller's paths.
    services.platforms = pv::account::MakePlatformTable(
        [dataDir](const std::filesystem::path& file) { backup::ImportPCData(file, dataDir); },
        [dataDir](const std::filesystem::path& file) { backup::ImportIOSData(file, dataDir); },
        [dataDir](const std::filesystem::path& file) { backup::ImportAndroidData(file, dataDir); });
    services.build = [dataDir](const std::filesystem::path& output) { backup::BuildBackupZip(dataDir, output); };
    return services;
}

}  // namespace pv::ui::account
