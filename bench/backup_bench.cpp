// Backup benchmark, in a temporary folder.
//  1. A data directory of PAGES notes, mark files, history rows and bookmarks is exported,
//     restored into an empty directory, imported again into itself (which adds nothing), and an
//     iOS backup of PAGES bookmarks and highlights is imported twice.
//  2. The merge at scale: an archive of ROWS history rows, ROWS bookmarks (in 1000 folders) and
//     ROWS mark steps (in 1000 mark files) is imported into a directory that holds half
//     of each already, so that every merge matches as many keys as it adds. The reference is the
//     plain insert of the same history rows into an empty table in one transaction.
//   pothivan_backup_bench [PAGES [ROWS]]
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>
#include <nlohmann/json.hpp>

#include "core/annotations/marks.h"
#include "core/annotations/notes.h"
#include "core/backup/backup_archive.h"
#include "core/backup/phone_import.h"
#include "core/catalogue/constants.h"
#include "core/catalogue/editions.h"
#include "core/compare/compare_history.h"
#include "core/db/object_mapper.h"
#include "core/search/history.h"
#include "core/userdata/bookmarks.h"
#include "core/userdata/user_databases.h"
#include "core/utils/file_io.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

void Print(const char* what, double ms, const pv::backup::ImportSummary& s) {
    std::printf("%-34s %9.1f ms  (files %d, notes %d, history %d, compare %d/%d, bookmarks %d, marks %d)\n", what, ms,
                s.files, s.notes, s.history, s.compareEntries, s.compareReadItems, s.bookmarks, s.marks);
}

// History rows [first, last), bookmarks [first, last) in folders of 100, and mark steps
// [first, last) in files of 100 steps, written straight into a data directory.
void FillRange(const fs::path& data, int first, int last) {
    fs::create_directories(data);
    {
        pv::db::CreateMissingTables(data / "data.sqlite", {pv::search::HistoryEntity()});
        SQLite::Database db((data / "data.sqlite").string(), SQLite::OPEN_READWRITE);
        db.exec("PRAGMA user_version = " + std::to_string(pv::DATA_DB_VERSION));
        SQLite::Transaction transaction(db);
        SQLite::Statement insert(db,
                                 "INSERT INTO History (keywords, total, code, read, skimmed, pages, notes) VALUES "
                                 "(?, ?, 'thai', '1,2', '3', '1', '')");
        for (int i = first; i < last; ++i) {
            insert.bind(1, "คำ " + std::to_string(i));
            insert.bind(2, i);
            insert.exec();
            insert.reset();
        }
        transaction.commit();
    }
    {
        pv::CreateFavDatabase(data / "fav.sqlite", data / pv::BOOKMARKS_DIR, pv::CODES);
        SQLite::Database db((data / "fav.sqlite").string(), SQLite::OPEN_READWRITE);
        SQLite::Transaction transaction(db);
        SQLite::Statement folder(db, "INSERT INTO thai (note, volume, page, parent_id) VALUES (?, 0, 0, 0)");
        SQLite::Statement row(db, "INSERT INTO thai (note, volume, page, parent_id) VALUES (?, ?, ?, ?)");
        std::map<int, long long> folders;
        for (int i = first; i < last; ++i) {
            int f = i % 1000;
            if (!folders.count(f)) {
                folder.bind(1, "folder " + std::to_string(f));
                folder.exec();
                folder.reset();
                folders[f] = db.getLastInsertRowid();
            }
            row.bind(1, "remark " + std::to_string(i));
            row.bind(2, 1 + i % 45);
            row.bind(3, 1 + i % 900);
            row.bind(4, static_cast<int64_t>(folders[f]));
            row.exec();
            row.reset();
        }
        transaction.commit();
    }
    // Mark files: step i goes into file i % 1000, so half the range fills half of every file.
    std::map<int, nlohmann::json> files;
    for (int i = first; i < last; ++i) {
        auto& steps = files[i % 1000];
        if (steps.is_null()) steps = nlohmann::json::array();
        steps.push_back({true, i / 1000, i / 1000 + 5, "#99CCFF"});
    }
    fs::create_directories(data / pv::MARKS_DIR / "thai");
    for (const auto& [f, steps] : files)
        pv::WriteFileAtomically(pv::annotations::MarkFilePath(data / pv::MARKS_DIR, "thai", 1, 1 + f), steps.dump());
}

