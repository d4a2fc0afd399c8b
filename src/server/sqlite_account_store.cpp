/*
 * Keeps users, confirmation codes, tokens, pairings, passkeys and backup records in one SQLite
 * database. The constructor opens the file, sets up the connection and creates the tables when the
 * schema version is behind. After that, each operation takes the same mutex for its whole body,
 * because all threads share one connection, and no operation calls another while holding it. A
 * single statement commits by itself, while work that checks first and writes afterwards runs in
 * an immediate transaction, which also keeps out other processes using the file. SQLite errors,
 * such as a broken UNIQUE constraint, leave as exceptions, whereas a missing row is reported as an
 * empty optional or false.
 */
#include "server/sqlite_account_store.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace pv::server {

namespace {

// Stored in the file as user_version, which SQLite sets to 0 in a new database. Raising this
// number needs upgrade statements as well: the IF NOT EXISTS clauses in the schema leave an
// existing table as it is.
constexpr int SCHEMA_VERSION = 1;

// NOCASE makes names and addresses unique regardless of ASCII case, and the lookups by these
// columns inherit it: once "Anna" exists, "anna" is taken and finds the same row. The ON DELETE
// CASCADE clauses work only while foreign_keys is on for the connection. AUTOINCREMENT keeps the
// pk of a deleted backup from being given to a later one, so an old pk can't come to mean another
// backup.
const char* const SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS users (
  id INTEGER PRIMARY KEY,
  username TEXT NOT NULL UNIQUE COLLATE NOCASE,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  password TEXT NOT NULL,
  confirmed INTEGER NOT NULL,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')));
CREATE TABLE IF NOT EXISTS confirmations (
  code_hash TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL);
-- created_at: when the token was issued or last renewed by use (its lifetime runs from there).
CREATE TABLE IF NOT EXISTS tokens (
  hash TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS tokens_user ON tokens(user_id);
CREATE TABLE IF NOT EXISTS pairings (
  device_hash TEXT PRIMARY KEY,
  user_code TEXT NOT NULL UNIQUE,
  state TEXT NOT NULL,
  user_id INTEGER REFERENCES users(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL,
  last_poll_ms INTEGER NOT NULL,
  interval INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS passkeys (
  credential_id BLOB PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  public_key BLOB NOT NULL,
  sign_count INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS backups (
  pk INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  storage_key TEXT NOT NULL UNIQUE,
  file TEXT NOT NULL,
  title TEXT NOT NULL,
  platform TEXT NOT NULL,
  size INTEGER NOT NULL,
  sha256 TEXT NOT NULL,
  created_at TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS backups_user ON backups(user_id);
)sql";

// Reads by position, so the query must begin with the columns of USER_COLUMNS in that order.
// Further columns may follow, as in UserOfToken, which adds the token's time at index 5.
User ReadUser(SQLite::Statement& q) {
    return {q.getColumn(0).getInt64(), q.getColumn(1).getString(), q.getColumn(2).getString(),
            q.getColumn(3).getString(), q.getColumn(4).getInt() != 0};
}

// The order of BACKUP_COLUMNS must match these indexes.
BackupRecord ReadBackup(SQLite::Statement& q) {
    BackupRecord r;
    r.pk = q.getColumn(0).getInt64();
    r.userId = q.getColumn(1).getInt64();
    r.storageKey = q.getColumn(2).getString();
    r.file = q.getColumn(3).getString();
    r.title = q.getColumn(4).getString();
    r.platform = q.getColumn(5).getString();
    // SQLite integers are signed 64-bit, so the size is cast on the way in by AddBackup and cast
    // back here.
    r.size = std::uint64_t(q.getColumn(6).getInt64());
    r.sha256 = q.getColumn(7).getString();
    r.createdAt = q.getColumn(8).getString();
    return r;
}

PairingRecord ReadPairing(SQLite::Statement& q) {
    PairingRecord p;
    p.deviceHash = q.getColumn(0).getString();
    p.userCode = q.getColumn(1).getString();
    p.state = q.getColumn(2).getString();
    // NULL means no user is attached to the pairing, and becomes 0. DecidePairing does the reverse
    // and stores NULL for an id that isn't positive.
    p.userId = q.getColumn(3).isNull() ? 0 : q.getColumn(3).getInt64();
    p.expiresAt = q.getColumn(4).getInt64();
    p.lastPollMs = q.getColumn(5).getInt64();
    p.interval = q.getColumn(6).getInt();
    return p;
}

// The id and key are raw bytes held in strings. They are read with their stored length, so zero
// bytes inside them survive.
PasskeyRecord ReadPasskey(SQLite::Statement& q) {
    PasskeyRecord p;
    p.credentialId = q.getColumn(0).getString();
    p.userId = q.getColumn(1).getInt64();
    p.publicKey = q.getColumn(2).getString();
    p.signCount = std::uint32_t(q.getColumn(3).getInt64());
    return p;
}

const char* const USER_COLUMNS = "SELECT id, username, email, password, confirmed FROM users ";
const char* const BACKUP_COLUMNS =
    "SELECT pk, user_id, storage_key, file, title, platform, size, sha256, created_at FROM backups ";
const char* const PAIRING_COLUMNS =
    "SELECT device_hash, user_code, state, user_id, expires_at, last_poll_ms, interval FROM pairings ";

// Binds the bytes as a BLOB with an explicit length. SQLite never treats a BLOB and a TEXT value
// as equal, so a credential id must go through here both when it is stored and when it is looked
// up; binding it as a string in one place would make the lookup miss.
void BindBlob(SQLite::Statement& q, int index, const std::string& bytes) {
    q.bind(index, bytes.data(), int(bytes.size()));
}

}  // namespace

SqliteAccountStore::SqliteAccountStore(const std::filesystem::path& file)
    : db_(std::make_unique<SQLite::Database>(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)) {
    // In milliseconds. Set first so that the statements below also wait up to ten seconds for a
    // lock held by another process, instead of failing at once.
    db_->setBusyTimeout(10000);
    db_->exec("PRAGMA journal_mode = WAL");
    // Every commit reaches the disk before the reply: a completed upload survives a power cut.
    db_->exec("PRAGMA synchronous = FULL");
    // SQLite keeps this setting per connection, not in the file, and ignores a change to it inside
    // a transaction. It therefore has to run at each opening, and before the transaction below.
    db_->exec("PRAGMA foreign_keys = ON");
    int version = db_->execAndGet("PRAGMA user_version").getInt();
    if (version > SCHEMA_VERSION)
        throw std::runtime_error(file.string() + " was written by a newer version of the service (schema " +
                                 std::to_string(version) + ")");
    // Only a new file is written to here: every program that opens the file (the service, each
    // `user add`) would otherwise take the write lock at once.
    if (version == SCHEMA_VERSION) return;
    // Two programs may both have read version 0 and arrive here. The second waits for the first to
    // commit and then finds the tables present, which IF NOT EXISTS makes harmless.
    SQLite::Transaction transaction(*db_, SQLite::TransactionBehavior::IMMEDIATE);
    db_->exec(SCHEMA);
    db_->exec("PRAGMA user_version = " + std::to_string(SCHEMA_VERSION));
    transaction.commit();
}

SqliteAccountStore::~SqliteAccountStore() = default;

// Reports a taken name before a taken address when both are in use. The checks and the insert
// share one immediate transaction, so no other process can claim the name in between. The early
// returns leave without a commit, and the transaction's destructor rolls back.
NewUserResult SqliteAccountStore::CreateUser(const std::string& username, const std::string& email,
                                             const std::string& passwordHash, bool confirmed, long long* id) {
    std::lock_guard lock(mutex_);
    SQLite::Transaction transaction(*db_, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement name(*db_, "SELECT 1 FROM users WHERE username = ?");
    name.bind(1, username);
    if (name.executeStep()) return NewUserResult::NameTaken;
    SQLite::Statement mail(*db_, "SELECT 1 FROM users WHERE email = ?");
    mail.bind(1, email);
    if (mail.executeStep()) return NewUserResult::EmailTaken;
    SQLite::Statement insert(*db_, "INSERT INTO users (username, email, password, confirmed) VALUES (?, ?, ?, ?)");
    insert.bind(1, username);
    insert.bind(2, email);
    insert.bind(3, passwordHash);
    insert.bind(4, confirmed ? 1 : 0);
    insert.exec();
    // The row id belongs to the connection's latest insert, so it has to be read before the mutex
    // is released. Callers that don't need it pass null.
    if (id) *id = db_->getLastInsertRowid();
    transaction.commit();
    return NewUserResult::Created;
}

// The user's confirmations, tokens, pairings, passkeys and backup records go with the row through
// the cascades. Only records are removed here, not the stored backup files. An unknown id changes
// nothing.
void SqliteAccountStore::DeleteUser(long long id) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(*db_, "DELETE FROM users WHERE id = ?");
    q.bind(1, static_cast<std::int64_t>(id));
    q.exec();
}

std::optional<User> SqliteAccountStore::FindUser(const std::string& username) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(*db_, std::string(USER_COLUMNS) + "WHERE username = ?");
    q.bind(1, username);
    if (!q.executeStep()) return std::nullopt;
    return ReadUser(q);
}

std::optional<User> SqliteAccountStore::FindUser(long long id) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(*db_, std::string(USER_COLUMNS) + "WHERE id = ?");
    q.bind(1, static_cast<std::int64_t>(id));
    if (!q.executeStep()) return std::nullopt;
    return ReadUser(q);
}

void SqliteAccountStore::AddConfirmation(long long userId, const std::string& codeHash, std::int64_t expiresAt) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(*db_, "INSERT INTO confirmations (code_hash, user_id, expires_at) VALUES (?, ?, ?)");
    q.bind(1, codeHash);
    q.bind(2, static_cast<std::int64_t>(userId));
    q.bind(3, static_cast<std::int64_t>(expiresAt));
    q.exec();
}

// Uses up a code: its row is deleted whether or not it is still valid, so a second call with the
// same code finds nothing. Returns the user's id only when the code was valid.
std::optional<long long> SqliteAccountStore::Confirm(const std::string& codeHash, std::int64_t now) {
    std::lock_guard lock(mutex_);
    SQLite::Transaction transaction(*db_, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement q(*db_, "SELECT user_id, expires_at FROM confirmations WHERE code_hash = ?");
    q.bind(1, codeHash);
    if (!q.executeStep()) return std::nullopt;
    long long userId = q.getColumn(0).getInt64();
    // The last second still counts: with expires_at 1000, a call at 1000 confirms and one at 1001
    // does not.
    bool expired = q.getColumn(1).getInt64() < now;
    q.reset();
    SQLite::Statement remove(*db_, "DELETE FROM confirmations WHERE code_hash = ?");
    remove.bind(1, codeHash);
    remove.exec();
    if (!expired) {
        SQLite::Statement confirm(*db_, "UPDATE users SET confirmed = 1 WHERE id = ?");
        confirm.bind(1, static_cast<std::int64_t>(userId));
        confirm.exec();
    }
    // Must come before the expired return below, or the rollback would bring the expired code
    // back.
    transaction.commit();
    if (expired) return std::nullopt;
    return userId;
}

void SqliteAccountStore::AddToken(long long userId, const std::string& tokenHash, std::int64_t now) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(*db_, "INSERT INTO tokens (hash, user_id, created_at) VALUES (?, ?, ?)");
    q.bind(1, tokenHash);
    q.bind(2, static_cast<std::int64_t>(userId));
    q.bind(3, static_cast<std::int64_t>(now));
    q.exec();
}

// Finds the token's owner, drops the token if it has been idle too long, and otherwise extends its
// life from time to time. With a lifetime of 3600 and created_at 1000, a request at 1359 writes
// nothing, one at 1360 moves created_at to 1360, and without any renewal the token is refused from
// 4600 on. For lifetimes of ten days or more the renewal step is a full day.
std::optional<User> SqliteAccountStore::UserOfToken(const std::string& tokenHash, std::int64_t now,
                                                    std::int64_t lifetime) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(*db_,
                        "SELECT u.id, u.username, u.email, u.password, u.confirmed, t.created_at FROM tokens t "
                        "JOIN users u ON u.id = t.user_id WHERE t.hash = ?");
    q.bind(1, tokenHash);
    if (!q.executeStep()) return std::nullopt;
    User user = ReadUser(q);
    const std::int64_t lastUse = q.getColumn(5).getInt64();
    // Ends the read before the writes below. In WAL mode a connection that still holds an older
    // read snapshot can't start writing once another process has committed, and the busy timeout
    // doesn't help there. The values needed were copied out above.
    q.reset();
    if (lastUse <= now - lifetime) {
        SQLite::Statement remove(*db_, "DELETE FROM tokens WHERE hash = ?");
        remove.bind(1, tokenHash);
        remove.exec();
        return std::nullopt;
    }
    // Renewed a day after the last renewal (sooner for short lifetimes), not at each request:
    // every write waits for the disk.
    if (now - lastUse >= std::min<std::int64_t>(86400, lifetime / 10)) {
        SQLite::Statement renew(*db_, "UPDATE tokens SET created_at = ? WHERE hash = ?");
        renew.bind(1, static_cast<std::int64_t>(now));
        renew.bind(2, tokenHash);
        renew.exec();
    }
    return user;
}

// The bound is inclusive, like the expiry test in UserOfToken, so a cutoff of now minus the
// lifetime removes exactly the tokens that test would refuse.
void SqliteAccountStore::RemoveTokensUnusedSince(std::int64_t cutoff) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(*db_, "DELETE FROM tokens WHERE created_at <= ?");
    q.bind(1, static_cast<std::int64_t>(cutoff));
    q.exec();
}

