/*
 * Exercises the upgrade, conversion, copying and locating of the user's own data against real
 * SQLite files and folders in temporary directories. The helpers build a database of a given old
 * version, the code under test runs on it, and the file is then opened afresh to inspect its
 * columns, rows and version. Later tests cover the whole start-up path, from choosing the data
 * folder and bringing over an old one to switching off the feature of a database that can't be
 * used. That last part keeps its marks in process-wide state, which has to be cleared before and
 * after use.
 */
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/catalogue/catalogue.h"
#include "core/db/user_database.h"
#include "core/search/history.h"
#include "core/userdata/bookmarks.h"
#include "core/userdata/user_data_dir.h"
#include "core/userdata/user_databases.h"
#include "test_support.h"

namespace pv {
namespace {

namespace fs = std::filesystem;
using test::ReadText;
using test::TempDir;
using test::WriteText;

// Builds a database from statements and sets its version.
void MakeDb(const fs::path& file, int version, const std::vector<std::string>& statements) {
    // The connection closes when the function returns, so the code under test finds the file
    // complete and unlocked.
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    for (const auto& sql : statements) db.exec(sql);
    db.exec("PRAGMA user_version = " + std::to_string(version));
}

// Returns the column names in table order, so comparisons also catch a changed order. A missing
// table gives an empty list, not an error.
std::vector<std::string> Columns(const fs::path& file, const std::string& table) {
    SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT name FROM pragma_table_info(?)");
    q.bind(1, table);
    std::vector<std::string> names;
    while (q.executeStep()) names.push_back(q.getColumn(0).getString());
    return names;
}

// Reads the first column of the first row, so the statement has to yield a single number. The file
// is opened read-only and can't be altered or created by the check.
int Count(const fs::path& file, const std::string& sql) {
    SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
    return db.execAndGet(sql).getInt();
}

bool HasTable(const fs::path& file, const std::string& table) {
    return Count(file, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '" + table + "'") == 1;
}

// The three History layouts differ at their end: this one has six columns, the next adds pages,
// and the third adds notes as well.
const std::string HISTORY6 =
    "CREATE TABLE History (id INTEGER PRIMARY KEY AUTOINCREMENT, keywords text NOT NULL, total INTEGER NOT NULL, "
    "code VARCHAR(200) NOT NULL, read TEXT NOT NULL, skimmed TEXT NOT NULL)";
const std::string HISTORY7 =
    "CREATE TABLE History (id INTEGER PRIMARY KEY AUTOINCREMENT, keywords text NOT NULL, total INTEGER NOT NULL, "
    "code VARCHAR(200) NOT NULL, read TEXT NOT NULL, skimmed TEXT NOT NULL, pages TEXT)";
const std::string HISTORY8 =
    "CREATE TABLE History (id INTEGER PRIMARY KEY AUTOINCREMENT, keywords text NOT NULL, total INTEGER NOT NULL, "
    "code VARCHAR(200) NOT NULL, read TEXT NOT NULL, skimmed TEXT NOT NULL, pages TEXT, notes TEXT)";
const std::string COMPARE =
    "CREATE TABLE SearchAndCompareHistory (id INTEGER PRIMARY KEY AUTOINCREMENT, keywords1 text)";
const std::string ROW =
    "INSERT INTO History (keywords, total, code, read, skimmed) VALUES ('ธรรม', 7, 'thai', '1,2', '3')";
// The layout every upgraded History must end with, in this order.
const std::vector<std::string> FULL = {"id", "keywords", "total", "code", "read", "skimmed", "pages", "notes"};

// In these cases a start below version 3 leaves an empty temp_table behind unless History already
// has eight columns. The rows stay in History either way, and both paths end at the same columns
// and version. The table below therefore records the leftover as expected behaviour for each
// start.
TEST(DataDatabaseUpgrade, EveryOldVersionEndsAtTheCurrentLayoutWithItsRows) {
    struct Case {
        const char* name;
        int version;
        std::vector<std::string> statements;
        bool leftoverTempTable;  // the rebuild's copy failed on a seven-column History
        bool compareCounts;
    };
    const Case cases[] = {
        {"version 0, six columns", 0, {HISTORY6, ROW}, true, false},
        {"version 1, six columns", 1, {HISTORY6, ROW}, true, false},
        {"version 2, seven columns", 2, {HISTORY7, ROW}, true, false},
        {"version 2, eight columns", 2, {HISTORY8, ROW}, false, false},
        {"version 3, seven columns", 3, {HISTORY7, ROW}, false, false},
        {"version 4 with compare history", 4, {HISTORY8, ROW, COMPARE}, false, true},
        {"version 1 with compare history", 1, {HISTORY6, ROW, COMPARE}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::path file = dir / "data.sqlite";
        MakeDb(file, c.version, c.statements);
        UpgradeDataDatabase(file);
        EXPECT_EQ(ReadUserVersion(file), DATA_DB_VERSION);
        EXPECT_EQ(Columns(file, "History"), FULL);
        // Checks several values of the row and not just its presence, since a copy that shifted
        // columns would keep the count right.
        EXPECT_EQ(Count(file, "SELECT count(*) FROM History WHERE keywords = 'ธรรม' AND read = '1,2' AND total = 7"),
                  1);
        EXPECT_EQ(HasTable(file, "temp_table"), c.leftoverTempTable);
        if (c.leftoverTempTable) {
            EXPECT_EQ(Count(file, "SELECT count(*) FROM temp_table"), 0);
        }
        if (c.compareCounts) {
            // The two count columns are appended to the comparison history, after the columns that
            // were there.
            EXPECT_EQ(Columns(file, "SearchAndCompareHistory"),
                      (std::vector<std::string>{"id", "keywords1", "count1", "count2"}));
        }
        // A second start changes nothing.
        UpgradeDataDatabase(file);
        // Upgrading twice must neither add columns nor duplicate the row.
        EXPECT_EQ(Columns(file, "History"), FULL);
        EXPECT_EQ(Count(file, "SELECT count(*) FROM History"), 1);
    }
}

TEST(DataDatabaseUpgrade, ATableJustMadeByTheObjectMapperIsRebuiltOnce) {
    TempDir dir;
    fs::path file = dir / "data.sqlite";
    // Creating the tables does not set the version, so a brand-new file still reports 0 and looks
    // as old as a real version 0 file. The upgrade has to cope with that without losing the entry
    // just stored.
    db::CreateMissingTables(file, {search::HistoryEntity()});
    search::HistoryStore(file.string()).Create("กุศล", "pali", 3);
    EXPECT_EQ(ReadUserVersion(file), 0);
    UpgradeDataDatabase(file);
    EXPECT_EQ(ReadUserVersion(file), DATA_DB_VERSION);
    EXPECT_EQ(Columns(file, "History"), FULL);
    // Unlike the six-column cases above, nothing is left over from the rebuild here.
    EXPECT_FALSE(HasTable(file, "temp_table"));
    ASSERT_TRUE(search::HistoryStore(file.string()).Find("กุศล", "pali"));
}

// Rebuilding adds AUTOINCREMENT to the id column, and the test recognises a rebuilt table by that
// word. When the old table doesn't fit the rebuild, everything is undone and the version stays at
// 1, so the file is as it was and the notes remain readable.
TEST(NoteDatabaseUpgrade, OldVersionsAreRebuiltAndOthersLeftAlone) {
    // Six columns and deliberately no AUTOINCREMENT, so that its later presence proves the
    // rebuild.
    const std::string note6 =
        "CREATE TABLE Note (id INTEGER PRIMARY KEY, volume INTEGER, page INTEGER, code TEXT, filename TEXT, text TEXT)";
    const std::string row =
        "INSERT INTO Note (volume, page, code, filename, text) VALUES (1, 23, 'thai', 'f', 'อนิจจา')";
    struct Case {
        const char* name;
        int version;
        std::vector<std::string> statements;
        int versionAfter;
        bool rebuilt;
    };
    const Case cases[] = {
        {"version 0", 0, {note6, row}, 2, true},
        {"version 1", 1, {note6, row}, 2, true},
        {"version 2 stays as it is", 2, {note6, row}, 2, false},
        // Another number of columns: the rebuild is undone, the notes stay, the version too.
        {"version 1, five columns",
         1,
         {"CREATE TABLE Note (id INTEGER PRIMARY KEY, volume INTEGER, page INTEGER, code TEXT, text TEXT)",
          "INSERT INTO Note (volume, page, code, text) VALUES (1, 23, 'thai', 'อนิจจา')"},
         1,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::path file = dir / "note.sqlite";
        MakeDb(file, c.version, c.statements);
        // Taken before the upgrade, to compare with the columns of a table that should not have
        // been rebuilt.
        auto before = Columns(file, "Note");
        UpgradeNoteDatabase(file);
        EXPECT_EQ(ReadUserVersion(file), c.versionAfter);
        EXPECT_EQ(Count(file, "SELECT count(*) FROM Note WHERE page = 23 AND text = 'อนิจจา'"), 1);
        EXPECT_FALSE(HasTable(file, "temp_table"));
        SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
        // SQLite keeps the text of the CREATE statement in sqlite_master, and this is where
        // AUTOINCREMENT can be seen.
        std::string sql = db.execAndGet("SELECT sql FROM sqlite_master WHERE name = 'Note'").getString();
        EXPECT_EQ(sql.find("AUTOINCREMENT") != std::string::npos, c.rebuilt) << sql;
        if (!c.rebuilt) {
            EXPECT_EQ(Columns(file, "Note"), before);
        }
    }
}

// Gives each test its own empty folder, since GoogleTest constructs a new fixture object for every
// test. The databases are not created here: a test writes the ones it needs, and the absence of
// the others is part of what is checked.
class UpdateDatabasesTest : public testing::Test {
protected:
    UserDatabasePaths Paths() const {
        return {dir_ / "data.sqlite", dir_ / "note.sqlite", dir_ / "fav.sqlite", dir_ / "favs", CODES};
    }
    TempDir dir_;
};

// A version one above the current one (5 for data, 2 for notes, 1 for bookmarks) or a file that is
// no database must stop the update with an error naming the file. All files are checked before the
// first is changed: an old data.sqlite next to a bad note.sqlite stays at version 1.
TEST_F(UpdateDatabasesTest, NewerOrUnreadableFilesAreNamedAndNeverChanged) {
    struct Case {
        const char* name;
        const char* file;
        int version;  // -1: not a database
    };
    const Case cases[] = {
        {"data.sqlite newer", "data.sqlite", 6},       {"note.sqlite newer", "note.sqlite", 3},
        {"fav.sqlite newer", "fav.sqlite", 2},         {"data.sqlite unreadable", "data.sqlite", -1},
        {"note.sqlite unreadable", "note.sqlite", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        UserDatabasePaths paths{dir / "data.sqlite", dir / "note.sqlite", dir / "fav.sqlite", dir / "favs", CODES};
        // An old data.sqlite beside it must not be upgraded either.
        if (std::string(c.file) != "data.sqlite") MakeDb(paths.dataDb, 1, {HISTORY6});
        fs::path file = dir / c.file;
        if (c.version < 0)
            WriteText(file, "this is not a database, it is a text file of some length.....");
        else
            MakeDb(file, c.version, {HISTORY6});
        // The bytes are compared rather than the tables, which also works for the text file and
        // catches a rewrite with equal content.
        std::string bytes = ReadText(file);
        // A try block instead of EXPECT_THROW, because the path carried by the exception is
        // checked too.
        try {
            UpdateDatabases(paths);
            ADD_FAILURE() << "no error";
        } catch (const UserDatabaseError& e) {
            EXPECT_EQ(e.File(), file);
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos);
        }
        EXPECT_EQ(ReadText(file), bytes);
        if (std::string(c.file) != "data.sqlite") {
            EXPECT_EQ(ReadUserVersion(paths.dataDb), 1);
        }
    }
}

TEST_F(UpdateDatabasesTest, CurrentFilesAreLeftAloneAndMissingOnesNotCreated) {
    // Version 5 with the old six columns: the version number alone decides, so this History must
    // keep its six columns and not be upgraded.
    MakeDb(dir_ / "data.sqlite", 5, {HISTORY6});
    UpdateDatabases(Paths());
    UpdateDatabases(Paths());
    EXPECT_EQ(Columns(dir_ / "data.sqlite", "History").size(), 6u);
    // A missing note database is left missing, whereas fav.sqlite is created even without legacy
    // files, with one table for each edition code.
    EXPECT_FALSE(fs::exists(dir_ / "note.sqlite"));
    ASSERT_TRUE(fs::exists(dir_ / "fav.sqlite"));
    // No partial file may remain beside the finished one.
    EXPECT_FALSE(fs::exists(dir_ / "fav.sqlite.part"));
    EXPECT_EQ(ReadUserVersion(dir_ / "fav.sqlite"), 1);
    for (const auto& code : CODES)
        EXPECT_EQ(Columns(dir_ / "fav.sqlite", code),
                  (std::vector<std::string>{"note", "volume", "page", "parent_id"}));
}

TEST_F(UpdateDatabasesTest, LegacyFavFilesAreConvertedWithNestingAndSkippedLines) {
    // The leading tabs give the depth, and an entry belongs to the latest folder one level up. The
    // sample also mixes a byte order mark, a Windows line ending, Thai and Arabic digits and a
    // closing tilde, none of which may end up in the notes. Lines that can't be read or placed are
    // dropped without stopping the conversion.
    WriteText(dir_ / "favs" / "thai.fav",
              "\xEF\xBB\xBF~A~\n"
              "\t~B\n"
              "\t\tเล่มที่ ๑ หน้าที่ ๒๓ : ศีล\r\n"
              "\n"
              "\t\t\tเล่มที่ 2 หน้าที่ 5 : no folder at depth 2, skipped\n"
              "\tเล่มที่ 3 หน้าที่ 4 : in A: two colons\n"
              "เล่มที่ ๔ หน้าที่ x : not a number\n"
              "เล่มที่ ๔ หน้าที่ ๙ no colon\n"
              "เล่มที่ ๔ :\n"
              "~C\n"
              "\tเล่มที่ 5 หน้าที่ 6 :\n");
    // Nothing has opened a folder yet, so the indented first line has no parent and is skipped;
    // the second stands at the top level.
    WriteText(dir_ / "favs" / "pali.fav", "\tเล่มที่ 1 หน้าที่ 1 : indented before any folder\nเล่มที่ 7 หน้าที่ 8 : top\n");
    UpdateDatabases(Paths());
    BookmarkStore thai(dir_ / "fav.sqlite", "thai");
    // Parent id 0 stands for the top level.
    auto top = thai.Children(0);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].note, "A");
    EXPECT_TRUE(top[0].IsFolder());
    EXPECT_EQ(top[1].note, "C");
    auto inA = thai.Children(top[0].id);
    ASSERT_EQ(inA.size(), 2u);
    EXPECT_EQ(inA[0].note, "B");
    // The line is divided at its first colon, so the second one stays in the remark.
    EXPECT_EQ(inA[1].note, "in A: two colons");
    EXPECT_EQ(inA[1].volume, 3);
    auto inB = thai.Children(inA[0].id);
    ASSERT_EQ(inB.size(), 1u);
    EXPECT_EQ(inB[0].note, "ศีล");
    EXPECT_EQ(inB[0].volume, 1);
    EXPECT_EQ(inB[0].page, 23);
    auto inC = thai.Children(top[1].id);
    ASSERT_EQ(inC.size(), 1u);
    // An empty remark after the colon is still a valid bookmark, unlike a line with no colon at
    // all.
    EXPECT_EQ(inC[0].note, "");
    EXPECT_EQ(inC[0].page, 6);
    auto pali = BookmarkStore(dir_ / "fav.sqlite", "pali").Children(0);
    ASSERT_EQ(pali.size(), 1u);
    EXPECT_EQ(pali[0].note, "top");

    // An existing fav.sqlite is never converted again.
    WriteText(dir_ / "favs" / "thaimm.fav", "เล่มที่ 1 หน้าที่ 2 : later\n");
    UpdateDatabases(Paths());
    EXPECT_TRUE(BookmarkStore(dir_ / "fav.sqlite", "thaimm").Children(0).empty());
    // Six rows: folders A, B and C, two bookmarks inside A and B, and the one with no remark in C.
    // The skipped lines have left no rows, and the second update has added none.
    EXPECT_EQ(Count(dir_ / "fav.sqlite", "SELECT count(*) FROM thai"), 6);
}

TEST(LegacyFavLine, LinesAreReadAsFoldersBookmarksOrNothing) {
    struct Case {
        const char* line;
        bool parsed;
        bool folder;
        int depth, volume, page;
        const char* note;
    };
    // Tildes are stripped from both ends of a folder name, and remarks are trimmed. Depth counts
    // the tabs of the whole line: "a\tb" after one leading tab gives 2. Volume 0 and digits
    // followed by letters reject the line rather than yielding a bookmark to nowhere.
    const Case cases[] = {
        {"~~Group~~  ", true, true, 0, 0, 0, "Group"},
        {"\t\t~Inner", true, true, 2, 0, 0, "Inner"},
        {"เล่มที่ ๑๒ หน้าที่ ๓๔๕ :  remark  ", true, false, 0, 12, 345, "remark"},
        {"\tเล่มที่ 12 หน้าที่ 3 : a\tb", true, false, 2, 12, 3, "a\tb"},
        {"   \t  ", false, false, 0, 0, 0, ""},
        {"เล่มที่ 1 หน้าที่ 2", false, false, 0, 0, 0, ""},
        {"เล่มที่ 1 :", false, false, 0, 0, 0, ""},
        {"เล่มที่ ๐ หน้าที่ 2 : volume 0", false, false, 0, 0, 0, ""},
        {"เล่มที่ 1x หน้าที่ 2 : bad", false, false, 0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto entry = ParseLegacyFavLine(c.line);
        ASSERT_EQ(entry.has_value(), c.parsed);
        // A rejected line has no entry to look into; the assertion above has already confirmed
        // that this was expected.
        if (!entry) continue;
        EXPECT_EQ(entry->folder, c.folder);
        EXPECT_EQ(entry->depth, c.depth);
        EXPECT_EQ(entry->volume, c.volume);
        EXPECT_EQ(entry->page, c.page);
        EXPECT_EQ(entry->note, c.note);
    }
}

// Copying merges into the target: files of the same name are overwritten, files found only there
// are kept, and the source remains. A target inside the source is refused, since the copy would
// otherwise feed on its own output.
TEST(UserDataFiles, TreesAreListedAndCopiedButNeverIntoThemselves) {
    TempDir dir;
    WriteText(dir / "from" / "data.sqlite", "d");
    WriteText(dir / "from" / "notes" / "thai" / "01-0001.xml", "n");
    WriteText(dir / "to" / "data.sqlite", "old");
    WriteText(dir / "to" / "only-here", "kept");
    auto files = GetFilePaths(dir / "from");
    // Directory iteration has no defined order, so the list is sorted before it is compared.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files,
              (std::vector<fs::path>{dir / "from" / "data.sqlite", dir / "from" / "notes" / "thai" / "01-0001.xml"}));
    EXPECT_TRUE(GetFilePaths(dir / "missing").empty());

    CopyDataTree(dir / "from", dir / "to");
    EXPECT_EQ(ReadText(dir / "to" / "data.sqlite"), "d");
    EXPECT_EQ(ReadText(dir / "to" / "notes" / "thai" / "01-0001.xml"), "n");
    EXPECT_EQ(ReadText(dir / "to" / "only-here"), "kept");
    EXPECT_EQ(ReadText(dir / "from" / "data.sqlite"), "d");

    // The three targets are a subfolder that doesn't exist yet, one that does, and the source
    // itself spelled with "..". The count afterwards shows that the refusal comes before anything
    // is written.
    for (const fs::path& inside : {dir / "from" / "sub", dir / "from" / "notes", dir / "from" / ".." / "from"}) {
        SCOPED_TRACE(inside.string());
        EXPECT_THROW(CopyDataTree(dir / "from", inside), std::runtime_error);
        EXPECT_EQ(GetFilePaths(dir / "from").size(), 2u);
    }
    EXPECT_TRUE(IsSameOrInside(dir / "from" / "x" / "y", dir / "from"));
    // Paths are compared by whole components: "from2" begins with the same letters as "from" but
    // lies beside it.
    EXPECT_FALSE(IsSameOrInside(dir / "from2", dir / "from"));
    EXPECT_FALSE(IsSameOrInside(dir.Path(), dir / "from"));
}

// Two kinds of folder are removed: the installation path repeated below the store, and a folder
// elsewhere with exactly the program's name. "PothivanX" merely starts with that name and stays,
// as does another program's folder under the same parent.
TEST(UserDataFiles, VirtualStoreCleanUpTakesOnlyTheProgramsFiles) {
    TempDir dir;
    fs::path store = dir / "VirtualStore";
    fs::path base = "/Program Files/Pothivan Reader";
    WriteText(store / "Program Files" / "Pothivan Reader" / "resources" / "x.sqlite", "1");
    WriteText(store / "Somewhere" / "Pothivan" / "y.cfg", "2");
    WriteText(store / "Program Files" / "Other" / "bin" / "z.dll", "3");
    WriteText(store / "PothivanX" / "w", "4");
    CleanVirtualStore(store, "Pothivan", base);
    auto left = GetFilePaths(store);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left,
              (std::vector<fs::path>{store / "PothivanX" / "w", store / "Program Files" / "Other" / "bin" / "z.dll"}));
    CleanVirtualStore(dir / "no-such-store", "Pothivan", base);  // nothing to do
    // An empty store path is accepted and does nothing, like a store that doesn't exist.
    CleanVirtualStore({}, "Pothivan", base);
}

TEST(UserDataFiles, LegacyDataIsBroughtOverOnceAndUpgraded) {
    TempDir root;
    // The home has to be redirected before the catalogue and the user paths are set up, so that
    // they resolve inside the temporary folder.
    test::UseTemporaryHome(root);
    const Catalogue& cat = test::UseCatalogue(root.Path());
    const UserDataPaths& user = test::UserPaths();
    fs::path old = user.oldDataDir;
    // An assertion rather than an expectation: if the old folder lay elsewhere, the test would
    // stop before writing anything there.
    ASSERT_EQ(old, root / ".Pothivan");
    fs::create_directories(old);
    MakeDb(old / "data.sqlite", 1, {HISTORY6, ROW});
    WriteText(old / "marks" / "thai" / "01-0001.json", "[]");
    WriteText(old / "favs" / "thai.fav", "~A\n");
    fs::create_directories(user.root / "marks" / "thai");
    WriteText(user.root / "marks" / "thai" / "02-0002.json", "{}");  // an earlier interrupted copy

    MoveOldUserData(user, cat.baseDir);
    // This file marks the import as done and keeps it from running again.
    EXPECT_TRUE(fs::exists(user.importedMarkFile));
    // The old file was at version 1, so the current version shows that the copy was upgraded in
    // the same call.
    EXPECT_EQ(ReadUserVersion(user.historyDb), DATA_DB_VERSION);
    EXPECT_EQ(Columns(user.historyDb, "History"), FULL);
    EXPECT_EQ(ReadText(user.root / "marks" / "thai" / "01-0001.json"), "[]");
    // The file left by the earlier copy isn't in the old folder; the import must complete the
    // target without clearing it first.
    EXPECT_EQ(ReadText(user.root / "marks" / "thai" / "02-0002.json"), "{}");
    // fav.sqlite is made from the copied legacy file.
    EXPECT_EQ(BookmarkStore(user.favDb, "thai").Children(0).size(), 1u);

    // Added to the old folder after the import, this setting must not come over, or a later start
    // could overwrite newer choices with old ones.
    WriteText(old / "config" / "theme.cfg", "1");
    MoveOldUserData(user, cat.baseDir);
    EXPECT_FALSE(fs::exists(user.configDir / "theme.cfg"));
}

TEST(UserDataDir, TheLocationFileNamesTheFolderWhileItExists) {
    TempDir home;
    test::UseTemporaryHome(home);
    const fs::path fallback = DefaultUserDataDir();
    EXPECT_EQ(fallback, home / "data-home" / "Pothivan");
    EXPECT_EQ(GetUserDataDir(), fallback);  // no location file
    fs::create_directories(home / "chosen");
    // The choice is recorded in the default folder, not in the chosen one, because the default can
    // be found without knowing the choice.
    SaveUserDataDir(home / "chosen");
    EXPECT_EQ(ReadText(fallback / "data_path.cfg"), (home / "chosen").string());  // no newline
    EXPECT_EQ(GetUserDataDir(), home / "chosen");
    fs::remove(home / "chosen");  // removed meanwhile: the default location again
    EXPECT_EQ(GetUserDataDir(), fallback);
    // An empty location file counts as no choice.
    WriteText(fallback / "data_path.cfg", "");
    EXPECT_EQ(GetUserDataDir(), fallback);
}

// Three different causes in one folder: a newer layout, a file that is no database, and one locked
// by another writer. Each is reported with its feature and a reason, in the order data, notes,
// bookmarks. Neither the search for them nor the later use of the stores may change a byte.
TEST(UnusableUserDatabases, AreFoundWithoutChangeAndTheirFeatureStaysOff) {
    TempDir dir;
    UserDatabasePaths paths{dir / "data.sqlite", dir / "note.sqlite", dir / "fav.sqlite", dir / "favs", CODES};
    MakeDb(paths.dataDb, 6, {HISTORY8});              // a newer layout
    WriteText(paths.noteDb, std::string(3000, 'n'));  // not a database
    MakeDb(paths.favDb, 1, {"CREATE TABLE thai (note TEXT, volume INTEGER, page INTEGER, parent_id INTEGER)"});
    // Another program in the middle of writing fav.sqlite.
    SQLite::Database writer(paths.favDb.string(), SQLite::OPEN_READWRITE);
    // IMMEDIATE takes the write lock at once, so the file is already busy when it is examined.
    writer.exec("BEGIN IMMEDIATE");
    writer.exec("INSERT INTO thai VALUES ('x', 1, 1, 0)");
    std::map<fs::path, std::string> before;
    for (const auto& file : {paths.dataDb, paths.noteDb, paths.favDb}) before[file] = ReadText(file);

    auto found = FindUnusableDatabases(paths, 200);
    // Must hold before the entries below are accessed by index.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].file, paths.dataDb);
    EXPECT_EQ(found[0].feature, db::UserFeature::History);
    EXPECT_NE(found[0].reason.find("6"), std::string::npos) << found[0].reason;
    EXPECT_EQ(found[1].feature, db::UserFeature::Notes);
    EXPECT_EQ(found[2].feature, db::UserFeature::Bookmarks);
    EXPECT_NE(found[2].reason.find("ถูกโปรแกรมอื่นใช้งานอยู่"), std::string::npos) << found[2].reason;
    // Releases the lock, so that the refusals below come from the marks and not from a busy file.
    writer.exec("ROLLBACK");

    // Marked for the run: the upgrades and the stores leave them alone.
    db::ForgetUnusable();
    // With the marks set, UpdateDatabases passes over these files instead of throwing, while the
    // stores throw FeatureOff.
    for (const auto& unusable : found) db::MarkUnusable(unusable);
    EXPECT_NO_THROW(UpdateDatabases(paths));
    EXPECT_THROW(search::HistoryStore(paths.dataDb.string()).List("thai", true, ""), db::FeatureOff);
    EXPECT_THROW(BookmarkStore(paths.favDb, "thai").FolderPaths(), db::FeatureOff);
    for (const auto& [file, bytes] : before) EXPECT_EQ(ReadText(file), bytes) << file;
    EXPECT_NE(db::DescribeUnusable(found[2]).find(paths.favDb.string()), std::string::npos);
    EXPECT_NE(db::DescribeUnusable(found[2]).find("ที่คั่นหน้า"), std::string::npos);
    // The marks outlive this test unless cleared, and would switch features off for whatever runs
    // next in the process.
    db::ForgetUnusable();

    // Healthy files are not reported.
    TempDir healthy;
    UserDatabasePaths fine{healthy / "data.sqlite", healthy / "note.sqlite", healthy / "fav.sqlite", healthy / "favs",
                           CODES};
    // Just data.sqlite exists here: the missing note and bookmark files are not reported as
    // unusable.
    MakeDb(fine.dataDb, 5, {HISTORY8});
    EXPECT_TRUE(FindUnusableDatabases(fine, 200).empty());
}

TEST(UnusableUserDatabases, AWriterThatFinishesWithinTheBusyTimeoutIsWaitedFor) {
    TempDir dir;
    MakeDb(dir / "data.sqlite", 5, {HISTORY8});
    SQLite::Database writer((dir / "data.sqlite").string(), SQLite::OPEN_READWRITE);
    writer.exec("BEGIN IMMEDIATE");
    // The thread alone uses the writer until it is joined. Its 300 ms delay must stay shorter than
    // the busy timeout of the store, or Create would fail instead of waiting.
    std::thread finish([&writer] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        writer.exec("COMMIT");
    });
    search::HistoryStore store((dir / "data.sqlite").string());
    EXPECT_NO_THROW(store.Create("ธรรม", "thai", 1));  // waits instead of failing at once
    // Joining is required before the thread object is destroyed, otherwise the program terminates;
    // it also keeps the writer alive until its commit is done.
    finish.join();
}

}  // namespace
}  // namespace pv
