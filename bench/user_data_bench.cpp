// User data benchmark: the start-time upgrade of a version-1 data.sqlite with many history rows
// and of a version-1 note.sqlite with many notes, the conversion of large legacy .fav files, and
// the reading of a large bookmark tree (as a star menu does each time it opens).
//   pothivan_user_data_bench [ROWS]
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/catalogue/constants.h"
#include "core/catalogue/editions.h"
#include "core/userdata/bookmarks.h"
#include "core/userdata/user_databases.h"
#include "core/utils/file_io.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }
}  // namespace

int main(int argc, char** argv) {
    // A ROWS argument that does not start with a number makes std::stoi throw and ends the run.
    // Below 13, rows / 13 is 0 and the legacy files are written empty.
    const int rows = argc > 1 ? std::stoi(argv[1]) : 20000;
    fs::path work = fs::temp_directory_path() / "pothivan-user-data-bench";
    // The folder name is fixed, so what an interrupted run left behind is removed first; otherwise
    // CREATE TABLE would fail on the old files. Two runs at once would share this folder.
    fs::remove_all(work);
    fs::create_directories(work / "favs");
    {
        // The block closes this connection before the upgrade opens the file, so closing it is not
        // part of the measured time.
        SQLite::Database db((work / "data.sqlite").string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(
            "CREATE TABLE History (id INTEGER PRIMARY KEY AUTOINCREMENT, keywords text NOT NULL, total INTEGER "
            "NOT NULL, code VARCHAR(200) NOT NULL, read TEXT NOT NULL, skimmed TEXT NOT NULL, pages TEXT, notes TEXT)");
        // One transaction for all the rows: without it each INSERT would commit on its own and
        // filling the table would be far slower.
        SQLite::Transaction t(db);
        SQLite::Statement q(db,
                            "INSERT INTO History (keywords, total, code, read, skimmed) VALUES (?, 100, 'thai', "
                            "'1,2,3,4,5', '6,7,8')");
        for (int i = 0; i < rows; ++i) {
            // bind copies the text, so the temporary string may go before exec runs.
            q.bind(1, "คำค้น " + std::to_string(i));
            q.exec();
            // A statement that has run must be reset before it can be bound and run again.
            q.reset();
        }
        // Without the commit, the destructor of the transaction would roll all the rows back.
        t.commit();
        db.exec("PRAGMA user_version = 1");
    }
    {
        SQLite::Database db((work / "note.sqlite").string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(
            "CREATE TABLE Note (id INTEGER PRIMARY KEY, volume INTEGER, page INTEGER, code TEXT, filename TEXT, text TEXT)");
        SQLite::Transaction t(db);
        SQLite::Statement q(db, "INSERT INTO Note (volume, page, code, filename, text) VALUES (1, ?, 'thai', 'f', ?)");
        for (int i = 0; i < rows; ++i) {
            q.bind(1, i);
            q.bind(2, std::string(200, 'x'));
            q.exec();
            q.reset();
        }
        t.commit();
        db.exec("PRAGMA user_version = 1");
    }
    // Per edition: folders of 20 bookmarks each, every tenth folder nested in the one before.
    std::string fav;
    for (int i = 0; i < rows / 13; ++i) {
        // A folder line starts every 20 bookmarks. With i / 20 % 10 equal to 0 it stands at the
        // top level, otherwise one tab deeper: i = 0 gives "~group 0", i = 20 a tab and "~group
        // 20", i = 200 the top level again.
        if (i % 20 == 0) fav += (i / 20 % 10 ? "\t~" : "~") + std::string("group ") + std::to_string(i) + "\n";
        // Bookmarks stand one tab deeper than their folder. For i = 47 that is two tabs, volume 47
        // % 45 + 1 = 3 and page 48.
        fav += std::string(i / 20 % 10 ? "\t\t" : "\t") + "เล่มที่ " + std::to_string(i % 45 + 1) + " หน้าที่ " +
               std::to_string(i % 500 + 1) + " : remark " + std::to_string(i) + "\n";
    }
    for (const auto& code : pv::CODES) pv::WriteFileAtomically(work / "favs" / (code + ".fav"), fav);

    pv::UserDatabasePaths paths{work / "data.sqlite", work / "note.sqlite", work / "fav.sqlite", work / "favs",
                                pv::CODES};
    auto start = Clock::now();
    pv::UpgradeDataDatabase(paths.dataDb);
    double data = Ms(start);
    start = Clock::now();
    pv::UpgradeNoteDatabase(paths.noteDb);
    double note = Ms(start);
    start = Clock::now();
    pv::CreateFavDatabase(paths.favDb, paths.favsDir, paths.codes);
    double favs = Ms(start);
    start = Clock::now();
    // Must follow the three steps above, so that it times a start that finds its databases already
    // made and upgraded.
    pv::UpdateDatabases(paths);
    double again = Ms(start);
    pv::BookmarkStore store(paths.favDb, "thai");
    start = Clock::now();
    auto tree = store.Tree();
    double menu = Ms(start);
    start = Clock::now();
    auto folders = store.FolderPaths();
    double folderMs = Ms(start);

    std::printf("data.sqlite v1 -> v5, History rebuilt with %d rows: %.1f ms\n", rows, data);
    std::printf("note.sqlite v1 -> v2, %d notes: %.1f ms\n", rows, note);
    std::printf("fav.sqlite from 13 legacy files of %d lines each: %.1f ms\n", rows / 13 + rows / 13 / 20, favs);
    std::printf("UpdateDatabases on current files: %.2f ms\n", again);
    std::printf("bookmark tree of one edition (%zu top entries): %.1f ms\n", tree.size(), menu);
    std::printf("folder paths of one edition (%zu folders): %.1f ms\n", folders.size(), folderMs);
    fs::remove_all(work);
}
