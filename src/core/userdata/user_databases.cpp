/*
 * Brings the user's SQLite files to the current layout, imports the data of earlier installations
 * and copies data folders. MoveOldUserData copies the legacy folder and then runs UpdateDatabases,
 * which checks the versions of the existing usable files before it changes one. History and notes
 * are upgraded in place, while a missing bookmarks file is built from .fav text files. The version
 * is SQLite's user_version, so a repeated call skips finished steps. FindUnusableDatabases only
 * reports; UpdateDatabases and MoveOldUserData ask db::FindUnusable which files to leave alone.
 */
#include "core/userdata/user_databases.h"

#include "core/userdata/user_data_paths.h"

#include <algorithm>
#include <charconv>
#include <tuple>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include "core/catalogue/catalogue.h"
#include "core/db/schema.h"
#include "core/db/user_database.h"
#include "core/errors/uncaught.h"
#include "core/userdata/bookmarks.h"
#include "core/utils/file_io.h"
#include "core/utils/strings.h"
#include "core/utils/thai_text.h"

namespace pv {

namespace fs = std::filesystem;

UserDatabaseError::UserDatabaseError(const fs::path& file, const std::string& reason)
    : std::runtime_error(reason + ": " + file.string()), file_(file) {}

namespace {
// The words are views into s, so the text behind s must outlive them.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while ((at = s.find_first_not_of(WHITE_SPACE, at)) != std::string_view::npos) {
        auto end = s.find_first_of(WHITE_SPACE, at);
        if (end == std::string_view::npos) end = s.size();
        words.push_back(s.substr(at, end - at));
        at = end;
    }
    return words;
}

// A whole number in Arabic or Thai digits.
std::optional<int> Number(std::string_view word) {
    std::string digits = ThaiToArabic(word);
    int value = 0;
    // With at most nine digits the largest value, 999999999, still fits a 32-bit int.
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first non-digit without an error, so the end is compared too: 12a is
    // refused, not read as 12.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// One upgrade step: the new version first, then the statements until one fails, then commit.
void RunStep(SQLite::Database& db, int version, const std::vector<std::string>& statements) {
    SQLite::Transaction transaction(db);
    // Writing the version takes the write lock before the statements run. A locked database
    // therefore throws here, outside the catch below, and the step is not recorded as done.
    db.exec("PRAGMA user_version = " + std::to_string(version));
    for (const auto& sql : statements) {
        try {
            db.exec(sql);
        } catch (const SQLite::Exception&) {
            break;  // the step counts as done
        }
    }
    // Stores the version together with the statements that ran before a failure. If an exception
    // skips this line, the Transaction destructor rolls the step back.
    transaction.commit();
}

int CurrentVersion(SQLite::Database& db) { return db.execAndGet("PRAGMA user_version").getInt(); }

void CheckKnownVersion(const fs::path& database, int newest) {
    int version = ReadUserVersion(database);
    if (version > newest)
        throw UserDatabaseError(
            database, "ไฟล์ข้อมูลนี้มาจากโปรแกรมรุ่นที่ใหม่กว่า (รุ่น " + std::to_string(version) + ") โปรแกรมจึงไม่แก้ไขไฟล์นี้");
}

// Turns indented lines into rows linked by parent_id and returns how many were stored, 0 for a
// missing file. parents[d] is the row id that an entry at depth d gets as its parent; parents[0]
// is 0, the top level. Example: ~A~ at depth 0 gets parent 0 and, say, id 1, so parents becomes
// {0, 1}; a bookmark one tab deeper gets parent 1, and an entry at depth 2 is dropped.
int ConvertLegacyFavFile(SQLite::Database& db, const std::string& code, const fs::path& file) {
    auto text = ReadFileIfExists(file);
    if (!text) return 0;
    std::string_view content = *text;
    if (content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);
    const std::string table = QuoteBookmarkTable(code);
    std::vector<long long> parents = {0};
    int stored = 0;
    std::size_t at = 0;
    while (at <= content.size()) {
        auto end = content.find('\n', at);
        if (end == std::string_view::npos) end = content.size();
        std::string_view line = content.substr(at, end - at);
        at = end + 1;
        auto entry = ParseLegacyFavLine(line);
        if (!entry) continue;
        auto depth = static_cast<std::size_t>(entry->depth);
        if (depth >= parents.size()) continue;  // no open folder at this depth
        try {
            SQLite::Statement insert(db,
                                     "INSERT INTO " + table + " (note, volume, page, parent_id) VALUES (?, ?, ?, ?)");
            insert.bind(1, entry->note);
            insert.bind(2, entry->volume);
            insert.bind(3, entry->page);
            insert.bind(4, static_cast<int64_t>(parents[depth]));
            insert.exec();
        } catch (const SQLite::Exception&) {
            continue;
        }
        ++stored;
        if (entry->folder) {
            // The id must be fetched before the next insert replaces it. Only folders are entered
            // in parents, since bookmarks hold no entries.
            long long id = db.getLastInsertRowid();
            if (parents.size() == depth + 1)
                parents.push_back(id);
            else
                parents[depth + 1] = id;
        }
    }
    return stored;
}
}  // namespace

