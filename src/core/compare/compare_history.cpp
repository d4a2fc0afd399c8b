/*
 * Stores finished comparisons and the grid cells opened in them, as rows of two SQLite tables
 * reached through plain SQL. The store holds just the database path: each method opens a
 * connection, read-only where it only selects, and closes it on return. The tables must exist
 * before a query is prepared, so CreateTables comes first; MergeFrom calls it itself. MergeFrom
 * reads another database completely into memory, then matches its entries by texts and codes, and
 * carries the cells over under the ids the entries have here.
 */
#include "core/compare/compare_history.h"

#include <map>
#include <set>
#include <tuple>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/db/schema.h"
#include "core/db/user_database.h"

namespace pv::compare {

// The static is built on the first call and lives until the program ends, so callers may keep the
// reference. The columns flagged false are the ones ReadRow tests for null. No id is listed, yet
// SELECT_ROW reads one, so CreateMissingTables has to supply it.
const db::Entity& SearchAndCompareHistoryEntity() {
    static const db::Entity ENTITY{"SearchAndCompareHistory",
                                   {{"keywords1", "text", true},
                                    {"keywords2", "text", true},
                                    {"code1", "text", true},
                                    {"code2", "text", true},
                                    {"total", "INTEGER", true},
                                    {"count1", "INTEGER", false},
                                    {"count2", "INTEGER", false}}};
    return ENTITY;
}

// A cell points to its entry through history, which holds that entry's id. Nothing in this
// description ties the two tables together, so cells can outlive their entry, and MergeFrom
// filters out rows whose history is null.
const db::Entity& SearchAndCompareHistoryReadItemEntity() {
    static const db::Entity ENTITY{"SearchAndCompareHistoryReadItem",
                                   {{"history", "INTEGER", false}, {"row", "INTEGER", true}, {"col", "INTEGER", true}}};
    return ENTITY;
}

namespace {
// The column order is a contract with ReadRow, which reads by position 0 to 7; change both
// together. Callers append their own WHERE or ORDER BY.
constexpr const char* SELECT_ROW =
    "SELECT id, keywords1, keywords2, code1, code2, total, count1, count2 FROM SearchAndCompareHistory";

// The statement must stand on a row, that is, executeStep has just returned true. The strings are
// copied out, so the row outlives the next step.
CompareHistoryRow ReadRow(SQLite::Statement& q) {
    CompareHistoryRow row;
    row.id = q.getColumn(0).getInt64();
    row.keywords1 = q.getColumn(1).getString();
    row.keywords2 = q.getColumn(2).getString();
    row.code1 = q.getColumn(3).getString();
    row.code2 = q.getColumn(4).getString();
    row.total = q.getColumn(5).getInt();
    // SQLite reads a null integer as 0, so without this test a count that was never kept would
    // look like a real 0, and SaveHistoryEntry would no longer see that it has to be filled in.
    if (!q.getColumn(6).isNull()) row.count1 = q.getColumn(6).getInt();
    if (!q.getColumn(7).isNull()) row.count2 = q.getColumn(7).getInt();
    return row;
}
}  // namespace

CompareHistoryStore::CompareHistoryStore(std::string databasePath) : path_(std::move(databasePath)) {}

void CompareHistoryStore::CreateTables() const {
    db::CreateMissingTables(path_, {SearchAndCompareHistoryEntity(), SearchAndCompareHistoryReadItemEntity()});
}

std::optional<CompareHistoryRow> CompareHistoryStore::Find(const std::string& keywords1, const std::string& keywords2,
                                                           const std::string& code1, const std::string& code2) const {
    SQLite::Database db = pv::db::OpenUserDatabase(path_, SQLite::OPEN_READONLY);
    // The table description declares no uniqueness, so several rows may share the four values. The
    // lowest id wins, the same choice MergeFrom makes, so both settle on the same entry.
    SQLite::Statement q(db,
                        std::string(SELECT_ROW) +
                            " WHERE keywords1 = ? AND keywords2 = ? AND code1 = ? AND code2 = ? ORDER BY id LIMIT 1");
    q.bind(1, keywords1);
    q.bind(2, keywords2);
    q.bind(3, code1);
    q.bind(4, code2);
    if (!q.executeStep()) return std::nullopt;
    return ReadRow(q);
}

// Inserts without looking for an equal entry; SaveHistoryEntry calls Find first to avoid doubles.
CompareHistoryRow CompareHistoryStore::Create(const std::string& keywords1, const std::string& keywords2,
                                              const std::string& code1, const std::string& code2, int total, int count1,
                                              int count2) const {
    SQLite::Database db = pv::db::OpenUserDatabase(path_, SQLite::OPEN_READWRITE);
    SQLite::Statement q(
        db,
        "INSERT INTO SearchAndCompareHistory (keywords1, keywords2, code1, code2, total, count1, count2) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    q.bind(1, keywords1);
    q.bind(2, keywords2);
    q.bind(3, code1);
    q.bind(4, code2);
    q.bind(5, total);
    q.bind(6, count1);
    q.bind(7, count2);
    q.exec();
    // The last row id belongs to this connection, so it must be read from the same db object that
    // ran the insert; inserts through other connections don't disturb it.
    return {db.getLastInsertRowid(), keywords1, keywords2, code1, code2, total, count1, count2};
}

// An id that isn't in the table changes no row and raises no error; SetCounts and Delete behave
// alike.
void CompareHistoryStore::SetTotal(long long id, int total) const {
    SQLite::Database db = pv::db::OpenUserDatabase(path_, SQLite::OPEN_READWRITE);
    SQLite::Statement q(db, "UPDATE SearchAndCompareHistory SET total = ? WHERE id = ?");
    q.bind(1, total);
    // The binding overloads take int64_t, which on some platforms is long and not long long;
    // without the cast the call would be ambiguous there.
    q.bind(2, static_cast<int64_t>(id));
    q.exec();
}

void CompareHistoryStore::SetCounts(long long id, int count1, int count2) const {
    SQLite::Database db = pv::db::OpenUserDatabase(path_, SQLite::OPEN_READWRITE);
    SQLite::Statement q(db, "UPDATE SearchAndCompareHistory SET count1 = ?, count2 = ? WHERE id = ?");
    q.bind(1, count1);
    q.bind(2, count2);
    q.bind(3, static_cast<int64_t>(id));
    q.exec();
}

std::vector<CompareHistoryRow> CompareHistoryStore::List() const {
    SQLite::Database db = pv::db::OpenUserDatabase(path_, SQLite::OPEN_READONLY);
    SQLite::Statement q(db, std::string(SELECT_ROW) + " ORDER BY id");
    std::vector<CompareHistoryRow> rows;
    while (q.executeStep()) rows.push_back(ReadRow(q));
    return rows;
}

void CompareHistoryStore::Delete(long long id) const {
    SQLite::Database db = pv::db::OpenUserDatabase(path_, SQLite::OPEN_READWRITE);
    SQLite::Statement q(db, "DELETE FROM SearchAndCompareHistory WHERE id = ?");
    q.bind(1, static_cast<int64_t>(id));
    q.exec();
}

// Cells come back in the order of their own row ids. An entry without cells and an unknown id both
// give an empty list.
std::vector<ReadCell> CompareHistoryStore::ReadCells(long long history) const {
    SQLite::Database db = pv::db::OpenUserDatabase(path_, SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT row, col FROM SearchAndCompareHistoryReadItem WHERE history = ? ORDER BY id");
    q.bind(1, static_cast<int64_t>(history));
    std::vector<ReadCell> cells;
    while (q.executeStep()) cells.push_back({q.getColumn(0).getInt(), q.getColumn(1).getInt()});
    return cells;
}

bool CompareHistoryStore::AddReadCell(long long history, ReadCell cell) const {
    SQLite::Database db = pv::db::OpenUserDatabase(path_, SQLite::OPEN_READWRITE);
    // The look-up and the insert form one transaction. Returning early for a cell that is already
    // there leaves without a commit, so the destructor rolls back, with nothing written to lose.
    SQLite::Transaction transaction(db);
    SQLite::Statement find(db,
                           "SELECT 1 FROM SearchAndCompareHistoryReadItem WHERE history = ? AND row = ? AND col = ?");
    find.bind(1, static_cast<int64_t>(history));
    find.bind(2, cell.row);
    find.bind(3, cell.col);
    if (find.executeStep()) return false;
    SQLite::Statement insert(db, "INSERT INTO SearchAndCompareHistoryReadItem (history, row, col) VALUES (?, ?, ?)");
    insert.bind(1, static_cast<int64_t>(history));
    insert.bind(2, cell.row);
    insert.bind(3, cell.col);
    insert.exec();
    transaction.commit();
    return true;
}

// Works in three steps: read the source, index what is here, then insert what is lacking. Entries
// go before cells, because a cell can only be placed once its entry's id in this database is
// known.
std::pair<int, int> CompareHistoryStore::MergeFrom(SQLite::Database& src, const std::function<void()>& poll) const {
    struct Entry {
        // Numbers are held as long long, wider than the int of CompareHistoryRow, so values from a
        // foreign file pass through without being cut.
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
        if (db::HasTable(src, "SearchAndCompareHistory")) {
            auto have = db::ColumnsOf(src, "SearchAndCompareHistory");
            // A source without the count columns would make the query fail, so NULL stands in for
            // a missing one. The positions stay fixed: with count1 alone the list ends in "count1,
            // NULL", and column 7 reads as null.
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
        if (db::HasTable(src, "SearchAndCompareHistoryReadItem")) {
            SQLite::Statement q(src,
                                "SELECT history, row, col FROM SearchAndCompareHistoryReadItem "
                                "WHERE history IS NOT NULL ORDER BY id");
            while (q.executeStep())
                cells.push_back({q.getColumn(0).getInt64(), q.getColumn(1).getInt64(), q.getColumn(2).getInt64()});
        }
    }
    // Must run before the queries and prepared inserts below, which need both tables even in a new
    // database.
    CreateTables();
    SQLite::Database db = db::OpenUserDatabase(path_, SQLite::OPEN_READWRITE);
    // Any exception before the commit, from poll or from a failing insert, unwinds through this
    // object and rolls everything back.
    SQLite::Transaction transaction(db);
    // The destination's entries and cells, indexed once: each archive row is one lookup.
    using Key = std::tuple<std::string, std::string, std::string, std::string>;
    // emplace keeps the first id stored for a key, and the rows arrive by rising id, so among
    // equal entries the oldest one receives the cells.
    std::map<Key, long long> existing;
    {
        SQLite::Statement q(db,
                            "SELECT id, keywords1, keywords2, code1, code2 FROM SearchAndCompareHistory ORDER BY id");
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
    // From an entry's id in the source to its id here. If source entry 7 matches entry 3 here,
    // mapped[7] is 3 and the source cell (7, 2, 1) is stored as (3, 2, 1).
    std::map<long long, long long> mapped;
    int entriesAdded = 0, cellsAdded = 0;
    SQLite::Statement insert(db,
                             "INSERT INTO SearchAndCompareHistory (keywords1, keywords2, code1, code2, total, "
                             "count1, count2) VALUES (?, ?, ?, ?, ?, ?, ?)");
    // Null has to be bound explicitly: resetting a statement keeps its bindings, so a skipped
    // parameter would carry over the count of the entry inserted before.
    auto bindOptional = [](SQLite::Statement& q, int index, const std::optional<long long>& value) {
        if (value)
            q.bind(index, static_cast<int64_t>(*value));
        else
            q.bind(index);
    };
    // Runs on through both loops, so poll is called at each 4096th entry or cell taken together; a
    // merge of fewer rows doesn't call it at all.
    std::size_t seen = 0;
    for (const auto& e : entries) {
        if (poll && ++seen % 4096 == 0) poll();
        Key key{e.keywords1, e.keywords2, e.code1, e.code2};
        auto it = existing.find(key);
        if (it != existing.end()) {
            // The entry here keeps its own total and counts; the source's are dropped and only its
            // cells are merged.
            mapped[e.id] = it->second;
            continue;
        }
        insert.bind(1, e.keywords1);
        insert.bind(2, e.keywords2);
        insert.bind(3, e.code1);
        insert.bind(4, e.code2);
        // A missing total becomes 0, while missing counts stay null and can still be filled in by
        // a later save.
        insert.bind(5, static_cast<int64_t>(e.total.value_or(0)));
        bindOptional(insert, 6, e.count1);
        bindOptional(insert, 7, e.count2);
        insert.exec();
        // An executed statement must be reset before it can be bound and run again.
        insert.reset();
        long long id = db.getLastInsertRowid();
        mapped[e.id] = id;
        // Lets a later source entry with the same four values map to this new row instead of being
        // inserted twice. The key is moved from, so this must stay its last use.
        existing.emplace(std::move(key), id);
        ++entriesAdded;
    }
    SQLite::Statement add(db, "INSERT INTO SearchAndCompareHistoryReadItem (history, row, col) VALUES (?, ?, ?)");
    for (const auto& cell : cells) {
        if (poll && ++seen % 4096 == 0) poll();
        auto it = mapped.find(cell.history);
        // The cell's entry is not in the source, for instance because it was deleted and left its
        // cells behind.
        if (it == mapped.end()) continue;
        // Testing and recording in one step also catches repeats within the source, such as the
        // same cell under two source entries that were mapped to one entry here.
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

}  // namespace pv::compare
