// Search-and-compare benchmark over the databases beside the program (or the data folder given):
// for each comparison, the two searches and the matching step that the window runs on its UI
// thread once the second search has finished (reading models opened, pairs made), median of 5
// runs.
//   pothivan_compare_bench [DATA_DIR]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <wx/init.h>

#include "core/catalogue/catalogue.h"
#include "core/compare/matching.h"

namespace {
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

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
    std::printf("data: %s\n", pv::Cat().resourcesDir.string().c_str());

    struct Case {
        const char *code1, *text1, *code2, *text2;
    } const cases[] = {{"pali", "นิพฺพาน", "thai", "ภิกฺขุ"}, {"pali", "ธมฺม", "thai", "~ภิกฺขุ"}};
    for (const auto& c : cases) {
        auto t0 = Clock::now();
        auto results1 = pv::compare::SearchAll(c.code1, c.text1);
        auto t1 = Clock::now();
        auto results2 = pv::compare::SearchAll(c.code2, c.text2);
        auto t2 = Clock::now();
        std::vector<double> runs;
        std::vector<pv::compare::Pair> pairs;
        for (int i = 0; i < 5; ++i) {
            auto a = Clock::now();
            pv::compare::EditionPairSource source(c.code1, c.code2);
            pairs = pv::compare::MatchPairs(results1, c.text2, source);
            runs.push_back(Ms(a, Clock::now()));
        }
        std::printf("%s %s / %s %s: first search %zu results %.0f ms, second search %zu results %.0f ms\n", c.code1,
                    c.text1, c.code2, c.text2, results1.size(), Ms(t0, t1), results2.size(), Ms(t1, t2));
        std::printf("  matching: %zu pairs, median %.0f ms (min %.0f, max %.0f)\n", pairs.size(), Median(runs),
                    *std::min_element(runs.begin(), runs.end()), *std::max_element(runs.begin(), runs.end()));
    }
    return 0;
}