void SqliteAccountStore::RemoveToken(const std::string& tokenHash) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(*db_, "DELETE FROM tokens WHERE hash = ?");
    q.bind(1, tokenHash);
    q.exec();
}

// A new pairing starts without a user: user_id is a literal NULL and p.userId is ignored, which is
// why the parameter numbers run on without it. A device hash or user code already in the table
// makes the insert throw.
void SqliteAccountStore::AddPairing(const PairingRecord& p) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(*db_,
                        "INSERT INTO pairings (device_hash, user_code, state, user_id, expires_at, last_poll_ms, "
                        "interval) VALUES (?, ?, ?, NULL, ?, ?, ?)");
    q.bind(1, p.deviceHash);
    q.bind(2, p.userCode);
    q.bind(3, p.state);
    q.bind(4, static_cast<std::int64_t>(p.expiresAt));
    q.bind(5, static_cast<std::int64_t>(p.lastPollMs));
    q.bind(6, p.interval);
    q.exec();
}

std::optional<PairingRecord> SqliteAccountStore::PairingOfDevice(const std::string& deviceHash) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(*db_, std::string(PAIRING_COLUMNS) + "WHERE device_hash = ?");
    q.bind(1, deviceHash);
    if (!q.executeStep()) return std::nullopt;
    return ReadPairing(q);
}

