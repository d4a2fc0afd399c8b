// Dictionary look-ups on small fixture databases: the row limit, the two Pali–Thai search forms,
// capitals in Pali–English, the entry text and databases that cannot be used.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/catalogue/constants.h"
#include "core/catalogue/database_layouts.h"
#include "core/dict/dictionary.h"
#include "test_support.h"

namespace pv::dict {
namespace {

namespace fs = std::filesystem;

// The three strings are private-use code points that stand for ฐ, ญ and the nikhahit in Pali
// spelling. They are kept as named strings because an editor may draw them just like the ordinary
// letters, or not at all.
const std::string THOTHAN = "\uF700", YOYING = "\uF70F", NIKHAHIT = "\uF711";

// A dictionary database of the shipped layout with the given rows (NULL for an empty value).
fs::path MakeDictionary(const fs::path& dir, const char* file, const std::vector<std::vector<std::string>>& rows) {
    fs::path path = dir / file;
    SQLite::Database db(path.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // The layout is found by file name, so the table, its columns and their order come from the
    // same definitions the application uses. A test therefore passes one of the database name
    // constants.
    const auto& layout = LayoutOf(file);
    db.exec(layout.CreateSql());
    std::string sql = std::string("INSERT INTO ") + layout.table + " VALUES (";
    // One placeholder per column of the layout, so three columns give "?, ?, ?". A row may hold
    // fewer values than that, but not more, since binding past the last placeholder throws.
    for (std::size_t i = 0; i < layout.columns.size(); ++i) sql += i ? ", ?" : "?";
    sql += ")";
    SQLite::Statement insert(db, sql);
    SQLite::Transaction transaction(db);
    for (const auto& row : rows) {
        insert.reset();
        // A reset alone keeps the old bindings in SQLite. Without this call a row shorter than the
        // one before it would inherit that row's last values instead of NULL.
        insert.clearBindings();
        // SQLite numbers its parameters from 1, hence the i + 1 in both binds. The bind without a
        // value stores NULL, so a fixture cannot hold an empty string: "" in a row tests the NULL
        // case.
        for (std::size_t i = 0; i < row.size(); ++i)
            if (row[i].empty())
                insert.bind(int(i) + 1);  // NULL
            else
                insert.bind(int(i) + 1, row[i]);
        insert.exec();
    }
    // The transaction rolls back when it is destroyed uncommitted, which would leave the table
    // empty. The connection closes on return, so the dictionary opens a finished file.
    transaction.commit();
    return path;
}

// Drops identities and glosses, for the tests that care only about which head words are found and
// in what order.
std::vector<std::string> Heads(const Lookup& found) {
    std::vector<std::string> heads;
    for (const auto& w : found.words) heads.push_back(w.head);
    return heads;
}

// A Pali–Thai row: identity, head word, Thai translation, and the other columns by position.
std::vector<std::string> P2t(const std::string& id, const std::string& head, std::map<int, std::string> fields = {}) {
    // Thirteen values, one for each column of the Pali–Thai table. Those not named in the fields
    // stay empty and so become NULL in the database. The positions must lie in 0 to 12, as the
    // index below is not checked; 0 and 1 would replace the identity and the head word.
    std::vector<std::string> row(13);
    row[0] = id;
    row[1] = head;
    for (const auto& [position, value] : fields) row[std::size_t(position)] = value;
    return row;
}

// GoogleTest makes a new fixture object for each test, so each has its own folder and can reuse
// the same database names.
class Dictionaries : public testing::Test {
protected:
    test::TempDir dir_;
};

TEST_F(Dictionaries, AtMostFiftyRowsInStoredOrder) {
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 60; ++i) {
        char head[16];
        std::snprintf(head, sizeof head, "ka%03d", 59 - i);  // stored in descending order
        rows.push_back({std::to_string(i + 1), head, "t"});
    }
    // A head word outside the prefix "ka0", which the look-up must pass over.
    rows.push_back({"61", "kha", "t"});
    auto english = Dictionary::Open(Kind::PaliEnglish, MakeDictionary(dir_.Path(), ENGLISH_DICT_DB, rows));
    auto found = english->LookUp("ka0");
    // An assertion that stops the test, because front() and back() below need a list that is not
    // empty. Row i holds ka followed by 59 - i, so fifty rows in stored order run from ka059 (i =
    // 0) to ka010 (i = 49); sorting by head word would start at ka000 instead.
    ASSERT_EQ(found.words.size(), std::size_t(MAX_ROWS));
    EXPECT_EQ(found.words.front().head, "ka059");
    EXPECT_EQ(found.words.back().head, "ka010");
    EXPECT_FALSE(found.content);  // the entry box keeps what it shows

    // The Pali–Thai dictionary orders by head word.
    std::vector<std::vector<std::string>> p2t;
    // Starting at 100 keeps each number at three digits, so text order is also number order. Row i
    // has identity i + 1 and number 159 - i: ก100 is identity 60, and the fiftieth by head word,
    // ก149, is identity 11. The rows have no translation, so their glosses are empty.
    for (int i = 0; i < 60; ++i) p2t.push_back(P2t(std::to_string(i + 1), "ก" + std::to_string(100 + 59 - i)));
    auto pali = Dictionary::Open(Kind::PaliThai, MakeDictionary(dir_.Path(), PALI_DICT_DB, p2t));
    found = pali->LookUp("ก1");
    ASSERT_EQ(found.words.size(), std::size_t(MAX_ROWS));
    EXPECT_EQ(found.words.front(), (HeadWord{"ก100", 60}));
    EXPECT_EQ(found.words.back(), (HeadWord{"ก149", 11}));
}

TEST_F(Dictionaries, PaliThaiFindsBothFormsOfThothan) {
    // The stored rows mix both spellings on purpose. Row 5 has the ordinary ญ, and "ปญฺ" must not
    // find it, because both search forms turn ญ into its Pali form; only ฐ is searched both ways.
    // Row 2 comes before row 1 in the results since the ordinary ฐ sorts before the private-use
    // one.
    auto pali = Dictionary::Open(
        Kind::PaliThai, MakeDictionary(dir_.Path(), PALI_DICT_DB,
                                       {P2t("1", THOTHAN + "าน", {{2, "ที่ตั้ง"}}), P2t("2", "ฐิติ", {{2, "การตั้งอยู่"}}),
                                        P2t("3", "ป" + YOYING + "ฺ" + YOYING + "า"), P2t("4", "ส" + NIKHAHIT + "ฆ"),
                                        P2t("5", "ปญฺญา"), P2t("6", "ธมฺม")}));
    struct Case {
        std::string typed;
        std::vector<std::string> heads;
    } cases[] = {
        {"ฐ", {"ฐิติ", THOTHAN + "าน"}},               // either form of ฐ, by head word
        {THOTHAN, {"ฐิติ", THOTHAN + "าน"}},           // a typed Pali form too
        {"ปญฺ", {"ป" + YOYING + "ฺ" + YOYING + "า"}},  // ญ only in its Pali form
        {"สํ", {"ส" + NIKHAHIT + "ฆ"}},
        {"  ธมฺ \n", {"ธมฺม"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Heads(pali->LookUp(c.typed)), c.heads) << c.typed;
}

TEST_F(Dictionaries, PaliEnglishLowersCapitals) {
    // SQLite's own case folding covers ASCII only, so letters such as Ā and Ṭ must be lowered
    // before the search. Length still counts: "A" finds "abhi" but not "ākāsa".
    auto english = Dictionary::Open(Kind::PaliEnglish, MakeDictionary(dir_.Path(), ENGLISH_DICT_DB,
                                                                      {{"1", "ākāsa", "space"},
                                                                       {"2", "abhi", "towards"},
                                                                       {"3", "ñāṇa", "knowledge"},
                                                                       {"4", "ṭhāna", "place"},
                                                                       {"5", "ḷ", "the letter"}}));
    struct Case {
        std::string typed;
        std::vector<std::string> heads;
    } cases[] = {
        {"Ā", {"ākāsa"}}, {"ĀKĀSA", {"ākāsa"}}, {"Ñāṇ", {"ñāṇa"}}, {"ṬHĀ", {"ṭhāna"}},
        {"Ḷ", {"ḷ"}},     {"A", {"abhi"}},      {"ABH", {"abhi"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Heads(english->LookUp(c.typed)), c.heads) << c.typed;
    // Identity 0 means that no row is named, so the entry is found by its head word alone.
    EXPECT_EQ(english->EntryOf({"ñāṇa", 0}), "ñāṇa\n\nknowledge");
}

// Several rows of one head word (the Pali–English "dhamma" has seven): they are listed together,
// the longest (the main article) first; each listed line shows its own row, and in the
// Pali–English list the first words of its entry beside the head word. A line without an
// identity finds the first row.
TEST_F(Dictionaries, ListedRowsKeepTheirIdentityTheMainArticleFirst) {
    struct Case {
        Kind kind;
        const char* file;
        std::string head;
        bool glossed;
    } cases[] = {{Kind::PaliEnglish, ENGLISH_DICT_DB, "dhamma", true}, {Kind::Thai, THAI_DICT_DB, "ธรรม", false}};
    for (const auto& c : cases) {
        test::TempDir dir;
        // The identities are out of step with the expected list: row 5 is stored between rows of
        // the shorter head word, yet must come after all three of them. Row 8 has the longest text
        // and so leads, though row 3 is stored first.
        auto dictionary = Dictionary::Open(c.kind, MakeDictionary(dir.Path(), c.file,
                                                                  {{"3", c.head, "in the comb."},
                                                                   {"5", c.head + "ka", "other"},
                                                                   {"8", c.head, "the main article"},
                                                                   {"9", c.head, "a third"}}));
        auto found = dictionary->LookUp(c.head);
        // The Thai dictionary gives no glosses, so there each expected gloss is the empty string.
        auto gloss = [&c](const char* text) { return c.glossed ? std::string(text) : std::string(); };
        ASSERT_EQ(found.words, (std::vector<HeadWord>{{c.head, 8, gloss("the main article")},
                                                      {c.head, 3, gloss("in the comb.")},
                                                      {c.head, 9, gloss("a third")},
                                                      {c.head + "ka", 5, gloss("other")}}))
            << c.head;
        // The separator appears only with a gloss; without one the line is the bare head word.
        EXPECT_EQ(ListText(found.words[0]), c.glossed ? c.head + "  – the main article" : c.head);
        EXPECT_EQ(dictionary->EntryOf(found.words[0]), c.head + "\n\nthe main article");
        EXPECT_EQ(dictionary->EntryOf(found.words[1]), c.head + "\n\nin the comb.");
        EXPECT_EQ(dictionary->EntryOf(found.words[2]), c.head + "\n\na third");
        // Identity 0 gives the first stored row, 3, and not row 8 that heads the list.
        EXPECT_EQ(dictionary->EntryOf({c.head, 0}), c.head + "\n\nin the comb.");
        // An identity that matches no row gives nothing, even though the head word exists. Only 0
        // falls back to the head word.
        EXPECT_EQ(dictionary->EntryOf({c.head, 42}), std::nullopt);
    }
}

// An entry's first words are cut between words, never inside one.
TEST(DictionaryGloss, FirstWordsCutBetweenWords) {
    // In the first case the 24th character is the space after "[Ved.", so the text is cut there
    // and the ellipsis added. Runs of white space shrink to one space, and a text that fits gets
    // no ellipsis. A first word longer than the limit is kept whole, so a gloss can exceed the
    // given length.
    struct Case {
        const char* text;
        std::size_t length;
        const char* gloss;
    } cases[] = {
        {"(m. & rarely nt.) [Ved. dharma & dharman", 24, "(m. & rarely nt.) [Ved.…"},
        {"  short\n text ", 40, "short text"},
        {"onewordlongerthanthelimit and more", 10, "onewordlongerthanthelimit…"},
        {"", 40, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FirstWords(c.text, c.length), c.gloss) << c.text;
}

TEST_F(Dictionaries, PaliEnglishReadsThaiScriptAsRoman) {
    // A Thai consonant without a vowel sign carries an "a", so "วท" is read as "vada" and finds
    // both vadati and vadana. The nikhahit and ญ are each typed in the ordinary and in the
    // private-use form, and both must give the same roman letter.
    auto english = Dictionary::Open(Kind::PaliEnglish, MakeDictionary(dir_.Path(), ENGLISH_DICT_DB,
                                                                      {{"1", "vadati", "speaks"},
                                                                       {"2", "vadana", "face"},
                                                                       {"3", "saṃgha", "community"},
                                                                       {"4", "ñāṇa", "knowledge"}}));
    struct Case {
        std::string typed;
        std::vector<std::string> heads;
    } cases[] = {
        {"วทติ", {"vadati"}}, {"วท", {"vadati", "vadana"}}, {"สํฆ", {"saṃgha"}}, {"ส\uF711ฆ", {"saṃgha"}},
        {"ญาณ", {"ñāṇa"}},   {"\uF70Fาณ", {"ñāṇa"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Heads(english->LookUp(c.typed)), c.heads) << c.typed;
    // Compares whole rows, with identity and gloss, and not just the head words.
    EXPECT_EQ(english->LookUp("วทติ").words, english->LookUp("vadati").words);
}

TEST(LowerPali, SpecialAndOrdinaryCapitals) {
    EXPECT_EQ(LowerPali("ĀĪŪṄṂÑṬḌṆḶ"), "āīūṅṃñṭḍṇḷ");
    // Capitals and small letters do not lie at one fixed distance in Unicode: Ж is 0x20 from ж but
    // Ё is 0x50 from ё, and Ś has an even code point while Ż has an odd one.
    EXPECT_EQ(LowerPali("Dhamma ÄÖÜ Ç Ś Ż ΑΩ ЖЁ"), "dhamma äöü ç ś ż αω жё");
    // The sign × stands among the Latin-1 capitals, where adding 0x20 without an exception would
    // turn it into ÷.
    EXPECT_EQ(LowerPali("āīū 12 ธมฺม ×"), "āīū 12 ธมฺม ×");
}

TEST(PaliThaiSearchForms, TheTwoForms) {
    // The first form has ฐ in its Pali shape, the second in its ordinary one; the nikhahit and ญ
    // take the Pali shape in both. A typed private-use ฐ is turned back for the second form, and
    // text without these letters gives the same form twice.
    EXPECT_EQ(PaliThaiSearchForms("ฐานํ ปญฺญา"),
              std::make_pair(THOTHAN + "าน" + NIKHAHIT + " ป" + YOYING + "ฺ" + YOYING + "า",
                             "ฐาน" + NIKHAHIT + " ป" + YOYING + "ฺ" + YOYING + "า"));
    EXPECT_EQ(PaliThaiSearchForms(THOTHAN), std::make_pair(THOTHAN, std::string("ฐ")));
    EXPECT_EQ(PaliThaiSearchForms("abc"), std::make_pair(std::string("abc"), std::string("abc")));
}

TEST_F(Dictionaries, PaliThaiEntryText) {
    std::map<int, std::string> all = {{2, "ความรู้"},  {3, "นาม"},        {4, "ญาณ"},   {5, "เอก"},
                                      {6, " ปฐมา "}, {7, "ธรรม"},       {8, "ยา-นะ"}, {9, "ความรู้แจ้ง"},
                                      {10, "ñāṇa"},  {11, "knowledge"}, {12, "ต้นฉบับ"}};
    auto pali = Dictionary::Open(
        Kind::PaliThai,
        MakeDictionary(dir_.Path(), PALI_DICT_DB,
                       {P2t("7", YOYING + "าณ", all), P2t("8", "ธมฺม", {{2, "ธรรม"}, {9, "  "}, {10, "dhamma"}}),
                        P2t("9", "ธมฺม", {{2, "คำสอน"}, {12, "ที่มา ๒"}}), P2t("10", "ปญฺญา")}));
    // The entry does not follow the column order: after the translation (2) come columns 8, 7, 3,
    // 4, 5 and 6, then 9 to 12. Column 6 is stored with spaces around it and printed trimmed. Each
    // field brings its own line break in front, and the English translation and the source bring
    // two.
    const std::string full = YOYING +
                             "าณ\n"
                             "\nคำแปล: ความรู้"
                             "\nคำอ่าน: ยา-นะ"
                             "\nหมวดหมู่: ธรรม"
                             "\nประเภทคำ: นาม"
                             "\nลิงค์: ญาณ"
                             "\nวจนะ: เอก"
                             "\nวิภัติ: ปฐมา"
                             "\nคำอธิบายเพิ่มเติม: ความรู้แจ้ง"
                             "\nอักษรโรมัน: ñāṇa"
                             "\n\nคำแปล (อังกฤษ): knowledge"
                             "\n\nที่มา: ต้นฉบับ";
    auto found = pali->LookUp(YOYING + "า");
    ASSERT_EQ(found.words, (std::vector<HeadWord>{{YOYING + "าณ", 7, "ความรู้"}}));
    EXPECT_EQ(pali->EntryOf(found.words[0]), full);
    // Two rows of one head word, the longer meaning first, each with its first words: each line
    // finds its own row; without an identity the first.
    found = pali->LookUp("ธมฺม");
    ASSERT_EQ(found.words, (std::vector<HeadWord>{{"ธมฺม", 9, "คำสอน"}, {"ธมฺม", 8, "ธรรม"}}));
    // No English line and no empty line for a missing translation; blank fields are left out.
    EXPECT_EQ(pali->EntryOf(found.words[1]), "ธมฺม\n\nคำแปล: ธรรม\nอักษรโรมัน: dhamma");
    EXPECT_EQ(pali->EntryOf(found.words[0]), "ธมฺม\n\nคำแปล: คำสอน\n\nที่มา: ที่มา ๒");
    // The first stored row is 8, although the list above puts row 9 first for its longer meaning.
    EXPECT_EQ(pali->EntryOf({"ธมฺม", 0}), "ธมฺม\n\nคำแปล: ธรรม\nอักษรโรมัน: dhamma");
    // A row with nothing but its head word (NULL columns), and a row that is gone.
    EXPECT_EQ(pali->EntryOf({"ปญฺญา", 10}), "ปญฺญา\n");
    // The head word exists, but the identity decides, so a stale line shows nothing instead of
    // another row's text.
    EXPECT_EQ(pali->EntryOf({"ธมฺม", 99}), std::nullopt);
}

TEST_F(Dictionaries, PromptNotFoundAndLiteralText) {
    // Rows 3 to 5 test the wildcards of LIKE. If "_" kept its meaning, "a_" would also find "axb";
    // if "%" did, it would find every row instead of none.
    auto thai = Dictionary::Open(Kind::Thai, MakeDictionary(dir_.Path(), THAI_DICT_DB,
                                                            {{"1", "กรรม", "การกระทำ"},
                                                             {"2", "กรุณา", "ความสงสาร"},
                                                             {"3", "a_b", "x"},
                                                             {"4", "axb", "y"},
                                                             {"5", "100%", "z"}}));
    struct Case {
        std::string typed;
        std::vector<std::string> heads;
        std::optional<std::string> content;
    } cases[] = {
        {"", {}, "\nกรุณาป้อนคำที่ต้องการค้นหา"},
        {" \t\n", {}, "\nกรุณาป้อนคำที่ต้องการค้นหา"},
        {"กร", {"กรรม", "กรุณา"}, std::nullopt},
        {" กรุ ", {"กรุณา"}, std::nullopt},
        {"ขันธ์", {}, "ขันธ์\n\nไม่พบคำนี้ในพจนานุกรม"},
        // Wildcards and quotes are plain text.
        {"a_", {"a_b"}, std::nullopt},
        {"%", {}, "%\n\nไม่พบคำนี้ในพจนานุกรม"},
        {"100%", {"100%"}, std::nullopt},
        {"'; DROP TABLE thai; --", {}, "'; DROP TABLE thai; --\n\nไม่พบคำนี้ในพจนานุกรม"},
    };
    for (const auto& c : cases) {
        auto found = thai->LookUp(c.typed);
        EXPECT_EQ(Heads(found), c.heads) << c.typed;
        // An unset content differs from an empty one: it leaves the entry box as it is. So a
        // look-up that finds words must give no content at all, while the prompt and the not-found
        // message are real text.
        EXPECT_EQ(found.content, c.content) << c.typed;
    }
    EXPECT_EQ(thai->EntryOf({"กรุณา", 0}), "กรุณา\n\nความสงสาร");
    EXPECT_EQ(thai->LookUp("กรรม").words.size(), 1u);  // the table is still there
}

TEST_F(Dictionaries, UnusableDatabasesSayWhy) {
    // SQLite opens a file without reading its header, so this one fails only at the first
    // statement. The problem can be reported on opening only if something is read then.
    test::WriteText(dir_ / "garbage.sqlite", std::string(4096, 'x'));
    {
        // The inner block closes both connections before the dictionaries open these files. One
        // file lacks the table, the other has the table without the needed columns, and each has
        // its own message.
        SQLite::Database other((dir_ / "other.sqlite").string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        other.exec("CREATE TABLE words (head TEXT)");
        SQLite::Database columns((dir_ / "columns.sqlite").string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        columns.exec("CREATE TABLE english (word TEXT)");
    }
    struct Case {
        std::string file;
        Kind kind;
        std::string says;
    } cases[] = {
        {"missing.sqlite", Kind::PaliThai, "ไม่พบฐานข้อมูลพจนานุกรม"},
        {"garbage.sqlite", Kind::Thai, "garbage.sqlite"},
        {"other.sqlite", Kind::Thai, "ไม่มีตาราง thai"},
        {"columns.sqlite", Kind::PaliEnglish, "ไม่มีคอลัมน์ที่ต้องใช้"},
    };
    for (const auto& c : cases) {
        // Open gives a usable object even on failure. The reason is kept in Problem(), and a
        // look-up returns it as the content, so the user reads it in the entry box.
        auto dictionary = Dictionary::Open(c.kind, dir_ / c.file);
        EXPECT_NE(dictionary->Problem().find(c.says), std::string::npos) << c.file << ": " << dictionary->Problem();
        auto found = dictionary->LookUp("ก");
        EXPECT_TRUE(found.words.empty());
        EXPECT_EQ(found.content, dictionary->Problem());
        EXPECT_EQ(dictionary->EntryOf({"ก", 1}), std::nullopt);
    }
    // An empty file left behind would change the message at the next start from a missing database
    // to a missing table.
    EXPECT_FALSE(fs::exists(dir_ / "missing.sqlite"));  // opening does not create it
}

TEST(DictionaryKinds, NamesAndFiles) {
    for (Kind kind : {Kind::PaliThai, Kind::Thai, Kind::PaliEnglish}) EXPECT_EQ(KindOfName(KindName(kind)), kind);
    // "english" is the name of a table, not of a kind, and unknown names give no value instead of
    // a default.
    EXPECT_EQ(KindOfName("english"), std::nullopt);
    // The names are C strings, so their text is compared; EXPECT_EQ would compare the pointers.
    EXPECT_STREQ(DatabaseFile(Kind::PaliThai), "p2t_dict.sqlite");
    EXPECT_STREQ(DatabaseFile(Kind::PaliEnglish), "pali-english.sqlite");
}

}  // namespace
}  // namespace pv::dict
