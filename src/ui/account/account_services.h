// What the account windows work with: the client and its store, how a downloaded backup of each
// platform is restored, and how the backup archive is built.
#pragma once

#include <memory>

#include "core/account/client.h"
#include "core/account/cloud_backups.h"

namespace pv::ui::account {

using pv::account::AccountClient;
using pv::account::TokenStore;

struct AccountServices {
    std::shared_ptr<AccountClient> client;
    std::shared_ptr<TokenStore> store;
    pv::account::PlatformTable platforms;
    pv::account::BackupBuilder build;
};

// The services of the catalogue: ACCOUNT_CFG, ACCOUNT_BASE_URL and the user data folder.
AccountServices DefaultAccountServices();

}  // namespace pv::ui::account
