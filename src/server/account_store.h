// What the service keeps about its users: accounts, sign-in tokens (as hashes), confirmation
// codes, pairings of desktop programs, passkeys and the records of stored backups. A small
// interface so that a larger service can keep the same on another database; SqliteAccountStore
// is the one of a single machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pv::server {

struct User {
    long long id = 0;
    std::string username;
    std::string email;
    std::string passwordHash;  // empty: no password (passkeys only)
    bool confirmed = false;
};

struct BackupRecord {
    long long pk = 0;
    long long userId = 0;
    std::string storageKey;  // the file store's name of the bytes
    std::string file;        // as listed: "user_data/<name>"
    std::string title;
    std::string platform;
    std::uint64_t size = 0;
    std::string sha256;
    std::string createdAt;  // UTC, ISO 8601 with milliseconds
};

struct PairingRecord {
    std::string deviceHash;
    std::string userCode;
    std::string state;  // "pending", "approved", "denied"
    long long userId = 0;
    std::int64_t expiresAt = 0;  // Unix seconds
    std::int64_t lastPollMs = 0;
    int interval = 5;
};

struct PasskeyRecord {
    std::string credentialId;  // raw bytes
    long long userId = 0;
    std::string publicKey;  // COSE key, raw bytes
    std::uint32_t signCount = 0;
};

// The form of a user name that the look-up goes by: ASCII letters folded to lower case, as
// SQLite's NOCASE folds them (other letters are compared as they are). Two names with the same
// folded form are one account, so whatever is counted per account name is counted by this.
inline std::string FoldedUsername(const std::string& username) {
    std::string folded = username;
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return folded;
}

// Why a new account was refused.
enum class NewUserResult { Created, NameTaken, EmailTaken };

class AccountStore {
public:
    virtual ~AccountStore() = default;

    virtual NewUserResult CreateUser(const std::string& username, const std::string& email,
                                     const std::string& passwordHash, bool confirmed, long long* id) = 0;
    virtual void DeleteUser(long long id) = 0;
    virtual std::optional<User> FindUser(const std::string& username) = 0;
    virtual std::optional<User> FindUser(long long id) = 0;
    virtual void AddConfirmation(long long userId, const std::string& codeHash, std::int64_t expiresAt) = 0;
    // Confirms the account of the code (once; the code is used up). The user's id, or none.
    virtual std::optional<long long> Confirm(const std::string& codeHash, std::int64_t now) = 0;

    virtual void AddToken(long long userId, const std::string& tokenHash, std::int64_t now) = 0;
    // The user of a token used within the last `lifetime` seconds; its use renews it (written at
    // most once in a while, not at every request). An expired token is removed and gives none.
    virtual std::optional<User> UserOfToken(const std::string& tokenHash, std::int64_t now, std::int64_t lifetime) = 0;
    virtual void RemoveTokensUnusedSince(std::int64_t cutoff) = 0;
    virtual void RemoveToken(const std::string& tokenHash) = 0;

    virtual void AddPairing(const PairingRecord& pairing) = 0;
    virtual std::optional<PairingRecord> PairingOfDevice(const std::string& deviceHash) = 0;
    virtual std::optional<PairingRecord> PairingOfUserCode(const std::string& userCode) = 0;
    virtual void TouchPairing(const std::string& deviceHash, std::int64_t pollMs) = 0;
    // A pending, unexpired pairing becomes approved (by `userId`) or denied; false otherwise.
    virtual bool DecidePairing(const std::string& userCode, long long userId, bool approve, std::int64_t now) = 0;
    // Removes the pairing; false when it was already gone (collected by another poll).
    virtual bool RemovePairing(const std::string& deviceHash) = 0;
    virtual void RemoveExpiredPairings(std::int64_t now) = 0;

    virtual void AddPasskey(const PasskeyRecord& passkey) = 0;
    virtual std::optional<PasskeyRecord> FindPasskey(const std::string& credentialId) = 0;
    virtual std::vector<PasskeyRecord> PasskeysOf(long long userId) = 0;
    virtual void SetSignCount(const std::string& credentialId, std::uint32_t count) = 0;

    // Adds the record unless the user's stored bytes would exceed `quota`; its pk, or none.
    virtual std::optional<long long> AddBackup(const BackupRecord& record, std::uint64_t quota) = 0;
    virtual std::vector<BackupRecord> Backups(long long userId) = 0;
    virtual std::optional<BackupRecord> FindBackup(long long userId, long long pk) = 0;
    virtual bool RemoveBackup(long long userId, long long pk) = 0;
    virtual std::uint64_t UsedBytes(long long userId) = 0;
    // Every storage key with a record (to find files that a crash left without one).
    virtual std::vector<std::string> StorageKeys() = 0;
};

}  // namespace pv::server
