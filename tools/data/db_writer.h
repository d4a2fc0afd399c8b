// Writes one SQLite database deterministically: a fresh file, fixed settings, rows in order,
// written beside the target and renamed over it when complete.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/catalogue/database_layouts.h"

namespace pv::data {

using Value = std::variant<long long, std::string>;

class DbWriter {
public:
    // The database of `layout` in folder `out`, with its table created.
    DbWriter(const std::filesystem::path& out, const DatabaseLayout& layout);
    ~DbWriter();
    void Row(const std::vector<Value>& values);
    // Facts the database keeps about itself, in a table of keys and values named `table`.
    void Describe(const std::string& table, const std::vector<std::pair<std::string, std::string>>& facts);
    // The database being written, for the tables of its own that an edition keeps beside its
    // pages (inside the same transaction, renamed with them).
    SQLite::Database& Database() { return *db_; }
    void Finish();

private:
    std::filesystem::path target_, temp_;
    std::unique_ptr<SQLite::Database> db_;
    std::unique_ptr<SQLite::Transaction> transaction_;
    std::unique_ptr<SQLite::Statement> insert_;
};

}  // namespace pv::data
