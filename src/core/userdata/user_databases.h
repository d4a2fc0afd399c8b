// The user's databases and data directory: layout upgrades of data.sqlite and note.sqlite, the
// creation of fav.sqlite with the conversion of legacy .fav files, the data of older
// installations and the copy of a data directory to a new place.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/db/user_database.h"

namespace pv {

struct UserDataPaths;

inline constexpr int DATA_DB_VERSION = 5;
inline constexpr int NOTE_DB_VERSION = 2;
inline constexpr int FAV_DB_VERSION = 1;

// A user database that this program must not touch: written by a newer version, or not a
// readable database at all. The message names the file.
class UserDatabaseError : public std::runtime_error {
public:
    UserDatabaseError(const std::filesystem::path& file, const std::string& reason);
    const std::filesystem::path& File() const { return file_; }

private:
    std::filesystem::path file_;
};

// Where the upgrades work; UpdateDatabases(const UserDataPaths&) takes them from the user's paths.
struct UserDatabasePaths {
    std::filesystem::path dataDb, noteDb, favDb, favsDir;
    std::vector<std::string> codes;
};

// The layout version in the database's header; throws UserDatabaseError when the file cannot
// be read as a database.
int ReadUserVersion(const std::filesystem::path& database);

// The existing user databases that cannot be used: not a database or damaged, of a layout newer
// than this program's, or locked by another program for longer than `busyTimeoutMs`. Only reads
// (and takes the write lock for a moment); changes nothing.
std::vector<db::UnusableDatabase> FindUnusableDatabases(const UserDatabasePaths& paths,
                                                        int busyTimeoutMs = db::USER_DB_BUSY_TIMEOUT_MS);

// Upgrades data.sqlite and note.sqlite when they exist and creates fav.sqlite when it does not.
// Files that this run marked unusable (db::MarkUnusable) are skipped. Safe to call repeatedly.
// Throws UserDatabaseError, before changing anything in that file, for a database that is newer
// than this program or unreadable.
void UpdateDatabases(const UserDatabasePaths& paths);
void UpdateDatabases(const UserDataPaths& paths);

// One upgrade walk of each database; exposed for the tests.
void UpgradeDataDatabase(const std::filesystem::path& database);
void UpgradeNoteDatabase(const std::filesystem::path& database);
void CreateFavDatabase(const std::filesystem::path& database, const std::filesystem::path& favsDir,
                       const std::vector<std::string>& codes);

// One line of a legacy .fav file.
struct LegacyFavEntry {
    bool folder = false;
    std::string note;
    int volume = 0, page = 0;
    int depth = 0;
};
// The entry of one line of a .fav file; none for blank and malformed lines.
std::optional<LegacyFavEntry> ParseLegacyFavLine(std::string_view line);

// Paths of all files in the tree of `directory`, every level included; empty when it is missing.
std::vector<std::filesystem::path> GetFilePaths(const std::filesystem::path& directory);

// Deletes stale files that the system redirected from the program folder: files under
// `virtualStore` in a folder named `appName`, or under the store's mirror of `baseDir`.
// Nothing happens when `virtualStore` is empty or missing.
void CleanVirtualStore(const std::filesystem::path& virtualStore, const std::string& appName,
                       const std::filesystem::path& baseDir);

// Brings the legacy data folder into the data directory once (guarded by the marker file), then
// upgrades the databases. Copy failures of single entries are skipped.
// baseDir is the program folder, whose mirror in the Windows store of redirected writes goes.
void MoveOldUserData(const UserDataPaths& paths, const std::filesystem::path& baseDir);

// Whether `inner` is `outer` itself or lies inside it (after resolving the paths).
bool IsSameOrInside(const std::filesystem::path& inner, const std::filesystem::path& outer);

// Copies the whole tree of `from` into `to`: folders are created as needed, files overwrite files
// of the same name, files only in `to` stay. Throws std::runtime_error when `to` is `from` or
// lies inside it, or when a file cannot be copied.
void CopyDataTree(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace pv