std::optional<PairingRecord> SqliteAccountStore::PairingOfUserCode(const std::string& userCode) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(*db_, std::string(PAIRING_COLUMNS) + "WHERE user_code = ?");
    q.bind(1, userCode);
    if (!q.executeStep()) return std::nullopt;
    return ReadPairing(q);
}

void SqliteAccountStore::TouchPairing(const std::string& deviceHash, std::int64_t pollMs) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(*db_, "UPDATE pairings SET last_poll_ms = ? WHERE device_hash = ?");
    q.bind(1, static_cast<std::int64_t>(pollMs));
    q.bind(2, deviceHash);
    q.exec();
}

// The conditions sit in the UPDATE itself, so checking and deciding are one step. Of two answers
// to the same code only the first finds the state pending; the later one changes no row and gets
// false, as does an unknown or expired code. At expires_at itself the pairing already counts as
// expired.
bool SqliteAccountStore::DecidePairing(const std::string& userCode, long long userId, bool approve, std::int64_t now) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(*db_,
                        "UPDATE pairings SET state = ?, user_id = ? WHERE user_code = ? AND state = 'pending' "
                        "AND expires_at > ?");
    q.bind(1, approve ? "approved" : "denied");
    if (userId > 0)
        q.bind(2, static_cast<std::int64_t>(userId));
    else
        q.bind(2);  // denied without signing in
    q.bind(3, userCode);
    q.bind(4, static_cast<std::int64_t>(now));
    // user_code is unique, so the count of changed rows is 0 or 1.
    return q.exec() == 1;
}

