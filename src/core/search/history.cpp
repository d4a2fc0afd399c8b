/*
 * Keeps the record of past searches in the SQLite table History, one row per search with its
 * keywords, edition code, total and four progress texts. Apart from ReadAll, which works on the
 * caller's connection, the store's methods open a connection of their own from the stored path and
 * close it on return, so no database state lives between calls. Number lists and result notes are
 * flattened to text by JoinNumbers and EncodeNotes and rebuilt by SplitNumbers and DecodeNotes;
 * the store itself carries those texts unread.
 */
#include "core/search/history.h"

#include <algorithm>
#include <charconv>
#include <set>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/db/schema.h"
#include "core/db/user_database.h"

namespace pv::search {

// Built at the first call and kept for the life of the program, so the reference stays valid.
// HistoryLayoutProblem measures a database against this column list.
const db::Entity& HistoryEntity() {
    static const db::Entity ENTITY{"History",
                                   {{"keywords", "text", true},
                                    {"total", "INTEGER", true},
                                    {"code", "VARCHAR(200)", true},
                                    {"read", "TEXT", false},
                                    {"skimmed", "TEXT", false},
                                    {"pages", "TEXT", false},
                                    {"notes", "TEXT", false}}};
    return ENTITY;
}

// {3, 5} becomes "3,5" and an empty list becomes "". Order and duplicates survive the way back
// through SplitNumbers.
std::string JoinNumbers(const std::vector<int>& numbers) {
    std::string out;
    for (int n : numbers) out += (out.empty() ? "" : ",") + std::to_string(n);
    return out;
}

namespace {
// The whole string must be one int: "12" and "-4" pass, while "12a", " 5", "+5", "" and a value
// too large for int give nullopt.
std::optional<int> Number(const std::string& s) {
    int n = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
    return n;
}

// Splits at `separator` outside escapes, keeping the escapes for the next level.
std::vector<std::string> SplitEscaped(const std::string& s, char separator) {
    // Starting with one part means an empty string yields one empty field, and two separators in a
    // row yield an empty field between them.
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A backslash pair is copied whole, so its second character can't split. `1|a\~b|2` stays
        // one token at '~', then gives `1`, `a\~b` and `2` at '|'. A backslash before any other
        // character, or at the end, is ordinary text.
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '|' || s[i + 1] == '~' || s[i + 1] == '\\')) {
            parts.back() += s.substr(i, 2);
            ++i;
        } else if (s[i] == separator) {
            parts.emplace_back();
        } else {
            parts.back() += s[i];
        }
    }
    return parts;
}

// One pass from left to right, each pair consumed at once: `\\|` becomes `\|`, and the backslash
// just written is not read again as an escape.
std::string Unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '|' || s[i + 1] == '~' || s[i + 1] == '\\'))
            out += s[++i];
        else
            out += s[i];
    }
    return out;
}

// The backslash is escaped too; otherwise a remark ending in one would swallow the '|' that
// EncodeNotes writes after it.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '|' || c == '~' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// Reads by position, so every SELECT passed here must list its columns in the order of COLUMNS. A
// NULL column reads as 0 or an empty string.
HistoryRow RowOf(SQLite::Statement& q) {
    HistoryRow r;
    r.id = q.getColumn(0).getInt64();
    r.keywords = q.getColumn(1).getString();
    r.total = q.getColumn(2).getInt();
    r.code = q.getColumn(3).getString();
    r.read = q.getColumn(4).getString();
    r.skimmed = q.getColumn(5).getString();
    r.pages = q.getColumn(6).getString();
    r.notes = q.getColumn(7).getString();
    return r;
}

constexpr const char* COLUMNS = "id, keywords, total, code, read, skimmed, pages, notes";
}  // namespace

