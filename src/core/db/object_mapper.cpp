/*
 * Builds each entity's CREATE TABLE statement from its column list and runs them one by one over a
 * single connection.
 */
#include "core/db/object_mapper.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/db/user_database.h"

namespace pv::db {

std::string Entity::CreateSql() const {
    // An existing table keeps its columns, even where they differ from the entity's.
    std::string sql = "CREATE TABLE IF NOT EXISTS \"" + table + "\" (id INTEGER PRIMARY KEY AUTOINCREMENT";
    // For example, a required column title of type text adds: , "title" text NOT NULL
    for (const auto& c : columns) sql += ", \"" + c.name + "\" " + c.type + (c.required ? " NOT NULL" : "");
    return sql + ")";
}

void CreateMissingTables(const std::filesystem::path& database, const std::vector<Entity>& entities) {
    SQLite::Database db = OpenUserDatabase(database, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    for (const auto& e : entities) db.exec(e.CreateSql());
}

}  // namespace pv::db
