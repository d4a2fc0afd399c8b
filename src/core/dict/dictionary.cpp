/*
 * Looks up head words in three SQLite dictionaries and turns the rows into list lines and entry
 * texts. Dictionary::Open picks a subclass whose constructor connects, checks for its table and
 * prepares each SQL text it will run. LookUp brings the typed text into its search form, fetches
 * rows by prefix, groups them and returns list lines that carry a row identity; EntryOf later uses
 * that identity to fetch the one row and format it. Both reach the database through Query, which
 * finds a prepared statement by its SQL text. A failure while connecting is kept as a problem text
 * that LookUp and EntryOf test first, while a later failure throws DictionaryError.
 */
#include "core/dict/dictionary.h"

#include <algorithm>
#include <cctype>

#include <charconv>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/constants.h"
#include "core/utils/pali_script.h"
#include "core/utils/strings.h"
#include "core/utils/thai_text.h"
#include "core/utils/utf8.h"

namespace pv::dict {

namespace fs = std::filesystem;

namespace {

// Lower-cases one code point by fixed ranges, independent of the locale. The order of the checks
// matters: U+0130 is even, so the pair rule after it would give U+0131 instead of i.
char32_t LowerCase(char32_t c) {
    static const std::u32string UPPER = U"ĀĪŪṄṂÑṬḌṆḶ", LOWER = U"āīūṅṃñṭḍṇḷ";
    if (auto at = UPPER.find(c); at != std::u32string::npos) return LOWER[at];
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c < 0xC0) return c;
    if (c <= 0xDE) return c == 0xD7 ? c : c + 32;  // Latin-1, not the multiplication sign
    if (c == 0x130) return U'i';
    // Capitals and small letters alternate here with the capital on the even code: U+0100 gives
    // U+0101, and U+0101 stays. In the next ranges the capital is on the odd code, so U+0139 gives
    // U+013A. U+0138 and U+0149 lie in neither set and stay as they are.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c % 2 == 0 ? c + 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 1 ? c + 1 : c;
    if (c == 0x178) return 0xFF;
    if ((c >= 0x1E00 && c <= 0x1E95) || (c >= 0x1EA0 && c <= 0x1EFF)) return c % 2 == 0 ? c + 1 : c;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;  // Greek
    if (c >= 0x410 && c <= 0x42F) return c + 32;                // Cyrillic
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

// A text as a LIKE pattern that matches it literally, followed by "%"; the escape is '\'.
std::string PrefixPattern(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 1);
    for (char c : text) {
        // The escape character is escaped as well, or a typed backslash would swallow the
        // character after it. The text 50% becomes 50\%%, where the first percent sign is literal
        // and the last is the wildcard.
        if (c == '\\' || c == '%' || c == '_') out += '\\';
        out += c;
    }
    return out + "%";
}

// A position past the end gives an empty text, so a table with fewer columns than expected loses
// those fields instead of being read out of range. The static string keeps the returned reference
// valid.
const std::string& At(const Row& row, std::size_t position) {
    static const std::string NONE;
    return position < row.size() ? row[position] : NONE;
}

// The whole text must be a number that fits: "12" gives 12, while "12a", an empty text or an
// overflow gives 0, which makes the later look-up go by head word.
long long Identity(const std::string& text) {
    long long id = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    return ec == std::errc() && end == text.data() + text.size() ? id : 0;
}

// The entries of one head word come together where its first one was found, the longest (the
// main article, of which the others are parts or side senses) first.
void ByHeadMainFirst(std::vector<Row>& rows, std::size_t headColumn, std::size_t (*length)(const Row&)) {
    std::vector<Row> arranged;
    arranged.reserve(rows.size());
    std::vector<bool> taken(rows.size(), false);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (taken[i]) continue;
        const std::size_t from = arranged.size();
        // A copy, not a reference: the first pass of the inner loop moves rows[i] away, and the
        // head is still needed to compare the rows after it.
        const std::string head = At(rows[i], headColumn);
        // Starting at i puts the row itself first in its group. Moved rows have lost their text,
        // so taken is tested before the heads are compared. The scan is quadratic, but a query
        // lists at most MAX_ROWS rows.
        for (std::size_t j = i; j < rows.size(); ++j)
            if (!taken[j] && At(rows[j], headColumn) == head) {
                taken[j] = true;
                arranged.push_back(std::move(rows[j]));
            }
        // Sorts just the group added in this round; equal lengths keep the query's order. Rows a
        // (5 bytes), b (9), a (8) come out as a (8), a (5), b (9).
        std::stable_sort(arranged.begin() + long(from), arranged.end(),
                         [length](const Row& a, const Row& b) { return length(a) > length(b); });
    }
    rows = std::move(arranged);
}

