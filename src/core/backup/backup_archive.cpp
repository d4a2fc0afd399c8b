#include "backup/backup_archive.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <system_error>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include "annotations/marks.h"
#include "annotations/notes.h"
#include "backup/phone_import.h"
#include "backup/zip_archive.h"
#include "catalogue/constants.h"
#include "compare/compare_history.h"
#include "errors/uncaught.h"
#include "search/history.h"
#include "utils/bookmarks.h"
#include "utils/file_io.h"
#include "utils/json_depth.h"
#include "utils/user_databases.h"

namespace pv::backup {

namespace fs = std::filesystem;
using Kind = BackupError::Kind;

namespace {

constexpr const char* ACCOUNT_FILE = "account.cfg";
constexpr const char* IMPORTED_MARK_NAME = "imported_old_user_data";
constexpr int BUSY_TIMEOUT_MS = 5000;
const std::set<std::string> MERGED_DATABASES = {"data.sqlite", "note.sqlite", "fav.sqlite"};

bool EndsWith(const std::string& text, const std::string& tail) {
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
    std::transform(ending.begin(), ending.end(), ending.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ending;
}

void Problem(ImportSummary& summary, const std::string& what) {
    ReportUncaught(what);
    summary.problems.push_back(what);
}

// A folder of its own in the system's temporary folder, removed with the object.
class PrivateTempDir {
public:
    PrivateTempDir() {
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string pattern = (base / "pothivan-import-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw BackupError(Kind::Other, "cannot make a temporary folder in " + base.string());
        path_ = pattern;
    }
    ~PrivateTempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// A database of an archive: read only, and its schema is not trusted, so that functions named in
// its views, triggers or column definitions are not run while we read it.
SQLite::Database OpenReadOnly(const fs::path& file) {
    SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
    sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    return db;
}

SQLite::Database OpenWritable(const fs::path& file) {
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.setBusyTimeout(BUSY_TIMEOUT_MS);
    return db;
}

bool HasTable(SQLite::Database& db, const std::string& table) {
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
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// A database of the archive must open and list its schema, or the archive is not ours.
void CheckReadable(const fs::path& file, const std::string& name) {
    try {
        auto db = OpenReadOnly(file);
        db.execAndGet("SELECT count(*) FROM sqlite_master");
    } catch (const std::exception& e) {
        throw BackupError(Kind::NotABackup, "the archive's " + name + " cannot be read: " + e.what());
    }
}

// data.sqlite with the tables this program writes into; a new file gets the current layout
// version, so that the start's upgrades leave it alone.
void PrepareDataDb(const fs::path& dataDb) {
    std::error_code ec;
    bool fresh = !fs::exists(dataDb, ec);
    db::CreateMissingTables(dataDb, {search::HistoryEntity(), compare::SearchAndCompareHistoryEntity(),
                                     compare::SearchAndCompareHistoryReadItemEntity()});
    if (fresh) OpenWritable(dataDb).exec("PRAGMA user_version = " + std::to_string(DATA_DB_VERSION));
}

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

// Note and mark files of a page that exist on both sides: the local file keeps its content and
// gains what only the archive's has.
std::optional<notes::NotePlace> NotePage(const fs::path& relative) {
    auto parts = std::vector<fs::path>(relative.begin(), relative.end());
    if (parts.size() != 3 || parts[0] != NOTES_DIR) return std::nullopt;
    return notes::ParseNoteFilePath(relative);
}

bool IsMarkFile(const fs::path& relative) {
    auto parts = std::vector<fs::path>(relative.begin(), relative.end());
    return parts.size() == 3 && parts[0] == MARKS_DIR && notes::IsSafeCode(parts[1].string()) &&
           marks::ParseMarkFileName(parts[2].string());
}

int MergeMarkFile(const fs::path& archived, const fs::path& local) {
    nlohmann::json mine, theirs;
    try {
        mine = ParseJsonBounded(ReadWholeFile(local));
        theirs = ParseJsonBounded(ReadWholeFile(archived));
    } catch (const std::exception& e) {
        throw std::runtime_error("mark file " + local.string() + " not merged: " + e.what());
    }
    if (!mine.is_array() || !theirs.is_array())
        throw std::runtime_error("mark file " + local.string() + " not merged: not a list of steps");
    int added = 0;
    for (const auto& step : theirs)
        if (std::find(mine.begin(), mine.end(), step) == mine.end()) {
            mine.push_back(step);
            ++added;
        }
    if (added) WriteFileAtomically(local, mine.dump());
    return added;
}

// Copies `from` over `to` through a file beside it and a rename: `to` is replaced whole, and a
// symbolic link there is replaced rather than followed.
void PlaceFile(const fs::path& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::path part = to;
    part += ".import-part";
    std::error_code ec;
    fs::remove(part, ec);
    fs::copy_file(from, part, fs::copy_options::overwrite_existing);
    fs::rename(part, to, ec);
    if (ec) {
        fs::remove(part, ec);
        throw std::runtime_error("cannot write " + to.string());
    }
}

bool SameContent(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (!fs::is_regular_file(b, ec) || fs::file_size(a, ec) != fs::file_size(b, ec)) return false;
    auto x = ReadFileIfExists(a), y = ReadFileIfExists(b);
    return x && y && *x == *y;
}

std::string TrimBlanks(const std::string& text) {
    auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

// The archive's Note rows, appended to the page notes. A row whose text the page's note file
// already holds changes no file; when the page has no row yet, it gets one with the file's text
// (what WriteXmlNoteFile does), and those rows are written in one transaction: a restore makes
// one for every note.
void ImportNotes(const fs::path& source, const fs::path& dataDir, ImportSummary& summary) {
    std::vector<notes::NoteRow> rows;
    {
        auto db = OpenReadOnly(source);
        if (!HasTable(db, "Note")) return;
        SQLite::Statement q(db, "SELECT volume, page, code, text FROM Note ORDER BY id");
        while (q.executeStep()) {
            notes::NoteRow row;
            row.volume = q.getColumn(0).getInt();
            row.page = q.getColumn(1).getInt();
            row.code = q.getColumn(2).getString();
            row.text = q.getColumn(3).getString();
            rows.push_back(std::move(row));
        }
    }
    const fs::path notesDir = dataDir / NOTES_DIR, noteDb = dataDir / "note.sqlite";
    std::vector<notes::NoteRow> mirrors;  // rows for notes whose files hold the text already
    for (const auto& row : rows) {
        if (row.volume == 0 || row.page == 0 || row.text.empty() || !notes::IsSafeCode(row.code)) continue;
        fs::path file = notes::NoteFilePath(notesDir, row.code, row.volume, row.page);
        if (auto xml = ReadFileIfExists(file)) {
            try {
                std::string plain = notes::NotePlainText(*xml);
                if (TrimBlanks(plain).find(TrimBlanks(row.text)) != std::string::npos) {
                    mirrors.push_back({0, row.volume, row.page, row.code, file.string(), plain});
                    continue;
                }
            } catch (const std::exception&) {
                // WriteXmlNoteFile reports the damaged file below.
            }
        }
        try {
            if (notes::WriteXmlNoteFile(notesDir, noteDb, row.volume, row.page, row.code, row.text)) ++summary.notes;
        } catch (const std::exception& e) {
            Problem(summary, std::string("note not imported: ") + e.what());
        }
    }
    if (mirrors.empty()) return;
    auto db = OpenWritable(noteDb);
    db.exec(notes::NoteEntity().CreateSql());
    SQLite::Transaction transaction(db);
    SQLite::Statement find(db, "SELECT 1 FROM Note WHERE volume = ? AND page = ? AND code = ? LIMIT 1");
    SQLite::Statement insert(db, "INSERT INTO Note (volume, page, code, filename, text) VALUES (?, ?, ?, ?, ?)");
    for (const auto& row : mirrors) {
        find.bind(1, row.volume);
        find.bind(2, row.page);
        find.bind(3, row.code);
        bool present = find.executeStep();
        find.reset();
        if (present) continue;
        insert.bind(1, row.volume);
        insert.bind(2, row.page);
        insert.bind(3, row.code);
        insert.bind(4, row.filename);
        insert.bind(5, row.text);
        insert.exec();
        insert.reset();
    }
    transaction.commit();
}

void ImportPCDataUnchecked(const fs::path& archive, const fs::path& dataDir, ImportSummary& summary) {
    summary.kind = "desktop";
    ZipReader zip(archive);
    // The members to unpack: of the databases only the three merged ones (patched edition
    // databases below the top are not used); never the account token, a link or a journal.
    std::vector<const ZipMember*> wanted;
    for (const auto& member : zip.Members()) {
        if (member.directory || member.symlink || !member.path) continue;
        const fs::path& relative = *member.path;
        std::string name = relative.filename().string();
        if (name == ACCOUNT_FILE || IsDatabaseCompanion(name)) continue;
        if (EndsWith(name, ".sqlite") && (relative != name || !MERGED_DATABASES.count(name))) continue;
        wanted.push_back(&member);
    }
    zip.CheckLimits(wanted);

    // Everything is unpacked into a folder of this import first: a damaged member or database
    // stops the import before the data directory is touched.
    PrivateTempDir temp;
    const fs::path databases = temp.Path() / "databases", files = temp.Path() / "files";
    std::map<fs::path, fs::path> placed;  // relative path -> unpacked file
    for (const auto* member : wanted) {
        const fs::path& relative = *member->path;
        bool database = EndsWith(relative.filename().string(), ".sqlite");
        fs::path target = (database ? databases : files) / relative;
        fs::create_directories(target.parent_path());
        zip.Extract(*member, target);
        if (!database) placed[relative] = target;
    }
    const fs::path dataSource = databases / "data.sqlite", noteSource = databases / "note.sqlite",
                   favSource = databases / "fav.sqlite";
    for (const auto& [file, name] : {std::pair{dataSource, "data.sqlite"}, std::pair{noteSource, "note.sqlite"},
                                     std::pair{favSource, "fav.sqlite"}})
        if (fs::exists(file)) CheckReadable(file, name);

    // Plain files: a note or mark file that exists here with other content is merged, every
    // other file replaces the one of the same name.
    fs::create_directories(dataDir);
    for (const auto& [relative, file] : placed) {
        fs::path target = dataDir / relative;
        if (SameContent(file, target)) continue;
        bool exists = fs::is_regular_file(target);
        if (exists) {
            if (auto page = NotePage(relative)) {
                try {
                    std::string text = notes::NotePlainText(ReadWholeFile(file));
                    if (notes::WriteXmlNoteFile(dataDir / NOTES_DIR, dataDir / "note.sqlite", page->volume, page->page,
                                                page->code, text))
                        ++summary.notes;
                } catch (const std::exception& e) {
                    Problem(summary, "note " + target.string() + " kept, the archive's not merged: " + e.what());
                }
                continue;
            }
            if (IsMarkFile(relative)) {
                try {
                    summary.marks += MergeMarkFile(file, target);
                } catch (const std::exception& e) {
                    Problem(summary, e.what());
                }
                continue;
            }
        }
        try {
            PlaceFile(file, target);
            ++summary.files;
        } catch (const std::exception& e) {
            Problem(summary, "file " + target.string() + " not restored: " + e.what());
        }
    }

    if (fs::exists(noteSource)) ImportNotes(noteSource, dataDir, summary);
    if (fs::exists(dataSource)) {
        const fs::path dataDb = dataDir / "data.sqlite";
        auto entries = ReadHistory(dataSource);
        PrepareDataDb(dataDb);
        {
            auto db = OpenWritable(dataDb);
            SQLite::Transaction transaction(db);
            for (const auto& entry : entries)
                if (InsertHistoryIfAbsent(db, entry)) ++summary.history;
            transaction.commit();
        }
        auto [entriesAdded, cellsAdded] = ImportSearchAndCompareHistory(dataSource, dataDb);
        summary.compareEntries += entriesAdded;
        summary.compareReadItems += cellsAdded;
    }
    if (fs::exists(favSource)) {
        try {
            summary.bookmarks += ImportFavorites(favSource, dataDir / "fav.sqlite");
        } catch (const std::exception& e) {
            Problem(summary, std::string("bookmarks not imported: ") + e.what());
        }
    }
    summary.tidied += TidyTopLevel(dataDir);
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

ExportSummary WriteBackupZip(const fs::path& dataDir, const fs::path& output) {
    std::error_code ec;
    if (!fs::is_directory(dataDir, ec)) throw BackupError(Kind::Other, "no data directory " + dataDir.string());
    const fs::path target = fs::weakly_canonical(fs::absolute(output), ec);
    auto isOutput = [&](const fs::path& file) {
        std::error_code e;
        if (fs::exists(output, e) && fs::equivalent(file, output, e)) return true;
        return fs::weakly_canonical(file, e) == target;
    };
    ExportSummary summary;
    try {
        ZipWriter zip(output);
        // The top folder's files first, then each folder below it; symbolic links are not followed.
        std::function<void(const fs::path&, const fs::path&)> walk = [&](const fs::path& folder,
                                                                         const fs::path& relative) {
            std::vector<fs::directory_entry> entries;
            for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry);
            std::sort(entries.begin(), entries.end(),
                      [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
            std::vector<fs::path> folders;
            for (const auto& entry : entries) {
                std::error_code e;
                if (entry.is_symlink(e)) continue;
                std::string name = entry.path().filename().string();
                if (entry.is_directory(e)) {
                    folders.push_back(entry.path());
                } else if (entry.is_regular_file(e) && name != ACCOUNT_FILE && !IsDatabaseCompanion(name) &&
                           !EndsWith(name, ".import-part") && !isOutput(entry.path())) {
                    zip.AddFile((relative / name).generic_string(), entry.path());
                    ++summary.members;
                }
            }
            for (const auto& sub : folders) walk(sub, relative / sub.filename());
        };
        walk(dataDir, {});
        if (summary.members == 0) {
            // libzip writes no file for an empty archive: the end record alone is one.
            WriteFileAtomically(output, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
        } else {
            zip.Close();
        }
    } catch (const BackupError&) {
        throw;
    } catch (const std::exception& e) {
        throw BackupError(Kind::Other, std::string("backup not written: ") + e.what());
    }
    summary.bytes = fs::file_size(output, ec);
    return summary;
}

void BuildBackupZip(const fs::path& dataDir, const fs::path& output) { WriteBackupZip(dataDir, output); }

// Desktop import --------------------------------------------------------------------------------

void ImportPCData(const fs::path& archive, const fs::path& dataDir, ImportSummary& summary) {
    try {
        ImportPCDataUnchecked(archive, dataDir, summary);
    } catch (const BackupError&) {
        throw;
    } catch (const std::exception& e) {
        throw BackupError(Kind::Other, "import of " + archive.string() + " stopped: " + e.what());
    }
}

void ImportPCData(const fs::path& archive, const fs::path& dataDir) {
    ImportSummary summary;
    ImportPCData(archive, dataDir, summary);
}

ImportSummary ImportBackupFile(const fs::path& file, const fs::path& dataDir) {
    ImportSummary summary;
    std::string ending = Ending(file);
    // Our archives are zip files: one renamed to that ending is still ours.
    if (ending == "pvz" || ending == "zip") {
        std::size_t members = ZipReader(file).Members().size();
        if (members > 1)
            ImportPCData(file, dataDir, summary);
        else
            ImportIOSData(file, dataDir, summary);
    } else if (ending == "json") {
        ImportIOSData(file, dataDir, summary);
    } else if (ending == "js") {
        ImportAndroidData(file, dataDir, summary);
    }
    return summary;
}

// Merges -----------------------------------------------------------------------------------------

bool ImportHistory(const fs::path& dataDb, const HistoryEntry& entry) {
    PrepareDataDb(dataDb);
    auto db = OpenWritable(dataDb);
    SQLite::Transaction transaction(db);
    bool added = InsertHistoryIfAbsent(db, entry);
    transaction.commit();
    return added;
}

std::pair<int, int> ImportSearchAndCompareHistory(const fs::path& source, const fs::path& destination) {
    struct Entry {
        long long id = 0;
        std::string keywords1, keywords2, code1, code2;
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
    SQLite::Transaction transaction(db);
    std::map<long long, long long> mapped;
    int entriesAdded = 0, cellsAdded = 0;
    SQLite::Statement find(db,
                           "SELECT id FROM SearchAndCompareHistory WHERE keywords1 = ? AND keywords2 = ? AND "
                           "code1 = ? AND code2 = ? ORDER BY id LIMIT 1");
    SQLite::Statement insert(db,
                             "INSERT INTO SearchAndCompareHistory (keywords1, keywords2, code1, code2, total, "
                             "count1, count2) VALUES (?, ?, ?, ?, ?, ?, ?)");
    auto bindOptional = [](SQLite::Statement& q, int index, const std::optional<long long>& value) {
        if (value)
            q.bind(index, static_cast<int64_t>(*value));
        else
            q.bind(index);
    };
    for (const auto& e : entries) {
        find.bind(1, e.keywords1);
        find.bind(2, e.keywords2);
        find.bind(3, e.code1);
        find.bind(4, e.code2);
        if (find.executeStep()) {
            mapped[e.id] = find.getColumn(0).getInt64();
        } else {
            insert.bind(1, e.keywords1);
            insert.bind(2, e.keywords2);
            insert.bind(3, e.code1);
            insert.bind(4, e.code2);
            insert.bind(5, static_cast<int64_t>(e.total.value_or(0)));
            bindOptional(insert, 6, e.count1);
            bindOptional(insert, 7, e.count2);
            insert.exec();
            insert.reset();
            mapped[e.id] = db.getLastInsertRowid();
            ++entriesAdded;
        }
        find.reset();
    }
    SQLite::Statement has(db,
                          "SELECT 1 FROM SearchAndCompareHistoryReadItem WHERE history = ? AND row = ? AND col = ?");
    SQLite::Statement add(db, "INSERT INTO SearchAndCompareHistoryReadItem (history, row, col) VALUES (?, ?, ?)");
    for (const auto& cell : cells) {
        auto it = mapped.find(cell.history);
        if (it == mapped.end()) continue;
        has.bind(1, static_cast<int64_t>(it->second));
        has.bind(2, static_cast<int64_t>(cell.row));
        has.bind(3, static_cast<int64_t>(cell.col));
        bool present = has.executeStep();
        has.reset();
        if (present) continue;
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

int ImportFavorites(const fs::path& source, const fs::path& destination) {
    auto src = OpenReadOnly(source);
    // Only tables named by an edition code are read, each under its quoted name; the archive's
    // own schema text is never run.
    std::vector<std::string> codes;
    {
        SQLite::Statement q(src, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid");
        while (q.executeStep()) {
            std::string name = q.getColumn(0).getString();
            if (name.rfind("sqlite_", 0) == 0 || !notes::IsSafeCode(name)) continue;
            if (std::find(CODES.begin(), CODES.end(), name) != CODES.end()) codes.push_back(name);
        }
    }
    std::error_code ec;
    bool fresh = !fs::exists(destination, ec);
    auto db = OpenWritable(destination);
    SQLite::Transaction transaction(db);
    if (fresh) db.exec("PRAGMA user_version = " + std::to_string(FAV_DB_VERSION));
    int added = 0;
    for (const auto& code : codes) {
        const std::string table = QuoteBookmarkTable(code);
        db.exec(BookmarkTableSql(code));
        SQLite::Statement children(
            src, "SELECT ROWID, note, volume, page FROM " + table + " WHERE COALESCE(parent_id, 0) = ? ORDER BY ROWID");
        SQLite::Statement twin(db, "SELECT ROWID FROM " + table +
                                       " WHERE COALESCE(note, '') = ? AND COALESCE(volume, 0) = ? AND "
                                       "COALESCE(page, 0) = ? AND COALESCE(parent_id, 0) = ? ORDER BY ROWID LIMIT 1");
        SQLite::Statement insert(db, "INSERT INTO " + table + " (note, volume, page, parent_id) VALUES (?, ?, ?, ?)");
        // Folder by folder from the top: (source folder, destination folder).
        std::deque<std::pair<long long, long long>> folders = {{0, 0}};
        std::set<long long> seen = {0};
        while (!folders.empty()) {
            auto [from, to] = folders.front();
            folders.pop_front();
            struct Row {
                long long id;
                std::string note;
                long long volume, page;
            };
            std::vector<Row> rows;
            children.bind(1, static_cast<int64_t>(from));
            while (children.executeStep())
                rows.push_back({children.getColumn(0).getInt64(), children.getColumn(1).getString(),
                                children.getColumn(2).getInt64(), children.getColumn(3).getInt64()});
            children.reset();
            for (const auto& row : rows) {
                if (!seen.insert(row.id).second) continue;
                twin.bind(1, row.note);
                twin.bind(2, static_cast<int64_t>(row.volume));
                twin.bind(3, static_cast<int64_t>(row.page));
                twin.bind(4, static_cast<int64_t>(to));
                std::optional<long long> existing;
                if (twin.executeStep()) existing = twin.getColumn(0).getInt64();
                twin.reset();
                long long id = 0;
                if (existing) {
                    id = *existing;
                } else {
                    insert.bind(1, row.note);
                    insert.bind(2, static_cast<int64_t>(row.volume));
                    insert.bind(3, static_cast<int64_t>(row.page));
                    insert.bind(4, static_cast<int64_t>(to));
                    insert.exec();
                    insert.reset();
                    id = db.getLastInsertRowid();
                    ++added;
                }
                if (row.volume == 0) folders.push_back({row.id, id});
            }
        }
    }
    transaction.commit();
    return added;
}

int TidyTopLevel(const fs::path& dataDir) {
    int moved = 0;
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dataDir, ec)) {
        std::error_code e;
        if (entry.is_symlink(e) || !entry.is_regular_file(e)) continue;
        std::string name = entry.path().filename().string();
        if (name == IMPORTED_MARK_NAME || name == DATA_PATH_CFG || EndsWith(name, ".sqlite") ||
            IsDatabaseCompanion(name) || EndsWith(name, ".import-part"))
            continue;
        files.push_back(entry.path());
    }
    for (const auto& file : files) {
        std::string name = file.filename().string();
        fs::path target;
        if (EndsWith(name, ".fav"))
            target = dataDir / BOOKMARKS_DIR / name;
        else if (EndsWith(name, ".log"))
            target = dataDir / BOOKMARKS_DIR / (name.substr(0, name.size() - 4) + ".cfg");
        else
            target = dataDir / CONFIG_DIR / name;
        try {
            fs::create_directories(target.parent_path());
            fs::rename(file, target);
            ++moved;
        } catch (const std::exception& e) {
            ReportUncaught("top-level file " + file.string() + " left in place: " + e.what());
        }
    }
    return moved;
}

}  // namespace pv::backup
