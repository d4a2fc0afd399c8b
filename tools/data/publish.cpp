/*
 * Compares an old and a new set of SQLite databases and writes, for each one that differs, an SQL
 * script that turns the old content into the new. Publish drives the work: it calls DiffDatabases
 * for a pair of files, wraps the statements in a transaction with a version guard, and records the
 * script in the patch index. DiffDatabases compares the schemas first and then walks the rows of
 * unchanged tables in key order on both sides. The version numbers tie the steps together, so each
 * call publishes at most one step per database.
 */
#include "publish.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>

#include <sqlite3.h>
#include <toml++/toml.h>

#include "core/updates/patcher.h"
#include "core/utils/file_io.h"

namespace pv::data {

namespace fs = std::filesystem;

namespace {

using Db = std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)>;
using Stmt = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

// SQLite usually returns a handle even when opening fails. It is wrapped before the check so that
// the throw still closes it and its error message can be read; the handle is null only when there
// was no memory for it.
Db Open(const fs::path& file, bool write = false) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, nullptr);
    Db db(raw, sqlite3_close_v2);
    if (rc != SQLITE_OK)
        throw std::runtime_error("cannot open " + file.string() + ": " + (raw ? sqlite3_errmsg(raw) : "?"));
    return db;
}

Stmt Prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("cannot read the database: ") + sqlite3_errmsg(db));
    return Stmt(raw, sqlite3_finalize);
}

// Doubles inner quotes, so a"b becomes "a""b". Names that are SQL keywords or contain blanks also
// work in the script this way.
std::string Quote(const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string Hex(const void* data, int size) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // Unsigned bytes keep the shift below from giving a negative index for values above 127.
    auto* bytes = static_cast<const unsigned char*>(data);
    for (int i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// A column value as an SQL literal of the same storage class.
std::string Literal(sqlite3_stmt* q, int column) {
    // The type is asked for before any value is read, because SQLite leaves it undefined after a
    // conversion.
    switch (sqlite3_column_type(q, column)) {
    case SQLITE_NULL:
        return "NULL";
    case SQLITE_INTEGER:
        return std::to_string(sqlite3_column_int64(q, column));
    case SQLITE_FLOAT: {
        double v = sqlite3_column_double(q, column);
        // Only NaN differs from itself, and SQLite stores NaN as NULL.
        if (v != v) return "NULL";
        // SQL has no word for infinity; 9e999 is too large for a double and is read back as
        // infinity.
        if (v > 1.7976931348623157e308) return "9e999";
        if (v < -1.7976931348623157e308) return "-9e999";
        char text[40];
        // Seventeen significant digits are enough to read back exactly the same double.
        std::snprintf(text, sizeof text, "%.17g", v);
        std::string s = text;
        // The value 3.0 prints as 3, which SQL would read as an integer, so it becomes 3.0 again.
        // 1e+20 already shows that it is a float and stays as it is.
        if (s.find_first_of(".eE") == std::string::npos) s += ".0";
        return s;
    }
    case SQLITE_TEXT: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(q, column));
        // The length is read after the text call, so it is the size in bytes of the UTF-8 form
        // just returned.
        int size = sqlite3_column_bytes(q, column);
        std::string value(text, std::size_t(size));
        // A NUL character would end the script text early, so such a value travels as hexadecimal
        // and is cast back to text.
        if (value.find('\0') != std::string::npos) return "CAST(X'" + Hex(text, size) + "' AS TEXT)";
        std::string out = "'";
        for (char c : value) out += c == '\'' ? std::string("''") : std::string(1, c);
        return out + "'";
    }
    default:
        return "X'" + Hex(sqlite3_column_blob(q, column), sqlite3_column_bytes(q, column)) + "'";
    }
}

// The storage class must match too: integer 1 and float 1.0 count as different, so the patched
// database gets the same class as the new one.
bool SameValue(sqlite3_stmt* a, sqlite3_stmt* b, int column) {
    int type = sqlite3_column_type(a, column);
    if (type != sqlite3_column_type(b, column)) return false;
    switch (type) {
    case SQLITE_NULL:
        return true;
    case SQLITE_INTEGER:
        return sqlite3_column_int64(a, column) == sqlite3_column_int64(b, column);
    case SQLITE_FLOAT: {
        double x = sqlite3_column_double(a, column), y = sqlite3_column_double(b, column);
        // Compares bits and not numbers, so 0.0 and -0.0 are different here.
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    default: {
        int size = sqlite3_column_bytes(a, column);
        if (size != sqlite3_column_bytes(b, column)) return false;
        const void* x = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(a, column))
                                            : sqlite3_column_blob(a, column);
        const void* y = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(b, column))
                                            : sqlite3_column_blob(b, column);
        // The pointer of an empty blob can be null, so memcmp is skipped for size 0.
        return size == 0 || std::memcmp(x, y, std::size_t(size)) == 0;
    }
    }
}

