// What the account windows work with: the client and its store, how a downloaded backup of each
// platform is restored, and how the backup archive is built.
#pragma once

#include <filesystem>
#include <memory>

#include "core/account/client.h"
#include "core/account/cloud_backups.h"

namespace pv {
struct UserDataPaths;
}

namespace pv::ui::account {

using pv::account::AccountClient;
using pv::account::TokenStore;

struct AccountServices {
    std::shared_ptr<AccountClient> client;
    std::shared_ptr<TokenStore> store;
    pv::account::PlatformTable platforms;
    pv::account::BackupBuilder build;
    // Where the account address the user sets is kept (services.cfg's folder).
    std::filesystem::path configDir;
};

// The services of this user: the sign-in in their account file, the account address they set
// (else the catalogue's) and their data folder.
AccountServices DefaultAccountServices(const UserDataPaths& user);

}  // namespace pv::ui::account