// Accepts two forms: a name marked with leading tildes is a folder, and at least four words with a
// colon are a bookmark. The line "a 3 b 25 : x: y" gives volume 3, page 25 and the note "x: y", as
// only the first colon separates.
std::optional<LegacyFavEntry> ParseLegacyFavLine(std::string_view line) {
    const std::string right = TrimRight(line);
    if (right.empty()) return std::nullopt;
    LegacyFavEntry entry;
    entry.depth = static_cast<int>(std::count(right.begin(), right.end(), '\t'));
    const std::string trimmed = Trim(right);
    std::string_view text = trimmed;
    if (text.front() == '~') {
        auto first = text.find_first_not_of('~');
        if (first == std::string_view::npos) {
            text = {};
        } else {
            // Strips the tildes at both ends and keeps those inside: ~~A~B~~ becomes A~B.
            text = text.substr(first, text.find_last_not_of('~') - first + 1);
        }
        entry.folder = true;
        entry.note = std::string(text);
        return entry;
    }
    auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    auto words = Words(text);
    // Guards words[3] below. The page must stand apart from the colon: "25:" is no number, and the
    // line is dropped.
    if (words.size() < 4) return std::nullopt;
    auto volume = Number(words[1]);
    auto page = Number(words[3]);
    // Volume 0 would turn the bookmark into a folder.
    if (!volume || !page || *volume <= 0) return std::nullopt;
    entry.volume = *volume;
    entry.page = *page;
    entry.note = Trim(text.substr(colon + 1));
    return entry;
}

int ReadUserVersion(const fs::path& database) {
    try {
        // Read-only mode does not create a file, so a missing database ends in the catch as well.
        SQLite::Database db(database.string(), SQLite::OPEN_READONLY, db::USER_DB_BUSY_TIMEOUT_MS);
        // Reading the schema makes SQLite check the whole header.
        db.execAndGet("SELECT count(*) FROM sqlite_master");
        return CurrentVersion(db);
    } catch (const SQLite::Exception& e) {
        throw UserDatabaseError(database, std::string("อ่านไฟล์ข้อมูลนี้ไม่ได้ (") + e.what() + ")");
    }
}

