/*
 * Writes a data directory into one zip archive and brings archives back into a data directory. An
 * export lists the files, copies each database through SQLite into a work folder and adds the
 * others directly. A desktop import plans every member before unpacking, reads the databases, then
 * gathers its changes on an ImportStage that is committed at the end. The merges add what the
 * destination lacks and translate archive ids to destination ids where rows refer to each other.
 * Cancelling and fatal errors travel as BackupError; trouble with a single note or with the
 * bookmarks goes into the summary and the import continues.
 */
#include "backup/backup_archive.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <system_error>
#include <tuple>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include "annotations/marks.h"
#include "annotations/notes.h"
#include "backup/folder_lock.h"
#include "backup/import_stage.h"
#include "backup/phone_import.h"
#include "backup/staged_annotations.h"
#include "backup/zip_archive.h"
#include "catalogue/constants.h"
#include "compare/compare_history.h"
#include "errors/uncaught.h"
#include "search/history.h"
#include "utils/bookmarks.h"
#include "utils/file_io.h"
#include "utils/json_depth.h"
#include "utils/user_databases.h"
#include "utils/utf8.h"

namespace pv::backup {

namespace fs = std::filesystem;
using Kind = BackupError::Kind;

namespace {

constexpr const char* ACCOUNT_FILE = "account.cfg";
constexpr const char* IMPORTED_MARK_NAME = "imported_old_user_data";
constexpr int BUSY_TIMEOUT_MS = 5000;
// The databases an import merges row by row. Other top-level .sqlite members get no target from
// TopLevelTarget and are skipped.
const std::set<std::string> MERGED_DATABASES = {"data.sqlite", "note.sqlite", "fav.sqlite"};

bool EndsWith(const std::string& text, const std::string& tail) {
    // The size test comes first; without it the subtraction would wrap around for a text shorter
    // than the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The rollback journal and write-ahead files of a database: they belong to the database beside
// them; one restored from elsewhere would be replayed into it.
bool IsDatabaseCompanion(const std::string& name) {
    return EndsWith(name, "-journal") || EndsWith(name, "-wal") || EndsWith(name, "-shm");
}

std::string Ending(const fs::path& file) {
    std::string text = file.string();
    auto dot = text.rfind('.');
    if (dot == std::string::npos) return {};
    std::string ending = text.substr(dot + 1);
    // The cast matters: std::tolower is undefined for negative values, which a plain char gives
    // for bytes of non-ASCII names.
    std::transform(ending.begin(), ending.end(), ending.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ending;
}

// For trouble the import survives: it is logged and listed in the summary. What must stop the
// import is thrown as BackupError instead.
void Problem(ImportSummary& summary, const std::string& what) {
    ReportUncaught(what);
    summary.problems.push_back(what);
}

// A database of an archive: read only, and its schema is not trusted, so that functions named in
// its views, triggers or column definitions are not run while we read it.
SQLite::Database OpenReadOnly(const fs::path& file) {
    SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
    sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    return db;
}

// Creates the file when it is missing, so a caller that needs to know whether the database is new
// must look before calling. The timeout makes a write wait for another connection's lock instead
// of failing at once.
SQLite::Database OpenWritable(const fs::path& file) {
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.setBusyTimeout(BUSY_TIMEOUT_MS);
    return db;
}

bool HasTable(SQLite::Database& db, const std::string& table) {
    // The type condition leaves out views, so a view that carries an expected table name is
    // treated as a missing table.
    SQLite::Statement q(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    q.bind(1, table);
    return q.executeStep();
}

std::set<std::string> ColumnsOf(SQLite::Database& db, const std::string& table) {
    std::set<std::string> columns;
    SQLite::Statement q(db, "SELECT name FROM pragma_table_info(?)");
    q.bind(1, table);
    while (q.executeStep()) columns.insert(q.getColumn(0).getString());
    return columns;
}

std::string QuoteIdentifier(const std::string& name) {
    std::string out = "\"";
    // A quote inside the name is doubled, as SQL asks: a"b becomes "a""b".
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// A database of the archive must open and list its schema, or the archive is not ours.
void CheckReadable(const fs::path& file, const std::string& name) {
    try {
        auto db = OpenReadOnly(file);
        // SQLite opens a file without reading it, so opening alone would accept anything. This
        // query forces the header and the schema to be read.
        db.execAndGet("SELECT count(*) FROM sqlite_master");
    } catch (const std::exception& e) {
        throw BackupError(Kind::NotABackup, "the archive's " + name + " cannot be read: " + e.what());
    }
}

// data.sqlite with the tables this program writes into; a new file gets the current layout
// version, so that the start's upgrades leave it alone.
void PrepareDataDb(const fs::path& dataDb) {
    std::error_code ec;
    // Looked up before CreateMissingTables, after which the file exists and a new database could
    // no longer be told from an old one.
    bool fresh = !fs::exists(dataDb, ec);
    db::CreateMissingTables(dataDb, {search::HistoryEntity(), compare::SearchAndCompareHistoryEntity(),
                                     compare::SearchAndCompareHistoryReadItemEntity()});
    if (fresh) OpenWritable(dataDb).exec("PRAGMA user_version = " + std::to_string(DATA_DB_VERSION));
}

// Keywords and code together identify a search; the other fields of a repeated entry are ignored.
// The find and the insert belong in one transaction, which the caller opens.
bool InsertHistoryIfAbsent(SQLite::Database& db, const HistoryEntry& e) {
    SQLite::Statement find(db, "SELECT 1 FROM History WHERE keywords = ? AND code = ? LIMIT 1");
    find.bind(1, e.keywords);
    find.bind(2, e.code);
    if (find.executeStep()) return false;
    SQLite::Statement insert(db,
                             "INSERT INTO History (keywords, total, code, read, skimmed, pages, notes) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, e.keywords);
    insert.bind(2, e.total);
    insert.bind(3, e.code);
    insert.bind(4, e.read);
    insert.bind(5, e.skimmed);
    insert.bind(6, e.pages);
    insert.bind(7, e.notes);
    insert.exec();
    return true;
}

// The History rows of an archive's data.sqlite, of whichever layout it has.
std::vector<HistoryEntry> ReadHistory(const fs::path& source) {
    std::vector<HistoryEntry> entries;
    auto db = OpenReadOnly(source);
    if (!HasTable(db, "History")) return entries;
    auto have = ColumnsOf(db, "History");
    // The order fixes the column numbers read below. A column the archive lacks is selected as
    // NULL under the same number and reads as an empty text or 0, so without "notes" the list ends
    // in "pages", NULL.
    const char* names[] = {"keywords", "total", "code", "read", "skimmed", "pages", "notes"};
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < std::size(names); ++i)
        sql += std::string(i ? ", " : "") + (have.count(names[i]) ? QuoteIdentifier(names[i]) : "NULL");
    SQLite::Statement q(db, sql + " FROM History ORDER BY id");
    while (q.executeStep()) {
        HistoryEntry e;
        e.keywords = q.getColumn(0).getString();
        e.total = q.getColumn(1).getInt();
        e.code = q.getColumn(2).getString();
        e.read = q.getColumn(3).getString();
        e.skimmed = q.getColumn(4).getString();
        e.pages = q.getColumn(5).getString();
        e.notes = q.getColumn(6).getString();
        entries.push_back(std::move(e));
    }
    return entries;
}

// A prefix test, so temporary files such as "account.cfg.tmp" count as account files too.
bool IsAccountFile(const std::string& name) { return name.rfind(ACCOUNT_FILE, 0) == 0; }

// The folders of a data directory that an archive's files are unpacked into; "databases" holds
// patched edition databases, which are not used.
const std::set<std::string> UNPACKED_FOLDERS = {NOTES_DIR, MARKS_DIR, CONFIG_DIR, BOOKMARKS_DIR};

// Names the program keeps as files: a member whose path has one of them as a folder would block
// that file for good.
bool NamesAFile(const std::string& name) {
    static const char* endings[] = {".sqlite", ".cfg", ".json", ".xml", ".fav", ".log", ".pvz"};
    for (const char* ending : endings)
        if (EndsWith(name, ending)) return true;
    return IsAccountFile(name) || name == IMPORTED_MARK_NAME || name == DATA_PATH_CFG || name == "skip_version";
}

bool IsMarkFile(const fs::path& relative) {
    auto parts = std::vector<fs::path>(relative.begin(), relative.end());
    // Exactly three parts: the marks folder, an edition code and a name of the form
    // "01-0023.json". Any other file below the marks folder is replaced on import instead of
    // merged.
    return parts.size() == 3 && parts[0] == MARKS_DIR && notes::IsSafeCode(parts[1].string()) &&
           marks::ParseMarkFileName(parts[2].string());
}

std::optional<notes::NotePlace> NotePage(const fs::path& relative) {
    auto parts = std::vector<fs::path>(relative.begin(), relative.end());
    // The part count is tested here because ParseNoteFilePath looks at the last two parts alone
    // and would accept a deeper path.
    if (parts.size() != 3 || parts[0] != NOTES_DIR) return std::nullopt;
    return notes::ParseNoteFilePath(relative);
}

bool SameContent(const fs::path& file, const std::optional<std::string>& content) {
    std::error_code ec;
    // Comparing sizes first avoids reading a file that must differ. If the size cannot be read,
    // file_size returns the largest value, which matches no content.
    if (!content || fs::file_size(file, ec) != content->size()) return false;
    return ReadFileIfExists(file) == content;
}

std::string TrimBlanks(const std::string& text) {
    auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

// What an archive member becomes in the data directory.
struct MemberPlan {
    // Skip is the default, so each early return in PlanMember leaves the member out of the import.
    enum class Use { Skip, Database, File, Manifest } use = Use::Skip;
    fs::path target;  // relative to the data directory, or the database's name
    // Set when a top-level member is stored under another path than its own name; the summary
    // counts these.
    bool tidied = false;
};

// Decides a member's fate from its path alone and writes nothing, so that a refused archive leaves
// no trace. The folder test comes before the skip rules, so a folder in a file's place refuses the
// archive even when the member itself would be skipped.
MemberPlan PlanMember(const ZipMember& member) {
    MemberPlan plan;
    if (member.directory || member.symlink || !member.path) return plan;
    const fs::path& relative = *member.path;
    std::vector<std::string> parts;
    for (const auto& part : relative) parts.push_back(part.string());
    // A folder where the program keeps a file (config/account.cfg/x, databases/thai.sqlite/x)
    // would block that file for good: such an archive is not one of ours.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        if (NamesAFile(parts[i]) || IsTransferFolderName(parts[i]))
            throw BackupError(Kind::NotABackup, "the member " + member.name + " would make a folder named " + parts[i] +
                                                    ", where a file belongs; nothing imported");
    const std::string& name = parts.back();
    // Tested on the last path part, so an account file, a journal or a partial file is skipped in
    // whichever folder it lies.
    if (IsAccountFile(name) || IsDatabaseCompanion(name) || EndsWith(name, ".import-part")) return plan;
    if (parts.size() == 1) {
        if (name == BACKUP_MANIFEST) {
            plan.use = MemberPlan::Use::Manifest;
        } else if (MERGED_DATABASES.count(name)) {
            plan.use = MemberPlan::Use::Database;
            // The bare database name; the import uses it as the key of its database map, not as a
            // path.
            plan.target = name;
        } else if (auto target = TopLevelTarget(name)) {
            plan.use = MemberPlan::Use::File;
            plan.target = *target;
            // A bookmark file moves into the bookmarks folder and so counts as tidied, while the
            // marker of an earlier import keeps its place and does not.
            plan.tidied = *target != name;
        }
        return plan;
    }
    // Members in other folders are passed over without an error.
    if (!UNPACKED_FOLDERS.count(parts.front())) return plan;
    plan.use = MemberPlan::Use::File;
    plan.target = relative;
    return plan;
}

// Everything the archive's note.sqlite says, read before anything is merged.
std::vector<notes::NoteRow> ReadNoteRows(const fs::path& source) {
    std::vector<notes::NoteRow> rows;
    auto db = OpenReadOnly(source);
    if (!HasTable(db, "Note")) return rows;
    // The id and the file name are left out: both belong to the place the archive came from. The
    // order by id lets texts of one page be appended in the order they were stored.
    SQLite::Statement q(db, "SELECT volume, page, code, text FROM Note ORDER BY id");
    while (q.executeStep()) {
        notes::NoteRow row;
        row.volume = q.getColumn(0).getInt();
        row.page = q.getColumn(1).getInt();
        row.code = q.getColumn(2).getString();
        row.text = q.getColumn(3).getString();
        rows.push_back(std::move(row));
    }
    return rows;
}

// Declared ahead for ImportPCDataUnchecked; the definitions stand in a later unnamed namespace
// block, which is the same namespace within one source file.
std::pair<int, int> MergeCompareHistory(const fs::path& source, const fs::path& destination,
                                        const TransferProgress* progress);
int MergeFavorites(const fs::path& source, const fs::path& destination, const TransferProgress* progress);

// Adds the rows whose keywords and code the destination lacks, in one transaction.
int MergeHistory(const std::vector<HistoryEntry>& entries, const fs::path& dataDb, const TransferProgress& progress) {
    // Must run first: the statements below need the History table, which a new or older database
    // may lack.
    PrepareDataDb(dataDb);
    auto db = OpenWritable(dataDb);
    SQLite::Transaction transaction(db);
    // Loaded once, so each entry costs a set lookup instead of a query. New keys join the set as
    // they are added, so an entry repeated inside the archive is inserted once.
    std::set<std::pair<std::string, std::string>> have;
    {
        SQLite::Statement q(db, "SELECT keywords, code FROM History");
        while (q.executeStep()) have.emplace(q.getColumn(0).getString(), q.getColumn(1).getString());
    }
    SQLite::Statement insert(db,
                             "INSERT INTO History (keywords, total, code, read, skimmed, pages, notes) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?)");
    int added = 0, seen = 0;
    for (const auto& e : entries) {
        // A cancel throws from here, and the open transaction then rolls back the rows added so
        // far.
        if (++seen % 4096 == 0) progress.CheckCancel();
        if (!have.emplace(e.keywords, e.code).second) continue;
        insert.bind(1, e.keywords);
        insert.bind(2, e.total);
        insert.bind(3, e.code);
        insert.bind(4, e.read);
        insert.bind(5, e.skimmed);
        insert.bind(6, e.pages);
        insert.bind(7, e.notes);
        insert.exec();
        // An executed statement has to be reset before values can be bound to it again.
        insert.reset();
        ++added;
    }
    transaction.commit();
    return added;
}

// Runs the whole desktop import: plan, limits, unpacking, plain files, note rows, databases,
// commit. Exceptions other than BackupError leave it as they are; ImportPCData wraps them.
void ImportPCDataUnchecked(const fs::path& archive, const fs::path& dataDir, ImportSummary& summary,
                           const TransferProgress& progress) {
    summary.kind = "desktop";
    ZipReader zip(archive);
    // What each member becomes; an archive that would plant a folder where a file belongs is
    // refused here, before anything is written.
    std::vector<std::pair<const ZipMember*, MemberPlan>> wanted;
    bool manifest = false;
    for (const auto& member : zip.Members()) {
        MemberPlan plan = PlanMember(member);
        if (plan.use == MemberPlan::Use::Manifest) manifest = true;
        if (plan.use == MemberPlan::Use::Database || plan.use == MemberPlan::Use::File)
            wanted.emplace_back(&member, std::move(plan));
    }
    // The manifest is not a wanted member, so the archive of an empty folder, which holds the
    // manifest alone, ends here too and gets a message of its own.
    if (wanted.empty())
        throw BackupError(Kind::NotABackup,
                          manifest ? archive.string() +
                                         " is a backup of an empty data folder: there is nothing in it "
                                         "to import"
                                   : archive.string() + " holds no file of a data folder; nothing imported");
    std::vector<const ZipMember*> members;
    for (const auto& [member, plan] : wanted) members.push_back(member);
    // Just the wanted members are measured, and before the first is unpacked.
    zip.CheckLimits(members);

    // Everything is unpacked and read first; the data directory changes only at the commit.
    ImportStage stage(dataDir);
    const fs::path unpacked = stage.UnpackDir();
    std::map<fs::path, fs::path> files;  // relative target -> unpacked file
    std::map<std::string, fs::path> databases;
    std::size_t done = 0;
    for (const auto& [member, plan] : wanted) {
        progress.CheckCancel();
        // Unpacked under a running number, so the member's name has no part in the path, and two
        // members cannot overwrite each other here. A later member with the same target wins in
        // the maps below.
        fs::path file = unpacked / std::to_string(done);
        zip.Extract(*member, file);
        if (plan.use == MemberPlan::Use::Database)
            databases[plan.target.string()] = file;
        else
            files[plan.target] = file;
        if (plan.tidied) ++summary.tidied;
        // Unpacking takes the first 30 percent: the second of three members reports 30 * 2 / 3 =
        // 20. The increment also gives the next member its file number.
        progress.Report(int(30 * ++done / wanted.size()));
    }
    // Each database is opened before any merge, so one broken database refuses the archive as a
    // whole.
    for (const auto& [name, file] : databases) CheckReadable(file, name);
    std::vector<HistoryEntry> history;
    std::vector<notes::NoteRow> noteRows;
    // These two are read in full now, so that a table that cannot be read refuses the archive
    // before any change is staged. The compare history and the bookmarks are read later, by their
    // merges.
    try {
        if (databases.count("data.sqlite")) history = ReadHistory(databases["data.sqlite"]);
        if (databases.count("note.sqlite")) noteRows = ReadNoteRows(databases["note.sqlite"]);
    } catch (const std::exception& e) {
        throw BackupError(Kind::NotABackup, std::string("the archive's databases cannot be read: ") + e.what());
    }
    progress.Report(35);

    // Plain files: a note or mark file that exists here with other content is merged, every
    // other file replaces the one of the same name.
    StagedAnnotations annotations(stage, [&](const std::string& what) { Problem(summary, what); });
    for (const auto& [relative, file] : files) {
        progress.CheckCancel();
        // The cases go from cheap to costly: a new file is taken over, an equal one is left alone,
        // and merging is for notes and marks that differ.
        if (!stage.Exists(relative)) {
            stage.Move(relative, file);
            ++summary.files;
            continue;
        }
        if (SameContent(file, stage.Read(relative))) continue;
        if (auto page = NotePage(relative)) {
            // One damaged note costs that note alone: the local one stays, the problem is recorded
            // and the loop continues.
            try {
                std::string text = notes::NotePlainText(ReadWholeFile(file));
                if (annotations.AppendNote(page->volume, page->page, page->code, text)) ++summary.notes;
            } catch (const std::exception& e) {
                Problem(summary,
                        "note " + (dataDir / relative).string() + " kept, the archive's not merged: " + e.what());
            }
            continue;
        }
        if (IsMarkFile(relative)) {
            summary.marks += annotations.MergeMarkFile(relative, ReadWholeFile(file));
            continue;
        }
        // Reached for settings, bookmark files and others without a merge rule: the archive's
        // version wins.
        stage.Move(relative, file);
        ++summary.files;
    }
    progress.Report(45);

    // The archive's Note rows, appended to the page notes. A row whose text the page's note file
    // holds already changes no file; the page gets its Note row when it has none.
    std::size_t rowCount = 0;
    for (const auto& row : noteRows) {
        if (++rowCount % 1024 == 0) progress.CheckCancel();
        // The ranges match the two-digit volume and four-digit page of a note file name. The code
        // is tested before it becomes a folder name in the path below.
        if (row.text.empty() || row.volume < 1 || row.volume > 99 || row.page < 1 || row.page > 9999 ||
            !notes::IsSafeCode(row.code))
            continue;
        auto current = stage.Read(notes::NoteFilePath(NOTES_DIR, row.code, row.volume, row.page));
        bool holds = false;
        if (current) {
            try {
                // Both sides are trimmed because extracted note text ends each paragraph with a
                // line break that the row's text may lack: "a\n" holds "a".
                holds = TrimBlanks(notes::NotePlainText(*current)).find(TrimBlanks(NoteSafeText(row.text))) !=
                        std::string::npos;
            } catch (const std::exception&) {
                // AppendNote reports the damaged file.
            }
        }
        if (holds)
            annotations.MirrorNote(row.volume, row.page, row.code);
        else if (annotations.AppendNote(row.volume, row.page, row.code, row.text))
            ++summary.notes;
    }
    annotations.Flush();
    progress.Report(55);

    if (databases.count("data.sqlite")) {
        const fs::path dataDb = stage.Database("data.sqlite", DATA_DB_VERSION);
        // The rows were read from the archive before; the compare history below is read from the
        // archive's database during its merge. Both write to the same staged database.
        summary.history += MergeHistory(history, dataDb, progress);
        progress.Report(65);
        auto [entriesAdded, cellsAdded] = MergeCompareHistory(databases["data.sqlite"], dataDb, &progress);
        summary.compareEntries += entriesAdded;
        summary.compareReadItems += cellsAdded;
        // A database that gains nothing stays as it is, byte for byte.
        if (summary.history + entriesAdded + cellsAdded == 0) stage.DiscardDatabase("data.sqlite");
    }
    progress.Report(75);
    if (databases.count("fav.sqlite")) {
        const fs::path favDb = stage.Database("fav.sqlite", FAV_DB_VERSION);
        try {
            int added = MergeFavorites(databases["fav.sqlite"], favDb, &progress);
            summary.bookmarks += added;
            if (added == 0) stage.DiscardDatabase("fav.sqlite");
        } catch (const BackupError& e) {
            // A cancel must end the whole import. Other bookmark failures drop the staged
            // fav.sqlite and are recorded, so that notes, marks and history still arrive.
            if (e.kind() == Kind::Cancelled) throw;
            stage.DiscardDatabase("fav.sqlite");
            Problem(summary, std::string("bookmarks not imported: ") + e.what());
        } catch (const std::exception& e) {
            stage.DiscardDatabase("fav.sqlite");
            Problem(summary, std::string("bookmarks not imported: ") + e.what());
        }
    }
    progress.Report(95);
    // The last chance to cancel; once the commit starts, the flag is not looked at here again.
    progress.CheckCancel();
    stage.Commit();
    progress.Report(100);
}

// Members an export leaves out: the account token (and its temporary files), the location
// file, journals, the folders of running imports and exports, files of older imports.
bool ExportsFile(const std::string& name, bool topLevel) {
    if (IsAccountFile(name) || IsDatabaseCompanion(name) || EndsWith(name, ".import-part")) return false;
    // These names are special at the top level alone; the same name inside a folder is an ordinary
    // file and is archived.
    if (topLevel && (name == DATA_PATH_CFG || name == BACKUP_MANIFEST || IsTransferFolderName(name))) return false;
    return true;
}

// A copy of a database through SQLite's backup API: a consistent state even while another
// process writes or after a crash left a journal; the copy is checked before it is archived.
void CopyDatabase(const fs::path& live, const fs::path& copy) {
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    // Empty means that nothing has failed so far. Each step records its reason here instead of
    // throwing, so that both connections are closed before the one throw at the end.
    std::string why;
    // Read-write, so that a journal left by a crash is rolled back rather than copied around.
    int rc = sqlite3_open_v2(live.c_str(), &source, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a connection even when it fails, and that one must be
        // closed before the second attempt. Reading alone may still work where writing is refused.
        sqlite3_close_v2(source);
        source = nullptr;
        rc = sqlite3_open_v2(live.c_str(), &source, SQLITE_OPEN_READONLY, nullptr);
    }
    if (rc == SQLITE_OK) sqlite3_busy_timeout(source, BUSY_TIMEOUT_MS);
    if (rc == SQLITE_OK)
        rc = sqlite3_open_v2(copy.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
        if (!backup) {
            // When the backup cannot start, SQLite leaves the error in the target connection.
            why = sqlite3_errmsg(target);
        } else {
            // The argument -1 copies the remaining pages in one step, so success is SQLITE_DONE;
            // SQLITE_OK would mean that pages are left.
            rc = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            if (rc != SQLITE_DONE) why = sqlite3_errstr(rc);
        }
    } else {
        why = sqlite3_errstr(rc);
    }
    if (why.empty()) {
        sqlite3_stmt* check = nullptr;
        // quick_check answers with the single row "ok" or with descriptions of damage. It runs on
        // the copy, so the live database is not held up by the check.
        if (sqlite3_prepare_v2(target, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW) {
            const char* result = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            if (!result || std::string(result) != "ok") why = std::string("damaged: ") + (result ? result : "?");
        } else {
            why = std::string("damaged: ") + sqlite3_errmsg(target);
        }
        sqlite3_finalize(check);
    }
    // Closing a null connection does nothing, so this also serves the paths where an open failed.
    sqlite3_close_v2(target);
    sqlite3_close_v2(source);
    if (!why.empty()) throw BackupError(Kind::Other, live.string() + " cannot be archived: " + why);
}
}  // namespace

// Export -----------------------------------------------------------------------------------------

std::string DefaultBackupName(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    return std::string("backup-") + date + ".pvz";
}

namespace {

// The output of an export must not be one of the files it archives (nor replace one of the
// data directory's files): inside the data directory only a new file, or an earlier archive,
// at its top level is accepted.
void CheckExportTarget(const fs::path& dataDir, const fs::path& output) {
    std::error_code ec;
    // Resolves links and ".." in the part of the path that exists and accepts a file that does not
    // exist yet, so a detour into the data directory is recognised.
    fs::path target = fs::weakly_canonical(fs::absolute(output), ec);
    fs::path folder = fs::weakly_canonical(fs::absolute(dataDir), ec);
    if (!IsSameOrInside(target, folder)) return;
    // Builds the error and leaves the throw to the caller, so each refusal reads as a throw where
    // it happens.
    auto refuse = [&](const std::string& why) {
        return BackupError(Kind::Other, "the backup cannot be written to " + output.string() + ": " + why);
    };
    if (target == folder || target.parent_path() != folder) throw refuse("it is inside the data folder's own files");
    std::string name = target.filename().string();
    // Refused by name even when no such file exists yet, since the archive would then stand where
    // the program expects a file of its own.
    if (!ExportsFile(name, true) || MERGED_DATABASES.count(name) || EndsWith(name, ".sqlite") ||
        name == IMPORTED_MARK_NAME || name == DATA_PATH_CFG)
        throw refuse("that file is one of the data folder's own");
    if (fs::exists(target, ec)) {
        // An existing file may be replaced when it begins with "PK", the first two bytes of a zip
        // file. One that is empty or cannot be read is refused.
        auto head = ReadFileIfExists(target);
        if (fs::is_directory(target, ec) || !head || head->rfind("PK", 0) != 0)
            throw refuse("a file of the data folder that is not a backup is there");
    }
}

}  // namespace

// Checks the target, locks the folder, lists the files and then writes the archive, with databases
// going through checked copies. The list is complete before the archive is opened, so the manifest
// can state the number of members.
ExportSummary WriteBackupZip(const fs::path& dataDir, const fs::path& output, const TransferProgress& progress) {
    std::error_code ec;
    if (!fs::is_directory(dataDir, ec)) throw BackupError(Kind::Other, "no data directory " + dataDir.string());
    CheckExportTarget(dataDir, output);
    const fs::path target = fs::weakly_canonical(fs::absolute(output), ec);
    // An earlier archive at the output path must not go into the new one. The equivalence test
    // finds the same file under another name; the path comparison also works before the output
    // exists.
    auto isOutput = [&](const fs::path& file) {
        std::error_code e;
        if (fs::exists(output, e) && fs::equivalent(file, output, e)) return true;
        return fs::weakly_canonical(file, e) == target;
    };
    DataFolderLock lock(dataDir);
    // The export's own folder in the data directory: database copies, and the name of the
    // archive being written, so that the next start can remove what a killed export left.
    std::string pattern = (dataDir / (std::string(EXPORT_PREFIX) + "XXXXXX")).string();
    // mkdtemp replaces the X characters in place, so `pattern` holds the real folder name
    // afterwards.
    if (!mkdtemp(pattern.data())) throw BackupError(Kind::Other, "cannot write into " + dataDir.string());
    const fs::path work = pattern;
    // Removes the work folder on each way out, exceptions included. It is declared after the lock
    // and so destroyed before it, which keeps the folder locked during the removal.
    struct RemoveWork {
        fs::path folder;
        ~RemoveWork() {
            std::error_code e;
            fs::remove_all(folder, e);
        }
    } removeWork{work};

    ExportSummary summary;
    try {
        WriteFileAtomically(work / "target", fs::absolute(output).string());
        // The files to archive: the top folder's first, then each folder below it; symbolic links
        // are not followed; names that are not UTF-8 cannot be stored and are counted.
        std::vector<std::pair<std::string, fs::path>> entries;
        // A std::function because the lambda calls itself for the folders below.
        std::function<void(const fs::path&, const fs::path&)> walk = [&](const fs::path& folder,
                                                                         const fs::path& relative) {
            std::vector<fs::directory_entry> found;
            for (const auto& entry : fs::directory_iterator(folder)) found.push_back(entry);
            // Directory iteration has no fixed order; sorting gives the same member order for the
            // same files.
            std::sort(found.begin(), found.end(),
                      [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
            std::vector<fs::path> folders;
            for (const auto& entry : found) {
                std::error_code e;
                if (entry.is_symlink(e)) continue;
                std::string name = entry.path().filename().string();
                // Leaves out the work folder made above as well as those of other transfers.
                if (relative.empty() && IsTransferFolderName(name)) continue;
                if (!IsValidUtf8(name)) {
                    ++summary.skipped;
                    ReportUncaught("left out of the backup, its name is not UTF-8: " + entry.path().string());
                    continue;
                }
                if (entry.is_directory(e))
                    folders.push_back(entry.path());
                else if (entry.is_regular_file(e) && ExportsFile(name, relative.empty()) && !isOutput(entry.path()))
                    entries.emplace_back((relative / name).generic_string(), entry.path());
            }
            // Folders wait until the files beside them are listed, which puts the top folder's
            // files first.
            for (const auto& sub : folders) walk(sub, relative / sub.filename());
        };
        walk(dataDir, {});

        ZipWriter zip(output);
        // Written even when there are no entries, which lets an import tell a backup of an empty
        // folder from a foreign zip. The number does not include the manifest itself.
        zip.AddBytes(BACKUP_MANIFEST,
                     nlohmann::json{{"program", APP_NAME}, {"format", 1}, {"members", entries.size()}}.dump());
        std::size_t done = 0;
        for (const auto& [name, file] : entries) {
            progress.CheckCancel();
            // A database may be in use, so it is archived from a checked copy; this holds at any
            // depth, not just for the three merged ones.
            if (EndsWith(name, ".sqlite")) {
                fs::path copy = work / std::to_string(done);
                CopyDatabase(file, copy);
                zip.AddFile(name, copy);
            } else {
                zip.AddFile(name, file);
            }
            ++summary.members;
            // Adding files fills the first half: three entries report 16, 33 and 50. The jump to
            // 100 comes after the archive is closed.
            progress.Report(int(50 * ++done / std::max<std::size_t>(entries.size(), 1)));
        }
        progress.CheckCancel();
        zip.Close();
        progress.Report(100);
    } catch (const BackupError&) {
        // Passed on unchanged, so that its kind survives; a cancel would otherwise turn into an
        // ordinary failure.
        throw;
    } catch (const std::exception& e) {
        throw BackupError(Kind::Other, std::string("backup not written: ") + e.what());
    }
    summary.bytes = fs::file_size(output, ec);
    return summary;
}

void BuildBackupZip(const fs::path& dataDir, const fs::path& output) { WriteBackupZip(dataDir, output); }

// Desktop import --------------------------------------------------------------------------------

void ImportPCData(const fs::path& archive, const fs::path& dataDir, ImportSummary& summary,
                  const TransferProgress& progress) {
    try {
        ImportPCDataUnchecked(archive, dataDir, summary, progress);
    } catch (const BackupError&) {
        // Keeps the kind, by which callers tell a cancel or a foreign archive from other failures.
        throw;
    } catch (const std::exception& e) {
        throw BackupError(Kind::Other, "import of " + archive.string() + " stopped: " + e.what());
    }
}

void ImportPCData(const fs::path& archive, const fs::path& dataDir) {
    // The summary is dropped here, so problems of this import can be found in the log alone.
    ImportSummary summary;
    ImportPCData(archive, dataDir, summary);
}

namespace {
// Whether an archive is one of ours: it carries the manifest, holds more than one member (as
// every older one did), or its one member is a file of a data directory (an older export of a
// folder holding one file).
bool IsDesktopArchive(const ZipReader& zip) {
    const auto& members = zip.Members();
    // The manifest settles it at once; the rules below are for archives without one.
    for (const auto& member : members)
        if (member.name == BACKUP_MANIFEST) return true;
    if (members.size() > 1) return true;
    if (members.empty() || !members.front().path) return false;
    const fs::path& path = *members.front().path;
    std::string first = path.begin()->string();
    // A single member must be a merged database at the top level, or lie inside one of the
    // unpacked folders; a bare file with a folder's name does not count.
    return MERGED_DATABASES.count(path.string()) ||
           (path.begin() != path.end() && std::next(path.begin()) != path.end() && UNPACKED_FOLDERS.count(first));
}
}  // namespace

// The lower-cased ending picks the importer; for a zip, the content then decides between desktop
// and phone. Another ending imports nothing and returns an empty summary.
ImportSummary ImportBackupFile(const fs::path& file, const fs::path& dataDir, const TransferProgress& progress) {
    ImportSummary summary;
    std::string ending = Ending(file);
    // Our archives are zip files: one renamed to that ending is still ours.
    if (ending == "pvz" || ending == "zip") {
        // The reader is a temporary, gone before the chosen importer opens the file itself.
        bool desktop = IsDesktopArchive(ZipReader(file));
        if (desktop)
            ImportPCData(file, dataDir, summary, progress);
        else
            ImportIOSData(file, dataDir, summary, progress);
    } else if (ending == "json") {
        ImportIOSData(file, dataDir, summary, progress);
    } else if (ending == "js") {
        ImportAndroidData(file, dataDir, summary, progress);
    }
    return summary;
}

// Merges -----------------------------------------------------------------------------------------

bool ImportHistory(const fs::path& dataDb, const HistoryEntry& entry) {
    PrepareDataDb(dataDb);
    auto db = OpenWritable(dataDb);
    // Covers the lookup and the insert; without a commit the destructor rolls back.
    SQLite::Transaction transaction(db);
    bool added = InsertHistoryIfAbsent(db, entry);
    transaction.commit();
    return added;
}

void TransferProgress::CheckCancel() const {
    // A null flag means that the transfer cannot be cancelled. Relaxed order is enough, because
    // the flag announces no other data. The kind Cancelled lets callers tell this from a failure.
    if (cancel && cancel->load(std::memory_order_relaxed)) throw BackupError(Kind::Cancelled, "cancelled");
}

void TransferProgress::Report(int percent) const {
    // Clamped so that a receiver can rely on 0 to 100.
    if (report) report(std::clamp(percent, 0, 100));
}

// Maps a top-level member to its place in the data directory: "a.fav" goes to the bookmarks
// folder, "a.log" to the same folder as "a.cfg", and names without a rule to the config folder.
// The refusals come first, since that last rule would accept them. PlanMember picks out the merged
// databases before it asks here.
std::optional<fs::path> TopLevelTarget(const std::string& name) {
    if (IsAccountFile(name) || IsDatabaseCompanion(name) || EndsWith(name, ".sqlite") || name == DATA_PATH_CFG ||
        IsTransferFolderName(name) || EndsWith(name, ".import-part"))
        return std::nullopt;
    if (name == IMPORTED_MARK_NAME) return fs::path(name);
    if (EndsWith(name, ".fav")) return fs::path(BOOKMARKS_DIR) / name;
    if (EndsWith(name, ".log")) return fs::path(BOOKMARKS_DIR) / (name.substr(0, name.size() - 4) + ".cfg");
    return fs::path(CONFIG_DIR) / name;
}

namespace {

// Reads the archive's entries and cells, then adds what the destination lacks. Ids differ between
// databases, so `mapped` translates them: if archive entry 7 has the same keywords and codes as
// entry 3 here, mapped[7] is 3 and its cell (7, 2, 1) is looked up and stored as (3, 2, 1).
std::pair<int, int> MergeCompareHistory(const fs::path& source, const fs::path& destination,
                                        const TransferProgress* progress) {
    struct Entry {
        long long id = 0;
        std::string keywords1, keywords2, code1, code2;
        // Optional, so that NULL stays apart from 0. Missing counts are stored as NULL again,
        // while a missing total becomes 0 at the insert.
        std::optional<long long> total, count1, count2;
    };
    struct Cell {
        long long history = 0, row = 0, col = 0;
    };
    std::vector<Entry> entries;
    std::vector<Cell> cells;
    {
        auto src = OpenReadOnly(source);
        if (HasTable(src, "SearchAndCompareHistory")) {
            auto have = ColumnsOf(src, "SearchAndCompareHistory");
            // An archive of an older layout may lack these columns; NULL in their place keeps the
            // column numbers below valid.
            std::string counts = std::string(have.count("count1") ? "count1" : "NULL") + ", " +
                                 (have.count("count2") ? "count2" : "NULL");
            SQLite::Statement q(src, "SELECT id, keywords1, keywords2, code1, code2, total, " + counts +
                                         " FROM SearchAndCompareHistory ORDER BY id");
            while (q.executeStep()) {
                Entry e;
                e.id = q.getColumn(0).getInt64();
                e.keywords1 = q.getColumn(1).getString();
                e.keywords2 = q.getColumn(2).getString();
                e.code1 = q.getColumn(3).getString();
                e.code2 = q.getColumn(4).getString();
                if (!q.getColumn(5).isNull()) e.total = q.getColumn(5).getInt64();
                if (!q.getColumn(6).isNull()) e.count1 = q.getColumn(6).getInt64();
                if (!q.getColumn(7).isNull()) e.count2 = q.getColumn(7).getInt64();
                entries.push_back(std::move(e));
            }
        }
        if (HasTable(src, "SearchAndCompareHistoryReadItem")) {
            SQLite::Statement q(src,
                                "SELECT history, row, col FROM SearchAndCompareHistoryReadItem "
                                "WHERE history IS NOT NULL ORDER BY id");
            while (q.executeStep())
                cells.push_back({q.getColumn(0).getInt64(), q.getColumn(1).getInt64(), q.getColumn(2).getInt64()});
        }
    }
    PrepareDataDb(destination);
    auto db = OpenWritable(destination);
    // One transaction for entries and cells, so that no entry is stored without its read cells
    // when the merge is cancelled or fails.
    SQLite::Transaction transaction(db);
    // The destination's entries and cells, indexed once: each archive row is one lookup.
    using Key = std::tuple<std::string, std::string, std::string, std::string>;
    std::map<Key, long long> existing;
    {
        SQLite::Statement q(db,
                            "SELECT id, keywords1, keywords2, code1, code2 FROM SearchAndCompareHistory ORDER BY id");
        // emplace keeps the first id of a key, so among equal entries the oldest is the one that
        // archive entries map to.
        while (q.executeStep())
            existing.emplace(Key{q.getColumn(1).getString(), q.getColumn(2).getString(), q.getColumn(3).getString(),
                                 q.getColumn(4).getString()},
                             q.getColumn(0).getInt64());
    }
    std::set<std::tuple<long long, long long, long long>> haveCells;
    {
        SQLite::Statement q(db, "SELECT history, row, col FROM SearchAndCompareHistoryReadItem");
        while (q.executeStep())
            haveCells.emplace(q.getColumn(0).getInt64(), q.getColumn(1).getInt64(), q.getColumn(2).getInt64());
    }
    std::map<long long, long long> mapped;
    int entriesAdded = 0, cellsAdded = 0;
    SQLite::Statement insert(db,
                             "INSERT INTO SearchAndCompareHistory (keywords1, keywords2, code1, code2, total, "
                             "count1, count2) VALUES (?, ?, ?, ?, ?, ?, ?)");
    // A reset keeps earlier bindings, so NULL has to be bound explicitly; otherwise a row would
    // inherit the count of the one before.
    auto bindOptional = [](SQLite::Statement& q, int index, const std::optional<long long>& value) {
        if (value)
            q.bind(index, static_cast<int64_t>(*value));
        else
            q.bind(index);
    };
    std::size_t seen = 0;
    for (const auto& e : entries) {
        if (progress && ++seen % 4096 == 0) progress->CheckCancel();
        Key key{e.keywords1, e.keywords2, e.code1, e.code2};
        auto it = existing.find(key);
        if (it != existing.end()) {
            mapped[e.id] = it->second;
            continue;
        }
        insert.bind(1, e.keywords1);
        insert.bind(2, e.keywords2);
        insert.bind(3, e.code1);
        insert.bind(4, e.code2);
        insert.bind(5, static_cast<int64_t>(e.total.value_or(0)));
        bindOptional(insert, 6, e.count1);
        bindOptional(insert, 7, e.count2);
        insert.exec();
        insert.reset();
        // Read right after the insert on the same connection; a later insert would change it.
        long long id = db.getLastInsertRowid();
        mapped[e.id] = id;
        // An equal entry further on in the archive then maps to this new row instead of adding a
        // second.
        existing.emplace(std::move(key), id);
        ++entriesAdded;
    }
    SQLite::Statement add(db, "INSERT INTO SearchAndCompareHistoryReadItem (history, row, col) VALUES (?, ?, ?)");
    for (const auto& cell : cells) {
        if (progress && ++seen % 4096 == 0) progress->CheckCancel();
        auto it = mapped.find(cell.history);
        // Drops cells whose entry was not in the archive; they would point to nothing here.
        if (it == mapped.end()) continue;
        // The set grows with each cell added, so cells of two archive entries that map to one
        // entry here are not stored twice.
        if (!haveCells.emplace(it->second, cell.row, cell.col).second) continue;
        add.bind(1, static_cast<int64_t>(it->second));
        add.bind(2, static_cast<int64_t>(cell.row));
        add.bind(3, static_cast<int64_t>(cell.col));
        add.exec();
        add.reset();
        ++cellsAdded;
    }
    transaction.commit();
    return {entriesAdded, cellsAdded};
}

// Merges the bookmark trees edition by edition. The walk goes from the root down, because a row's
// twin is sought under the destination's folder, whose id must be known first.
int MergeFavorites(const fs::path& source, const fs::path& destination, const TransferProgress* progress) {
    auto src = OpenReadOnly(source);
    // Only tables named by an edition code are read, each under its quoted name; the archive's
    // own schema text is never run.
    std::vector<std::string> codes;
    {
        SQLite::Statement q(src, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid");
        while (q.executeStep()) {
            std::string name = q.getColumn(0).getString();
            if (name.rfind("sqlite_", 0) == 0 || !notes::IsSafeCode(name)) continue;
            // The name must also be one of the known edition codes; other tables of the archive
            // are ignored.
            if (std::find(CODES.begin(), CODES.end(), name) != CODES.end()) codes.push_back(name);
        }
    }
    std::error_code ec;
    // Asked before OpenWritable, which creates the file.
    bool fresh = !fs::exists(destination, ec);
    auto db = OpenWritable(destination);
    SQLite::Transaction transaction(db);
    if (fresh) db.exec("PRAGMA user_version = " + std::to_string(FAV_DB_VERSION));
    int added = 0;
    std::size_t seen = 0;
    struct Row {
        long long id;
        std::string note;
        long long volume, page;
    };
    for (const auto& code : codes) {
        // A table name cannot be a bound parameter, so it goes into the statements quoted.
        const std::string table = QuoteBookmarkTable(code);
        db.exec(BookmarkTableSql(code));
        // The source's rows by folder, and the destination's rows by what a twin matches on.
        std::map<long long, std::vector<Row>> children;
        {
            SQLite::Statement q(
                src, "SELECT ROWID, note, volume, page, COALESCE(parent_id, 0) FROM " + table + " ORDER BY ROWID");
            while (q.executeStep())
                children[q.getColumn(4).getInt64()].push_back({q.getColumn(0).getInt64(), q.getColumn(1).getString(),
                                                               q.getColumn(2).getInt64(), q.getColumn(3).getInt64()});
        }
        using Key = std::tuple<std::string, long long, long long, long long>;
        // The key includes the parent folder here, so equal bookmarks in different folders stay
        // separate. NULL fields are read as empty text or 0 to match the values read from the
        // source, and the lowest ROWID wins among equals.
        std::map<Key, long long> twins;
        {
            SQLite::Statement q(db,
                                "SELECT ROWID, COALESCE(note, ''), COALESCE(volume, 0), COALESCE(page, 0), "
                                "COALESCE(parent_id, 0) FROM " +
                                    table + " ORDER BY ROWID");
            while (q.executeStep())
                twins.emplace(Key{q.getColumn(1).getString(), q.getColumn(2).getInt64(), q.getColumn(3).getInt64(),
                                  q.getColumn(4).getInt64()},
                              q.getColumn(0).getInt64());
        }
        SQLite::Statement insert(db, "INSERT INTO " + table + " (note, volume, page, parent_id) VALUES (?, ?, ?, ?)");
        // Folder by folder from the top: (source folder, destination folder).
        std::deque<std::pair<long long, long long>> folders = {{0, 0}};
        // Each source row is taken once. The root's 0 is in the set from the start, so a row with
        // that ROWID cannot queue the root again and keep the loop running.
        std::set<long long> handled = {0};
        while (!folders.empty()) {
            auto [from, to] = folders.front();
            folders.pop_front();
            auto rows = children.find(from);
            // An empty folder is finished at this point; it was added when its own row was
            // handled.
            if (rows == children.end()) continue;
            for (const auto& row : rows->second) {
                if (progress && ++seen % 4096 == 0) progress->CheckCancel();
                if (!handled.insert(row.id).second) continue;
                Key key{row.note, row.volume, row.page, to};
                long long id = 0;
                if (auto twin = twins.find(key); twin != twins.end()) {
                    id = twin->second;
                } else {
                    insert.bind(1, row.note);
                    insert.bind(2, static_cast<int64_t>(row.volume));
                    insert.bind(3, static_cast<int64_t>(row.page));
                    insert.bind(4, static_cast<int64_t>(to));
                    insert.exec();
                    insert.reset();
                    id = db.getLastInsertRowid();
                    // A repeated source row in the same folder then finds this one as its twin.
                    twins.emplace(std::move(key), id);
                    ++added;
                }
                // Volume 0 marks a folder, and just these are descended into. A folder that
                // already had a twin is queued too, since it may hold new bookmarks.
                if (row.volume == 0) folders.push_back({row.id, id});
            }
        }
    }
    transaction.commit();
    return added;
}

}  // namespace

// The null progress means that the merge runs to its end without cancel checks.
std::pair<int, int> ImportSearchAndCompareHistory(const fs::path& source, const fs::path& destination) {
    return MergeCompareHistory(source, destination, nullptr);
}

int ImportFavorites(const fs::path& source, const fs::path& destination) {
    return MergeFavorites(source, destination, nullptr);
}

}  // namespace pv::backup
