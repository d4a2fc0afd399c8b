// The search history: table History of data.sqlite, one row per (keywords, edition code).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/db/object_mapper.h"

namespace pv::search {

const db::Entity& HistoryEntity();
// The data.sqlite layout version this program's History table belongs to.
inline constexpr int HISTORY_LAYOUT_VERSION = 5;

struct HistoryRow {
    long long id = 0;
    std::string keywords;
    int total = 0;
    std::string code, read, skimmed, pages, notes;
};

// Result notes: result number -> (remark, state 0, 1 or 2), in the order first stored.
using ResultNotes = std::vector<std::pair<int, std::pair<std::string, int>>>;

// "3,5" <-> {3, 5}; text that is not a number is skipped.
std::string JoinNumbers(const std::vector<int>& numbers);
std::vector<int> SplitNumbers(const std::string& text);
// Tokens "%d|%s|%d" joined by "~"; "|", "~" and "\" inside a remark are written "\|", "\~" and
// "\\", so that any remark keeps its row readable. Rows written before escaping load as before.
std::string EncodeNotes(const ResultNotes& notes);
ResultNotes DecodeNotes(const std::string& text);

// Why the History table of the database at `path` cannot serve this program (a file that is
// no database, an older layout without `pages` or `notes`, a newer one without columns we use),
// or nothing when it can. Only reads the file.
std::optional<std::string> HistoryLayoutProblem(const std::string& path);

class HistoryStore {
public:
    explicit HistoryStore(std::string databasePath);
    std::optional<HistoryRow> Find(const std::string& keywords, const std::string& code) const;
    HistoryRow Create(const std::string& keywords, const std::string& code, int total) const;
    void Update(long long id, const std::string& read, const std::string& skimmed, const std::string& pages,
                const std::string& notes) const;
    // Rows of a code whose keywords contain `text`: alphabetical, or newest first.
    std::vector<HistoryRow> List(const std::string& code, bool alphabetSort, const std::string& text) const;
    void Delete(long long id) const;

    // Adds the rows whose keywords and code the table lacks (the row there stays as it is), in
    // one transaction; `poll` is called now and then and may throw to stop, adding nothing.
    // Returns the rows added.
    int AddMissing(const std::vector<HistoryRow>& rows, const std::function<void()>& poll = {}) const;

    // The History rows of `db` (a database of this program of any layout, possibly from an
    // archive: columns it lacks read as empty), in stored order; none without the table.
    static std::vector<HistoryRow> ReadAll(SQLite::Database& db);

private:
    std::string path_;
};

}  // namespace pv::search