// Climbs one version at a time and reads the version back after a step, so that the next test sees
// it. A file at version 3 skips the first two steps, is taken to 4 and goes on to 5 in the same
// call.
void UpgradeDataDatabase(const fs::path& database) {
    SQLite::Database db(database.string(), SQLite::OPEN_READWRITE, db::USER_DB_BUSY_TIMEOUT_MS);
    int version = CurrentVersion(db);
    if (version < 2) {
        RunStep(db, 2, {"ALTER TABLE History ADD COLUMN pages TEXT"});
        version = CurrentVersion(db);
    }
    if (version == 2) {
        // The copy goes by column position and needs eight columns in History. With seven the
        // INSERT fails and RunStep stops before the DROP, so History keeps its rows and the step
        // to version 4 adds the notes column to it.
        RunStep(db, 3,
                {"CREATE TABLE IF NOT EXISTS temp_table (id INTEGER PRIMARY KEY AUTOINCREMENT, keywords text NOT NULL, "
                 "total INTEGER NOT NULL, code VARCHAR(200) NOT NULL, read TEXT NOT NULL, skimmed TEXT NOT NULL, "
                 "pages TEXT, notes TEXT)",
                 "INSERT INTO temp_table SELECT * FROM History", "DROP TABLE History",
                 "ALTER TABLE temp_table RENAME TO History"});
        version = CurrentVersion(db);
    }
    if (version == 3) {
        RunStep(db, 4, {"ALTER TABLE History ADD COLUMN notes TEXT"});
        version = CurrentVersion(db);
    }
    if (version == 4) {
        RunStep(db, 5,
                {"ALTER TABLE SearchAndCompareHistory ADD COLUMN count1 INTEGER",
                 "ALTER TABLE SearchAndCompareHistory ADD COLUMN count2 INTEGER"});
    }
}

void UpgradeNoteDatabase(const fs::path& database) {
    SQLite::Database db(database.string(), SQLite::OPEN_READWRITE, db::USER_DB_BUSY_TIMEOUT_MS);
    if (CurrentVersion(db) >= NOTE_DB_VERSION) return;
    // A database without notes yet: the object mapper makes the table, and the next call sets
    // the version.
    if (!db::HasTable(db, "Note")) return;
    try {
        SQLite::Transaction transaction(db);
        db.exec(
            "CREATE TABLE IF NOT EXISTS temp_table (id INTEGER PRIMARY KEY AUTOINCREMENT, volume INTEGER NOT NULL, "
            "page INTEGER NOT NULL, code VARCHAR(200) NOT NULL, filename VARCHAR(255) NOT NULL, text TEXT NOT NULL)");
        // Matches columns by position, so Note must have its six columns in the order listed
        // above.
        db.exec("INSERT INTO temp_table SELECT * FROM Note");
        db.exec("DROP TABLE Note");
        db.exec("ALTER TABLE temp_table RENAME TO Note");
        // Set inside the transaction, so that the version rises only with a finished rebuild;
        // otherwise the next call would return early on the old layout.
        db.exec("PRAGMA user_version = " + std::to_string(NOTE_DB_VERSION));
        transaction.commit();
    } catch (const SQLite::Exception& e) {
        // The rebuild is undone as a whole: the notes stay as they were and the next start tries again.
        ReportUncaught("note.sqlite could not be rebuilt, left as it was: " + database.string() + ": " + e.what());
    }
}

