// Backup archives and the imports of desktop and phone backups, on temporary data directories;
// hostile archives are built here with libzip.
#include <gtest/gtest.h>
#include <cstdlib>

#include <csignal>

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <nlohmann/json.hpp>

#include "core/annotations/marks.h"
#include "core/annotations/notes.h"
#include "core/backup/backup_archive.h"
#include "core/backup/import_stage.h"
#include "core/backup/phone_import.h"
#include "core/backup/zip_archive.h"
#include "core/catalogue/constants.h"
#include "core/compare/compare_history.h"
#include "core/errors/uncaught.h"
#include "core/search/history.h"
#include "core/userdata/bookmarks.h"
#include "core/userdata/user_databases.h"
#include "core/utils/utf8.h"
#include "test_support.h"

namespace pv {
namespace {

namespace fs = std::filesystem;
using backup::BackupError;
using backup::ImportSummary;
using test::ReadText;
using test::TempDir;
using test::WriteText;

// One entry for MakeZip to write. For a symlink, the content is the path it points to. Both flags
// are off by default, so a plain pair of name and content becomes a stored regular file.
struct Member {
    std::string name, content;
    bool symlink = false;
    bool deflate = false;
};

// Names go into the archive exactly as given, including "..", drive letters and leading slashes,
// which ordinary zip tools would clean. An ASSERT in here ends just this function, and the calling
// test goes on with its failure recorded.
void MakeZip(const fs::path& file, const std::vector<Member>& members) {
    int error = 0;
    zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_TRUE(zip) << error;
    // libzip does not copy the buffer of a source and reads it as late as zip_close. The strings
    // must therefore live until then and must not move, which is why the space is reserved first:
    // a growing vector would move short strings, whose characters lie inside the string object.
    std::vector<std::string> keep;
    keep.reserve(members.size());
    for (const auto& m : members) {
        keep.push_back(m.content);
        // The final 0 tells libzip not to free the buffer, since it belongs to the vector.
        zip_source_t* source = zip_source_buffer(zip, keep.back().data(), keep.back().size(), 0);
        zip_int64_t index = zip_file_add(zip, m.name.c_str(), source, ZIP_FL_OVERWRITE);
        ASSERT_GE(index, 0) << m.name;
        // The method is set for each entry, so that a test decides whether its archive is about as
        // large as its content or far smaller.
        zip_set_file_compression(zip, zip_uint64_t(index), m.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        // Zip keeps the Unix file mode in the upper 16 bits of the external attributes, and the
        // link type is a part of that mode.
        if (m.symlink)
            zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    // The archive is written here and not earlier, so this is where errors of the earlier steps
    // can surface.
    ASSERT_EQ(zip_close(zip), 0) << zip_strerror(zip);
}

// Opened read-only, so that counting can neither create a database nor change one that is compared
// byte for byte later.
int Count(const fs::path& db, const std::string& sql) {
    SQLite::Database d(db.string(), SQLite::OPEN_READONLY);
    return d.execAndGet(sql).getInt();
}

// Every file of a tree with its content, by relative path.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    // The keys are relative to the folder, so that trees in different places can be compared.
    // Whole contents are kept, which shows a changed byte even where the size stays the same.
    for (const auto& file : GetFilePaths(dir)) files[file.lexically_relative(dir).generic_string()] = ReadText(file);
    return files;
}

// Bookmark tree of an edition as text: labels, folders' contents in brackets.
std::string Outline(const fs::path& favDb, const std::string& code) {
    // The lambda calls itself for nested folders. It needs the std::function for that, captured by
    // reference, because an auto variable cannot be used in its own initialiser.
    std::function<std::string(const std::vector<BookmarkNode>&)> outline = [&](const auto& nodes) {
        std::string text;
        for (const auto& n : nodes) {
            if (!text.empty()) text += ", ";
            // Labels are used and not row ids, since a merge may number the rows anew while the
            // tree stays the same.
            text += n.row.Label();
            if (n.row.IsFolder()) text += " [" + outline(n.children) + "]";
        }
        return text;
    };
    return outline(BookmarkStore(favDb, code).Tree());
}

// A data directory as a user leaves it: history, search-and-compare history, notes, marks,
// bookmarks with deleted rows, settings and the account token.
class BackupTest : public testing::Test {
protected:
    // Everything a test makes lies below this folder. The data folder is one level down, so that a
    // test can see whether something was written beside it.
    TempDir root_;
    fs::path data_ = root_ / "data";
    fs::path log_ = root_ / "error.log";

    // The error log is sent to the temporary folder for the length of a test. TearDown resets the
    // path while root_ still exists, so no later test writes to a folder that has gone.
    void SetUp() override { SetErrorLogPath(log_); }
    void TearDown() override { SetErrorLogPath({}); }

    // Static and given its folder, so that a test can fill a second folder as the source of an
    // archive. The counts matter to the tests below: two rows of history, two comparisons with two
    // read cells on the first, and two notes. A row added here changes the numbers expected there.
    static void FillDataDir(const fs::path& data) {
        fs::create_directories(data);
        const fs::path dataDb = data / "data.sqlite";
        backup::ImportHistory(dataDb, {"ธรรม", 120, "thai", "3,5", "7", "1,2", "3|ดี|2"});
        backup::ImportHistory(dataDb, {"dhamma", 4, "pali", "", "", "", ""});
        compare::CompareHistoryStore history(dataDb.string());
        auto entry = history.Create("ศีล", "~สมาธิ", "thai", "pali", 3, 1, 2);
        // Two read cells on one comparison: the merge must add them to a matching entry, and must
        // not add them twice.
        history.AddReadCell(entry.id, {0, 1});
        history.AddReadCell(entry.id, {2, 0});
        history.Create("a", "b", "pali", "thai", 0, 0, 0);

        annotations::WriteXmlNoteFile(data / NOTES_DIR, data / "note.sqlite", 1, 12, "thai", "บันทึกหน้า ๑๒\nบรรทัดสอง");
        annotations::WriteXmlNoteFile(data / NOTES_DIR, data / "note.sqlite", 3, 4, "pali", "note on pali");
        annotations::SaveMarkSteps(annotations::MarkFilePath(data / MARKS_DIR, "thai", 1, 12),
                                   {{true, 5, 10, "#99CCFF"}});

        CreateFavDatabase(data / "fav.sqlite", data / BOOKMARKS_DIR, CODES);
        BookmarkStore thai(data / "fav.sqlite", "thai");
        // This folder and its bookmark get their ids before the folders that stay, and are then
        // deleted. The remaining ids so begin after a gap. A copy that numbers its rows from the
        // start must translate each parent id, or bookmarks would land in the wrong folder.
        long long gone = thai.AddFolder("ลบแล้ว", 0);
        thai.Save("in deleted", 1, 1, gone);
        long long outer = thai.AddFolder("นอก", 0);
        long long inner = thai.AddFolder("ใน", outer);
        // The deletion comes after the other two folders were made. Done earlier, it would free
        // the ids for them and the gap would not arise.
        thai.Delete(gone);
        thai.Save("deep", 2, 7, inner);
        thai.Save("", 1, 3, outer);
        thai.Save("top", 9, 1, 0);
        BookmarkStore(data / "fav.sqlite", "pali").Save("pali only", 4, 4, 0);
        // Editions the phone applications do not have (no phone number) travel in our own backups.
        BookmarkStore attha(data / "fav.sqlite", "attha");
        // The folder is added inside the call, and its id is passed on at once as the parent of
        // the bookmark.
        attha.Save("commentary", 10, 25, attha.AddFolder("อรรถกถา", 0));
        BookmarkStore(data / "fav.sqlite", "english").Save("english", 12, 3, 0);

        WriteText(data / CONFIG_DIR / "theme.cfg", "1");
        // The account token must not travel. It stands here so that each archive made from this
        // folder puts the rule to the test.
        WriteText(data / CONFIG_DIR / "account.cfg", "secret-token");
        WriteText(data / "imported_old_user_data", "");
    }

    std::map<std::string, int> Counts(const fs::path& data) {
        // Databases that were filled row by row need not have equal bytes, so a restored folder is
        // compared with its source by these counts, and Snapshot is kept for a folder that must
        // not change at all.
        return {{"history", Count(data / "data.sqlite", "SELECT count(*) FROM History")},
                {"compare", Count(data / "data.sqlite", "SELECT count(*) FROM SearchAndCompareHistory")},
                {"cells", Count(data / "data.sqlite", "SELECT count(*) FROM SearchAndCompareHistoryReadItem")},
                {"notes", Count(data / "note.sqlite", "SELECT count(*) FROM Note")},
                {"thai", Count(data / "fav.sqlite", "SELECT count(*) FROM thai")},
                {"pali", Count(data / "fav.sqlite", "SELECT count(*) FROM pali")}};
    }
};

TEST(BackupMemberNames, LandInsideTheirFolder) {
    // SafeMemberPath splits at both kinds of slash and drops drive letters, "." and "..". The
    // steps are dropped and not resolved: "a/./b/../c" becomes a/b/c, where resolving would give
    // a/c. That way no number of ".." can lead upwards.
    struct Case {
        const char* name;
        const char* path;  // empty: nothing left
    } cases[] = {
        {"notes/thai/01-0001.xml", "notes/thai/01-0001.xml"},
        {"../../etc/passwd", "etc/passwd"},
        {"/abs/file", "abs/file"},
        {"C:\\Windows\\evil.dll", "Windows/evil.dll"},
        {"c:/x", "x"},
        {"a/./b/../c", "a/b/c"},
        {"config\\theme.cfg", "config/theme.cfg"},
        {"..", ""},
        {"/", ""},
        {"./", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = backup::SafeMemberPath(c.name);
        // Names such as ".." and "/" have no part left, and the result is then no path, not an
        // empty one that would mean the folder itself.
        if (*c.path == '\0') {
            EXPECT_FALSE(path);
        } else {
            ASSERT_TRUE(path);
            EXPECT_EQ(path->generic_string(), c.path);
        }
    }
}

TEST_F(BackupTest, ArchiveHoldsStoredRelativeMembersButNotTheTokenNorItself) {
    FillDataDir(data_);
    // Written into the data directory itself, twice: the second run must not take in the first.
    fs::path inside = data_ / "backup.pvz";
    backup::BuildBackupZip(data_, inside);
    auto summary = backup::BuildBackupZip(data_, inside);
    backup::ZipReader zip(inside);
    std::set<std::string> names;
    // A set of names also shows duplicates: a name stored twice would make the set smaller than
    // the count compared with it below.
    for (const auto& m : zip.Members()) names.insert(m.name);
    // Every file of the folder, and the manifest that marks the archive as ours.
    EXPECT_EQ(int(names.size()), summary.members + 1);
    // The manifest is in the archive but not in summary.members, which counts the files of the
    // data folder.
    EXPECT_TRUE(names.count(backup::BACKUP_MANIFEST));
    for (const char* expected : {"data.sqlite", "note.sqlite", "fav.sqlite", "notes/thai/01-0012.xml",
                                 "marks/thai/01-0012.json", "config/theme.cfg", "imported_old_user_data"})
        EXPECT_TRUE(names.count(expected)) << expected;
    EXPECT_FALSE(names.count("config/account.cfg"));
    EXPECT_FALSE(names.count("backup.pvz"));
    // Top-level files come before the folders' files.
    EXPECT_EQ(zip.Members().front().name.find('/'), std::string::npos);
    // Stored, not compressed: the archive is at least as large as what it holds.
    std::uint64_t content = 0;
    // The sizes added up here are those after unpacking, and the archive also needs room for its
    // headers, so its length cannot be below their sum unless something was compressed.
    for (const auto& m : zip.Members()) content += m.size;
    EXPECT_GE(summary.bytes, content);
    // The first entry is read back whole, to see that the size in the directory of the archive is
    // the true one.
    EXPECT_EQ(zip.Read(zip.Members().front()).size(), zip.Members().front().size);
    // A later export under another name takes in no earlier archive either: none nests the last.
    fs::path later = data_ / "later.pvz";
    backup::BuildBackupZip(data_, later);
    backup::ZipReader second(later);
    // By now the data folder itself holds backup.pvz, and the ending alone keeps such archives
    // out, whatever their name.
    for (const auto& m : second.Members()) EXPECT_FALSE(m.name.ends_with(".pvz")) << m.name;
}

// The local folder already has everything the archive holds, so each part of the merge must
// recognise its own rows.
TEST_F(BackupTest, ExportThenImportIntoTheSameDirectoryAddsNothing) {
    FillDataDir(data_);
    fs::path archive = root_ / "backup.pvz";
    backup::BuildBackupZip(data_, archive);
    auto before = Counts(data_);
    auto files = Snapshot(data_);

    ImportSummary summary;
    backup::ImportPCData(archive, data_, summary);
    EXPECT_EQ(summary.kind, "desktop");
    EXPECT_EQ(summary.files, 0);
    EXPECT_EQ(summary.notes, 0);
    EXPECT_EQ(summary.history, 0);
    EXPECT_EQ(summary.compareEntries, 0);
    EXPECT_EQ(summary.compareReadItems, 0);
    EXPECT_EQ(summary.bookmarks, 0);
    EXPECT_EQ(summary.marks, 0);
    EXPECT_TRUE(summary.problems.empty());
    EXPECT_EQ(Counts(data_), before);
    // Equal counts would not be enough. The database files must also be the same byte for byte, so
    // an import without news does not rewrite them.
    EXPECT_EQ(Snapshot(data_), files);
}

TEST_F(BackupTest, RestoreIntoAFreshDirectoryKeepsEveryBookmarkInItsFolder) {
    FillDataDir(data_);
    fs::path archive = root_ / "backup.pvz";
    backup::BuildBackupZip(data_, archive);
    fs::path fresh = root_ / "fresh";
    // A temporary folder of this test alone: other tests running beside it import too.
    const fs::path tmp = root_ / "tmp";
    fs::create_directories(tmp);
    const char* oldTmp = std::getenv("TMPDIR");
    // The value is copied into a string because the pointer from getenv may become invalid with
    // the next setenv.
    const std::string savedTmp = oldTmp ? oldTmp : "";
    // The import makes its working folder below TMPDIR. A private one lets the check at the end
    // look for remains without seeing those of other processes.
    setenv("TMPDIR", tmp.c_str(), 1);

    // The target folder does not exist yet, so the import has to create it along with its
    // databases.
    auto summary = backup::ImportBackupFile(archive, fresh);
    if (oldTmp)
        setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_EQ(summary.kind, "desktop");
    EXPECT_EQ(Counts(fresh), Counts(data_));
    EXPECT_EQ(Outline(fresh / "fav.sqlite", "thai"), Outline(data_ / "fav.sqlite", "thai"));
    // The outline is also compared with a written-out text. Comparing the two folders alone would
    // pass if both were read wrongly in the same way.
    EXPECT_EQ(Outline(fresh / "fav.sqlite", "thai"),
              "นอก [ใน [เล่มที่ ๒ หน้าที่ ๗ : deep], เล่มที่ ๑ หน้าที่ ๓ : ], เล่มที่ ๙ หน้าที่ ๑ : top");
    EXPECT_EQ(Outline(fresh / "fav.sqlite", "pali"), "เล่มที่ ๔ หน้าที่ ๔ : pali only");
    EXPECT_EQ(Outline(fresh / "fav.sqlite", "attha"), "อรรถกถา [เล่มที่ ๑๐ หน้าที่ ๒๕ : commentary]");
    EXPECT_EQ(Outline(fresh / "fav.sqlite", "english"), "เล่มที่ ๑๒ หน้าที่ ๓ : english");
    // The row is found by its keywords and edition, and its reading marks and notes must come
    // through as they were.
    auto row = search::HistoryStore((fresh / "data.sqlite").string()).Find("ธรรม", "thai");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->read, "3,5");
    EXPECT_EQ(row->notes, "3|ดี|2");
    EXPECT_EQ(ReadText(fresh / "notes/thai/01-0012.xml"), ReadText(data_ / "notes/thai/01-0012.xml"));
    EXPECT_EQ(annotations::LoadMarkSteps(fresh / "marks/thai/01-0012.json"),
              (annotations::MarkSteps{{true, 5, 10, "#99CCFF"}}));
    EXPECT_EQ(ReadText(fresh / "config/theme.cfg"), "1");
    EXPECT_FALSE(fs::exists(fresh / "config/account.cfg"));
    EXPECT_TRUE(fs::exists(fresh / "imported_old_user_data"));
    // New databases carry the current layout versions, so the start's upgrades leave them be.
    EXPECT_EQ(ReadUserVersion(fresh / "data.sqlite"), DATA_DB_VERSION);
    // With an old number, the next start would run its upgrades on tables that already have the
    // current form.
    EXPECT_EQ(ReadUserVersion(fresh / "fav.sqlite"), FAV_DB_VERSION);
    // Nothing of the import is left in the temporary folder.
    for (const auto& entry : fs::directory_iterator(tmp))
        EXPECT_EQ(entry.path().filename().string().rfind("pothivan-import-", 0), std::string::npos) << entry.path();
}

TEST_F(BackupTest, MergeKeepsLocalRowsAndJoinsTwinFolders) {
    FillDataDir(data_);
    fs::path archive = root_ / "backup.pvz";
    backup::BuildBackupZip(data_, archive);

    fs::path other = root_ / "other";
    fs::create_directories(other);
    // A twin of a row in the archive: the same keywords and edition, but another total and other
    // marks.
    backup::ImportHistory(other / "data.sqlite", {"ธรรม", 99, "thai", "1", "2", "", ""});
    compare::CompareHistoryStore((other / "data.sqlite").string()).Create("ศีล", "~สมาธิ", "thai", "pali", 3, 1, 2);
    CreateFavDatabase(other / "fav.sqlite", other / BOOKMARKS_DIR, CODES);
    BookmarkStore thai(other / "fav.sqlite", "thai");
    // A folder with the same name as one in the archive, but holding a bookmark of its own.
    thai.Save("mine", 5, 5, thai.AddFolder("นอก", 0));
    annotations::WriteXmlNoteFile(other / NOTES_DIR, other / "note.sqlite", 1, 12, "thai", "ของฉันเอง");
    annotations::SaveMarkSteps(annotations::MarkFilePath(other / MARKS_DIR, "thai", 1, 12), {{true, 1, 2, "yellow"}});

    ImportSummary summary;
    backup::ImportPCData(archive, other, summary);
    // The local history row keeps its own marks; the archive's other row is added.
    auto row = search::HistoryStore((other / "data.sqlite").string()).Find("ธรรม", "thai");
    // Where both sides have the row, the local values win as a whole: the total stays 99 and not
    // 120, and "1" is not joined with "3,5".
    EXPECT_EQ(row->total, 99);
    EXPECT_EQ(row->read, "1");
    // Of the two rows in the archive, just the one for "dhamma" is new here.
    EXPECT_EQ(summary.history, 1);
    // The twin compare entry takes the archive's read cells; the other entry is new.
    EXPECT_EQ(summary.compareEntries, 1);
    // The two cells belong to the comparison that exists on both sides. Its entry is not counted
    // as new, but its cells are.
    EXPECT_EQ(summary.compareReadItems, 2);
    // The twin folder "นอก" holds both its own and the archive's rows.
    EXPECT_EQ(Outline(other / "fav.sqlite", "thai"),
              "นอก [เล่มที่ ๕ หน้าที่ ๕ : mine, ใน [เล่มที่ ๒ หน้าที่ ๗ : deep], เล่มที่ ๑ หน้าที่ ๓ : ], "
              "เล่มที่ ๙ หน้าที่ ๑ : top");
    // A page noted and marked on both sides loses nothing of either.
    std::string note = annotations::NotePlainText(ReadText(other / "notes/thai/01-0012.xml"));
    // Notes are joined and not chosen between, since both are the user's own words. The local text
    // has to survive along with the archive's.
    EXPECT_NE(note.find("ของฉันเอง"), std::string::npos);
    EXPECT_NE(note.find("บันทึกหน้า ๑๒"), std::string::npos);
    EXPECT_EQ(annotations::LoadMarkSteps(other / "marks/thai/01-0012.json"),
              (annotations::MarkSteps{{true, 1, 2, "yellow"}, {true, 5, 10, "#99CCFF"}}));

    // A second import of the same archive adds nothing more.
    auto counts = Counts(other);
    auto files = Snapshot(other);
    ImportSummary again;
    backup::ImportPCData(archive, other, again);
    // The counters are added up because each of them has to be 0. The byte comparison below also
    // rules out changes that no counter reports, such as a note text that grew.
    EXPECT_EQ(again.history + again.compareEntries + again.compareReadItems + again.bookmarks + again.notes +
                  again.marks + again.files,
              0);
    EXPECT_EQ(Counts(other), counts);
    EXPECT_EQ(Snapshot(other), files);
}

// Older archives kept settings and bookmarks at the top level. After unpacking they are moved:
// thai.fav to favs, history.log to favs as history.cfg, and font_read.cfg to config. Those are the
// three counted as tidied.
TEST_F(BackupTest, OlderArchivesHaveTheirTopLevelFilesTidied) {
    fs::path archive = root_ / "old.pvz";
    MakeZip(archive, {{"thai.fav", "~กลุ่ม\n"},
                      {"history.log", "ธรรม\n"},
                      {"font_read.cfg", "Tahoma,14"},
                      {"imported_old_user_data", ""},
                      {"data_path.cfg", "/elsewhere"}});
    fs::create_directories(data_ / "config");
    // A settings file that exists already is replaced by the one from the archive, unlike rows of
    // a database, where the local side wins.
    WriteText(data_ / "config/font_read.cfg", "old");
    ImportSummary summary;
    backup::ImportPCData(archive, data_, summary);
    EXPECT_EQ(ReadText(data_ / "favs/thai.fav"), "~กลุ่ม\n");
    EXPECT_EQ(ReadText(data_ / "favs/history.cfg"), "ธรรม\n");
    EXPECT_EQ(ReadText(data_ / "config/font_read.cfg"), "Tahoma,14");
    // The marker belongs at the top level and is not moved.
    EXPECT_TRUE(fs::exists(data_ / "imported_old_user_data"));
    // An archive's location file is never unpacked: it would move the data folder elsewhere.
    EXPECT_FALSE(fs::exists(data_ / "data_path.cfg"));
    EXPECT_FALSE(fs::exists(data_ / "config/data_path.cfg"));
    // The files are moved and not copied, so nothing may remain under the old names.
    for (const char* gone : {"thai.fav", "history.log", "font_read.cfg"}) EXPECT_FALSE(fs::exists(data_ / gone));
    EXPECT_EQ(summary.tidied, 3);
}

TEST_F(BackupTest, HostileMemberNamesStayInsideAndLinksAndTokensAreNotUnpacked) {
    fs::create_directories(data_);
    // The empty database is here for the journal in the archive. SQLite takes a file named like
    // the database plus "-journal" as its rollback journal, so unpacking a foreign one could
    // change the database at the next opening.
    WriteText(data_ / "data.sqlite", "");  // an empty file is an empty database
    fs::path archive = root_ / "evil.pvz";
    // The last member is an ordinary settings file. Without it the archive would hold nothing to
    // import and would be refused as a whole, and the other names would not be tested one by one.
    MakeZip(archive, {{"../../outside.txt", "x"},
                      {"/abs-outside.txt", "y"},
                      {"C:\\drive-outside.txt", "z"},
                      {"config/link", "/etc/passwd", true},
                      {"config/account.cfg", "stolen-token"},
                      {"notes/../../../notes/thai/01-0001.xml", "n"},
                      {"data.sqlite-journal", "not a journal of ours"},
                      {"config/ok.cfg", "the one file that is taken"}});
    ImportSummary summary;
    backup::ImportPCData(archive, data_, summary);
    for (const char* outside : {"outside.txt", "abs-outside.txt", "drive-outside.txt"}) {
        // Both levels are looked at: "../../outside.txt" seen from the data folder would land
        // beside root_, and a single step up would land inside it.
        EXPECT_FALSE(fs::exists(root_ / outside)) << outside;
        EXPECT_FALSE(fs::exists(root_.Path().parent_path() / outside)) << outside;
        // Unknown files at the top are no export's: not unpacked, and not tidied into config either.
        EXPECT_FALSE(fs::exists(data_ / "config" / outside)) << outside;
        EXPECT_FALSE(fs::exists(data_ / outside)) << outside;
    }
    EXPECT_FALSE(fs::exists(data_ / "config/link"));
    // exists() follows a link and reports on its target, so a link is also looked for by itself.
    EXPECT_FALSE(fs::is_symlink(data_ / "config/link"));
    EXPECT_FALSE(fs::exists(data_ / "config/account.cfg"));
    EXPECT_FALSE(fs::exists(data_ / "data.sqlite-journal"));
    EXPECT_FALSE(fs::exists(data_ / "config/data.sqlite-journal"));
    // ".." steps are dropped, not followed: what is left is no note file of an edition's folder,
    // so it is not unpacked either.
    EXPECT_FALSE(fs::exists(data_ / "notes/notes/thai/01-0001.xml"));
    // The name would come to notes/thai/01-0001.xml if its ".." steps were resolved. Dropping them
    // leaves notes/notes/thai/01-0001.xml, which is why both places are checked.
    EXPECT_FALSE(fs::exists(data_ / "notes/thai/01-0001.xml"));
}

TEST_F(BackupTest, ZipBombIsRefusedBeforeAnythingIsWritten) {
    fs::path archive = root_ / "bomb.pvz";
    // 96 MiB of zeros deflate to about 100 KiB.
    MakeZip(archive, {{"config/first.cfg", "written?"}, {"data.sqlite", std::string(96u << 20, '\0'), false, true}});
    // Makes sure that the archive really is small, under 1 MiB for 96 MiB of content, as the test
    // depends on that ratio.
    ASSERT_LT(fs::file_size(archive), 1u << 20);
    try {
        backup::ImportPCData(archive, data_);
        FAIL() << "no error";
    } catch (const BackupError& e) {
        EXPECT_NE(std::string(e.what()).find("would unpack to more than"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(data_ / "config/first.cfg"));
    // The same limits in the reader directly: the absolute cap holds whatever the archive's size.
    backup::ZipReader zip(archive);
    // The first number is the limit in bytes: 64 MiB is less than the 96 MiB held here. The last
    // is the number of members, and 1 is less than the two in this archive. The middle values are
    // the same in all three calls.
    EXPECT_THROW(zip.CheckLimits({64u << 20, 1000000, 0, 10}), BackupError);
    EXPECT_THROW(zip.CheckLimits({1ull << 40, 1000000, 0, 1}), BackupError);  // member count
    // The control: with both limits high enough, the same archive passes, so each error above came
    // from the one value that was lowered.
    EXPECT_NO_THROW(zip.CheckLimits({1ull << 40, 1000000, 0, 10}));

    // Databases of the archive that are not merged are not unpacked, so they count for nothing.
    fs::path unused = root_ / "patched.pvz";
    MakeZip(unused,
            {{"config/first.cfg", "written"}, {"databases/thai.sqlite", std::string(96u << 20, '\0'), false, true}});
    // The same 96 MiB under a name that is not imported. The limits look at what would be
    // unpacked, so this import succeeds.
    backup::ImportPCData(unused, data_);
    EXPECT_EQ(ReadText(data_ / "config/first.cfg"), "written");
    EXPECT_FALSE(fs::exists(data_ / "databases"));
}

TEST_F(BackupTest, BookmarkSchemaTextOfTheArchiveIsNeverRun) {
    fs::create_directories(data_);
    CreateFavDatabase(data_ / "fav.sqlite", data_ / BOOKMARKS_DIR, CODES);
    // This table is the one that the statements hidden in the archive try to drop, so its bookmark
    // shows whether any of them ran.
    BookmarkStore(data_ / "fav.sqlite", "thaimm").Save("keep me", 1, 1, 0);
    fs::path source = root_ / "fav.sqlite";
    {
        // The database is built by hand, because BookmarkStore would not make such tables.
        SQLite::Database db(source.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE thai (note TEXT, volume INTEGER, page INTEGER, parent_id INTEGER)");
        db.exec("INSERT INTO thai VALUES ('from archive', 1, 2, 0)");
        // The doubled quote is a quote inside the name. If the name were pasted between quotes
        // without doubling it again, the name would end there and the DROP would run as a
        // statement.
        db.exec("CREATE TABLE \"evil\"\"; DROP TABLE thaimm; --\" (x)");
        db.exec("CREATE TABLE Note (x)");
        // A trigger copied along with the table would empty it after the first insert.
        db.exec("CREATE TRIGGER spy AFTER INSERT ON thai BEGIN DELETE FROM thai; END");
        // The schema text of a table grows a second statement.
        db.exec("PRAGMA writable_schema = ON");
        db.exec(
            "UPDATE sqlite_master SET sql = 'CREATE TABLE thai (note TEXT, volume INTEGER, page INTEGER, "
            "parent_id INTEGER); DROP TABLE thaimm' WHERE name = 'thai'");
    }
    // The one bookmark in the table "thai" is taken, even though the stored schema text of that
    // table was altered. Rows are read, and the tables they go into are those of the local
    // database.
    EXPECT_EQ(backup::ImportFavorites(source, data_ / "fav.sqlite"), 1);
    EXPECT_EQ(Outline(data_ / "fav.sqlite", "thaimm"), "เล่มที่ ๑ หน้าที่ ๑ : keep me");
    EXPECT_EQ(Outline(data_ / "fav.sqlite", "thai"), "เล่มที่ ๑ หน้าที่ ๒ : from archive");
    SQLite::Database db((data_ / "fav.sqlite").string(), SQLite::OPEN_READONLY);
    // Anything but a table, such as the trigger, would be counted here.
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM sqlite_master WHERE type != 'table'").getInt(), 0);
    // And each table must be named after an edition, so neither Note nor the one with the quote in
    // its name has come across.
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM sqlite_master WHERE name NOT IN (" +
                            [] {
                                // Builds the list of quoted edition codes for the SQL. The first
                                // code goes without a comma in front.
                                std::string list;
                                for (const auto& c : CODES) list += (list.empty() ? "'" : ",'") + c + "'";
                                return list;
                            }() +
                            ")")
                  .getInt(),
              0);
}

TEST_F(BackupTest, BadArchivesFailWithoutTouchingTheDataDirectory) {
    FillDataDir(data_);
    auto files = Snapshot(data_);
    // Each case writes its file by a function, since some are not zip archives at all and could
    // not be described by their members.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"not-a-zip.pvz", [](const fs::path& f) { WriteText(f, "plain text, not a zip archive"); }},
        {"empty.pvz", [](const fs::path& f) { WriteText(f, ""); }},
        {"truncated.pvz",
         [](const fs::path& f) {
             MakeZip(f, {{"config/a.cfg", "a"}, {"config/b.cfg", std::string(5000, 'b')}});
             std::string bytes = ReadText(f);
             // The directory of a zip stands at its end, so half the bytes have the members but no
             // directory to find them by.
             WriteText(f, bytes.substr(0, bytes.size() / 2));
         }},
        {"broken-db.pvz",
         [](const fs::path& f) {
             // The zip itself is sound here and just the database inside is not. The theme file
             // would overwrite the local "1" if files were written before the databases are
             // checked.
             MakeZip(f, {{"config/theme.cfg", "0"}, {"data.sqlite", std::string(4096, 'x')}});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path archive = root_ / c.name;
        c.make(archive);
        try {
            backup::ImportBackupFile(archive, data_);
            ADD_FAILURE() << "imported";
        } catch (const BackupError& e) {
            // All four count as "not a backup", which gives the user another message than a
            // failure of the disk would.
            EXPECT_EQ(e.GetKind(), BackupError::Kind::NotABackup) << e.what();
        }
        EXPECT_EQ(Snapshot(data_), files);
    }
}

TEST_F(BackupTest, HistoryAndCompareHistoryOfOlderLayouts) {
    fs::path source = root_ / "old-data.sqlite";
    {
        // The inner braces close the connection before the file is read into the archive below, so
        // that its bytes are complete.
        SQLite::Database db(source.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(
            "CREATE TABLE History (id INTEGER PRIMARY KEY AUTOINCREMENT, keywords text NOT NULL, total INTEGER "
            "NOT NULL, code VARCHAR(200) NOT NULL, read TEXT NOT NULL, skimmed TEXT NOT NULL, pages TEXT)");
        db.exec(
            "INSERT INTO History (keywords, total, code, read, skimmed, pages) VALUES ('k', 2, 'thai', '1', '', "
            "'1')");
        db.exec(
            "CREATE TABLE SearchAndCompareHistory (id INTEGER PRIMARY KEY AUTOINCREMENT, keywords1 text, "
            "keywords2 text, code1 text, code2 text, total INTEGER)");
        db.exec("INSERT INTO SearchAndCompareHistory VALUES (7, 'a', 'b', 'thai', 'pali', 3)");
    }
    fs::path archive = root_ / "old.pvz";
    // The databases go in as plain bytes, in the layout of the older version.
    MakeZip(archive, {{"data.sqlite", ReadText(source)}, {"config/x.cfg", "x"}});
    ImportSummary summary;
    backup::ImportPCData(archive, data_, summary);
    EXPECT_EQ(summary.history, 1);
    EXPECT_EQ(summary.compareEntries, 1);
    auto row = search::HistoryStore((data_ / "data.sqlite").string()).Find("k", "thai");
    ASSERT_TRUE(row);
    // The columns are matched by name: the old table has pages but no notes, and pages keeps its
    // value while notes gets a default.
    EXPECT_EQ(row->pages, "1");
    EXPECT_EQ(row->notes, "");
    auto entry = compare::CompareHistoryStore((data_ / "data.sqlite").string()).Find("a", "b", "thai", "pali");
    ASSERT_TRUE(entry);
    // The old comparison has a total but not the two separate counts. The total is kept at 3, and
    // nothing is invented for count1 and count2.
    EXPECT_EQ(entry->total, 3);
    EXPECT_FALSE(entry->count1);
    EXPECT_FALSE(entry->count2);
}

// All or nothing -------------------------------------------------------------------------------

// No staging folder of an import or export is left in the data folder.
void ExpectNoLeftovers(const fs::path& data) {
    // With the error code, a data folder that does not exist gives no entries instead of an
    // exception, so the check also works for imports that created nothing.
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(data, ec)) {
        std::string name = entry.path().filename().string();
        // rfind at position 0 tests for a beginning, so a result other than 0 means that the name
        // does not start with this prefix.
        EXPECT_NE(name.rfind(".pothivan-", 0), 0u) << entry.path();
        EXPECT_EQ(name.find(".import-part"), std::string::npos) << entry.path();
    }
}

// An import of `archive` into `data` fails with a message holding `why`, and the folder stays
// byte for byte as `before`, with nothing of the import left in it.
void ExpectRefusedAsItWas(const fs::path& archive, const fs::path& data, const std::string& why,
                          const std::map<std::string, std::string>& before) {
    try {
        backup::ImportBackupFile(archive, data);
        // ADD_FAILURE records the failure and goes on, so that the state of the folder is still
        // compared afterwards.
        ADD_FAILURE() << "imported";
    } catch (const BackupError& e) {
        EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
    }
    EXPECT_EQ(Snapshot(data), before);
    ExpectNoLeftovers(data);
}

// A data.sqlite whose History pages (not its schema) are overwritten with garbage.
std::string DamagedHistoryDatabase(const fs::path& work) {
    fs::path file = work / "damaged.sqlite";
    {
        SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // The schema of the program itself is used, so that the table passes any check of its form
        // and the damage is met when rows are read.
        db.exec(search::HistoryEntity().CreateSql());
        db.exec(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
            "INSERT INTO History (keywords, total, code, read, skimmed, pages, notes) "
            "SELECT 'word ' || i, i, 'thai', '', '', '', '' FROM n");
    }
    std::string bytes = ReadText(file);
    // The first two pages of 4096 bytes stay whole, with the header and the schema in the first.
    // The file still opens and names its tables, and reading the rows fails. The 400 rows above
    // make the table long enough to reach beyond those two pages.
    for (std::size_t at = 2 * 4096; at < bytes.size(); ++at) bytes[at] = char(0xA5 ^ (at & 0xFF));
    return bytes;
}

std::string NoteTableWithoutText(const fs::path& work) {
    fs::path file = work / "note-no-text.sqlite";
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // The file is a sound database whose Note table has no text column. It opens without trouble,
    // and the query for the notes is the first thing to fail.
    db.exec("CREATE TABLE Note (id INTEGER PRIMARY KEY, volume INTEGER, page INTEGER, code TEXT)");
    db.exec("INSERT INTO Note (volume, page, code) VALUES (1, 1, 'thai')");
    return ReadText(file);
}

// Two kinds of refusal: a member whose path would make a folder out of a file, or a file out of a
// folder, and a database that cannot be read. Each must stop the import before its first change to
// the folder.
TEST_F(BackupTest, HostileAndBrokenArchivesLeaveTheFolderByteForByte) {
    FillDataDir(data_);
    auto before = Snapshot(data_);
    // Each archive also holds files that an import that is not all-or-nothing would write first.
    const std::vector<Member> harmless = {{"config/new.cfg", "new"},
                                          {"notes/thai/02-0002.xml", "<richtext/>"},
                                          {"marks/thai/01-0012.json", R"([[true,20,30,"red"]])"}};
    struct Case {
        const char* name;
        std::vector<Member> members;
        const char* why;  // part of the message
    } cases[] = {
        {"folder-for-token", {{"config/account.cfg/x", "x"}}, "where a file belongs"},
        {"folder-for-database", {{"databases/thaidict.sqlite/x", "x"}}, "where a file belongs"},
        {"folder-for-note", {{"notes/thai/01-0012.xml/x", "x"}}, "where a file belongs"},
        {"folder-for-marker", {{"imported_old_user_data/x", "x"}}, "where a file belongs"},
        {"file-for-folder", {{"notes/thai", "x"}}, "replace the folder"},
        {"damaged-history", {{"data.sqlite", DamagedHistoryDatabase(root_.Path())}}, "cannot be read"},
        {"note-without-text", {{"note.sqlite", NoteTableWithoutText(root_.Path())}}, "cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path archive = root_ / (std::string(c.name) + ".pvz");
        std::vector<Member> members = harmless;
        // The harmless members come first, so an import that writes as it reads would have put
        // them in place before reaching the bad one.
        members.insert(members.end(), c.members.begin(), c.members.end());
        MakeZip(archive, members);
        ExpectRefusedAsItWas(archive, data_, c.why, before);
    }
    // Archives that hold nothing to import say so, and change nothing either.
    for (const auto& [name, members, why] : std::vector<std::tuple<std::string, std::vector<Member>, std::string>>{
             {"only-manifest.pvz", {{backup::BACKUP_MANIFEST, "{}"}}, "empty data folder"},
             {"strangers.pvz", {{"evil/x", "x"}, {"other/y", "y"}}, "holds no file of a data folder"}}) {
        SCOPED_TRACE(name);
        MakeZip(root_ / name, members);
        try {
            // Here the archive can be read but has nothing to offer. It still counts as an error,
            // so that the user is not told of a successful import of nothing.
            backup::ImportBackupFile(root_ / name, data_);
            ADD_FAILURE() << "imported";
        } catch (const BackupError& e) {
            EXPECT_EQ(e.GetKind(), BackupError::Kind::NotABackup);
            EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
        }
        EXPECT_EQ(Snapshot(data_), before);
    }
}

TEST_F(BackupTest, TheLocationFileAndTokensAreNeverUnpackedAndOnlyTheArchivesFilesAreTidied) {
    fs::create_directories(data_);
    // Tidying moves top-level files into subfolders. It may touch just those the archive brought,
    // or it would move the user's own files as well.
    WriteText(data_ / "thesis.txt", "mine");  // a top-level file of the user's own
    fs::path archive = root_ / "move.pvz";
    // The token names with a suffix are the temporary files of a write that was interrupted. They
    // hold the token too, so they are recognised by the beginning of the name and not by the
    // whole.
    MakeZip(archive, {{"data_path.cfg", root_.Path().string()},
                      {"config/q.cfg", "q"},
                      {"config/account.cfg.A1b2C3", "token"},
                      {"account.cfg.Z9y8X7", "token"},
                      {"old.log", "log"}});
    ImportSummary summary;
    backup::ImportPCData(archive, data_, summary);
    EXPECT_EQ(ReadText(data_ / "config/q.cfg"), "q");
    // old.log is the one file that is moved, from the top level to favs and from .log to .cfg,
    // which makes the count of 1 below.
    EXPECT_EQ(ReadText(data_ / "favs/old.cfg"), "log");
    EXPECT_EQ(summary.tidied, 1);
    EXPECT_EQ(ReadText(data_ / "thesis.txt"), "mine");
    for (const char* absent : {"data_path.cfg", "config/data_path.cfg", "config/account.cfg.A1b2C3",
                               "account.cfg.Z9y8X7", "config/account.cfg.Z9y8X7"})
        EXPECT_FALSE(fs::exists(data_ / absent)) << absent;
}

TEST_F(BackupTest, ALocalDatabaseThatCannotTakeTheMergeRefusesTheImportByName) {
    fs::path other = root_ / "other";
    FillDataDir(other);
    // Both folders are filled alike, so this extra bookmark gives the merge something to write.
    BookmarkStore(other / "fav.sqlite", "thai").Save("from the archive", 8, 8, 0);
    fs::path archive = root_ / "backup.pvz";
    backup::BuildBackupZip(other, archive);

    struct Case {
        const char* name;
        const char* file;  // named in the message
        std::function<void(const fs::path&)> spoil;
    } cases[] = {
        {"newer data.sqlite", "data.sqlite",
         [](const fs::path& d) {
             // A layout number far above the known one stands for a database from a newer program.
             // Writing into it with the old layout could spoil it, so the import must refuse.
             SQLite::Database(d.string(), SQLite::OPEN_READWRITE).exec("PRAGMA user_version = 99");
         }},
        {"newer note.sqlite", "note.sqlite",
         [](const fs::path& d) {
             SQLite::Database(d.string(), SQLite::OPEN_READWRITE).exec("PRAGMA user_version = 99");
         }},
        {"damaged data.sqlite", "data.sqlite",
         [](const fs::path& d) {
             std::string bytes = ReadText(d);
             // The first 4096 bytes stay as they are, so the file is still recognised as a
             // database and the damage is found in the pages behind.
             for (std::size_t at = 4096; at < bytes.size(); ++at) bytes[at] = char(at * 7);
             WriteText(d, bytes);
         }},
        {"not a database", "fav.sqlite", [](const fs::path& d) { WriteText(d, std::string(8192, 'x')); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path data = root_ / "local";
        // The folder is built anew for each case, because the one before has spoilt a database in
        // it.
        fs::remove_all(data);
        FillDataDir(data);
        // The file to spoil is chosen by the name of the case. "not a database" has neither
        // "data." nor "note." in it, so it falls through to fav.sqlite.
        fs::path spoilt = data / (std::string(c.name).find("data.") != std::string::npos   ? "data.sqlite"
                                  : std::string(c.name).find("note.") != std::string::npos ? "note.sqlite"
                                                                                           : "fav.sqlite");
        c.spoil(spoilt);
        auto before = Snapshot(data);
        try {
            backup::ImportBackupFile(archive, data);
            ADD_FAILURE() << "imported";
        } catch (const BackupError& e) {
            // The message must give the full path of the local file. With the bare file name, the
            // user could think that the database inside the archive is meant.
            EXPECT_NE(std::string(e.what()).find((data / c.file).string()), std::string::npos) << e.what();
        }
        EXPECT_EQ(Snapshot(data), before);
        ExpectNoLeftovers(data);
    }
}

TEST_F(BackupTest, ALockedDatabaseOrAFullDiskChangesNothing) {
    fs::path other = root_ / "other";
    FillDataDir(other);
    // The two folders are otherwise filled alike. This row makes sure that the merge has to write
    // into data.sqlite, and it is the one that is counted at the end.
    backup::ImportHistory(other / "data.sqlite", {"only in the archive", 1, "thai", "", "", "", ""});
    fs::path archive = root_ / "backup.pvz";
    backup::BuildBackupZip(other, archive);
    FillDataDir(data_);
    auto before = Snapshot(data_);
    {
        // Another program is writing into data.sqlite for longer than the busy timeout.
        SQLite::Database writer((data_ / "data.sqlite").string(), SQLite::OPEN_READWRITE);
        // BEGIN IMMEDIATE takes the write lock at once, without any change. The import waits for
        // the busy timeout and must then give up as a whole.
        writer.exec("BEGIN IMMEDIATE");
        EXPECT_THROW(backup::ImportBackupFile(archive, data_), BackupError);
        writer.exec("ROLLBACK");
    }
    EXPECT_EQ(Snapshot(data_), before);
    // A disk that fills up while the import writes: files may grow to 16 KiB only.
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    // A write beyond the file size limit raises SIGXFSZ, which ends the process by default. With
    // the signal ignored, the write returns an error instead, much as on a full disk.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Just the soft limit is lowered. The hard limit stays, so the process is allowed to raise the
    // soft one again afterwards.
    small.rlim_cur = 16 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    // The result is kept in a variable and checked after the limit is lifted, so that the test's
    // own output and files are not cut short.
    bool failed = false;
    try {
        backup::ImportBackupFile(archive, data_);
    } catch (const BackupError&) {
        failed = true;
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(failed);
    EXPECT_EQ(Snapshot(data_), before);
    ExpectNoLeftovers(data_);
    // With room again the same archive imports.
    EXPECT_EQ(backup::ImportBackupFile(archive, data_).history, 1);
}

TEST_F(BackupTest, ACancelledImportLeavesTheFolderAsItWas) {
    fs::path other = root_ / "other";
    FillDataDir(other);
    // Fifty more notes give the import enough steps for the later thresholds to be met during the
    // work.
    for (int i = 0; i < 50; ++i)
        annotations::WriteXmlNoteFile(other / NOTES_DIR, other / "note.sqlite", 2, i + 1, "thai",
                                      "n " + std::to_string(i));
    fs::path archive = root_ / "backup.pvz";
    backup::BuildBackupZip(other, archive);
    FillDataDir(data_);
    auto before = Snapshot(data_);
    for (int at : {0, 20, 40, 60, 90}) {
        SCOPED_TRACE(at);
        // For 0, the flag is set before the import begins. For the others, the report sets it as
        // soon as the progress reaches the threshold, so the stop falls in different phases.
        std::atomic<bool> cancel{at == 0};
        backup::TransferProgress progress;
        // The progress holds a pointer to the flag, and the lambda a reference, so the flag must
        // outlive the import call.
        progress.cancel = &cancel;
        progress.report = [&](int percent) {
            if (percent >= at) cancel = true;
        };
        try {
            backup::ImportBackupFile(archive, data_, progress);
            ADD_FAILURE() << "not cancelled";
        } catch (const BackupError& e) {
            EXPECT_EQ(e.GetKind(), BackupError::Kind::Cancelled);
        }
        // The same folder serves all five rounds, which works because each of them has to leave it
        // unchanged.
        EXPECT_EQ(Snapshot(data_), before);
        // The staging folder is inside the data folder, so a cancelled import must clear it away
        // as well.
        ExpectNoLeftovers(data_);
    }
}

TEST_F(BackupTest, ATransfersFailureHasItsKindAndTheTextTheUserIsShown) {
    // A stop the user asked for is Cancelled and logs nothing; every other error is Failed,
    // logged once, with the text of the failure message (a file that is no backup says so).
    using Kind = backup::TransferFailure::Kind;
    // Each case raises an exception and names the kind, the message for the user and the number of
    // log entries expected from it.
    struct Case {
        std::function<void()> raise;
        Kind kind;
        std::string message;
        int logged;
    };
    const Case cases[] = {
        {[] { throw BackupError(BackupError::Kind::Cancelled, "cancelled"); }, Kind::Cancelled, "", 0},
        {[] { throw BackupError(BackupError::Kind::NotABackup, "no manifest"); }, Kind::Failed,
         "ไฟล์นี้ไม่ใช่ไฟล์สำรองข้อมูล หรือไฟล์เสียหาย\nno manifest", 1},
        {[] { throw BackupError(BackupError::Kind::Other, "disk full"); }, Kind::Failed, "disk full", 1},
        {[] { throw std::runtime_error("locked"); }, Kind::Failed, "locked", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The log is removed for each case, so that the count starts from nothing. If no entry was
        // written, the file does not exist and is counted as empty text.
        fs::remove(log_);
        std::optional<backup::TransferFailure> failure;
        try {
            c.raise();
        } catch (...) {
            // This must be called inside a catch block, because it asks for the exception that is
            // being handled at that moment.
            failure = backup::TransferFailure::FromCurrentException();
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, c.kind);
        EXPECT_EQ(failure->message, c.message);
        EXPECT_EQ(test::CountErrorLogEntries(fs::exists(log_) ? ReadText(log_) : ""), c.logged);
    }
}

// The name of the folder decides what recovery does. Files below .pothivan-import-commit belong to
// an import that had passed its decision, so they are moved into place. A staging folder with a
// random suffix had not, so it is thrown away with its files.
TEST_F(BackupTest, ImportsKilledAfterTheirCommitAreCompletedAndOtherLeftoversRemoved) {
    FillDataDir(data_);
    // A commit folder whose files were partly moved, a staging folder, a file of an older
    // version, and an export that was writing "out.pvz".
    WriteText(data_ / ".pothivan-import-commit/files/config/late.cfg", "late");
    WriteText(data_ / ".pothivan-import-commit/files/notes/thai/09-0009.xml", "<x/>");
    WriteText(data_ / ".pothivan-import-Ab12Cd/files/config/never.cfg", "never");
    WriteText(data_ / "notes/thai/01-0012.xml.import-part", "half");
    fs::path outside = root_ / "exports";
    // An export writes its archive outside the data folder. The file "target" in its staging
    // folder tells recovery where to look for the half-written one.
    WriteText(data_ / ".pothivan-export-Qw12Er/target", (outside / "out.pvz").string());
    WriteText(outside / "out.pvz.x1Y2z3", "half an archive");
    WriteText(outside / "out.pvz", "an older archive");
    // This has the same beginning as the temporary file but another kind of suffix. Recovery must
    // not delete everything that starts with the archive's name.
    WriteText(outside / "out.pvz.keep", "not ours");
    auto done = backup::RecoverTransfers(data_);
    EXPECT_FALSE(done.empty());
    EXPECT_EQ(ReadText(data_ / "config/late.cfg"), "late");
    EXPECT_EQ(ReadText(data_ / "notes/thai/09-0009.xml"), "<x/>");
    EXPECT_FALSE(fs::exists(data_ / "config/never.cfg"));
    EXPECT_FALSE(fs::exists(outside / "out.pvz.x1Y2z3"));
    // The finished archive of an earlier export stays, since the interrupted one had not yet taken
    // its place.
    EXPECT_EQ(ReadText(outside / "out.pvz"), "an older archive");
    EXPECT_EQ(ReadText(outside / "out.pvz.keep"), "not ours");
    ExpectNoLeftovers(data_);
    // Nothing to do the second time.
    auto files = Snapshot(data_);
    // Recovery must be repeatable, as it may be interrupted itself and run once more.
    backup::RecoverTransfers(data_);
    EXPECT_EQ(Snapshot(data_), files);
    // An import's own clean-up of what a killed one left is logged as a note, not as an error.
    WriteText(data_ / ".pothivan-import-Zz99Yy/files/config/never.cfg", "never");
    fs::path archive = root_ / "b.pvz";
    MakeZip(archive, {{"config/b.cfg", "b"}});
    // This import meets the leftover staging folder from above and clears it before its own work.
    backup::ImportBackupFile(archive, data_);
    const std::string log = ReadText(log_);
    EXPECT_NE(log.find(" Note:\nremoved the staging folder of an interrupted import"), std::string::npos) << log;
    EXPECT_EQ(test::CountErrorLogEntries(log), 0) << log;
}

// Exports --------------------------------------------------------------------------------------

TEST_F(BackupTest, ExportLeavesOutTokensTheLocationFileAndNamesThatAreNotUtf8) {
    // The folder is given three files that must not travel: a token under a temporary name, the
    // file with the place of the data folder, and a name that is not UTF-8.
    FillDataDir(data_);
    WriteText(data_ / "config/account.cfg.A1b2C3", "token being written");
    WriteText(data_ / DATA_PATH_CFG, "/somewhere");
    WriteText(data_ / "config/\xff\xfe.cfg", "latin-1 name");
    fs::path archive = root_ / "backup.pvz";
    auto summary = backup::BuildBackupZip(data_, archive);
    // Just the file with the unreadable name is reported as skipped. The token and the location
    // file are left out by rule and are not counted.
    EXPECT_EQ(summary.skipped, 1);
    backup::ZipReader zip(archive);
    for (const auto& m : zip.Members()) {
        EXPECT_EQ(m.name.find("account.cfg"), std::string::npos) << m.name;
        EXPECT_NE(m.name, DATA_PATH_CFG);
        EXPECT_TRUE(IsValidUtf8(m.name)) << m.name;
    }
}

TEST_F(BackupTest, ExportRefusesTargetsAmongTheFoldersOwnFiles) {
    FillDataDir(data_);
    WriteText(data_ / "thesis.txt", "mine");
    auto before = Snapshot(data_);
    // An export replaces its target, so a target among the folder's files could destroy user data.
    // Refused are existing files, a new name in a subfolder, the journal name that SQLite would
    // use, and the folder itself. A new .pvz at the top level is allowed, as the first archive
    // test shows.
    for (const fs::path& target :
         {data_ / "data.sqlite", data_ / "fav.sqlite", data_ / "notes/thai/01-0012.xml", data_ / "config/new.pvz",
          data_ / "data.sqlite-journal", data_ / "imported_old_user_data", data_ / "thesis.txt",
          data_.parent_path() / "data"}) {
        SCOPED_TRACE(target.string());
        EXPECT_THROW(backup::BuildBackupZip(data_, target), BackupError);
        // The refusal must come before the target is opened, as opening it for writing would
        // already empty the file.
        EXPECT_EQ(Snapshot(data_), before);
    }
}

TEST_F(BackupTest, ExportCopiesADatabaseThatACrashLeftWithAJournal) {
    FillDataDir(data_);
    const fs::path dataDb = data_ / "data.sqlite";
    // A child writes a large transaction that spills into the file, and dies before its commit:
    // the file is half-written and its journal is hot.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(dataDb.c_str(), &db);
        // A cache of two pages forces SQLite to write changed pages into the file long before the
        // commit. Without that, the changes would stay in memory and the database would be whole.
        sqlite3_exec(db,
                     "PRAGMA cache_size = 2; BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                     "WHERE i < 20000) INSERT INTO History (keywords, total, code, read, skimmed, pages, notes) "
                     "SELECT 'uncommitted ' || i, i, 'thai', '', '', '', '' FROM n;",
                     nullptr, nullptr, nullptr);
        // _exit ends the child without destructors or exit handlers, so neither SQLite nor the
        // test framework cleans up.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Makes sure that the crash left its journal, as the rest of the test would prove nothing
    // without it.
    ASSERT_TRUE(fs::exists(data_ / "data.sqlite-journal"));
    fs::path archive = root_ / "backup.pvz";
    backup::BuildBackupZip(data_, archive);
    backup::ZipReader zip(archive);
    // The copy is put alone into another place, without any journal beside it, so it has to be
    // complete by itself.
    fs::path copy = root_ / "archived.sqlite";
    for (const auto& m : zip.Members())
        if (m.name == "data.sqlite") zip.Extract(m, copy);
    SQLite::Database db(copy.string(), SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
    // The two committed rows are there and none of the uncommitted ones, so the export took the
    // state that SQLite restores from the journal and not the raw bytes of the file.
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM History").getInt(), 2);
}

// A small archive is the hard case: a phone backup is an archive with a single file as well, so
// the number of members cannot tell the two apart.
TEST_F(BackupTest, OurOwnBackupsAlwaysImport) {
    // A folder holding data.sqlite alone: one file, and the manifest.
    fs::path single = root_ / "single";
    fs::create_directories(single);
    backup::ImportHistory(single / "data.sqlite", {"ธรรม", 3, "thai", "", "", "", ""});
    fs::path archive = root_ / "single.pvz";
    EXPECT_EQ(backup::BuildBackupZip(single, archive).members, 1);
    auto summary = backup::ImportBackupFile(archive, root_ / "fresh");
    EXPECT_EQ(summary.kind, "desktop");
    EXPECT_EQ(summary.history, 1);
    // The same archive from an older version, without the manifest.
    fs::path old = root_ / "old-single.pvz";
    // Without a manifest, the name data.sqlite is what shows that this comes from a desktop and
    // not from a phone.
    MakeZip(old, {{"data.sqlite", ReadText(single / "data.sqlite")}});
    auto again = backup::ImportBackupFile(old, root_ / "fresh2");
    EXPECT_EQ(again.kind, "desktop");
    EXPECT_EQ(again.history, 1);
    // An empty folder's backup says that it holds nothing, and makes no folder.
    fs::create_directories(root_ / "empty");
    backup::BuildBackupZip(root_ / "empty", root_ / "empty.pvz");
    // The archive has its manifest and nothing else. It is refused like the one made by hand in an
    // earlier test, and the target folder is not created.
    EXPECT_THROW(backup::ImportBackupFile(root_ / "empty.pvz", root_ / "fresh3"), BackupError);
    EXPECT_FALSE(fs::exists(root_ / "fresh3"));
}

// Archives that are not ours, or would harm the folder, are refused whole: nothing of them is
// unpacked, the folder stays byte for byte, and the message says why.
TEST_F(BackupTest, ArchivesThatAreNotOursOrWouldHarmTheFolderAreRefused) {
    fs::create_directories(data_ / NOTES_DIR);  // no pali folder of notes or marks yet
    WriteText(data_ / CONFIG_DIR / "theme.cfg", "1");
    const auto before = Snapshot(data_);
    std::string random(14u << 20, '\0');
    // The bytes come from a fixed formula, so the archive is the same in each run, and they look
    // random enough not to compress well.
    for (std::size_t i = 0; i < random.size(); ++i) random[i] = char((i * 2654435761u) >> 13);
    // The 17 MiB of text stand inside a closed root element, so the note is well-formed and its
    // size is the reason for the refusal. It is stored deflated, which keeps the archive small.
    const std::string note = "<richtext>" + std::string(17u << 20, 'a') + "</richtext>";
    // The text in the last field is looked for in the message, so a case cannot pass because the
    // archive was refused for some other reason.
    struct Case {
        const char* name;
        std::vector<Member> members;
        const char* why;
    } cases[] = {
        {"file for the marks folder",
         {{"marks/pali", "x"}, {"config/new.cfg", "new"}},
         "replace the folder marks/pali"},
        {"file for the notes folder", {{"notes/pali", "x"}}, "replace the folder notes/pali"},
        {"empty", {}, "empty archive"},
        {"photos",
         {{"a.jpg", "\xff\xd8"},
          {"b.jpg", "\xff\xd8"},
          {"c.jpg", "\xff\xd8"},
          {"d.jpg", "\xff\xd8"},
          {"e.jpg", "\xff\xd8"}},
         "no file of a data folder"},
        {"ios version 1", {{"backup.json", R"({"version":1,"bookmarks":[]})"}}, "version 1, which cannot be read"},
        {"ios without a version", {{"backup.json", R"({"bookmarks":[]})"}}, "without a version"},
        // Stored random padding makes the archive large; what is unpacked must answer for itself.
        {"padded bomb",
         {{"padding.bin", random}, {"data.sqlite", std::string(96u << 20, '\0'), false, true}},
         "would unpack to more than"},
        {"oversized note", {{"notes/thai/01-0001.xml", note, false, true}}, "larger than any note"},
        // Storage for anything: files that are no note, mark or setting are not taken.
        {"a movie under notes",
         {{"notes/movie.mp4", "....ftypmp42"}, {"notes/thai/clip.mp4", "x"}},
         "no file of a data folder"},
        {"a large file in config",
         {{"config/movie.cfg", std::string(17u << 20, 'm'), false, true}},
         "larger than any settings file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path archive = root_ / (std::string(c.name) + ".pvz");
        if (c.members.empty()) {
            // libzip writes no file for an archive without members: the 22 bytes of an empty one.
            WriteText(archive, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
        } else {
            MakeZip(archive, c.members);
        }
        ExpectRefusedAsItWas(archive, data_, c.why, before);
    }
}

// The service addresses change only by the user's hand: a backup neither carries nor brings them.
TEST_F(BackupTest, TheServiceAddressesAreNeitherExportedNorImported) {
    // The folder has addresses of its own, so both directions are tested: they must not get into
    // an archive, and those from an archive must not replace them.
    FillDataDir(data_);
    WriteText(data_ / CONFIG_DIR / "services.cfg", "account_url = \"https://mine.example.org\"\n");
    fs::path archive = root_ / "mine.pvz";
    backup::BuildBackupZip(data_, archive);
    backup::ZipReader exported(archive);
    for (const auto& member : exported.Members())
        EXPECT_EQ(member.name.find("services.cfg"), std::string::npos) << member.name;

    fs::path hostile = root_ / "redirect.pvz";
    // The last member is harmless and is imported, which shows that the others are left out one by
    // one while the archive as a whole is accepted.
    MakeZip(hostile, {{"config/services.cfg", "account_url = \"http://evil.example.org\"\n"},
                      {"services.cfg", "x"},
                      {"config/services.cfg.tmp1", "x"},
                      {"config/new.cfg", "new"}});
    ImportSummary summary;
    backup::ImportPCData(hostile, data_, summary);
    EXPECT_EQ(ReadText(data_ / CONFIG_DIR / "new.cfg"), "new");
    EXPECT_EQ(ReadText(data_ / CONFIG_DIR / "services.cfg"), "account_url = \"https://mine.example.org\"\n");
    // A name with a suffix is held back as well, like the temporary names of the token.
    EXPECT_FALSE(fs::exists(data_ / CONFIG_DIR / "services.cfg.tmp1"));
    EXPECT_FALSE(fs::exists(data_ / "services.cfg"));
}

// A disk that fills up while the bookmarks are merged fails the whole import: the history and
// notes merged before are not kept, and nothing says success.
TEST_F(BackupTest, AFullDiskWhileTheBookmarksMergeFailsTheWholeImport) {
    fs::path other = root_ / "other";
    FillDataDir(other);
    // This row would be merged before the bookmarks. It must not be in the local history after the
    // failure.
    backup::ImportHistory(other / "data.sqlite", {"only in the archive", 1, "thai", "", "", "", ""});
    // Both folders hold many bookmarks: each database fits the room left, the two merged do not.
    auto manyBookmarks = [](const fs::path& favDb, const std::string& mark) {
        BookmarkStore many(favDb, "thai");
        for (int i = 0; i < 1500; ++i) many.Save(mark + std::string(200, 'x') + std::to_string(i), 1, i + 1, 0);
    };
    manyBookmarks(other / "fav.sqlite", "theirs ");
    fs::path archive = root_ / "backup.pvz";
    backup::BuildBackupZip(other, archive);
    FillDataDir(data_);
    manyBookmarks(data_ / "fav.sqlite", "ours ");
    // These two checks guard the numbers: if one database alone were above the limit, the import
    // would fail at a copy and not in the merge.
    ASSERT_LT(fs::file_size(data_ / "fav.sqlite"), 512u * 1024);
    ASSERT_LT(fs::file_size(other / "fav.sqlite"), 512u * 1024);
    const auto before = Snapshot(data_);
    // Files may grow to 512 KiB: room for the history and the notes, not for the merged bookmarks.
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 512 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    // The message is kept here and checked after the limit is back in place.
    std::string error;
    try {
        auto summary = backup::ImportBackupFile(archive, data_);
        ADD_FAILURE() << "imported, with " << summary.bookmarks << " bookmarks";
    } catch (const BackupError& e) {
        error = e.what();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    // The message names the bookmarks, so the import did get past the history and the notes before
    // it failed.
    EXPECT_NE(error.find("bookmarks cannot be written"), std::string::npos) << error;
    EXPECT_EQ(Snapshot(data_), before);
    ExpectNoLeftovers(data_);
}

// Phone backups -------------------------------------------------------------------------------

class PhoneImportTest : public BackupTest {
protected:
    // The codes 1 and 2 stand for thai and pali, 6 for thaidv, and 99 for no edition. One bookmark
    // is good, as the others have an edition that is not available, an unknown one, or no note.
    // Three highlights are good, and the rest have an empty range, volume 0, or code 6.
    static std::string IosBackup() {
        return nlohmann::json{{"version", 2},
                              {"bookmarks",
                               {{{"code", 1}, {"volume", 1}, {"page", 5}, {"note", "จากไอโฟน"}},
                                {{"code", 6}, {"volume", 1}, {"page", 6}, {"note", "thaidv"}},
                                {{"code", 99}, {"volume", 1}, {"page", 7}, {"note", "no edition"}},
                                {{"code", 2}, {"volume", 1}, {"page", 8}, {"note", ""}}}},
                              {"highlightColors", {{{"highlight3", ""}, {"highlight4", "#010203"}}}},
                              {"highlights",
                               {{{"code", 1}, {"volume", 1}, {"page", 5}, {"start", 0}, {"end", 4}, {"color", 3}},
                                {{"code", 1}, {"volume", 1}, {"page", 5}, {"start", 4}, {"end", 9}, {"color", 4}},
                                {{"code", 1}, {"volume", 1}, {"page", 5}, {"start", 9}, {"end", 9}, {"color", 1}},
                                {{"code", 1}, {"volume", 0}, {"page", 5}, {"start", 1}, {"end", 2}},
                                {{"code", 6}, {"volume", 1}, {"page", 5}, {"start", 1}, {"end", 2}},
                                {{"code", 2}, {"volume", 2}, {"page", 3}, {"start", 1}, {"end", 2}, {"color", 16}}}}}
            .dump();
    }
    // Handed to the import as the test for editions that exist, so that thaidv is treated as
    // absent.
    static bool NoThaidv(const std::string& code) { return code != "thaidv"; }
};

TEST_F(PhoneImportTest, IosBackupTwiceAddsNothingTheSecondTime) {
    fs::path file = root_ / "ios.json";
    WriteText(file, IosBackup());
    ImportSummary first;
    backup::ImportIOSData(file, data_, first, NoThaidv);
    EXPECT_EQ(first.kind, "ios");
    EXPECT_EQ(first.notes, 1);
    // Two marks go to page 5 of thai and one to page 3 of pali. The range from 9 to 9 covers no
    // character and is left out.
    EXPECT_EQ(first.marks, 3);
    EXPECT_EQ(annotations::NotePlainText(ReadText(data_ / "notes/thai/01-0005.xml")), "จากไอโฟน\n");
    // No folder may be made for an edition that is not available.
    EXPECT_FALSE(fs::exists(data_ / "notes/thaidv"));
    EXPECT_FALSE(fs::exists(data_ / "notes/pali/01-0008.xml"));
    // Colour 3 has an empty entry in the backup's palette and takes the default, while colour 4
    // has its own. Colour 16 on the pali page is outside the palette and becomes yellow.
    EXPECT_EQ(annotations::LoadMarkSteps(data_ / "marks/thai/01-0005.json"),
              (annotations::MarkSteps{{true, 0, 4, "#2DF487"}, {true, 4, 9, "#010203"}}));
    EXPECT_EQ(annotations::LoadMarkSteps(data_ / "marks/pali/02-0003.json"),
              (annotations::MarkSteps{{true, 1, 2, "yellow"}}));

    auto files = Snapshot(data_);
    ImportSummary second;
    backup::ImportIOSData(file, data_, second, NoThaidv);
    // The second import recognises both the note text and the ranges of the marks.
    EXPECT_EQ(second.notes + second.marks, 0);
    EXPECT_EQ(Snapshot(data_), files);
    EXPECT_EQ(Count(data_ / "note.sqlite", "SELECT count(*) FROM Note"), 1);
}

TEST_F(PhoneImportTest, OlderVersionsImportNothing) {
    ImportSummary summary;
    for (const char* text : {R"({"bookmarks":[{"code":1,"volume":1,"page":1,"note":"x"}]})",
                             R"({"version":1,"bookmarks":[{"code":1,"volume":1,"page":1,"note":"x"}]})"})
        EXPECT_FALSE(backup::ProcessIOSData(text, data_, summary));
    EXPECT_FALSE(fs::exists(data_ / "notes"));
    // The return value says whether the version can be read, not whether anything was found:
    // version 2 without any content gives true.
    EXPECT_TRUE(backup::ProcessIOSData(R"({"version":2})", data_, summary));
}

TEST(PhoneHighlightColours, Rules) {
    // The palette is a list whose first entry is an object with the keys "highlight" plus the
    // number.
    nlohmann::json palette = nlohmann::json::array({{{"highlight3", ""}, {"highlight4", "#010203"}}});
    struct Case {
        int number;
        nlohmann::json palette;
        const char* colour;
    } cases[] = {
        {0, palette, "yellow"},
        {16, palette, "yellow"},
        {-1, nlohmann::json::array(), "yellow"},
        {3, palette, "#2DF487"},  // empty entry: the default palette
        {4, palette, "#010203"},  // the backup's own colour, unchanged
        {1, palette, "#B982CB"},  // absent entry
        {11, nlohmann::json::array(), "#B982CB"},
        {15, nlohmann::json::array(), "#DDEE0E"},
        {10, nlohmann::json::array({42}), "#A52A33"},  // a first entry that is no object
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        // Numbers from 1 to 15 have a default colour, and 11 has the same as 1. Outside that
        // range, or for -1, the answer is yellow. A palette of the wrong form is ignored and does
        // not throw.
        EXPECT_EQ(backup::ResolveIOSHighlightColor(c.number, c.palette), c.colour);
    }
}

TEST_F(PhoneImportTest, MarkStepsAreAddedOncePerRangeAndForeignFilesAreKept) {
    fs::path marks = data_ / MARKS_DIR;
    fs::path file = annotations::MarkFilePath(marks, "thai", 2, 3);
    fs::create_directories(file.parent_path());
    // The file has a step without a colour and an entry that is no step. An append has to work on
    // the JSON itself, since reading it as steps and writing it back would lose the one and
    // complete the other.
    WriteText(file, R"([[false,5,9,"yellow"],[true,1,2],"kept as it is"])");
    // The same range as an unmark step: not added.
    EXPECT_FALSE(backup::AppendPCMark(marks, "thai", 2, 3, 5, 9, "#123456"));
    // The range 9 to 12 begins where the existing one ends. Just an identical start and end count
    // as the same range, so this is added.
    EXPECT_TRUE(backup::AppendPCMark(marks, "thai", 2, 3, 9, 12, "#123456"));
    // Both sides are parsed, so that spaces and line breaks in the file make no difference.
    EXPECT_EQ(nlohmann::json::parse(ReadText(file)),
              nlohmann::json::parse(R"([[false,5,9,"yellow"],[true,1,2],"kept as it is",[true,9,12,"#123456"]])"));
    // A file that is not a list stays as it is.
    fs::path broken = annotations::MarkFilePath(marks, "thai", 2, 4);
    WriteText(broken, "{not json");
    // An error is better here than an empty list, since writing that back would replace whatever
    // the file held.
    EXPECT_THROW(backup::AppendPCMark(marks, "thai", 2, 4, 1, 2, "yellow"), std::runtime_error);
    EXPECT_EQ(ReadText(broken), "{not json");
    EXPECT_FALSE(backup::AppendPCMark(marks, "../x", 2, 4, 1, 2, "yellow"));
}

TEST_F(PhoneImportTest, AndroidFavouritesIgnoreTheBuildsEditions) {
    // The ending .js marks an Android backup, and .json one from an iPhone, as the other tests use
    // it.
    fs::path file = root_ / "android.js";
    WriteText(file,
              nlohmann::json{
                  {"favorite_table",
                   {{{"volume_column", 1}, {"page_column", 2}, {"language_column", 5}, {"note_column", "ดีวี"}},
                    {{"volume_column", 1}, {"page_column", 3}, {"language_column", 42}, {"note_column", "none"}},
                    {{"volume_column", 0}, {"page_column", 3}, {"language_column", 0}, {"note_column", "volume 0"}}}}}
                  .dump());
    auto summary = backup::ImportBackupFile(file, data_);
    EXPECT_EQ(summary.kind, "android");
    // Android numbers the editions differently: language 5 is thaidv, which is 6 in an iPhone
    // backup. The entry with language 42 has no edition, and the one with volume 0 has no page to
    // go to, so one note is left.
    EXPECT_EQ(summary.notes, 1);
    EXPECT_EQ(annotations::NotePlainText(ReadText(data_ / "notes/thaidv/01-0002.xml")), "ดีวี\n");
}

TEST_F(PhoneImportTest, ChoiceByEndingAndMemberCount) {
    fs::path single = root_ / "one.pvz";
    MakeZip(single, {{"backup.json", IosBackup()}});
    // An archive with the single member backup.json is handled like the bare JSON file.
    EXPECT_EQ(backup::ImportBackupFile(single, data_).kind, "ios");
    EXPECT_TRUE(fs::exists(data_ / "notes/thai/01-0005.xml"));
    // An archive renamed to the zip ending it is.
    fs::path renamed = root_ / "one.zip";
    fs::copy_file(single, renamed);
    EXPECT_EQ(backup::ImportBackupFile(renamed, root_ / "renamed").kind, "ios");
    fs::path text = root_ / "notes.txt";
    WriteText(text, IosBackup());
    // The content is a good backup but the ending is not known. The result is the kind "none"
    // without an error, and the target folder is not created.
    EXPECT_EQ(backup::ImportBackupFile(text, root_ / "untouched").kind, "none");
    EXPECT_FALSE(fs::exists(root_ / "untouched"));
}

TEST_F(PhoneImportTest, BrokenPhoneBackupsAreNotBackups) {
    // The four fail at different points: JSON that is cut off, a list without tables in it, a byte
    // that is not UTF-8, and nesting 10000 levels deep, which could exhaust the stack of a
    // recursive reader.
    for (const auto& [name, content] : std::vector<std::pair<std::string, std::string>>{
             {"bad.json", "{\"version\": 2, "},
             {"bad.js", "[1, 2]"},
             {"latin1.json", "{\"version\":2, \"x\":\"\xe9\"}"},
             {"deep.json", std::string(10000, '[') + std::string(10000, ']')}}) {
        SCOPED_TRACE(name);
        WriteText(root_ / name, content);
        try {
            backup::ImportBackupFile(root_ / name, data_);
            ADD_FAILURE() << "imported";
        } catch (const BackupError& e) {
            // An exception of the JSON library must not come through as it is. The user is to read
            // that the file is no backup.
            EXPECT_EQ(e.GetKind(), BackupError::Kind::NotABackup);
        }
    }
}

TEST_F(PhoneImportTest, ControlCharactersAndImpossiblePagesNeverSplitAFileFromItsRow) {
    fs::path file = root_ / "ios.json";
    // The length 12 is given because the string has a zero byte in the middle, where a plain
    // literal would end. The smallest int is written as a subtraction, since 2147483648 without
    // its sign does not fit an int.
    nlohmann::json doc = {{"version", 2},
                          {"bookmarks",
                           {{{"code", 1}, {"volume", 1}, {"page", 2}, {"note", std::string("before\0after", 12)}},
                            {{"code", 1}, {"volume", -2147483647 - 1}, {"page", 1}, {"note", "negative"}},
                            {{"code", 1}, {"volume", 100}, {"page", 1}, {"note", "volume 100"}},
                            {{"code", 1}, {"volume", 1}, {"page", 10000}, {"note", "page 10000"}}}},
                          {"highlights", {{{"code", 1}, {"volume", -1}, {"page", 1}, {"start", 1}, {"end", 2}}}}};
    WriteText(file, doc.dump());
    ImportSummary summary;
    backup::ImportIOSData(file, data_, summary, NoThaidv);
    // One of four notes is placed. A file name has two digits for the volume and four for the
    // page, so volume 100 and page 10000 are refused along with the negative volume.
    EXPECT_EQ(summary.notes, 1);
    EXPECT_EQ(summary.marks, 0);
    std::string plain = annotations::NotePlainText(ReadText(data_ / "notes/thai/01-0002.xml"));
    // The zero byte is not allowed in XML. It is removed and the text on both sides of it is
    // joined.
    EXPECT_EQ(plain, "beforeafter\n");
    auto row = annotations::NoteStore(data_ / "note.sqlite").Find(1, 2, "thai");
    ASSERT_TRUE(row);
    // Apart from the closing line break of the paragraph, the row and the file must hold the same
    // text. Otherwise a later import would not recognise the note as already present.
    EXPECT_EQ(row->text + "\n", plain);
    EXPECT_EQ(Count(data_ / "note.sqlite", "SELECT count(*) FROM Note"), 1);
    // A negative volume that was formatted after all would give a file name that begins with a
    // hyphen.
    for (const auto& entry : fs::recursive_directory_iterator(data_))
        EXPECT_EQ(entry.path().filename().string().find('-', 0) == 0, false) << entry.path();
    EXPECT_FALSE(fs::exists(data_ / "marks"));
}

TEST_F(PhoneImportTest, AFailedPhoneImportChangesNothing) {
    fs::create_directories(data_);
    annotations::WriteXmlNoteFile(data_ / NOTES_DIR, data_ / "note.sqlite", 1, 1, "thai", "mine");
    // The local note database claims a newer layout, so the merge cannot write to it and the whole
    // import has to fail.
    SQLite::Database((data_ / "note.sqlite").string(), SQLite::OPEN_READWRITE).exec("PRAGMA user_version = 99");
    auto before = Snapshot(data_);
    fs::path file = root_ / "ios.json";
    WriteText(file, IosBackup());
    EXPECT_THROW(backup::ImportIOSData(file, data_), BackupError);
    EXPECT_EQ(Snapshot(data_), before);
    // A phone backup far larger than any real one is not read.
    WriteText(root_ / "huge.json", "{\"version\":2,\"bookmarks\":[" + std::string(33u << 20, ' ') + "]}");
    try {
        backup::ImportBackupFile(root_ / "huge.json", data_);
        ADD_FAILURE() << "read";
    } catch (const BackupError& e) {
        EXPECT_EQ(e.GetKind(), BackupError::Kind::NotABackup);
    }
    // The folder is compared once more, with the same snapshot, after the second kind of failure.
    EXPECT_EQ(Snapshot(data_), before);
}

}  // namespace
}  // namespace pv
