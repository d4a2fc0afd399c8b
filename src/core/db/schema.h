// Questions about a database's schema, and opening a database that came from outside (an archive
// being imported): read only, its schema text not trusted.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include <SQLiteCpp/SQLiteCpp.h>

namespace pv::db {

bool HasTable(SQLite::Database& db, const std::string& table);
// The column names of a table (none when there is no such table).
std::set<std::string> ColumnsOf(SQLite::Database& db, const std::string& table);
// "name" with inner quotes doubled: any text becomes one identifier.
std::string QuoteIdentifier(const std::string& name);

// Read only, defensive, and functions named in its views, triggers or column definitions are not
// run while we read it. Throws SQLite::Exception when it cannot be opened.
SQLite::Database OpenForeignDatabase(const std::filesystem::path& file);

}  // namespace pv::db