void CreateFavDatabase(const fs::path& database, const fs::path& favsDir, const std::vector<std::string>& codes) {
    // Built beside the final file and renamed into place, so that an interrupted conversion leaves
    // no half-filled fav.sqlite behind (which would never be converted again).
    fs::path part = database;
    part += ".part";
    std::error_code ec;
    fs::remove(part, ec);
    {
        // The inner block closes the database before the rename, which Windows can refuse for an
        // open file.
        SQLite::Database db(part.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        SQLite::Transaction transaction(db);
        db.exec("PRAGMA user_version = " + std::to_string(FAV_DB_VERSION));
        for (const auto& code : codes) {
            db.exec(BookmarkTableSql(code));
            fs::path legacy = favsDir / (code + ".fav");
            if (fs::is_regular_file(legacy, ec)) ConvertLegacyFavFile(db, code, legacy);
        }
        transaction.commit();
    }
    fs::rename(part, database);
}

std::vector<db::UnusableDatabase> FindUnusableDatabases(const UserDatabasePaths& paths, int busyTimeoutMs) {
    std::vector<db::UnusableDatabase> found;
    const std::tuple<const fs::path&, db::UserFeature, int> files[] = {
        {paths.dataDb, db::UserFeature::History, DATA_DB_VERSION},
        {paths.noteDb, db::UserFeature::Notes, NOTE_DB_VERSION},
        {paths.favDb, db::UserFeature::Bookmarks, FAV_DB_VERSION},
    };
    for (const auto& [file, feature, newest] : files) {
        std::error_code ec;
        // A missing file is not unusable: UpdateDatabases creates fav.sqlite and passes over the
        // other two.
        if (file.empty() || !fs::exists(file, ec)) continue;
        std::string reason;
        try {
            SQLite::Database db(file.string(), SQLite::OPEN_READWRITE, busyTimeoutMs);
            // Reading the schema checks the header; quick_check reads every page once.
            db.execAndGet("SELECT count(*) FROM sqlite_master");
            std::string check = db.execAndGet("PRAGMA quick_check(1)").getString();
            int version = CurrentVersion(db);
            if (check != "ok") {
                reason = "ไฟล์เสียหาย (" + check + ")";
            } else if (version > newest) {
                reason = "ไฟล์มาจากโปรแกรมรุ่นที่ใหม่กว่า (รุ่น " + std::to_string(version) + ")";
            } else {
                // Another program in the middle of writing holds the write lock past the wait.
                db.exec("BEGIN IMMEDIATE");
                db.exec("ROLLBACK");
            }
        } catch (const SQLite::Exception& e) {
            // The low byte is the primary code: the extended code 517, SQLITE_BUSY_SNAPSHOT, gives
            // 5, which is SQLITE_BUSY.
            int code = e.getErrorCode() & 0xff;
            if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
                reason = "ไฟล์ถูกโปรแกรมอื่นใช้งานอยู่ (" + std::string(e.what()) + ")";
            else
                reason = "อ่านไฟล์ไม่ได้ (" + std::string(e.what()) + ")";
        }
        if (!reason.empty()) found.push_back({file, feature, reason});
    }
    return found;
}

void UpdateDatabases(const UserDatabasePaths& paths) {
    std::error_code ec;
    // A file that this run found unusable is left alone.
    auto usable = [](const fs::path& file) { return !db::FindUnusable(file); };
    const bool hasData = fs::exists(paths.dataDb, ec) && usable(paths.dataDb);
    const bool hasNote = fs::exists(paths.noteDb, ec) && usable(paths.noteDb);
    // Unlike the two flags above, this one ignores usability: a damaged fav.sqlite must count as
    // present, or CreateFavDatabase would rename a new file over it.
    const bool hasFav = fs::exists(paths.favDb, ec);
    // Every file is checked before any is changed.
    if (hasData) CheckKnownVersion(paths.dataDb, DATA_DB_VERSION);
    if (hasNote) CheckKnownVersion(paths.noteDb, NOTE_DB_VERSION);
    if (hasFav && usable(paths.favDb)) CheckKnownVersion(paths.favDb, FAV_DB_VERSION);
    if (hasData) UpgradeDataDatabase(paths.dataDb);
    if (hasNote) UpgradeNoteDatabase(paths.noteDb);
    if (!hasFav) CreateFavDatabase(paths.favDb, paths.favsDir, paths.codes);
}

void UpdateDatabases(const UserDataPaths& paths) {
    UpdateDatabases(UserDatabasePaths{paths.historyDb, paths.noteDb, paths.favDb, paths.bookmarksDir, CODES});
}

// Errors end the walk instead of throwing, so the list may cover only part of the tree.
std::vector<fs::path> GetFilePaths(const fs::path& directory) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (directory.empty() || !fs::is_directory(directory, ec)) return files;
    fs::recursive_directory_iterator it(directory, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec))
        if (!it->is_directory(ec)) files.push_back(it->path());
    return files;
}