// True only for the call that really deleted the row. When two requests race for one pairing, this
// result tells which of them got it.
bool SqliteAccountStore::RemovePairing(const std::string& deviceHash) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(*db_, "DELETE FROM pairings WHERE device_hash = ?");
    q.bind(1, deviceHash);
    return q.exec() == 1;
}

// Uses the complement of the time test in DecidePairing, so a pairing that can still be decided is
// never removed here.
void SqliteAccountStore::RemoveExpiredPairings(std::int64_t now) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(*db_, "DELETE FROM pairings WHERE expires_at <= ?");
    q.bind(1, static_cast<std::int64_t>(now));
    q.exec();
}

void SqliteAccountStore::AddPasskey(const PasskeyRecord& p) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(*db_,
                        "INSERT INTO passkeys (credential_id, user_id, public_key, sign_count) VALUES (?, ?, ?, ?)");
    BindBlob(q, 1, p.credentialId);
    q.bind(2, static_cast<std::int64_t>(p.userId));
    BindBlob(q, 3, p.publicKey);
    // The 32-bit counter is widened to 64 bits, so its upper half is not stored as negative
    // numbers.
    q.bind(4, static_cast<std::int64_t>(p.signCount));
    q.exec();
}

std::optional<PasskeyRecord> SqliteAccountStore::FindPasskey(const std::string& credentialId) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(*db_,
                        "SELECT credential_id, user_id, public_key, sign_count FROM passkeys WHERE credential_id = ?");
    BindBlob(q, 1, credentialId);
    if (!q.executeStep()) return std::nullopt;
    return ReadPasskey(q);
}