// The Pali–Thai dictionary: table p2t, every column read by position.
class PaliThaiDictionary : public Dictionary {
public:
    // Connecting has to happen in this constructor's body: ConnectDatabase calls the virtual Table
    // and Statements, which reach this class only once the base is built, and the SQL members are
    // initialised by then.
    explicit PaliThaiDictionary(const fs::path& path) : Dictionary(Kind::PaliThai, path) { ConnectDatabase(); }

    std::vector<Row> LookupDictSQLite(const std::string& word, const std::optional<std::string>& second, bool prefix,
                                      long long id) override {
        // The prefix statement has two placeholders, so without a second form the same pattern is
        // bound twice. An identity takes precedence over the head word.
        if (prefix) return Query(prefix_, {PrefixPattern(word), PrefixPattern(second.value_or(word))});
        if (id != 0) return Query(byId_, {id});
        return Query(byHead_, {word});
    }

    std::string MakeContent(const std::string& head, const Row& row) const override {
        struct Field {
            std::size_t position;
            const char* label;
        };
        // The array order is the order shown, not the column order. Fields that are blank after
        // trimming are left out together with their labels.
        static const Field FIELDS[] = {{2, "คำแปล"}, {8, "คำอ่าน"}, {7, "หมวดหมู่"},        {3, "ประเภทคำ"}, {4, "ลิงค์"},
                                       {5, "วจนะ"},  {6, "วิภัติ"},   {9, "คำอธิบายเพิ่มเติม"}, {10, "อักษรโรมัน"}};
        static const Field LAST_FIELDS[] = {{11, "คำแปล (อังกฤษ)"}, {12, "ที่มา"}};
        std::string content = head + "\n";
        for (const auto& field : FIELDS)
            if (std::string value = Trim(At(row, field.position)); !value.empty())
                content += "\n" + std::string(field.label) + ": " + value;
        for (const auto& field : LAST_FIELDS)
            if (std::string value = Trim(At(row, field.position)); !value.empty())
                content += "\n\n" + std::string(field.label) + ": " + value;
        return content;
    }

protected:
    const char* Table() const override { return "p2t"; }
    std::vector<std::string> Statements() const override { return {prefix_, byId_, byHead_}; }
    // The meaning's first words beside the head word (Thai where there is one, else English).
    HeadWord ListLine(const Row& row) const override {
        const std::string& thai = At(row, 2);
        return {At(row, 1), Identity(At(row, 0)), FirstWords(Trim(thai).empty() ? At(row, 11) : thai)};
    }
    void ArrangeRows(std::vector<Row>& rows) const override {
        // The length is the byte count of the Thai and English meanings together, so an entry with
        // only one of them still ranks by its text.
        ByHeadMainFirst(rows, 1, [](const Row& row) { return At(row, 2).size() + At(row, 11).size(); });
    }

private:
    // These texts are also the keys of the prepared statements. One that is passed to Query but
    // missing from Statements() finds no rows and raises no error. The escape character must match
    // the one PrefixPattern writes.
    const std::string prefix_ =
        "SELECT * FROM p2t WHERE headword LIKE ? ESCAPE '\\' OR headword LIKE ? ESCAPE '\\' ORDER BY headword "
        "LIMIT " +
        std::to_string(MAX_ROWS);
    const std::string byId_ = "SELECT * FROM p2t WHERE _id = ? LIMIT 1";
    const std::string byHead_ = "SELECT * FROM p2t WHERE headword = ? LIMIT 1";
};

