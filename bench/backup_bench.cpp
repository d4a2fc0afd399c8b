// Backup benchmark, in a temporary folder: a data directory of PAGES notes, mark files, history
// rows and bookmarks is exported, restored into an empty directory, imported again into itself
// (which adds nothing), and an iOS backup of PAGES bookmarks and highlights is imported twice.
//   pothivan_backup_bench [PAGES]
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "annotations/marks.h"
#include "annotations/notes.h"
#include "backup/backup_archive.h"
#include "backup/phone_import.h"
#include "catalogue/constants.h"
#include "compare/compare_history.h"
#include "utils/bookmarks.h"
#include "utils/file_io.h"
#include "utils/user_databases.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

void Print(const char* what, double ms, const pv::backup::ImportSummary& s) {
    std::printf("%-34s %9.1f ms  (files %d, notes %d, history %d, compare %d/%d, bookmarks %d, marks %d)\n", what, ms,
                s.files, s.notes, s.history, s.compareEntries, s.compareReadItems, s.bookmarks, s.marks);
}
}  // namespace

int main(int argc, char** argv) {
    int pages = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    fs::path work = fs::temp_directory_path() / "pothivan-backup-bench";
    fs::remove_all(work);
    fs::path data = work / "data";
    fs::create_directories(data);

    auto started = Clock::now();
    pv::CreateFavDatabase(data / "fav.sqlite", data / pv::BOOKMARKS_DIR, pv::CODES);
    pv::BookmarkStore thai(data / "fav.sqlite", "thai");
    long long folder = 0;
    pv::marks::MarkSteps steps = {{true, 5, 40, "#99CCFF"}, {false, 10, 20, "yellow"}};
    pv::compare::CompareHistoryStore compare((data / "data.sqlite").string());
    for (int page = 1; page <= pages; ++page) {
        int volume = 1 + page / 100;
        pv::notes::WriteXmlNoteFile(data / pv::NOTES_DIR, data / "note.sqlite", volume, page, "thai",
                                    "ธมฺม note of page " + std::to_string(page));
        pv::marks::SaveMarkSteps(pv::marks::MarkFilePath(data / pv::MARKS_DIR, "thai", volume, page), steps);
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
    auto written = pv::backup::WriteBackupZip(data, archive);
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
    fs::remove_all(work);
    return 0;
}
