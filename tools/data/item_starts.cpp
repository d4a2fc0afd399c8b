/*
 * Stores the paragraph positions gathered in memory as one indexed SQLite table. The database is
 * built under a temporary name and renamed onto the final one once complete, so an exception
 * midway leaves an earlier file in place.
 */
#include "item_starts.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/read/commentary_links.h"

namespace pv::data {

namespace fs = std::filesystem;

void WriteItemStarts(const fs::path& out, const std::map<std::string, std::vector<ItemStart>>& starts) {
    fs::path target = out / read::ITEM_STARTS_FILE, temp = target;
    temp += ".building";
    // A run that was cut short may have left this file, and CREATE TABLE would fail on the table
    // in it.
    fs::remove(temp);
    {
        SQLite::Database db(temp.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
        db.exec("CREATE TABLE start (edition TEXT, volume INTEGER, page INTEGER, item INTEGER, offset INTEGER)");
        SQLite::Transaction transaction(db);
        SQLite::Statement insert(db, "INSERT INTO start VALUES (?, ?, ?, ?, ?)");
        for (const auto& [code, list] : starts)
            for (const auto& s : list) {
                insert.bind(1, code);
                insert.bind(2, s.volume);
                insert.bind(3, s.page);
                insert.bind(4, s.item);
                insert.bind(5, int64_t(s.offset));
                insert.exec();
                insert.reset();
            }
        db.exec("CREATE INDEX start_page ON start (edition, volume, page, offset)");
        transaction.commit();
    }
    // The block's end has closed the database, so the file is moved with no handle open on it.
    fs::rename(temp, target);
}

}  // namespace pv::data