// The Thai and the Pali–English dictionaries: a table of `head` and `translation`.
class HeadDictionary : public Dictionary {
public:
    // A table name cannot be bound as a parameter, so it is joined into the SQL; Open passes fixed
    // names. The row identity is the third column of the prefix query because ListLine reads it
    // from there.
    HeadDictionary(Kind kind, const fs::path& path, std::string table)
        : Dictionary(kind, path),
          table_(std::move(table)),
          prefix_("SELECT head, translation, rowid FROM " + table_ + " WHERE head LIKE ? ESCAPE '\\' LIMIT " +
                  std::to_string(MAX_ROWS)),
          exact_("SELECT head, translation FROM " + table_ + " WHERE head = ? LIMIT 1"),
          byId_("SELECT head, translation FROM " + table_ + " WHERE rowid = ?") {
        ConnectDatabase();
    }

    // A listed row is found again by its row identity: several rows may share a head word (seven
    // "dhamma" entries), and each line of the list shows its own.
    std::vector<Row> LookupDictSQLite(const std::string& word, const std::optional<std::string>&, bool prefix,
                                      long long id) override {
        if (prefix) return Query(prefix_, {PrefixPattern(word)});
        if (id != 0) return Query(byId_, {id});
        return Query(exact_, {word});
    }

    std::string MakeContent(const std::string& head, const Row& row) const override {
        return head + "\n\n" + At(row, 1);
    }

protected:
    const char* Table() const override { return table_.c_str(); }
    std::vector<std::string> Statements() const override { return {prefix_, exact_, byId_}; }
    HeadWord ListLine(const Row& row) const override {
        return {At(row, 0), Identity(At(row, 2)),
                GetKind() == Kind::PaliEnglish ? FirstWords(At(row, 1)) : std::string()};
    }
    void ArrangeRows(std::vector<Row>& rows) const override {
        ByHeadMainFirst(rows, 0, [](const Row& row) { return At(row, 1).size(); });
    }
    // SQLite's LIKE ignores case only for ASCII letters by default, and = not at all, so a typed Ā
    // has to be folded here to meet a stored ā. Thai script is romanised before folding.
    std::string SearchText(const std::string& text) const override {
        if (GetKind() != Kind::PaliEnglish) return text;
        // A word selected on a Thai-script page is looked up in the romanised head words.
        return LowerPali(HasThaiScript(text) ? ThaiToRoman(text) : text);
    }

private:
    // The declaration order matters: members are initialised in this order, and the three
    // statements are built from table_.
    std::string table_, prefix_, exact_, byId_;
};

}  // namespace

std::string ListText(const HeadWord& word) { return word.gloss.empty() ? word.head : word.head + "  – " + word.gloss; }

// Rebuilds the text word by word with single spaces. With length 10, "alpha beta gamma" gives
// "alpha beta…": 5 + 1 + 4 fits exactly, and 10 + 1 + 5 does not. The ellipsis is not counted in
// the length.
std::string FirstWords(std::string_view text, std::size_t length) {
    std::string out;
    std::size_t i = 0;
    bool cut = false;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        std::size_t end = i;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
        // Only trailing whitespace was left, so nothing was cut and no ellipsis is added.
        if (end == i) break;
        // The first word is taken whatever its length, so a long run of Thai without spaces stays
        // whole rather than being split inside a character.
        if (!out.empty() && out.size() + 1 + (end - i) > length) {
            cut = true;
            break;
        }
        if (!out.empty()) out += ' ';
        out.append(text.substr(i, end - i));
        i = end;
    }
    return cut ? out + "…" : out;
}

std::string LowerPali(std::string_view text) {
    std::u32string u = ToU32(text);
    for (auto& c : u) c = LowerCase(c);
    return ToUtf8(u);
}

