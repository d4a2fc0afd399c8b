/*
 * Answers schema questions from SQLite's own catalogue, quotes names for use inside SQL text, and
 * opens outside files with restrictions already in place.
 */
#include "core/db/schema.h"

#include <sqlite3.h>

namespace pv::db {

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
    // For example, a"b becomes "a""b".
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

SQLite::Database OpenForeignDatabase(const std::filesystem::path& file) {
    SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
    // Both settings are made before the handle is returned, so no caller's query runs without
    // them.
    sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db.getHandle(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    return db;
}

}  // namespace pv::db
