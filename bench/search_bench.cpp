// Search benchmark over an edition database beside the program (or in the data folder given):
// for each query, the search worker (fast LIKE), the same worker with SQLite's own LIKE (the
// plain statement) and `grep -c -F` over a dump of the edition's page text, as times and as
// ratios to grep; then the display worker and the HTML of one result page, the peak memory of
// the "|" search, and the worker in every edition for ธมฺม.
//   pothivan_search_bench [DATA_DIR [EDITION]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>
#include <wx/init.h>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/editions.h"
#include "core/search/edition_models.h"
#include "grep_reference.h"

namespace {
using Clock = std::chrono::steady_clock;
using pv::search::LikeOperator;

// Passing the earlier time first gives a positive figure. The double period keeps fractions, so
// 1500 microseconds come out as 1.5.
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// A memory figure of /proc/self/status in kB ("VmHWM:" the peak, "VmRSS:" the current).
long StatusKb(const std::string& key) {
    // The file is opened anew on each call, because the kernel writes the figures at the time of
    // reading.
    std::ifstream status("/proc/self/status");
    std::string line;
    // rfind with start position 0 can only match at the beginning of the line, so it works as a
    // prefix test. For "VmHWM:   20480 kB" atol starts after the key, skips the blanks and stops
    // before " kB", giving 20480.
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
    // A missing key gives 0, which the printed table can't tell from a real zero.
    return 0;
}
// The kernel's peak never falls by itself during a run, so only a difference between two readings
// says anything about the work between them.
long PeakKb() { return StatusKb("VmHWM:"); }

// Takes a copy, so sorting leaves the caller's samples in order. The vector must not be empty.
// Five values give index 2, the true middle; an even count gives the upper of the two middle
// values, such as index 2 of four.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Times f run by run and returns the median, so one slow run, such as a first one with cold
// caches, doesn't shift the figure. The value of f is dropped: callers pass results out through
// captured variables, which hold those of the last run. runs must be at least 1, or Median gets an
// empty vector.
template <typename F>
double MedianOf(int runs, F&& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        auto t0 = Clock::now();
        f();
        times.push_back(Ms(t0, Clock::now()));
    }
    return Median(times);
}
}  // namespace

int main(int argc, char** argv) {
    wxInitializer wx;
    pv::CatalogueOptions options;
    if (argc > 1) options.resourcesDir = argv[1];
    const std::string code = argc > 2 ? argv[2] : "pali";
    pv::SetCatalogue(pv::Catalogue::Load(options));
    const pv::DatabaseLayout& layout = pv::EditionOf(code).layout;
    const std::string db = pv::Cat().DatabasePath(layout.file).string();
    const std::string dump = (std::filesystem::temp_directory_path() /
                              ("pothivan-bench-" + std::to_string(::getpid()) + "-" + code + ".txt"))
                                 .string();
    if (!pv::bench::DumpPageText(db, layout.table, dump)) {
        std::fprintf(stderr, "sqlite3 could not dump %s\n", db.c_str());
        return 1;
    }
    std::printf("database: %s (%.1f MB), page text dump %.1f MB\n", db.c_str(),
                double(std::filesystem::file_size(db)) / 1e6, double(std::filesystem::file_size(dump)) / 1e6);
    std::printf("%-22s %7s %9s %9s %9s %7s %7s\n", "query", "results", "fast ms", "plain ms", "grep ms", "fast/g",
                "plain/g");

    const int runs = 5;
    std::vector<std::string> queries = {"ธมฺม", "นิพฺพาน", "|", "อนิจฺจา สงฺขารา", "ภว"};
    if (pv::EditionOf(code).romanScript) queries = {"dhamma", "nibbāna", "|", "aniccā saṅkhārā", "bh"};
    for (const auto& keywords : queries) {
        auto model = pv::search::SearchModelCreator::CreateForCode({}, code, pv::UserDataPaths{});
        auto worker = model->MakeWorker(keywords, false);
        std::size_t found = 0, plainFound = 0;
        long peakBefore = PeakKb();
        double fast = MedianOf(runs, [&] { found = worker->Run(LikeOperator::Fast).size(); });
        long peak = PeakKb();
        double plain = MedianOf(runs, [&] { plainFound = worker->Run(LikeOperator::Sqlite).size(); });
        std::string grep = pv::bench::GrepCommand(keywords, dump);
        double grepMs = MedianOf(runs, [&] {
            if (std::system(grep.c_str()) > 256) std::fprintf(stderr, "grep failed\n");
        });
        std::printf("%-22s %7zu %9.1f %9.1f %9.1f %7.2f %7.2f%s\n", ("«" + keywords + "»").c_str(), found, fast, plain,
                    grepMs, fast / grepMs, plain / grepMs, found == plainFound ? "" : "  RESULTS DIFFER");
        if (keywords == "|")
            std::printf("  peak memory of the \"|\" searches: %ld MB (%ld MB before them)\n", peak / 1024,
                        peakBefore / 1024);

        if (keywords == queries.front()) {
            model->StartNewSearch(keywords);
            model->results = worker->Run();
            std::vector<double> display, html;
            for (int page = 1; page <= 5; ++page) {
                auto t0 = Clock::now();
                model->DisplayNow(page);
                auto t1 = Clock::now();
                std::string text = model->MakeHtmlResults(page);
                display.push_back(Ms(t0, t1));
                html.push_back(Ms(t1, Clock::now()));
            }
            std::printf(
                "  result pages 1-5 of 20 results: display worker median %.1f ms (worst %.1f), HTML median "
                "%.1f ms (worst %.1f)\n",
                Median(display), *std::max_element(display.begin(), display.end()), Median(html),
                *std::max_element(html.begin(), html.end()));
        }
    }
    std::filesystem::remove(dump);
    std::filesystem::remove(dump + ".count");

    std::printf("ธมฺม in every edition (fast / plain, median of 3):\n");
    for (const auto& edition : pv::Editions()) {
        if (!edition.Searched()) continue;
        // An edition of its own source that this data set was built without.
        if (edition.FromOwnSource() && !std::filesystem::exists(pv::Cat().DatabasePath(edition.layout.file))) continue;
        std::string keywords = edition.romanScript ? "dhamma" : "ธมฺม";
        auto worker = pv::search::MakeSearchJob(edition.Code(), keywords, {}, {}, false);
        std::size_t found = 0;
        double fast = MedianOf(3, [&] { found = worker->Run(LikeOperator::Fast).size(); });
        double plain = MedianOf(3, [&] { worker->Run(LikeOperator::Sqlite); });
        std::printf("  %-8s %6zu results %7.1f ms %7.1f ms\n", edition.Code(), found, fast, plain);
    }
    return 0;
}
