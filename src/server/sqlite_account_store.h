// The account store of a single machine: one SQLite file in WAL mode, every write committed
// durably (synchronous FULL) before the reply goes out. One connection behind a lock: the
// requests of a community's service are small and short.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include "server/account_store.h"

namespace SQLite {
// Declared here so that db_ can point to it while the SQLite wrapper's own header stays out of the
// files that include this one.
class Database;
}

namespace pv::server {

// Holds a lock and a connection and nothing else, so no account data is cached in members and
// callers work through the AccountStore interface. With a mutex and a unique_ptr as members, an
// object can be neither copied nor moved; share it by reference or pointer.
class SqliteAccountStore : public AccountStore {
public:
    // Opens or creates the file and its tables.
    explicit SqliteAccountStore(const std::filesystem::path& file);
    // Must be defined in a source file where SQLite::Database is a complete type: destroying db_
    // deletes it, which does not compile against the forward declaration above.
    ~SqliteAccountStore() override;

    NewUserResult CreateUser(const std::string& username, const std::string& email, const std::string& passwordHash,
                             bool confirmed, long long* id) override;
    void DeleteUser(long long id) override;
    std::optional<User> FindUser(const std::string& username) override;
    std::optional<User> FindUser(long long id) override;
    void AddConfirmation(long long userId, const std::string& codeHash, std::int64_t expiresAt) override;
    std::optional<long long> Confirm(const std::string& codeHash, std::int64_t now) override;

    void AddToken(long long userId, const std::string& tokenHash, std::int64_t now) override;
    std::optional<User> UserOfToken(const std::string& tokenHash, std::int64_t now, std::int64_t lifetime) override;
    void RemoveTokensUnusedSince(std::int64_t cutoff) override;
    void RemoveToken(const std::string& tokenHash) override;

    void AddPairing(const PairingRecord& pairing) override;
    std::optional<PairingRecord> PairingOfDevice(const std::string& deviceHash) override;
    std::optional<PairingRecord> PairingOfUserCode(const std::string& userCode) override;
    void TouchPairing(const std::string& deviceHash, std::int64_t pollMs) override;
    bool DecidePairing(const std::string& userCode, long long userId, bool approve, std::int64_t now) override;
    bool RemovePairing(const std::string& deviceHash) override;
    void RemoveExpiredPairings(std::int64_t now) override;

    void AddPasskey(const PasskeyRecord& passkey) override;
    std::optional<PasskeyRecord> FindPasskey(const std::string& credentialId) override;
    std::vector<PasskeyRecord> PasskeysOf(long long userId) override;
    void SetSignCount(const std::string& credentialId, std::uint32_t count) override;

    std::optional<long long> AddBackup(const BackupRecord& record, std::uint64_t quota) override;
    std::vector<BackupRecord> Backups(long long userId) override;
    std::optional<BackupRecord> FindBackup(long long userId, long long pk) override;
    bool RemoveBackup(long long userId, long long pk) override;
    std::uint64_t UsedBytes(long long userId) override;
    std::vector<std::string> StorageKeys() override;

private:
    // Guards db_. A std::mutex is not recursive, so a method that holds it must not call another
    // method that locks it, or the thread waits for itself.
    std::mutex mutex_;
    // Declared after mutex_, so it is destroyed first, while the lock still exists.
    std::unique_ptr<SQLite::Database> db_;
};

}  // namespace pv::server