// For an index or trigger, table is the table it belongs to, which tells whether it must be made
// again after that table was dropped. The sql field is the stored CREATE text, empty where SQLite
// stores none.
struct SchemaObject {
    std::string type, table, sql;
};
using Schema = std::map<std::string, SchemaObject>;  // by name

Schema ReadSchema(sqlite3* db) {
    Schema schema;
    // SQLite's own objects are left out, since they cannot be created by a script. The underscore
    // is escaped because LIKE otherwise takes it for any character.
    auto q = Prepare(db,
                     "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' "
                     "ESCAPE '\\'");
    while (sqlite3_step(q.get()) == SQLITE_ROW) {
        auto text = [&](int c) {
            auto* t = sqlite3_column_text(q.get(), c);
            return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
        };
        SchemaObject object{text(0), text(2), text(3)};
        // Virtual tables keep their data in further tables that their module manages, so comparing
        // rows would not give a usable script.
        if (object.type == "table" && object.sql.find("VIRTUAL TABLE") != std::string::npos)
            throw std::runtime_error("virtual table " + text(1) + ": publish handles ordinary tables only");
        schema[text(1)] = object;
    }
    return schema;
}

// Tells how a row is identified: by its row id in ordinary tables, by the primary key columns in
// WITHOUT ROWID tables. Selecting, comparing, updating and inserting all follow this choice.
struct Columns {
    std::vector<std::string> names;
    std::vector<int> keyColumns;  // WITHOUT ROWID tables: primary key columns, in key order
    bool rowidAlias = false;      // an INTEGER PRIMARY KEY carries the row id
    bool withoutRowid = false;
};

Columns ReadColumns(sqlite3* db, const std::string& table, const std::string& sql) {
    Columns c;
    std::string upper = sql;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return char(std::toupper(ch)); });
    // Taken from the CREATE text, put in upper case because SQL keywords may be written in either
    // case.
    c.withoutRowid = upper.find("WITHOUT ROWID") != std::string::npos;
    auto q = Prepare(db, "SELECT name, type, pk FROM pragma_table_info(?) ORDER BY cid");
    sqlite3_bind_text(q.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<std::pair<int, int>> keys;
    int integerKeys = 0, allKeys = 0;
    while (sqlite3_step(q.get()) == SQLITE_ROW) {
        std::string type = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 1));
        std::transform(type.begin(), type.end(), type.begin(), [](unsigned char ch) { return char(std::toupper(ch)); });
        int pk = sqlite3_column_int(q.get(), 2);
        if (pk > 0) {
            // The pk value is the position in the key from 1, or 0 for a column outside it. For
            // columns a, b with PRIMARY KEY (b, a) the pairs are (2, 0) and (1, 1); sorting gives
            // the column order 1, 0.
            keys.push_back({pk, int(c.names.size())});
            ++allKeys;
            if (type == "INTEGER") ++integerKeys;
        }
        c.names.push_back(reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0)));
    }
    std::sort(keys.begin(), keys.end());
    for (auto& [order, index] : keys) c.keyColumns.push_back(index);
    // Only a single key column declared exactly INTEGER stands for the row id; INT does not, and
    // neither does INTEGER PRIMARY KEY DESC, an exception that SQLite keeps.
    c.rowidAlias =
        !c.withoutRowid && allKeys == 1 && integerKeys == 1 && upper.find("PRIMARY KEY DESC") == std::string::npos;
    return c;
}

// The row identity of a row in a statement that starts with the key (rowid, or the key columns).
std::string RowCondition(sqlite3_stmt* q, const Columns& c) {
    // Column 0 is the row id only in statements made by SelectRows, so q must come from there.
    if (!c.withoutRowid) return "rowid = " + Literal(q, 0);
    std::string out;
    for (std::size_t i = 0; i < c.keyColumns.size(); ++i) {
        if (i) out += " AND ";
        // IS works like = but also matches NULL with NULL.
        out += Quote(c.names[std::size_t(c.keyColumns[i])]) + " IS " + Literal(q, int(i));
    }
    return out;
}

