#include "db_writer.h"

namespace pv::data {

DbWriter::DbWriter(const std::filesystem::path& out, const DatabaseLayout& layout)
    : target_(out / layout.file), temp_(out / layout.file) {
    temp_ += ".building";
    std::filesystem::remove(temp_);
    db_ = std::make_unique<SQLite::Database>(temp_.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // Edition databases are read whole by every search: in 64 KB pages the pages of text (a few KB
    // each) fill the file's pages instead of leaving a third of each empty, so a scan reads and
    // maps a quarter less; dictionaries, read by single entries, keep small pages.
    const int pageSize = layout.volumeColumn ? 65536 : 4096;
    db_->exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA page_size=" + std::to_string(pageSize) + ";");
    db_->exec(layout.CreateSql());
    transaction_ = std::make_unique<SQLite::Transaction>(*db_);
    std::string sql = std::string("INSERT INTO ") + layout.table + " VALUES (";
    for (std::size_t i = 0; i < layout.columns.size(); ++i) sql += i ? ",?" : "?";
    insert_ = std::make_unique<SQLite::Statement>(*db_, sql + ")");
}

DbWriter::~DbWriter() {
    if (db_) {
        insert_.reset();
        transaction_.reset();
        db_.reset();
        std::error_code ec;
        std::filesystem::remove(temp_, ec);
    }
}

void DbWriter::Row(const std::vector<Value>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (auto* n = std::get_if<long long>(&values[i]))
            insert_->bind(int(i) + 1, static_cast<int64_t>(*n));
        else
            insert_->bind(int(i) + 1, std::get<std::string>(values[i]));
    }
    insert_->exec();
    insert_->reset();
}

void DbWriter::Describe(const std::string& table, const std::vector<std::pair<std::string, std::string>>& facts) {
    db_->exec("CREATE TABLE " + table + " (key TEXT PRIMARY KEY, value TEXT)");
    SQLite::Statement insert(*db_, "INSERT INTO " + table + " VALUES (?, ?)");
    for (const auto& [key, value] : facts) {
        insert.bind(1, key);
        insert.bind(2, value);
        insert.exec();
        insert.reset();
    }
}

void DbWriter::Finish() {
    insert_.reset();
    transaction_->commit();
    transaction_.reset();
    db_.reset();
    std::filesystem::rename(temp_, target_);
}

}  // namespace pv::data