void MergeAtScale(const fs::path& work, int rows) {
    const fs::path source = work / "large-source", target = work / "large-target";
    auto started = Clock::now();
    FillRange(source, 0, rows);
    FillRange(target, 0, rows / 2);
    std::printf(
        "\nmerge at scale: %d history rows, %d bookmarks, %d mark steps; the target holds half (made in %.0f ms)\n",
        rows, rows, rows, Ms(started));
    fs::path archive = work / "large.pvz";
    pv::backup::BuildBackupZip(source, archive);

    // The reference: the same rows inserted into an empty table in one transaction.
    started = Clock::now();
    FillRange(work / "reference", 0, rows);
    double reference = Ms(started);

    // Where the time goes: the moments the import reports its progress.
    std::vector<std::pair<int, double>> marks;
    pv::backup::TransferProgress progress;
    started = Clock::now();
    progress.report = [&](int percent) {
        if (marks.empty() || marks.back().first != percent) marks.emplace_back(percent, Ms(started));
    };
    auto summary = pv::backup::ImportBackupFile(archive, target, progress);
    double merge = Ms(started);
    std::printf("progress at:");
    for (const auto& [percent, ms] : marks)
        if (percent % 5 == 0) std::printf(" %d%% %.0f ms,", percent, ms);
    std::printf("\n");
    Print("import into a half-full directory", merge, summary);
    std::printf("%-34s %9.1f ms\n", "reference: write the same data", reference);
    std::printf("%-34s %9.2f   (target: the whole import in under 10000 ms)\n", "import / reference",
                merge / reference);
}
}  // namespace

int main(int argc, char** argv) {
    int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    int rows = argc > 2 ? std::max(100, std::atoi(argv[2])) : 100000;
    fs::path work = fs::temp_directory_path() / "pothivan-backup-bench";
    fs::remove_all(work);
    fs::path data = work / "data";
    fs::create_directories(data);

    auto started = Clock::now();
    pv::CreateFavDatabase(data / "fav.sqlite", data / pv::BOOKMARKS_DIR, pv::CODES);
    pv::BookmarkStore thai(data / "fav.sqlite", "thai");
    long long folder = 0;
    pv::annotations::MarkSteps steps = {{true, 5, 40, "#99CCFF"}, {false, 10, 20, "yellow"}};
    pv::compare::CompareHistoryStore compare((data / "data.sqlite").string());
    for (int page = 1; page <= pages; ++page) {
        int volume = 1 + page / 100;
        pv::annotations::WriteXmlNoteFile(data / pv::NOTES_DIR, data / "note.sqlite", volume, page, "thai",
                                          "ธมฺม note of page " + std::to_string(page));
        pv::annotations::SaveMarkSteps(pv::annotations::MarkFilePath(data / pv::MARKS_DIR, "thai", volume, page),
                                       steps);
        pv::backup::ImportHistory(data / "data.sqlite",
                                  {"คำ " + std::to_string(page), page, "thai", "1,2", "3", "1", ""});
        if (page % 20 == 1) folder = thai.AddFolder("folder " + std::to_string(page), 0);
        thai.Save("remark " + std::to_string(page), volume, page, folder);
        if (page % 10 == 0) {
            auto entry = compare.Create("a" + std::to_string(page), "b", "thai", "pali", 3, 1, 1);
            compare.AddReadCell(entry.id, {0, 0});
        }
    }
    std::printf("data directory of %d pages made in %.0f ms\n", pages, Ms(started));

    fs::path archive = work / "backup.pvz";
    started = Clock::now();
    auto written = pv::backup::BuildBackupZip(data, archive);
    std::printf("%-34s %9.1f ms  (%d members, %.1f MiB)\n", "export", Ms(started), written.members,
                double(written.bytes) / (1 << 20));

    started = Clock::now();
    auto restored = pv::backup::ImportBackupFile(archive, work / "fresh");
    Print("restore into an empty directory", Ms(started), restored);
    started = Clock::now();
    auto again = pv::backup::ImportBackupFile(archive, data);
    Print("import into the same directory", Ms(started), again);

    nlohmann::json ios = {
        {"version", 2}, {"bookmarks", nlohmann::json::array()}, {"highlights", nlohmann::json::array()}};
    for (int page = 1; page <= pages; ++page) {
        ios["bookmarks"].push_back(
            {{"code", 2}, {"volume", 1 + page / 100}, {"page", page}, {"note", "from the phone"}});
        ios["highlights"].push_back(
            {{"code", 2}, {"volume", 1 + page / 100}, {"page", page}, {"start", 3}, {"end", 9}, {"color", page % 16}});
    }
    pv::WriteFileAtomically(work / "ios.json", ios.dump());
    for (const char* run : {"iOS backup, first import", "iOS backup, second import"}) {
        pv::backup::ImportSummary summary;
        started = Clock::now();
        pv::backup::ImportIOSData(work / "ios.json", data, summary, [](const std::string&) { return true; });
        Print(run, Ms(started), summary);
    }
    MergeAtScale(work, rows);
    fs::remove_all(work);
    return 0;
}
