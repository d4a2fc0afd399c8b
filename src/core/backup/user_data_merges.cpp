/*
 * Opens the source and destination databases and hands the merging to the store of each kind, with
 * a callback through which cancelling can throw out of the store's work. The functions without a
 * progress argument call the same merges with an empty one. IsWriteFailure sorts exceptions for
 * callers that must tell a failing disk from a bad item.
 */
#include "core/backup/user_data_merges.h"

#include <cerrno>
#include <system_error>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include "core/compare/compare_history.h"
#include "core/db/schema.h"
#include "core/db/user_database.h"
#include "core/userdata/bookmarks.h"
#include "core/userdata/user_databases.h"

namespace pv::backup {

namespace fs = std::filesystem;

void PrepareDataDb(const fs::path& dataDb) {
    std::error_code ec;
    // Asked before the tables are created, since the file exists afterwards. An existing database
    // keeps its own version number.
    bool fresh = !fs::exists(dataDb, ec);
    db::CreateMissingTables(dataDb, {search::HistoryEntity(), compare::SearchAndCompareHistoryEntity(),
                                     compare::SearchAndCompareHistoryReadItemEntity()});
    if (fresh)
        db::OpenUserDatabase(dataDb, SQLite::OPEN_READWRITE)
            .exec("PRAGMA user_version = " + std::to_string(DATA_DB_VERSION));
}

int MergeHistory(const std::vector<search::HistoryRow>& rows, const fs::path& dataDb,
                 const TransferProgress& progress) {
    PrepareDataDb(dataDb);
    return search::HistoryStore(dataDb.string()).AddMissing(rows, [&] { progress.CheckCancel(); });
}

std::pair<int, int> MergeCompareHistory(const fs::path& source, const fs::path& dataDb,
                                        const TransferProgress& progress) {
    // Opened first, so a source that cannot be opened throws before data.sqlite is created or
    // changed.
    auto archived = db::OpenForeignDatabase(source);
    PrepareDataDb(dataDb);
    return compare::CompareHistoryStore(dataDb.string()).MergeFrom(archived, [&] { progress.CheckCancel(); });
}

bool IsWriteFailure(const std::exception& error) {
    if (const auto* sqlite = dynamic_cast<const SQLite::Exception*>(&error)) {
        // The low byte of an extended SQLite code is its primary code: SQLITE_IOERR_WRITE is 778,
        // and 778 & 0xff is 10, SQLITE_IOERR.
        switch (sqlite->getErrorCode() & 0xff) {
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_NOMEM:
            return true;
        default:
            return false;
        }
    }
    if (const auto* system = dynamic_cast<const std::system_error*>(&error)) {
        const int code = system->code().value();
        // Filesystem errors arrive here too, as they derive from std::system_error. Error numbers
        // mean errno values only in these two categories; an equal number from another one does
        // not count.
        return system->code().category() == std::generic_category() ||
                       system->code().category() == std::system_category()
                   ? code == ENOSPC || code == EDQUOT || code == EROFS || code == EIO || code == EACCES
                   : false;
    }
    return false;
}

int MergeFavorites(const fs::path& source, const fs::path& favDb, const TransferProgress& progress) {
    auto archived = db::OpenForeignDatabase(source);
    return MergeBookmarkDatabase(archived, favDb, [&] { progress.CheckCancel(); });
}

bool ImportHistory(const fs::path& dataDb, const HistoryEntry& entry) {
    search::HistoryRow row;
    row.keywords = entry.keywords;
    row.total = entry.total;
    row.code = entry.code;
    row.read = entry.read;
    row.skimmed = entry.skimmed;
    row.pages = entry.pages;
    row.notes = entry.notes;
    // True only when the row was added, so an entry the history already has gives false.
    return MergeHistory({row}, dataDb, {}) == 1;
}

std::pair<int, int> ImportSearchAndCompareHistory(const fs::path& source, const fs::path& destination) {
    return MergeCompareHistory(source, destination, {});
}

int ImportFavorites(const fs::path& source, const fs::path& destination) {
    return MergeFavorites(source, destination, {});
}

}  // namespace pv::backup
