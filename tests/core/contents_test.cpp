// The contents database as the reading window reads it: places round trip, the tree and the
// sutta of a page from a small hand-made file, and damaged files named in their errors.
#include <functional>

#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/catalogue/contents.h"
#include "core/catalogue/table_file.h"
#include "test_support.h"

namespace pv {
namespace {

TEST(Contents, PlacesRoundTripAndBadListsAreRefused) {
    const std::vector<std::pair<int, int>> places = {{7, 1}, {8, 1}, {9, 4}, {12, 3}, {40, 120}};
    EXPECT_EQ(DecodePlaces(EncodePlaces(places)), places);
    EXPECT_EQ(EncodePlaces({{7, 1}, {8, 1}, {9, 4}}), "7 1 1 0 1 3");
    EXPECT_TRUE(DecodePlaces("").empty());
    for (const char* bad : {"7 1 1", "7 x", "7 1 1 0a", "1.5 2"}) EXPECT_THROW(DecodePlaces(bad), ResourceError) << bad;
}

// A contents file written as the data builder writes it.
void WriteContents(const std::filesystem::path& file, const std::vector<std::tuple<int, int, std::string>>& headings,
                   const std::vector<std::tuple<std::string, int, std::string>>& places) {
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(CONTENTS_SCHEMA);
    for (const auto& [id, level, title] : headings) {
        SQLite::Statement insert(db, "INSERT INTO headings VALUES (?, ?, ?)");
        insert.bind(1, id);
        insert.bind(2, level);
        insert.bind(3, title);
        insert.exec();
    }
    for (const auto& [edition, volume, list] : places) {
        SQLite::Statement insert(db, "INSERT INTO places VALUES (?, ?, ?)");
        insert.bind(1, edition);
        insert.bind(2, volume);
        insert.bind(3, list);
        insert.exec();
    }
}

TEST(Contents, TreeAndSuttaOfAPageInEitherScript) {
    test::TempDir dir;
    const auto file = dir / CONTENTS_FILE;
    // A book over two vaggas; the first vagga's sutta has an unnumbered section; a second volume
    // opens with a division without number.
    WriteContents(file,
                  {{1, 1, "mūlapaṇṇāsapāḷi"},
                   {2, 4, "1. mūlapariyāyavaggo"},
                   {3, 5, "1. mūlapariyāyasuttaṃ"},
                   {4, 6, "uddeso"},
                   {5, 4, "2. sīhanādavaggo"},
                   {6, 4, "mātikā"}},
                  {{"pali", 12, EncodePlaces({{1, 1}, {2, 1}, {3, 1}, {4, 5}, {5, 30}})},
                   {"pali", 13, EncodePlaces({{6, 2}})},
                   {"romanct", 9, EncodePlaces({{1, 1}, {2, 1}})}});
    Contents pali = Contents::Read(file, "pali", false);
    ASSERT_EQ(pali.Entries().size(), 6u);
    EXPECT_EQ(pali.Entries()[2].title, "๑. มูลปริยายสุตฺตํ");
    EXPECT_EQ(pali.TopOf(12), (std::vector<std::size_t>{0}));
    EXPECT_EQ(pali.ChildrenOf(0), (std::vector<std::size_t>{1, 4}));
    EXPECT_EQ(pali.ChildrenOf(1), (std::vector<std::size_t>{2}));
    EXPECT_EQ(pali.TopOf(13), (std::vector<std::size_t>{5}));
    const struct {
        int volume, page;
        const char* unit;
    } pages[] = {
        {12, 1, "๑. มูลปริยายสุตฺตํ"},                    // three headings begin here: the innermost numbered one
        {12, 7, "๑. มูลปริยายสุตฺตํ"},                    // in its unnumbered section
        {12, 30, "๒. สีหนาทวคฺโค"}, {13, 1, nullptr},  // before the volume's first heading
        {13, 2, "มาติกา"},                            // nothing numbered: the heading itself
        {14, 1, nullptr},
    };
    for (const auto& c : pages) {
        // The whole edition read, and only the page's volume (as a result page reads it).
        const Contents volume = Contents::ReadVolume(file, "pali", c.volume, false);
        for (const ContentsEntry* unit : {pali.UnitAt(c.volume, c.page), volume.UnitAt(c.volume, c.page)}) {
            if (!c.unit) {
                EXPECT_EQ(unit, nullptr) << c.volume << "/" << c.page;
                continue;
            }
            ASSERT_NE(unit, nullptr) << c.volume << "/" << c.page;
            EXPECT_EQ(unit->title, c.unit) << c.volume << "/" << c.page;
        }
    }
    // One volume holds that volume's entries only, the tree under them as in the whole.
    const Contents twelve = Contents::ReadVolume(file, "pali", 12, false);
    ASSERT_EQ(twelve.Entries().size(), 5u);
    EXPECT_EQ(twelve.Entries()[4].title, "๒. สีหนาทวคฺโค");
    EXPECT_EQ(twelve.ChildrenOf(0), (std::vector<std::size_t>{1, 4}));
    EXPECT_TRUE(twelve.TopOf(13).empty());
    EXPECT_EQ(Contents::ReadVolume(file, "romanct", 9, true).Entries()[1].title, "1. mūlapariyāyavaggo");
    EXPECT_TRUE(Contents::ReadVolume(file, "pali", 14, false).Empty());
    EXPECT_TRUE(Contents::ReadVolume(dir / "none.db", "pali", 12, false).Empty());
    Contents roman = Contents::Read(file, "romanct", true);
    ASSERT_EQ(roman.Entries().size(), 2u);
    EXPECT_EQ(roman.Entries()[1].title, "1. mūlapariyāyavaggo");
    EXPECT_EQ(roman.Entries()[1].volume, 9);
    // An edition without places, and a data set without the file, have no contents.
    EXPECT_TRUE(Contents::Read(file, "thaipb", false).Empty());
    EXPECT_TRUE(Contents::Read(dir / "none.db", "pali", false).Empty());
}

TEST(Contents, DamagedFilesAreNamedInTheError) {
    test::TempDir dir;
    const struct {
        const char* what;
        std::function<void(const std::filesystem::path&)> write;
        const char* said;
    } cases[] = {
        {"not a database", [](const auto& f) { test::WriteText(f, "this is no database, only text"); },
         "file is not a database"},
        {"no tables",
         [](const auto& f) {
             SQLite::Database(f.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE).exec("CREATE TABLE x (a)");
         },
         "places"},
        {"a place naming a missing heading",
         [](const auto& f) {
             WriteContents(f, {{1, 1, "book"}}, {{"pali", 1, "1 1 5 2"}});
         },
         "heading 6"},
        {"a broken list",
         [](const auto& f) {
             WriteContents(f, {{1, 1, "book"}}, {{"pali", 1, "1 1 x"}});
         },
         "not a list"},
    };
    for (const auto& c : cases) {
        const auto file = dir / (std::string(c.what) + ".db");
        c.write(file);
        // The whole edition, and the one volume a result page reads.
        for (const std::function<void()>& read :
             {std::function<void()>([&] { Contents::Read(file, "pali", false); }),
              std::function<void()>([&] { Contents::ReadVolume(file, "pali", 1, false); })}) {
            try {
                read();
                ADD_FAILURE() << c.what << ": read without error";
            } catch (const ResourceError& e) {
                EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << c.what << ": " << e.what();
                EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << c.what << ": " << e.what();
            }
        }
    }
}

}  // namespace
}  // namespace pv
