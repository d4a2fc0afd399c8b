// Database patcher benchmark: for each shipped database, the time to make the per-user copy, the
// time of the check over every database, and the time of one patch step that rewrites the pages
// of volume 1 (scripts come from an in-process downloader, so no network time is counted). A
// step works on a temporary copy that replaces the per-user copy only when it succeeded; the
// ratio of step to copy shows what that costs over the bare copy.
//   pothivan_patch_bench [DATA_DIR]
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include <wx/init.h>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/database_layouts.h"
#include "core/updates/patcher.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
double Ms(Clock::time_point since) { return std::chrono::duration<double, std::milli>(Clock::now() - since).count(); }

// A step that touches every page of volume 1 of an edition (dictionaries: the first 1,000 rows).
std::string Script(const std::string& key, int from) {
    const auto& layout = pv::LayoutOf(std::string(key) + ".sqlite");
    std::string table = layout.table;
    std::string where = layout.volumeColumn ? std::string(layout.volumeColumn) + " = 1" : "rowid <= 1000";
    std::string column = layout.columns.back();
    return "BEGIN;\nUPDATE \"" + table + "\" SET \"" + column + "\" = \"" + column + "\" || '' WHERE " + where +
           ";\nPRAGMA user_version = " + std::to_string(from + 1) + ";\nCOMMIT;\n";
}
}  // namespace

int main(int argc, char** argv) {
    wxInitializer wx;
    fs::path data = argc > 1 ? fs::path(argv[1]) : pv::ExecutableDir() / "resources";
    fs::path work = fs::temp_directory_path() / "pothivan-patch-bench";
    fs::remove_all(work);
    pv::updates::PatchPlace place{data, work / "databases", pv::updates::STATIC_IGNORE};

    std::string index;
    std::printf("%-14s %10s %10s %10s %12s\n", "database", "MB", "copy ms", "step ms", "step / copy");
    double totalCopy = 0, totalStep = 0, totalMb = 0;
    for (const auto& row : pv::updates::KEY_TO_CONST) {
        fs::path shipped = data / row.file;
        if (!fs::exists(shipped)) continue;
        double mb = double(fs::file_size(shipped)) / (1 << 20);
        auto started = Clock::now();
        pv::updates::EnsureUserCopy(shipped, place.userDbDir);
        double copy = Ms(started);
        int from = std::max(1, pv::updates::GetLocalVersion(place.userDbDir / row.file));
        std::string script;
        try {
            script = Script(row.key, from);
        } catch (const std::exception&) {
            continue;  // no layout known for this file
        }
        started = Clock::now();
        pv::updates::ApplyChain(shipped, place.userDbDir, {{from, from + 1, "bench:" + std::string(row.key)}},
                                [&](const std::string&) { return script; });
        double step = Ms(started);
        std::printf("%-14s %10.1f %10.1f %10.1f %12.2f\n", row.key, mb, copy, step, copy > 0 ? step / copy : 0.0);
        totalCopy += copy;
        totalStep += step;
        totalMb += mb;
        index += "[" + std::string(row.key) + "]\nversion = " + std::to_string(from + 4) + "\n[" +
                 std::string(row.key) + ".from]\n";
        for (int v = from + 1; v < from + 4; ++v)
            index += std::to_string(v) + " = \"bench:" + std::to_string(v) + "\"\n";
    }
    std::printf("%-14s %10.1f %10.1f %10.1f %12.2f\n", "all", totalMb, totalCopy, totalStep,
                totalCopy > 0 ? totalStep / totalCopy : 0.0);

    // The check over every database (the index download is in-process).
    auto started = Clock::now();
    auto pending = pv::updates::CheckForUpdates(
        "bench:index", [&](const std::string&) { return index; }, place);
    std::printf("check over every database: %.1f ms (%zu pending)\n", Ms(started), pending.size());
    fs::remove_all(work);
    return 0;
}
