// Search benchmark over the pali database beside the program (or the data folder given):
// the search worker for a common term, a rare term and "|" (every page), the same SELECT run by
// the sqlite3 program on the same file, the display worker for one result page of 20, and the
// peak memory of the "|" search.
//   pothivan_search_bench [DATA_DIR]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <wx/init.h>

#include "catalogue/catalogue.h"
#include "search/edition_models.h"

namespace {
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// A memory figure of /proc/self/status in kB ("VmHWM:" the peak, "VmRSS:" the current).
long StatusKb(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
    return 0;
}
long PeakKb() { return StatusKb("VmHWM:"); }
long CurrentKb() { return StatusKb("VmRSS:"); }

// The statement with its arguments written in as SQL literals, for the sqlite3 program.
std::string Literal(const pv::search::Statement& s) {
    std::string sql;
    std::size_t arg = 0;
    for (char c : s.sql) {
        if (c != '?') {
            sql += c;
            continue;
        }
        const auto& a = s.arguments[arg++];
        if (auto* n = std::get_if<int>(&a)) {
            sql += std::to_string(*n);
        } else {
            sql += "'";
            for (char d : std::get<std::string>(a)) sql += d == '\'' ? std::string("''") : std::string(1, d);
            sql += "'";
        }
    }
    return sql;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
    wxInitializer wx;
    pv::CatalogueOptions options;
    if (argc > 1) options.resourcesDir = argv[1];
    pv::SetCatalogue(pv::Catalogue::Load(options));
    const std::string db = pv::Cat().DatabasePath("pali.sqlite").string();
    std::printf("database: %s\n", db.c_str());

    for (const std::string keywords : {"ธมฺม", "นิพฺพาน", "|"}) {
        auto model = pv::search::SearchModelCreator::CreateForCode({}, "pali");
        auto worker = model->MakeWorker(keywords, false);
        std::vector<double> runs;
        std::size_t found = 0;
        long before = CurrentKb();
        long peakBefore = PeakKb();
        for (int i = 0; i < 3; ++i) {
            auto t0 = Clock::now();
            auto results = worker->Run();
            runs.push_back(Ms(t0, Clock::now()));
            found = results.size();
        }
        long peak = PeakKb();
        std::string sql = Literal(worker->PrepareStatement(pv::search::SplitTerms(worker->Keywords())));
        std::string command = "sqlite3 '" + db + "' \"" + sql + "\" > /dev/null";
        std::vector<double> sqliteRuns;
        for (int i = 0; i < 3; ++i) {
            auto t0 = Clock::now();
            if (std::system(command.c_str()) != 0) std::fprintf(stderr, "sqlite3 failed\n");
            sqliteRuns.push_back(Ms(t0, Clock::now()));
        }
        std::printf("search %-10s %6zu results: worker %7.1f ms, sqlite3 %7.1f ms", keywords.c_str(), found,
                    Median(runs), Median(sqliteRuns));
        if (keywords == "|")
            std::printf(", peak memory %ld MB (%ld MB above the %ld MB before)", peak / 1024,
                        (peak - std::max(before, peakBefore > before ? before : peakBefore)) / 1024, before / 1024);
        std::printf("\n");

        if (keywords == "ธมฺม") {
            model->StartNewSearch(keywords);
            model->Results = worker->Run();
            std::vector<double> display;
            for (int page = 1; page <= 5; ++page) {
                auto t0 = Clock::now();
                model->DisplayNow(page);
                display.push_back(Ms(t0, Clock::now()));
            }
            std::printf("display worker, one result page of 20 (ธมฺม, pages 1-5): median %.1f ms, worst %.1f ms\n",
                        Median(display), *std::max_element(display.begin(), display.end()));
        }
    }
    return 0;
}
