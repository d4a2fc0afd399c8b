/*
 * Copies in a chain of steps: open the source, open or create the target, run the backup, check
 * the target, close both. One SQLite result code, rc, runs through the chain and each step needs
 * it to be SQLITE_OK, so the first failure falls through to the closing calls at the end. `failed`
 * follows along as the handle whose message explains that code.
 */
#include "core/db/database_copy.h"

#include <sqlite3.h>

namespace pv::db {

namespace {

// Without a handle the message comes from the code alone.
std::string Message(sqlite3* db, int code) { return db ? sqlite3_errmsg(db) : sqlite3_errstr(code); }

// The quick check's first finding, empty when the database is sound.
std::string QuickCheck(sqlite3* db) {
    // A sound database answers with a first row of "ok"; a check that cannot be prepared or gives
    // no row counts as a finding as well.
    std::string finding;
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW) {
        const char* result = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        if (!result || std::string(result) != "ok") finding = result ? result : "?";
    } else {
        finding = sqlite3_errmsg(db);
    }
    sqlite3_finalize(check);
    return finding;
}

}  // namespace

DatabaseCopy CopyDatabase(const std::filesystem::path& source, const std::filesystem::path& copy, SourceAccess access,
                          int busyTimeoutMs) {
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    // Starts as a failure so that the read-only open below runs both when read-write was not asked
    // for and when it was refused.
    int rc = SQLITE_CANTOPEN;
    if (access == SourceAccess::RollBackJournal) {
        rc = sqlite3_open_v2(source.c_str(), &from, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK) {
            // A failed open can still leave a handle, which has to be closed before `from` is used
            // again.
            sqlite3_close_v2(from);
            from = nullptr;
        }
    }
    if (rc != SQLITE_OK) rc = sqlite3_open_v2(source.c_str(), &from, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_busy_timeout(from, busyTimeoutMs);
    sqlite3* failed = from;
    if (rc == SQLITE_OK) {
        rc = sqlite3_open_v2(copy.c_str(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        failed = to;
    }
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
        if (!backup) {
            rc = sqlite3_errcode(to);
        } else {
            // -1 copies all pages in one call; a complete copy ends with SQLITE_DONE, which
            // becomes SQLITE_OK for the steps after it.
            rc = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
            // The step's own code: the handle's message may already be reset by the finish.
            failed = nullptr;
        }
    }
    DatabaseCopy result;
    if (rc != SQLITE_OK) {
        result = {DatabaseCopy::Failure::NotCopied, Message(failed, rc)};
    } else if (std::string finding = QuickCheck(to); !finding.empty()) {
        result = {DatabaseCopy::Failure::Damaged, finding};
    }
    sqlite3_close_v2(to);
    sqlite3_close_v2(from);
    return result;
}

}  // namespace pv::db
