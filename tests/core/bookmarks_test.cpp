/*
 * Exercises the bookmark tables, one per edition code, through BookmarkStore on SQLite files in
 * temporary folders. The fixture creates a database with the tables of CODES before each test, and
 * Store() opens the table of one edition in it. Trees are compared as one line of text from
 * Outline, which shows order, nesting and labels together. The last test does without the fixture
 * because it needs a file with fewer tables, and it runs UpdateDatabases between writing rows and
 * reading them back.
 */
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/catalogue/constants.h"
#include "core/userdata/bookmarks.h"
#include "core/userdata/user_databases.h"
#include "test_support.h"

namespace pv {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

class Bookmarks : public testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so no rows carry over from one test to
    // the next.
    void SetUp() override { CreateFavDatabase(dir_ / "fav.sqlite", dir_ / "favs", CODES); }
    BookmarkStore Store(const std::string& code = "thai") const { return BookmarkStore(dir_ / "fav.sqlite", code); }
    // Labels of a tree, nested entries in brackets.
    static std::string Outline(const std::vector<BookmarkNode>& nodes) {
        // A folder gets brackets even when nothing is in it, so an empty folder reads "ใน []" and
        // can't be mistaken for a bookmark.
        std::string text;
        for (const auto& n : nodes) {
            if (!text.empty()) text += ", ";
            text += n.row.Label();
            if (n.row.IsFolder()) text += " [" + Outline(n.children) + "]";
        }
        return text;
    }
    TempDir dir_;
};

TEST_F(Bookmarks, LabelsCarryThaiDigits) {
    // Digits inside the note are converted as well as the two numbers: "ศีล 5" comes out as "ศีล
    // ๕".
    EXPECT_EQ(BookmarkLabel(12, 305, "ศีล 5"), "เล่มที่ ๑๒ หน้าที่ ๓๐๕ : ศีล ๕");
    // An empty note keeps the separator, so the label ends in a colon and a space.
    EXPECT_EQ(BookmarkLabel(1, 2, ""), "เล่มที่ ๑ หน้าที่ ๒ : ");
}