std::vector<PasskeyRecord> SqliteAccountStore::PasskeysOf(long long userId) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(*db_, "SELECT credential_id, user_id, public_key, sign_count FROM passkeys WHERE user_id = ?");
    q.bind(1, static_cast<std::int64_t>(userId));
    std::vector<PasskeyRecord> out;
    while (q.executeStep()) out.push_back(ReadPasskey(q));
    return out;
}

// Overwrites the counter without comparing it to the old one; any check that it has grown is up to
// the caller. An unknown credential changes nothing.
void SqliteAccountStore::SetSignCount(const std::string& credentialId, std::uint32_t count) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(*db_, "UPDATE passkeys SET sign_count = ? WHERE credential_id = ?");
    q.bind(1, static_cast<std::int64_t>(count));
    BindBlob(q, 2, credentialId);
    q.exec();
}

// Records a backup if it fits the user's quota and returns its new pk; r.pk is not used. The sum
// and the insert share one immediate transaction, so two uploads finishing together can't both
// take the same remaining space.
std::optional<long long> SqliteAccountStore::AddBackup(const BackupRecord& r, std::uint64_t quota) {
    std::lock_guard lock(mutex_);
    SQLite::Transaction transaction(*db_, SQLite::TransactionBehavior::IMMEDIATE);
    // The sum over no rows is NULL, which coalesce turns into 0 for a user's first backup. An
    // aggregate query yields one row in any case, so the step needs no check.
    SQLite::Statement used(*db_, "SELECT coalesce(sum(size), 0) FROM backups WHERE user_id = ?");
    used.bind(1, static_cast<std::int64_t>(r.userId));
    used.executeStep();
    // Filling the quota exactly is allowed: with 70 used and a quota of 100, a backup of 30 is
    // recorded and one of 31 is refused.
    if (std::uint64_t(used.getColumn(0).getInt64()) + r.size > quota) return std::nullopt;
    SQLite::Statement q(*db_,
                        "INSERT INTO backups (user_id, storage_key, file, title, platform, size, sha256, created_at) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    q.bind(1, static_cast<std::int64_t>(r.userId));
    q.bind(2, r.storageKey);
    q.bind(3, r.file);
    q.bind(4, r.title);
    q.bind(5, r.platform);
    q.bind(6, static_cast<std::int64_t>(r.size));
    q.bind(7, r.sha256);
    q.bind(8, r.createdAt);
    q.exec();
    long long pk = db_->getLastInsertRowid();
    transaction.commit();
    return pk;
}

// Oldest record first, since pk grows with each insert.
std::vector<BackupRecord> SqliteAccountStore::Backups(long long userId) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(*db_, std::string(BACKUP_COLUMNS) + "WHERE user_id = ? ORDER BY pk");
    q.bind(1, static_cast<std::int64_t>(userId));
    std::vector<BackupRecord> out;
    while (q.executeStep()) out.push_back(ReadBackup(q));
    return out;
}

