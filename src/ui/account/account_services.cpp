/*
 * Assembles the client, token store, import functions and archive builder from the catalogue's
 * paths and the saved service address.
 */
#include "ui/account/account_services.h"

#include <filesystem>

#include "core/backup/backup_archive.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/service_settings.h"

namespace pv::ui::account {

AccountServices DefaultAccountServices() {
    const Catalogue& cat = Cat();
    AccountServices services;
    services.store = std::make_shared<TokenStore>(cat.ACCOUNT_CFG);
    // The address saved in this run's account dialog, else the one of the start.
    std::string url = LoadServiceSettings(cat.CONFIG_PATH).accountUrl;
    // A saved address wins, and an empty one falls back to the catalogue's. The client shares the
    // store held in services, so both see the same sign-in.
    services.client = std::make_shared<AccountClient>(url.empty() ? cat.ACCOUNT_BASE_URL : url, services.store);
    std::filesystem::path dataDir = cat.DATA_PATH;
    // The order of the arguments pairs each function with its platform: PC, iOS, Android. The
    // three lambdas have the same signature, and the tabs of the backup list use a different
    // order. Each keeps its own copy of dataDir, because the functions outlive this call.
    services.platforms = pv::account::MakePlatformTable(
        [dataDir](const std::filesystem::path& file) { backup::ImportPCData(file, dataDir); },
        [dataDir](const std::filesystem::path& file) { backup::ImportIOSData(file, dataDir); },
        [dataDir](const std::filesystem::path& file) { backup::ImportAndroidData(file, dataDir); });
    services.build = [dataDir](const std::filesystem::path& output) { backup::BuildBackupZip(dataDir, output); };
    return services;
}

}  // namespace pv::ui::account