// The number of key columns that SelectRows puts before the table's own columns; column i of the
// table is at this width plus i.
int KeyWidth(const Columns& c) { return c.withoutRowid ? int(c.keyColumns.size()) : 1; }

// Gives for example SELECT "b", "a", * FROM "t" ORDER BY "b", "a" for a key (b, a). The key is
// selected a second time so that it stands at fixed places, and the order is what lets DiffRows
// walk two results side by side.
std::string SelectRows(const std::string& table, const Columns& c) {
    std::string key;
    if (c.withoutRowid) {
        for (std::size_t i = 0; i < c.keyColumns.size(); ++i)
            key += (i ? ", " : "") + Quote(c.names[std::size_t(c.keyColumns[i])]);
    } else {
        key = "rowid";
    }
    return "SELECT " + key + ", * FROM " + Quote(table) + " ORDER BY " + key;
}

// -1, 0, 1 comparing the keys of the current rows (integers for rowids, SQLite's order otherwise).
int CompareKeys(sqlite3* scratch, sqlite3_stmt* a, sqlite3_stmt* b, int width) {
    for (int i = 0; i < width; ++i) {
        // A single integer key, the usual case, is compared here without preparing a statement for
        // each pair of rows.
        if (width == 1 && sqlite3_column_type(a, 0) == SQLITE_INTEGER && sqlite3_column_type(b, 0) == SQLITE_INTEGER) {
            auto x = sqlite3_column_int64(a, 0), y = sqlite3_column_int64(b, 0);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        // Mixed types or texts: let SQLite compare, as ORDER BY did (binary collation).
        auto q = Prepare(scratch, "SELECT CASE WHEN " + Literal(a, i) + " < " + Literal(b, i) + " THEN -1 WHEN " +
                                      Literal(a, i) + " > " + Literal(b, i) + " THEN 1 ELSE 0 END");
        // The first key column that differs decides; equal ones pass on to the next. The scratch
        // database only evaluates the expression and holds no tables.
        sqlite3_step(q.get());
        int r = sqlite3_column_int(q.get(), 0);
        if (r) return r;
    }
    return 0;
}

std::string InsertRow(const std::string& table, const Columns& c, sqlite3_stmt* q) {
    const int offset = KeyWidth(c);
    std::string names, values;
    // Without an alias the row id is not among the columns. It is written explicitly so that the
    // patched table has the same row ids as the new one; later steps find their rows by them.
    if (!c.withoutRowid && !c.rowidAlias) {
        names = "rowid";
        values = Literal(q, 0);
    }
    for (std::size_t i = 0; i < c.names.size(); ++i) {
        if (!names.empty()) {
            names += ", ";
            values += ", ";
        }
        names += Quote(c.names[i]);
        values += Literal(q, offset + int(i));
    }
    return "INSERT INTO " + Quote(table) + " (" + names + ") VALUES (" + values + ");\n";
}

// Merges two sorted row lists. With keys 1, 2, 4 before and 2, 3, 4 after, 1 is deleted, 3 is
// inserted, and 2 and 4 are compared column by column. The same columns serve both sides, so the
// table must have the same definition in both databases.
void DiffRows(sqlite3* before, sqlite3* after, sqlite3* scratch, const std::string& table, const Columns& c,
              std::string& out, long& changes) {
    auto a = Prepare(before, SelectRows(table, c));
    auto b = Prepare(after, SelectRows(table, c));
    const int offset = KeyWidth(c);
    bool hasA = sqlite3_step(a.get()) == SQLITE_ROW, hasB = sqlite3_step(b.get()) == SQLITE_ROW;
    std::string deletes, writes;
    while (hasA || hasB) {
        // A side that has run out counts as larger, so the remaining rows of the other are all
        // deleted or all inserted.
        int order = !hasA ? 1 : !hasB ? -1 : CompareKeys(scratch, a.get(), b.get(), offset);
        if (order < 0) {
            deletes += "DELETE FROM " + Quote(table) + " WHERE " + RowCondition(a.get(), c) + ";\n";
            ++changes;
            hasA = sqlite3_step(a.get()) == SQLITE_ROW;
        } else if (order > 0) {
            writes += InsertRow(table, c, b.get());
            ++changes;
            hasB = sqlite3_step(b.get()) == SQLITE_ROW;
        } else {
            std::string sets;
            // Only differing columns are set, which keeps the script small; equal rows write
            // nothing and do not count as changes.
            for (std::size_t i = 0; i < c.names.size(); ++i)
                if (!SameValue(a.get(), b.get(), offset + int(i)))
                    sets += (sets.empty() ? "" : ", ") + Quote(c.names[i]) + " = " + Literal(b.get(), offset + int(i));
            if (!sets.empty()) {
                writes += "UPDATE " + Quote(table) + " SET " + sets + " WHERE " + RowCondition(b.get(), c) + ";\n";
                ++changes;
            }
            hasA = sqlite3_step(a.get()) == SQLITE_ROW;
            hasB = sqlite3_step(b.get()) == SQLITE_ROW;
        }
    }
    // Deletions first: an inserted row may take the key or a unique value of a deleted one.
    out += deletes + writes;
}

// Used for tables the script creates, which start empty, so every row becomes an INSERT.
void CopyRows(sqlite3* after, const std::string& table, const Columns& c, std::string& out, long& changes) {
    auto b = Prepare(after, SelectRows(table, c));
    while (sqlite3_step(b.get()) == SQLITE_ROW) {
        out += InsertRow(table, c, b.get());
        ++changes;
    }
}

// The version in the file header, 0 for a database where it was never set.
int UserVersion(const fs::path& file) {
    Db db = Open(file);
    auto q = Prepare(db.get(), "PRAGMA user_version");
    sqlite3_step(q.get());
    return sqlite3_column_int(q.get(), 0);
}

}  // namespace