// The user id is part of the condition, so another user's pk looks the same as one that doesn't
// exist. RemoveBackup keeps the same rule.
std::optional<BackupRecord> SqliteAccountStore::FindBackup(long long userId, long long pk) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(*db_, std::string(BACKUP_COLUMNS) + "WHERE user_id = ? AND pk = ?");
    q.bind(1, static_cast<std::int64_t>(userId));
    q.bind(2, static_cast<std::int64_t>(pk));
    if (!q.executeStep()) return std::nullopt;
    return ReadBackup(q);
}

// Deletes the record only. The storage key is gone with it, so a caller that also wants to delete
// the file must fetch the key beforehand with FindBackup.
bool SqliteAccountStore::RemoveBackup(long long userId, long long pk) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(*db_, "DELETE FROM backups WHERE user_id = ? AND pk = ?");
    q.bind(1, static_cast<std::int64_t>(userId));
    q.bind(2, static_cast<std::int64_t>(pk));
    return q.exec() == 1;
}

// A snapshot for information or an early refusal. The total may change once the mutex is released,
// so the binding quota check is the one in AddBackup.
std::uint64_t SqliteAccountStore::UsedBytes(long long userId) {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(*db_, "SELECT coalesce(sum(size), 0) FROM backups WHERE user_id = ?");
    q.bind(1, static_cast<std::int64_t>(userId));
    q.executeStep();
    return std::uint64_t(q.getColumn(0).getInt64());
}

// Covers the backups of all users, so a stored file whose key is absent from this list had no
// record at the time of the query. A file whose record is added later is absent too.
std::vector<std::string> SqliteAccountStore::StorageKeys() {
    std::lock_guard lock(mutex_);
    SQLite::Statement q(*db_, "SELECT storage_key FROM backups");
    std::vector<std::string> out;
    while (q.executeStep()) out.push_back(q.getColumn(0).getString());
    return out;
}

}  // namespace pv::server