std::vector<int> SplitNumbers(const std::string& text) {
    std::vector<int> out;
    std::size_t start = 0;
    // Pieces that aren't numbers are dropped: "3,,x,7" gives 3 and 7. A trailing comma leaves one
    // last empty piece, dropped likewise.
    while (start <= text.size() && !text.empty()) {
        auto comma = text.find(',', start);
        if (auto n = Number(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)))
            out.push_back(*n);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// Note 5 with remark "a|b" and state 2 becomes `5|a\|b|2`. Only the remark needs escaping, since
// digits and a minus sign never clash with the separators.
std::string EncodeNotes(const ResultNotes& notes) {
    std::string out;
    for (const auto& [number, note] : notes)
        out += (out.empty() ? "" : "~") + std::to_string(number) + "|" + Escape(note.first) + "|" +
               std::to_string(note.second);
    return out;
}

ResultNotes DecodeNotes(const std::string& text) {
    ResultNotes notes;
    if (text.empty()) return notes;
    for (const auto& token : SplitEscaped(text, '~')) {
        auto fields = SplitEscaped(token, '|');
        if (fields.size() != 3) continue;  // unreadable token: skipped, the rest still loads
        auto number = Number(fields[0]);
        auto state = Number(fields[2]);
        if (!number || !state) continue;
        // Unescaping waits until both splits are done; any earlier, a '|' or '~' inside the remark
        // would count as a separator.
        std::string remark = Unescape(fields[1]);
        bool replaced = false;
        // When a number occurs twice, the later note replaces the earlier one's content but keeps
        // its place in the list.
        for (auto& n : notes)
            if (n.first == *number) {
                n.second = {remark, *state};
                replaced = true;
            }
        if (!replaced) notes.push_back({*number, {remark, *state}});
    }
    return notes;
}

// Returns nullopt when the columns are all present, otherwise a message to show. Failures to open
// or read become a message as well, not an exception.
std::optional<std::string> HistoryLayoutProblem(const std::string& path) {
    try {
        SQLite::Database db = pv::db::OpenUserDatabase(path, SQLite::OPEN_READONLY);
        int version = db.execAndGet("PRAGMA user_version").getInt();
        SQLite::Statement info(db, "PRAGMA table_info(History)");
        std::vector<std::string> have;
        while (info.executeStep()) have.push_back(info.getColumn(1).getString());
        std::string missing;
        for (const auto& column : HistoryEntity().columns)
            if (std::find(have.begin(), have.end(), column.name) == have.end())
                missing += (missing.empty() ? "" : ", ") + column.name;
        if (missing.empty()) return std::nullopt;
        // The version only chooses the wording; the missing columns alone decide that there is a
        // problem.
        return "ตาราง History ไม่มีคอลัมน์ " + missing + " (รูปแบบฐานข้อมูลรุ่น " + std::to_string(version) +
               (version > HISTORY_LAYOUT_VERSION ? " ใหม่กว่าที่โปรแกรมนี้รู้จัก)" : " ยังไม่ได้ปรับรุ่น)");
    } catch (const std::exception& e) {
        return std::string("เปิดไม่ได้: ") + e.what();
    }
}

HistoryStore::HistoryStore(std::string databasePath) : path_(std::move(databasePath)) {}

std::optional<HistoryRow> HistoryStore::Find(const std::string& keywords, const std::string& code) const {
    SQLite::Database db = pv::db::OpenUserDatabase(path_, SQLite::OPEN_READONLY);
    SQLite::Statement q(db, std::string("SELECT ") + COLUMNS + " FROM History WHERE keywords = ? AND code = ? LIMIT 1");
    q.bind(1, keywords);
    q.bind(2, code);
    if (!q.executeStep()) return std::nullopt;
    return RowOf(q);
}

HistoryRow HistoryStore::Create(const std::string& keywords, const std::string& code, int total) const {
    SQLite::Database db = pv::db::OpenUserDatabase(path_, SQLite::OPEN_READWRITE);
    SQLite::Statement q(db,
                        "INSERT INTO History (keywords, total, code, read, skimmed, pages, notes) "
                        "VALUES (?, ?, ?, '', '', '', '')");
    q.bind(1, keywords);
    q.bind(2, total);
    q.bind(3, code);
    q.exec();
    HistoryRow row;
    // SQLite keeps the last row id per connection, so it has to be read from the one that did the
    // insert.
    row.id = db.getLastInsertRowid();
    row.keywords = keywords;
    row.total = total;
    row.code = code;
    return row;
}

// Overwrites all four texts together, so a caller changing one must pass the others as they stand.
// An id without a row changes nothing.
void HistoryStore::Update(long long id, const std::string& read, const std::string& skimmed, const std::string& pages,
                          const std::string& notes) const {
    SQLite::Database db = pv::db::OpenUserDatabase(path_, SQLite::OPEN_READWRITE);
    SQLite::Statement q(db, "UPDATE History SET read = ?, skimmed = ?, pages = ?, notes = ? WHERE id = ?");
    q.bind(1, read);
    q.bind(2, skimmed);
    q.bind(3, pages);
    q.bind(4, notes);
    // The cast selects one bind overload exactly; where int64_t is long, a plain long long would
    // be ambiguous.
    q.bind(5, static_cast<int64_t>(id));
    q.exec();
}

// instr compares case-sensitively and takes '%' and '_' literally; an empty `text` is found in any
// keywords, so it lists the whole edition.
std::vector<HistoryRow> HistoryStore::List(const std::string& code, bool alphabetSort, const std::string& text) const {
    SQLite::Database db = pv::db::OpenUserDatabase(path_, SQLite::OPEN_READONLY);
    std::string sql = std::string("SELECT ") + COLUMNS +
                      " FROM History WHERE code = ? AND instr(keywords, ?) > 0 ORDER BY " +
                      (alphabetSort ? "keywords ASC" : "id DESC") + " LIMIT 500 OFFSET ?";
    std::vector<HistoryRow> rows;
    // Reads blocks of 500 until one adds nothing: 1200 rows take offsets 0, 500 and 1000, and the
    // empty block at 1500 ends the loop.
    for (int offset = 0;; offset += 500) {
        SQLite::Statement q(db, sql);
        q.bind(1, code);
        q.bind(2, text);
        q.bind(3, offset);
        std::size_t before = rows.size();
        while (q.executeStep()) rows.push_back(RowOf(q));
        if (rows.size() == before) break;
    }
    return rows;
}

int HistoryStore::AddMissing(const std::vector<HistoryRow>& rows, const std::function<void()>& poll) const {
    SQLite::Database db = pv::db::OpenUserDatabase(path_, SQLite::OPEN_READWRITE);
    // Without the commit at the end the destructor rolls back, so an exception, even one thrown by
    // `poll`, leaves no row added.
    SQLite::Transaction transaction(db);
    std::set<std::pair<std::string, std::string>> have;
    {
        SQLite::Statement q(db, "SELECT keywords, code FROM History");
        while (q.executeStep()) have.emplace(q.getColumn(0).getString(), q.getColumn(1).getString());
    }
    SQLite::Statement insert(db,
                             "INSERT INTO History (keywords, total, code, read, skimmed, pages, notes) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?)");
    int added = 0, seen = 0;
    for (const auto& row : rows) {
        if (poll && ++seen % 4096 == 0) poll();
        // `have` also takes in the rows just added, so of two incoming rows with the same keywords
        // and code the first wins. The incoming id is not used; the table assigns a new one.
        if (!have.emplace(row.keywords, row.code).second) continue;
        insert.bind(1, row.keywords);
        insert.bind(2, row.total);
        insert.bind(3, row.code);
        insert.bind(4, row.read);
        insert.bind(5, row.skimmed);
        insert.bind(6, row.pages);
        insert.bind(7, row.notes);
        insert.exec();
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        insert.reset();
        ++added;
    }
    transaction.commit();
    return added;
}

// Accepts tables that lack some columns: NULL is selected in their place, which keeps the
// positions RowOf relies on. Without a History table the result is empty.
std::vector<HistoryRow> HistoryStore::ReadAll(SQLite::Database& db) {
    std::vector<HistoryRow> rows;
    if (!pv::db::HasTable(db, "History")) return rows;
    auto have = pv::db::ColumnsOf(db, "History");
    const char* names[] = {"id", "keywords", "total", "code", "read", "skimmed", "pages", "notes"};
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < std::size(names); ++i)
        sql += std::string(i ? ", " : "") + (have.count(names[i]) ? pv::db::QuoteIdentifier(names[i]) : "NULL");
    SQLite::Statement q(db, sql + " FROM History ORDER BY id");
    while (q.executeStep()) rows.push_back(RowOf(q));
    return rows;
}

void HistoryStore::Delete(long long id) const {
    SQLite::Database db = pv::db::OpenUserDatabase(path_, SQLite::OPEN_READWRITE);
    SQLite::Statement q(db, "DELETE FROM History WHERE id = ?");
    q.bind(1, static_cast<int64_t>(id));
    q.exec();
}

}  // namespace pv::search