TEST_F(Bookmarks, TablesAreNamedOnlyByEditionCodes) {
    // SQL can't bind a table name as a parameter, so the code itself is checked. "Thai" fails
    // because case counts.
    for (const char* bad : {"thai; DROP TABLE pali", "Thai", "", "x\"y"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(BookmarkStore(dir_ / "fav.sqlite", bad), std::invalid_argument);
        EXPECT_THROW(QuoteBookmarkTable(bad), std::invalid_argument);
    }
    EXPECT_EQ(QuoteBookmarkTable("romanct"), "\"romanct\"");
    // Remarks are values, whatever they hold.
    auto store = Store();
    // Spliced into the statement, the quote in this remark would end the string literal and the
    // rest would run as SQL.
    std::string remark = "x'); DROP TABLE thai; --";
    long long id = store.Save(remark, 1, 2, 0);
    EXPECT_EQ(store.Find(id)->note, remark);
}

TEST_F(Bookmarks, TreesNestInStoredOrderOrByPosition) {
    auto store = Store();
    EXPECT_TRUE(store.Tree().empty());
    // Volume 9 is saved first so that stored order and position order give different outlines.
    long long b1 = store.Save("late", 9, 1, 0);
    long long outer = store.AddFolder("นอก", 0);
    long long inner = store.AddFolder("ใน", outer);
    store.Save("deep", 2, 7, inner);
    store.Save("", 1, 3, outer);
    store.Save("other edition", 1, 1, 0);
    // Goes to another table of the same file and is expected in none of the outlines below.
    BookmarkStore(dir_ / "fav.sqlite", "pali").Save("pali only", 4, 4, 0);
    // The top level holds "late", "นอก" and "other edition" in stored order, so back() is "other
    // edition".
    store.Delete(store.Children(0).back().id);

    EXPECT_EQ(Outline(store.Tree()), "เล่มที่ ๙ หน้าที่ ๑ : late, นอก [ใน [เล่มที่ ๒ หน้าที่ ๗ : deep], เล่มที่ ๑ หน้าที่ ๓ : ]");
    // With the second argument true, the folder moves ahead of the volume 9 bookmark that was
    // stored before it.
    EXPECT_EQ(Outline(store.Tree(0, true)), "นอก [ใน [เล่มที่ ๒ หน้าที่ ๗ : deep], เล่มที่ ๑ หน้าที่ ๓ : ], เล่มที่ ๙ หน้าที่ ๑ : late");
    // The third argument keeps folders only, which leaves the inner one empty.
    EXPECT_EQ(Outline(store.Tree(0, true, true)), "นอก [ใน []]");
    EXPECT_EQ(store.FolderPaths(), (std::vector<std::pair<long long, std::string>>{{outer, "นอก"}, {inner, "นอก>ใน"}}));

    store.Move(b1, inner);
    EXPECT_EQ(store.Find(b1)->parentId, inner);
    store.Move(b1, 0);
    EXPECT_EQ(store.Find(b1)->parentId, 0);
    // A folder's name is its note, so SetNote renames it and the path changes with it.
    store.SetNote(inner, "ข้างใน");
    EXPECT_EQ(store.FolderPaths().back().second, "นอก>ข้างใน");
}

TEST_F(Bookmarks, DeletingAFolderRemovesEverythingBelowIt) {
    auto store = Store();
    long long keep = store.Save("keep", 1, 1, 0);
    long long a = store.AddFolder("A", 0);
    long long b = store.AddFolder("B", a);
    store.Save("in B", 2, 2, b);
    store.Save("in A", 3, 3, a);
    long long c = store.AddFolder("C", 0);
    store.Save("in C", 4, 4, c);
    store.Delete(a);
    EXPECT_EQ(Outline(store.Tree()), "เล่มที่ ๑ หน้าที่ ๑ : keep, C [เล่มที่ ๔ หน้าที่ ๔ : in C]");
    SQLite::Database db((dir_ / "fav.sqlite").string(), SQLite::OPEN_READONLY);
    // Counts the rows directly, since Tree would not show rows left behind under a deleted parent.
    // Seven were stored and four go (A, B and their two bookmarks), leaving keep, C and "in C".
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM thai").getInt(), 3);
    EXPECT_TRUE(store.Find(keep));
}

TEST_F(Bookmarks, LoopingOrOrphanedParentsNeitherHangNorHideRows) {
    auto store = Store();
    long long a = store.AddFolder("A", 0);
    long long b = store.AddFolder("B", a);
    store.Move(a, b);  // a loop, as a damaged import could leave it
    long long orphan = store.AddFolder("orphan", 999);
    // The tree is built down from parent 0, and none of the three folders can be reached from
    // there.
    EXPECT_TRUE(store.Tree().empty());
    auto paths = store.FolderPaths();
    ASSERT_EQ(paths.size(), 3u);
    // A parent that doesn't exist adds nothing to the path, so the orphan appears under its own
    // name.
    EXPECT_EQ(paths[2], std::make_pair(orphan, std::string("orphan")));
    EXPECT_FALSE(paths[0].second.empty());
    // Going down from A leads to B and back to A. The delete has to end all the same, take B along
    // and leave the orphan alone.
    store.Delete(a);
    EXPECT_FALSE(store.Find(b));
    EXPECT_TRUE(store.Find(orphan));
}

TEST_F(Bookmarks, AMissingFileOrTableReadsEmptyAndSavingMakesTheTable) {
    TempDir other;
    BookmarkStore missing(other / "fav.sqlite", "thai");
    EXPECT_TRUE(missing.Tree().empty());
    EXPECT_TRUE(missing.FolderPaths().empty());
    EXPECT_FALSE(missing.Find(1));
    // The first write creates what was missing, and the new row can be read through the same
    // store.
    long long id = missing.Save("r", 1, 2, 0);
    EXPECT_EQ(missing.Find(id)->page, 2);
}

// A file written before the commentaries and translations had bookmarks holds a table for each
// of the first thirteen editions only: it reads as it was, and a bookmark on a commentary or a
// translation page adds that edition's table beside the others.
TEST(BookmarksOfLaterEditions, AnOlderFileReadsUnchangedAndTakesThem) {
    TempDir dir;
    const fs::path file = dir / "fav.sqlite";
    const std::vector<std::string> first(CODES.begin(), CODES.begin() + 13);
    CreateFavDatabase(file, dir / "favs", first);
    BookmarkStore thai(file, "thai");
    long long folder = thai.AddFolder("ศีล", 0);
    thai.Save("in folder", 3, 9, folder);
    BookmarkStore(file, "romanct").Save("roman", 61, 2, 0);
    // Taken before the update so that the labels read afterwards have something to be compared
    // with.
    const auto before = thai.Tree();

    UpdateDatabases(UserDatabasePaths{dir / "data.sqlite", dir / "note.sqlite", file, dir / "favs", CODES});
    // An ASSERT, because the lines below index into the tree and would read past its end if it
    // were empty.
    ASSERT_EQ(thai.Tree().size(), 1u);
    EXPECT_EQ(thai.Tree()[0].row.note, "ศีล");
    ASSERT_EQ(thai.Tree()[0].children.size(), 1u);
    EXPECT_EQ(thai.Tree()[0].children[0].row.Label(), before[0].children[0].row.Label());
    EXPECT_EQ(BookmarkStore(file, "romanct").Tree()[0].row.page, 2);

    for (const char* code : {"attha", "tikaroman", "english", "patimokkha"}) {
        SCOPED_TRACE(code);
        BookmarkStore store(file, code);
        EXPECT_TRUE(store.Tree().empty());
        long long inner = store.AddFolder("อ่านต่อ", 0);
        long long id = store.Save("หน้านี้", 10, 25, inner);
        auto row = store.Find(id);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->Label(), "เล่มที่ ๑๐ หน้าที่ ๒๕ : หน้านี้");
        EXPECT_EQ(row->parentId, inner);
        EXPECT_EQ(store.FolderPaths(), (std::vector<std::pair<long long, std::string>>{{inner, "อ่านต่อ"}}));
    }
    // The earlier editions' rows are where they were.
    EXPECT_EQ(thai.Tree()[0].children[0].row.page, 9);
    EXPECT_EQ(BookmarkStore(file, "english").Tree()[0].children.size(), 1u);
    // This edition had a table from the start but was never written to, so a row here would have
    // come from another edition.
    EXPECT_TRUE(BookmarkStore(file, "pali").Tree().empty());
}

}  // namespace
}  // namespace pv