// Returns the statements without transaction or version, and an empty string when schema and rows
// agree. The order matters: dependent objects are dropped, then tables, then tables are created
// and filled, and indexes and triggers come last, so that they do not act on the copied rows of
// new tables. The count may be left out by passing null; a new table counts once plus once per
// row.
std::string DiffDatabases(const fs::path& beforeFile, const fs::path& afterFile, long* changesOut) {
    Db before = Open(beforeFile), after = Open(afterFile);
    Db scratch = Open(":memory:", true);
    Schema a = ReadSchema(before.get()), b = ReadSchema(after.get());
    std::string out;
    long changes = 0;
    std::set<std::string> rebuilt;  // tables dropped and made again (their indexes go with them)

    // Indexes, triggers and views that go or change: dropped first.
    for (const auto& [name, object] : a) {
        if (object.type == "table") continue;
        auto it = b.find(name);
        if (it == b.end() || it->second.sql != object.sql || it->second.type != object.type) {
            out += "DROP " +
                   std::string(object.type == "index"  ? "INDEX"
                               : object.type == "view" ? "VIEW"
                                                       : "TRIGGER") +
                   " IF EXISTS " + Quote(name) + ";\n";
            ++changes;
        }
    }
    for (const auto& [name, object] : a) {
        if (object.type != "table") continue;
        auto it = b.find(name);
        if (it == b.end() || it->second.type != "table") {
            out += "DROP TABLE " + Quote(name) + ";\n";
            ++changes;
        } else if (it->second.sql != object.sql) {
            // Definitions are compared as text, so even a changed blank in the CREATE statement
            // drops the table and copies all its rows again. No ALTER TABLE is attempted.
            out += "DROP TABLE " + Quote(name) + ";\n";
            rebuilt.insert(name);
            ++changes;
        }
    }
    for (const auto& [name, object] : b) {
        if (object.type != "table") continue;
        auto it = a.find(name);
        // Read from the new database, whose definition is the one in force from here on.
        Columns columns = ReadColumns(after.get(), name, object.sql);
        // The last case is a name that belonged to a view or another object before; the first loop
        // has already dropped that object.
        if (it == a.end() || rebuilt.count(name) || it->second.type != "table") {
            out += object.sql + ";\n";
            rebuilt.insert(name);
            ++changes;
            CopyRows(after.get(), name, columns, out, changes);
        } else {
            DiffRows(before.get(), after.get(), scratch.get(), name, columns, out, changes);
        }
    }
    // Indexes, triggers and views that are new, changed, or belong to a table made again.
    for (const auto& [name, object] : b) {
        if (object.type == "table" || object.sql.empty()) continue;
        auto it = a.find(name);
        // SQLite drops the indexes and triggers of a table along with it, so those of a rebuilt
        // table are created again even when their own text is unchanged.
        if (it == a.end() || it->second.sql != object.sql || it->second.type != object.type ||
            rebuilt.count(object.table)) {
            out += object.sql + ";\n";
            ++changes;
        }
    }
    if (changesOut) *changesOut = changes;
    return out;
}

