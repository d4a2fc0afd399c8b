// The three shipped dictionaries: Pali–Thai (p2t), Thai (thai) and Pali–English (english). A
// Dictionary keeps one read-only connection to its database and does the look-ups of the
// dictionary windows and of `pothivan-cli dict`: the head words that begin with a typed text (at
// most MAX_ROWS), the row of a listed word and the entry text made from it. No window code; one
// thread at a time.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace pv::dict {

enum class Kind { PaliThai, Thai, PaliEnglish };

// The most head words one look-up lists.
inline constexpr int MAX_ROWS = 50;

// Texts of the entry box.
inline constexpr const char* ENTER_WORD = "กรุณาป้อนคำที่ต้องการค้นหา";
// The table in which a dictionary database describes itself: key "title", key "notice".
inline constexpr const char* INFO_TABLE = "dictionary_info";
inline constexpr const char* WORD_NOT_FOUND = "ไม่พบคำนี้ในพจนานุกรม";

// A query on a dictionary that failed after it was opened (a damaged file).
class DictionaryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One line of the head-word list: the head word and the identity of its row (the Pali–Thai `_id`,
// the row id elsewhere; 0 when unknown, and the row is then found by its head word).
struct HeadWord {
    std::string head;
    long long id = 0;
    // The first words of the entry, where one head word has several entries that the list must
    // tell apart (the Pali–English dictionary); empty elsewhere.
    std::string gloss = {};
    bool operator==(const HeadWord&) const = default;
};

// The line the head-word list shows: the head word, and its gloss beside it.
std::string ListText(const HeadWord& word);
// The first words of an entry's text, at most about `length` bytes, cut between words ("…" where
// it was cut).
std::string FirstWords(std::string_view text, std::size_t length = 40);

// A row: its columns as text, in table order; NULL is empty.
using Row = std::vector<std::string>;

// What typing a text gives: the listed head words, and the text the entry box shows (none: the
// entry box keeps what it shows).
struct Lookup {
    std::vector<HeadWord> words;
    std::optional<std::string> content;
};

// Lower case of a Pali–English search text: "ĀĪŪṄṂÑṬḌṆḶ" to "āīūṅṃñṭḍṇḷ", every other letter to its
// ordinary lower case (Latin, Greek and Cyrillic letters; other characters stay).
std::string LowerPali(std::string_view text);

// The two Pali–Thai search forms of a text: ญ, the nikhahit sign and ฐ in their Pali forms; and
// ญ and the nikhahit sign only (head words may store ฐ in either form). Pali forms already in the
// text count as their standard letters.
std::pair<std::string, std::string> PaliThaiSearchForms(std::string_view text);

// The database file name of a dictionary (PALI_DICT_DB, THAI_DICT_DB, ENGLISH_DICT_DB).
const char* DatabaseFile(Kind kind);
// "pali-thai", "thai", "pali-english" and back (none for another name).
const char* KindName(Kind kind);
std::optional<Kind> KindOfName(std::string_view name);

class Dictionary {
public:
    // Opens the database read-only; never throws. A missing or unreadable file, or one without
    // the dictionary's table and columns, leaves a Problem() and look-ups that find nothing.
    static std::unique_ptr<Dictionary> Open(Kind kind, const std::filesystem::path& database);
    // The dictionary of this installation (Cat().DatabasePath: the user's patched copy first).
    static std::unique_ptr<Dictionary> OpenInstalled(Kind kind);
    virtual ~Dictionary();
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    Kind GetKind() const { return kind_; }
    const std::filesystem::path& Path() const { return path_; }
    // Why the dictionary cannot be used, as a message for the user; empty when it can.
    const std::string& Problem() const { return problem_; }
    // What the database says of itself (its table dictionary_info, written by the data
    // builder): the title naming what it holds, and a notice for its readers (meanings in
    // English only, say). None or empty when it says nothing.
    std::optional<std::string> Title() const;
    std::string Notice() const;

    // The look-up on typing: the text is trimmed; an empty text gives the prompt, a text that no
    // head word begins with gives the not-found message. The Pali–English dictionary reads
    // Thai-script Pali as its romanised form. Throws DictionaryError when a query fails.
    Lookup LookUp(std::string_view text);
    // The entry of a listed word (MakeContent of its row); none when its row is not found.
    std::optional<std::string> EntryOf(const HeadWord& word);

    // Rows whose head word begins with `word` or `second` (prefix), at most MAX_ROWS, or the row
    // whose head word is `word` (whose identity is `id`, unless it is 0).
    virtual std::vector<Row> LookupDictSQLite(const std::string& word, const std::optional<std::string>& second,
                                              bool prefix, long long id = 0) = 0;
    // The entry text of a row.
    virtual std::string MakeContent(const std::string& head, const Row& row) const = 0;

protected:
    Dictionary(Kind kind, std::filesystem::path path);
    // Opens the connection and prepares the statements; sets the problem on failure.
    void ConnectDatabase();
    virtual const char* Table() const = 0;
    // Every statement the dictionary runs, prepared once when it connects.
    virtual std::vector<std::string> Statements() const = 0;
    // The search text of a typed text (the Pali–English lower case), and the list line of a row.
    virtual std::string SearchText(const std::string& text) const { return text; }
    virtual HeadWord ListLine(const Row& row) const { return {row.at(0), 0}; }
    // The found rows in the order they are listed (as the database gives them by default).
    virtual void ArrangeRows(std::vector<Row>&) const {}
    // Runs a prepared statement with the values bound in order; throws DictionaryError.
    using Value = std::variant<std::string, long long>;
    std::vector<Row> Query(const std::string& sql, const std::vector<Value>& values);

private:
    Kind kind_;
    std::filesystem::path path_;
    std::string problem_;
    std::map<std::string, std::string> info_;
    std::unique_ptr<SQLite::Database> db_;
    std::map<std::string, std::unique_ptr<SQLite::Statement>> statements_;
};

}  // namespace pv::dict