// The text is first brought to standard letters, and both forms are made from that.
std::pair<std::string, std::string> PaliThaiSearchForms(std::string_view text) {
    const std::string standard = ConvertToThaiSearch(text, true);
    std::string second;
    second.reserve(standard.size());
    const std::string yoying = "\u0E0D", nikhahit = "\u0E4D";
    // Scanning by bytes cannot match in the middle of a character, since a UTF-8 lead byte never
    // occurs as a continuation byte. Both replaced letters and their replacements take three
    // bytes, so the reserved size is enough.
    for (std::size_t i = 0; i < standard.size();) {
        if (standard.compare(i, yoying.size(), yoying) == 0) {
            second += "\uF70F";
            i += yoying.size();
        } else if (standard.compare(i, nikhahit.size(), nikhahit) == 0) {
            second += "\uF711";
            i += nikhahit.size();
        } else {
            second += standard[i++];
        }
    }
    return {ConvertToPaliSearch(standard, true), second};
}

const char* DatabaseFile(Kind kind) {
    switch (kind) {
    case Kind::PaliThai:
        return PALI_DICT_DB;
    case Kind::Thai:
        return THAI_DICT_DB;
    case Kind::PaliEnglish:
        return ENGLISH_DICT_DB;
    }
    return "";
}

const char* KindName(Kind kind) {
    switch (kind) {
    case Kind::PaliThai:
        return "pali-thai";
    case Kind::Thai:
        return "thai";
    case Kind::PaliEnglish:
        return "pali-english";
    }
    return "";
}

// Compares with KindName, so the two directions cannot disagree. The match is exact, and a new
// kind must be added to this list to be found.
std::optional<Kind> KindOfName(std::string_view name) {
    for (Kind kind : {Kind::PaliThai, Kind::Thai, Kind::PaliEnglish})
        if (name == KindName(kind)) return kind;
    return std::nullopt;
}

// A database that cannot be used still gives an object, with its Problem() set; the null result is
// only for a value outside the enumeration.
std::unique_ptr<Dictionary> Dictionary::Open(Kind kind, const fs::path& database) {
    switch (kind) {
    case Kind::PaliThai:
        return std::make_unique<PaliThaiDictionary>(database);
    case Kind::Thai:
        return std::make_unique<HeadDictionary>(kind, database, "thai");
    case Kind::PaliEnglish:
        return std::make_unique<HeadDictionary>(kind, database, "english");
    }
    return nullptr;
}

std::unique_ptr<Dictionary> Dictionary::OpenInstalled(Kind kind) {
    return Open(kind, Cat().DatabasePath(DatabaseFile(kind)));
}

Dictionary::Dictionary(Kind kind, fs::path path) : kind_(kind), path_(std::move(path)) {}

// Defined here because the header only declares the SQLite classes, and the unique_ptr members
// need them complete to delete them. The statements are declared after the connection and so are
// destroyed before it.
Dictionary::~Dictionary() = default;

