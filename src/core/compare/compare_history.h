// The search-and-compare history: tables SearchAndCompareHistory and
// SearchAndCompareHistoryReadItem of data.sqlite. An entry is identified by its two texts and
// two edition codes; its read items are the grid cells the user has opened.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/db/object_mapper.h"

namespace pv::compare {

const db::Entity& SearchAndCompareHistoryEntity();
const db::Entity& SearchAndCompareHistoryReadItemEntity();

struct CompareHistoryRow {
    long long id = 0;
    std::string keywords1, keywords2, code1, code2;
    int total = 0;
    std::optional<int> count1, count2;  // null in rows written before the counts were kept
};

struct ReadCell {
    int row = 0;
    int col = 0;
    bool operator==(const ReadCell&) const = default;
};

// Every call opens its own connection and commits at once.
class CompareHistoryStore {
public:
    explicit CompareHistoryStore(std::string databasePath);

    // Creates both tables when the database lacks them.
    void CreateTables() const;
    std::optional<CompareHistoryRow> Find(const std::string& keywords1, const std::string& keywords2,
                                          const std::string& code1, const std::string& code2) const;
    CompareHistoryRow Create(const std::string& keywords1, const std::string& keywords2, const std::string& code1,
                             const std::string& code2, int total, int count1, int count2) const;
    void SetTotal(long long id, int total) const;
    void SetCounts(long long id, int count1, int count2) const;
    // In order of row identity.
    std::vector<CompareHistoryRow> List() const;
    // The entry's read items stay in their table without an entry.
    void Delete(long long id) const;

    std::vector<ReadCell> ReadCells(long long history) const;
    // Adds the cell unless the entry already has it; true when added.
    bool AddReadCell(long long history, ReadCell cell) const;

    // Adds the entries of `source` (a data.sqlite of any layout, possibly from an archive) that
    // this table lacks, and their read items, in one transaction; an entry that is here already
    // takes the source's read items. `poll` is called now and then and may throw to stop, adding
    // nothing. Returns (entries added, read items added).
    std::pair<int, int> MergeFrom(SQLite::Database& source, const std::function<void()>& poll = {}) const;

private:
    std::string path_;
};

}  // namespace pv::compare