// Writes to outDir and may also set the version inside the new databases; the old ones are only
// read. Can be repeated with the same folders, since scripts and index entries of the same step
// are replaced.
std::vector<PublishedStep> Publish(const fs::path& oldDir, const fs::path& newDir, const fs::path& outDir,
                                   const std::string& baseUrl) {
    fs::create_directories(outDir);
    const fs::path indexFile = outDir / "patches.toml";
    toml::table index;
    // Starts from the existing index so that the steps of earlier calls stay listed.
    if (fs::exists(indexFile)) index = toml::parse_file(indexFile.string());
    std::vector<PublishedStep> steps;
    for (const auto& row : updates::KEY_TO_CONST) {
        fs::path before = oldDir / row.file, after = newDir / row.file;
        // A database present in only one of the folders gets no step and no message.
        if (!fs::exists(before) || !fs::exists(after)) continue;
        long changes = 0;
        std::string body = DiffDatabases(before, after, &changes);
        // Only schema and rows count: a difference in the version number alone publishes nothing.
        if (changes == 0) continue;
        PublishedStep step;
        step.key = row.key;
        step.changes = changes;
        // A database that never had a version counts as version 1, so with 0 on both sides the
        // step goes from 1 to 2.
        step.from = std::max(1, UserVersion(before));
        int newVersion = UserVersion(after);
        // From version 1, a new database at 3 is refused, as one script can only lead to 2. The
        // throw leaves the index file untouched, because it is written after the loop, but scripts
        // and versions of databases handled before this one remain.
        if (newVersion > step.from + 1)
            throw std::runtime_error(std::string(row.file) + ": the new database is at version " +
                                     std::to_string(newVersion) + ", more than one step above the old one (" +
                                     std::to_string(step.from) + "); publish one step at a time");
        step.to = step.from + 1;
        if (newVersion != step.to) {
            // The new database itself is changed, so that it carries the version its script
            // produces and can serve as the old side of the next step.
            Db db = Open(after, true);
            std::string sql = "PRAGMA user_version = " + std::to_string(step.to);
            if (sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
                throw std::runtime_error("cannot set the version of " + after.string() + ": " +
                                         sqlite3_errmsg(db.get()));
            step.stamped = true;
        }
        std::string stem = fs::path(row.file).stem().string();
        step.script = stem + "-" + std::to_string(step.from) + "-" + std::to_string(step.to) + ".sql";
        // The guard: a database at another version than the step's fails on the CHECK, and the
        // patcher then closes the connection without committing anything.
        std::string allowed = step.from == 1 ? "v IN (0, 1)" : "v = " + std::to_string(step.from);
        // Everything runs in one transaction, including the version, so a failure before COMMIT
        // leaves the database as it was. The guard table is temporary and never becomes part of
        // the database file. Version 0 is allowed beside 1 because the step counts both as 1.
        std::string script = "-- " + std::string(row.key) + ": version " + std::to_string(step.from) + " to " +
                             std::to_string(step.to) + ", " + std::to_string(changes) + " change(s)\n" +
                             "BEGIN;\nCREATE TEMP TABLE patch_guard (v INTEGER CHECK (" + allowed +
                             "));\nINSERT INTO temp.patch_guard SELECT user_version FROM pragma_user_version;\n" +
                             body + "DROP TABLE temp.patch_guard;\nPRAGMA user_version = " + std::to_string(step.to) +
                             ";\nCOMMIT;\n";
        // The script is written before the index, so the index does not name a script that is not
        // yet in the folder.
        WriteFileAtomically(outDir / step.script, script);

        // Looking up a missing key gives null and adds nothing, so the table is inserted and
        // looked up again to get a pointer to the stored one.
        toml::table* entry = index[row.key].as_table();
        if (!entry) {
            index.insert_or_assign(row.key, toml::table{});
            entry = index[row.key].as_table();
        }
        // The version is overwritten with the newest, while from gains one entry per step. After 1
        // to 2 and 2 to 3, version is 3 and from holds scripts under "1" and "2", so a reader can
        // go on from either.
        entry->insert_or_assign("version", step.to);
        toml::table* from = (*entry)["from"].as_table();
        if (!from) {
            entry->insert_or_assign("from", toml::table{});
            from = (*entry)["from"].as_table();
        }
        from->insert_or_assign(std::to_string(step.from), baseUrl + step.script);
        steps.push_back(step);
    }
    std::ostringstream text;
    // Parsing drops comments, so the heading is written anew each time. The file is rewritten even
    // when no database changed.
    text << "# Patch index: per database, the newest version and the script of each step.\n" << index << "\n";
    WriteFileAtomically(indexFile, text.str());
    return steps;
}

}  // namespace pv::data
