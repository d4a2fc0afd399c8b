/*
 * Turns the flat rows of an edition's table into folders, trees and paths, and edits them by row
 * id. The edition code is checked when a BookmarkStore is built, and its queries then use the
 * quoted name kept from that check. Reading methods give an empty result while the database file
 * or the table is absent; Save creates both, whereas SetNote, Move and Delete need them to exist.
 * Rows are linked only by parent ids, which could form a loop, so the walks keep a set of ids
 * already met. MergeBookmarkDatabase stands apart from the store and works on two open databases.
 */
#include "core/userdata/bookmarks.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/db/schema.h"
#include "core/db/user_database.h"

#include "core/catalogue/catalogue.h"
#include "core/userdata/user_data_paths.h"
#include "core/userdata/user_databases.h"
#include "core/utils/thai_text.h"

namespace pv {

namespace fs = std::filesystem;

// A table name cannot be bound to a "?" in SQL, so it has to be joined into the statement text;
// the check against CODES must therefore come before the quoting.
std::string QuoteBookmarkTable(const std::string& code) {
    if (std::find(CODES.begin(), CODES.end(), code) == CODES.end())
        throw std::invalid_argument("not an edition code: " + code);
    return "\"" + code + "\"";
}

std::string BookmarkTableSql(const std::string& code) {
    return "CREATE TABLE IF NOT EXISTS " + QuoteBookmarkTable(code) +
           " (note TEXT, volume INTEGER, page INTEGER, parent_id INTEGER)";
}

// The joined string goes through ArabicToThai as a whole, so the remark is passed through it along
// with the two numbers.
std::string BookmarkLabel(int volume, int page, const std::string& remark) {
    return ArabicToThai("เล่มที่ " + std::to_string(volume) + " หน้าที่ " + std::to_string(page) + " : " + remark);
}

namespace {
// RowOf reads these by position, 0 to 4, so a change of order or number here must be made there
// too.
constexpr const char* COLUMNS = "ROWID, note, volume, page, parent_id";

BookmarkRow RowOf(SQLite::Statement& q) {
    BookmarkRow row;
    row.id = q.getColumn(0).getInt64();
    row.note = q.getColumn(1).getString();
    row.volume = q.getColumn(2).getInt();
    row.page = q.getColumn(3).getInt();
    row.parentId = q.getColumn(4).getInt64();
    return row;
}

}  // namespace

// table_ is built from the member code_, because the parameter has already been moved from. This
// relies on code_ being declared before table_ in the class.
BookmarkStore::BookmarkStore(fs::path database, std::string code)
    : database_(std::move(database)), code_(std::move(code)), table_(QuoteBookmarkTable(code_)) {}

// Volume 0 marks a folder, so ordering by volume puts folders ahead of bookmarks without a
// separate sort key.
std::vector<BookmarkRow> BookmarkStore::Children(long long folderId, bool byPosition) const {
    std::vector<BookmarkRow> rows;
    std::error_code ec;
    if (!fs::exists(database_, ec)) return rows;
    SQLite::Database db = pv::db::OpenUserDatabase(database_, SQLite::OPEN_READONLY);
    // The lookup takes the bare code, while the SQL text takes the quoted table_.
    if (!db::HasTable(db, code_)) return rows;
    SQLite::Statement q(db, std::string("SELECT ") + COLUMNS + " FROM " + table_ + " WHERE parent_id = ?" +
                                (byPosition ? " ORDER BY volume, page" : " ORDER BY ROWID"));
    q.bind(1, static_cast<int64_t>(folderId));
    while (q.executeStep()) rows.push_back(RowOf(q));
    return rows;
}

// Each folder level is a separate Children call with its own connection, so the tree is not read
// as one snapshot if another writer changes the table meanwhile.
std::vector<BookmarkNode> BookmarkStore::Tree(long long folderId, bool byPosition, bool foldersOnly) const {
    // The starting folder counts as seen, so it cannot turn up below itself. If row 3 has parent 5
    // and row 5 has parent 3, Tree(3) yields 5 and skips 3 beneath it.
    std::set<long long> seen = {folderId};
    std::function<std::vector<BookmarkNode>(long long)> fill = [&](long long parent) {
        std::vector<BookmarkNode> nodes;
        for (auto& row : Children(parent, byPosition)) {
            if (foldersOnly && !row.IsFolder()) continue;
            if (!seen.insert(row.id).second) continue;
            BookmarkNode node{row, {}};
            if (row.IsFolder()) node.children = fill(row.id);
            nodes.push_back(std::move(node));
        }
        return nodes;
    };
    return fill(folderId);
}

std::optional<BookmarkRow> BookmarkStore::Find(long long id) const {
    std::error_code ec;
    if (!fs::exists(database_, ec)) return std::nullopt;
    SQLite::Database db = pv::db::OpenUserDatabase(database_, SQLite::OPEN_READONLY);
    if (!db::HasTable(db, code_)) return std::nullopt;
    SQLite::Statement q(db, std::string("SELECT ") + COLUMNS + " FROM " + table_ + " WHERE ROWID = ?");
    q.bind(1, static_cast<int64_t>(id));
    if (!q.executeStep()) return std::nullopt;
    return RowOf(q);
}

// All folders are read in one query and the paths are then built in memory, climbing from each
// folder to its parents.
std::vector<std::pair<long long, std::string>> BookmarkStore::FolderPaths() const {
    std::vector<BookmarkRow> folders;
    std::error_code ec;
    if (fs::exists(database_, ec)) {
        SQLite::Database db = pv::db::OpenUserDatabase(database_, SQLite::OPEN_READONLY);
        if (db::HasTable(db, code_)) {
            SQLite::Statement q(
                db, std::string("SELECT ") + COLUMNS + " FROM " + table_ + " WHERE volume = 0 ORDER BY ROWID");
            while (q.executeStep()) folders.push_back(RowOf(q));
        }
    }
    // The map points into the folders vector, which must not grow or be reordered from here on.
    std::map<long long, const BookmarkRow*> byId;
    for (const auto& f : folders) byId[f.id] = &f;
    std::vector<std::pair<long long, std::string>> paths;
    for (const auto& folder : folders) {
        std::string path = folder.note;
        std::set<long long> seen = {folder.id};
        // Climbs until the parent is no known folder (0 at the top level) or was already met. The
        // count check comes first so that byId[parent] never inserts a null pointer. With folder 7
        // "B" under folder 4 "A" at the top, the path starts as "B" and becomes "A>B".
        for (long long parent = folder.parentId; byId.count(parent) && seen.insert(parent).second;
             parent = byId[parent]->parentId)
            path = byId[parent]->note + ">" + path;
        paths.emplace_back(folder.id, path);
    }
    return paths;
}

// Also serves AddFolder, which passes volume 0 and page 0. The new row's id belongs to this
// connection, so it has to be fetched before the connection closes.
long long BookmarkStore::Save(const std::string& remark, int volume, int page, long long folderId) const {
    SQLite::Database db = pv::db::OpenUserDatabase(database_, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(BookmarkTableSql(code_));
    SQLite::Statement q(db, "INSERT INTO " + table_ + " (note, volume, page, parent_id) VALUES (?, ?, ?, ?)");
    q.bind(1, remark);
    q.bind(2, volume);
    q.bind(3, page);
    q.bind(4, static_cast<int64_t>(folderId));
    q.exec();
    return db.getLastInsertRowid();
}

// An id that matches no row changes nothing and raises no error.
void BookmarkStore::SetNote(long long id, const std::string& note) const {
    SQLite::Database db = pv::db::OpenUserDatabase(database_, SQLite::OPEN_READWRITE);
    SQLite::Statement q(db, "UPDATE " + table_ + " SET note = ? WHERE ROWID = ?");
    q.bind(1, note);
    q.bind(2, static_cast<int64_t>(id));
    q.exec();
}

// Only this row's parent_id changes. Rows below it keep pointing at its id, so a folder moves with
// its whole content.
void BookmarkStore::Move(long long id, long long folderId) const {
    SQLite::Database db = pv::db::OpenUserDatabase(database_, SQLite::OPEN_READWRITE);
    SQLite::Statement q(db, "UPDATE " + table_ + " SET parent_id = ? WHERE ROWID = ?");
    q.bind(1, static_cast<int64_t>(folderId));
    q.bind(2, static_cast<int64_t>(id));
    q.exec();
}

// Works depth first, removing the rows below before the row itself. The single transaction rolls
// back if anything throws before the commit, so a subtree is never left half deleted.
void BookmarkStore::Delete(long long id) const {
    SQLite::Database db = pv::db::OpenUserDatabase(database_, SQLite::OPEN_READWRITE);
    SQLite::Transaction transaction(db);
    SQLite::Statement children(db, "SELECT ROWID FROM " + table_ + " WHERE parent_id = ?");
    SQLite::Statement remove(db, "DELETE FROM " + table_ + " WHERE ROWID = ?");
    std::set<long long> seen;
    std::function<void(long long)> drop = [&](long long row) {
        if (!seen.insert(row).second) return;
        // The child ids are collected before recursing, because the deeper calls reuse the same
        // prepared statement and would disturb a read in progress.
        std::vector<long long> below;
        children.bind(1, static_cast<int64_t>(row));
        while (children.executeStep()) below.push_back(children.getColumn(0).getInt64());
        // A statement that has been stepped must be reset before it accepts new bindings.
        children.reset();
        for (long long child : below) drop(child);
        remove.bind(1, static_cast<int64_t>(row));
        remove.exec();
        remove.reset();
    };
    drop(id);
    transaction.commit();
}

BookmarkStore BookmarksOf(const UserDataPaths& paths, const std::string& code) {
    return BookmarkStore(paths.favDb, code);
}

// Walks the source tree breadth first for each edition, carrying pairs of source and destination
// folder ids, since the two databases number their rows independently.
int MergeBookmarkDatabase(SQLite::Database& src, const fs::path& destination, const std::function<void()>& poll) {
    // Only tables named by an edition code are read, each under its quoted name; the archive's
    // own schema text is never run.
    std::vector<std::string> codes;
    {
        SQLite::Statement q(src, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid");
        while (q.executeStep()) {
            std::string name = q.getColumn(0).getString();
            if (std::find(CODES.begin(), CODES.end(), name) != CODES.end()) codes.push_back(name);
        }
    }
    std::error_code ec;
    // Has to be tested before the open below, which creates the file.
    bool fresh = !fs::exists(destination, ec);
    SQLite::Database db = db::OpenUserDatabase(destination, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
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
        // The first row with a given key wins, so among equal rows in the destination the one with
        // the lowest ROWID is the twin. COALESCE lets rows holding NULL match on the empty text or
        // 0.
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
        // Id 0 stands for the top level, so it is marked at the start; a source row numbered 0
        // would otherwise queue the top level again.
        std::set<long long> handled = {0};
        while (!folders.empty()) {
            auto [from, to] = folders.front();
            folders.pop_front();
            auto rows = children.find(from);
            if (rows == children.end()) continue;
            for (const auto& row : rows->second) {
                // The count runs on across editions, so poll is called at every 4096th row of the
                // whole merge. If it throws, the transaction is rolled back.
                if (poll && ++seen % 4096 == 0) poll();
                if (!handled.insert(row.id).second) continue;
                // The key holds the destination folder's id, not the source's. If source folder 5
                // "A" matches destination folder 2 "A", the pair (5, 2) is queued and the children
                // of 5 are compared with the rows under 2.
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
                    // New rows become twins as well, so equal rows within one source folder are
                    // added once.
                    twins.emplace(std::move(key), id);
                    ++added;
                }
                // A matched folder is queued just like an inserted one, because its content may
                // still hold new rows.
                if (row.volume == 0) folders.push_back({row.id, id});
            }
        }
    }
    transaction.commit();
    return added;
}

}  // namespace pv