void Dictionary::ConnectDatabase() {
    const std::string where = path_.string();
    std::error_code ec;
    if (!fs::is_regular_file(path_, ec)) {
        problem_ = "ไม่พบฐานข้อมูลพจนานุกรม " + where;
        return;
    }
    try {
        db_ = std::make_unique<SQLite::Database>(where, SQLite::OPEN_READONLY);
    } catch (const std::exception& e) {
        problem_ = "เปิดฐานข้อมูลพจนานุกรม " + where + " ไม่ได้: " + e.what();
        return;
    }
    try {
        SQLite::Statement table(*db_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
        table.bind(1, std::string(Table()));
        if (!table.executeStep() || table.getColumn(0).getInt() == 0) {
            problem_ = "ฐานข้อมูลพจนานุกรม " + where + " ไม่มีตาราง " + Table();
        } else {
            // Preparing compiles the SQL, so a missing column named in a statement shows up now as
            // an exception and not at the first look-up.
            for (const auto& sql : Statements()) statements_[sql] = std::make_unique<SQLite::Statement>(*db_, sql);
            // SQLite refuses to bind to a statement that has been stepped and not reset.
            table.reset();
            table.bind(1, std::string(INFO_TABLE));
            // The describing table is optional: without it info_ stays empty and the dictionary
            // works. An error while reading it is handled like any other failure here.
            if (table.executeStep() && table.getColumn(0).getInt() > 0) {
                SQLite::Statement facts(*db_, std::string("SELECT key, value FROM ") + INFO_TABLE);
                while (facts.executeStep()) info_[facts.getColumn(0).getString()] = facts.getColumn(1).getString();
            }
        }
    } catch (const std::exception& e) {
        problem_ = "ฐานข้อมูลพจนานุกรม " + where + " เสียหายหรือไม่มีคอลัมน์ที่ต้องใช้: " + e.what();
    }
    if (!problem_.empty()) {
        // The statements go first, since SQLite does not close a connection that still has
        // unfinalised ones.
        statements_.clear();
        db_.reset();
    }
}

std::optional<std::string> Dictionary::Title() const {
    auto it = info_.find("title");
    if (it == info_.end() || it->second.empty()) return std::nullopt;
    return it->second;
}

std::string Dictionary::Notice() const {
    auto it = info_.find("notice");
    return it == info_.end() ? std::string() : it->second;
}

std::vector<Row> Dictionary::Query(const std::string& sql, const std::vector<Value>& values) {
    std::vector<Row> rows;
    auto it = statements_.find(sql);
    if (it == statements_.end()) return rows;  // not connected
    SQLite::Statement& statement = *it->second;
    try {
        // The statement is reused between look-ups: it must be reset before new values can be
        // bound, and clearing drops those of the last run.
        statement.reset();
        statement.clearBindings();
        int index = 0;
        for (const auto& value : values) {
            // SQLite numbers parameters from 1, so the index is raised before the first bind.
            ++index;
            if (auto* text = std::get_if<std::string>(&value))
                statement.bind(index, *text);
            else
                statement.bind(index, static_cast<int64_t>(std::get<long long>(value)));
        }
        const int columns = statement.getColumnCount();
        while (statement.executeStep()) {
            Row row;
            row.reserve(std::size_t(columns));
            for (int c = 0; c < columns; ++c) {
                SQLite::Column column = statement.getColumn(c);
                row.push_back(column.isNull() ? std::string() : column.getString());
            }
            rows.push_back(std::move(row));
        }
        // Ends the read now, so the idle statement holds no lock on the file until the next
        // look-up.
        statement.reset();
    } catch (const std::exception& e) {
        try {
            // After a failed step, reset reports the same error again; it is swallowed so that the
            // DictionaryError below carries the first message.
            statement.reset();
        } catch (...) {}
        throw DictionaryError("อ่านฐานข้อมูลพจนานุกรม " + path_.string() + " ไม่ได้: " + e.what());
    }
    return rows;
}

Lookup Dictionary::LookUp(std::string_view text) {
    const std::string word = Trim(text);
    // Tested before the empty text, so an unusable dictionary shows its problem and not the
    // prompt.
    if (!problem_.empty()) return {{}, problem_};
    if (word.empty()) return {{}, "\n" + std::string(ENTER_WORD) + (Notice().empty() ? "" : "\n\n" + Notice())};
    std::vector<Row> rows;
    if (kind_ == Kind::PaliThai) {
        auto [first, second] = PaliThaiSearchForms(word);
        rows = LookupDictSQLite(first, second, true);
    } else {
        rows = LookupDictSQLite(SearchText(word), std::nullopt, true);
    }
    // The message repeats the trimmed text as typed, not its converted search form.
    if (rows.empty()) return {{}, word + "\n\n" + WORD_NOT_FOUND};
    ArrangeRows(rows);
    Lookup found;
    // The content stays unset, which tells the caller to leave the entry box alone.
    for (const auto& row : rows) found.words.push_back(ListLine(row));
    return found;
}

std::optional<std::string> Dictionary::EntryOf(const HeadWord& word) {
    if (!problem_.empty()) return std::nullopt;
    // With an identity of 0 the head word itself is matched, in its search form. Each of these
    // queries gives at most one row, and a failing one throws DictionaryError through to the
    // caller.
    auto rows = LookupDictSQLite(SearchText(word.head), std::nullopt, false, word.id);
    if (rows.empty()) return std::nullopt;
    return MakeContent(word.head, rows.front());
}

}  // namespace pv::dict