// The mirror is built from baseDir without its root, because joining an absolute path would
// replace virtualStore: C:\Program Files\App becomes Program Files\App below the store.
void CleanVirtualStore(const fs::path& virtualStore, const std::string& appName, const fs::path& baseDir) {
    if (virtualStore.empty()) return;
    // Only the store's mirror of the program folder and folders named after the application:
    // a bare folder name such as "bin" would match other programs' files.
    fs::path mirror = baseDir.empty() ? fs::path() : virtualStore / baseDir.relative_path();
    // The list is complete before the first removal, so deleting files cannot disturb the walk.
    for (const auto& file : GetFilePaths(virtualStore)) {
        fs::path folders = file.lexically_relative(virtualStore).parent_path();
        bool named = std::any_of(folders.begin(), folders.end(), [&](const fs::path& part) { return part == appName; });
        bool inMirror = !mirror.empty() && IsSameOrInside(file, mirror);
        std::error_code ec;
        if (named || inMirror) fs::remove(file, ec);
    }
}

// Compares whole path components, not text, so /data/ab does not count as inside /data/a.
bool IsSameOrInside(const fs::path& inner, const fs::path& outer) {
    std::error_code ec;
    // weakly_canonical resolves links and accepts a tail that does not exist yet, such as a new
    // target folder. If it fails, the path is only normalised as text.
    fs::path in = fs::weakly_canonical(fs::absolute(inner), ec);
    if (ec) in = fs::absolute(inner).lexically_normal();
    fs::path out = fs::weakly_canonical(fs::absolute(outer), ec);
    if (ec) out = fs::absolute(outer).lexically_normal();
    auto i = in.begin();
    for (auto o = out.begin(); o != out.end(); ++o, ++i) {
        // An outer path of /data/a/ splits into /, data, a and an empty last part, which inner
        // need not have.
        if (o->empty() && std::next(o) == out.end()) break;  // a trailing separator
        if (i == in.end() || *i != *o) return false;
    }
    return true;
}

void MoveOldUserData(const UserDataPaths& paths, const fs::path& baseDir) {
    CleanVirtualStore(paths.virtualStore, APP_NAME, baseDir);
    std::error_code ec;
    if (fs::exists(paths.importedMarkFile, ec) || !fs::is_directory(paths.oldDataDir, ec)) return;
    // A data directory chosen at (or inside, or around) the legacy folder holds that data already.
    if (!IsSameOrInside(paths.root, paths.oldDataDir) && !IsSameOrInside(paths.oldDataDir, paths.root)) {
        for (const auto& entry : fs::directory_iterator(paths.oldDataDir, ec)) {
            fs::path target = paths.root / entry.path().filename();
            if (db::FindUnusable(target)) continue;  // left untouched in this run
            std::error_code copyError;
            if (entry.is_directory(copyError)) {
                // A folder left by an interrupted earlier copy is merged.
                fs::copy(entry.path(), target, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                         copyError);
            } else {
                fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing, copyError);
            }
            if (copyError)
                ReportUncaught("legacy data not copied: " + entry.path().string() + ": " + copyError.message());
        }
    }
    // Written after the copy, so that an interrupted copy is repeated, and before the upgrade, so
    // that an exception there does not make the next call copy legacy files over upgraded ones.
    // Entries that failed to copy do not hold it back.
    WriteFileAtomically(paths.importedMarkFile, "");
    UpdateDatabases(paths);
}

void CopyDataTree(const fs::path& from, const fs::path& to) {
    // Copying into the source's own tree would make the walk below meet its own output.
    if (IsSameOrInside(to, from)) throw std::runtime_error("ตำแหน่งใหม่อยู่ภายในตำแหน่งเก็บข้อมูลเดิม: " + to.string());
    fs::create_directories(to);
    // A folder is visited before its contents, so its target exists when the files arrive. The
    // first error throws and leaves what was already copied in place.
    for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator(); ++it) {
        fs::path target = to / it->path().lexically_relative(from);
        if (it->is_directory())
            fs::create_directories(target);
        else if (it->is_regular_file())
            fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing);
    }
}

}  // namespace pv
