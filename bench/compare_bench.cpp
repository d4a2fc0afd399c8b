// Search-and-compare benchmark over the databases beside the program (or the data folder given):
// for each comparison, the two searches and the matching step that the window runs on its UI
// thread once the second search has finished (reading models opened, pairs made), median of 5
// runs; and the same matching without the page store, where every item reads its pages again.
//   pothivan_compare_bench [DATA_DIR]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <wx/init.h>

#include "catalogue/catalogue.h"
#include "compare/matching.h"
#include "read/model.h"

namespace {
using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Every call goes to the reading models, as a match without a page store would.
class UncachedSource : public pv::compare::PairSource {
public:
    UncachedSource(const std::string& code1, const std::string& code2) : first_(code1), second_(code2) {}
    std::vector<int> FirstItems(int v, int p) override { return first_.GetItems(v, p); }
    pv::PivotPosition ToPivot(int v, int p, int i) override { return first_.ConvertToPivot(v, p, i); }
    pv::VolumeAndPage FromPivot(int v, int i, int s) override { return second_.ConvertFromPivot(v, i, s); }
    std::vector<int> SecondItems(int v, int p) override { return second_.GetItems(v, p); }
    std::string SecondPage(int v, int p) override { return second_.GetPage(v, p); }

private:
    pv::read::Model first_, second_;
};
}  // namespace

int main(int argc, char** argv) {
    wxInitializer wx;
    pv::CatalogueOptions options;
    if (argc > 1) options.resourcesDir = argv[1];
    pv::SetCatalogue(pv::Catalogue::Load(options));
    std::printf("data: %s\n", pv::Cat().RESOURCES_DIR.string().c_str());

    struct Case {
        const char *code1, *text1, *code2, *text2;
    } const cases[] = {{"pali", "นิพฺพาน", "thai", "ภิกฺขุ"}, {"pali", "ธมฺม", "thai", "~ภิกฺขุ"}};
    for (const auto& c : cases) {
        auto t0 = Clock::now();
        auto results1 = pv::compare::SearchAll(c.code1, c.text1);
        auto t1 = Clock::now();
        auto results2 = pv::compare::SearchAll(c.code2, c.text2);
        auto t2 = Clock::now();
        std::vector<double> cached, uncached;
        std::vector<pv::compare::Pair> pairs, check;
        for (int i = 0; i < 5; ++i) {
            auto a = Clock::now();
            pv::compare::EditionPairSource source(c.code1, c.code2);
            pairs = pv::compare::MatchPairs(results1, c.text2, source);
            cached.push_back(Ms(a, Clock::now()));
        }
        for (int i = 0; i < 3; ++i) {
            auto a = Clock::now();
            UncachedSource source(c.code1, c.code2);
            check = pv::compare::MatchPairs(results1, c.text2, source);
            uncached.push_back(Ms(a, Clock::now()));
        }
        std::printf("%s %s / %s %s: first search %zu results %.0f ms, second search %zu results %.0f ms\n", c.code1,
                    c.text1, c.code2, c.text2, results1.size(), Ms(t0, t1), results2.size(), Ms(t1, t2));
        std::printf("  matching: %zu pairs, median %.0f ms (min %.0f, max %.0f); without the page store %.0f ms%s\n",
                    pairs.size(), Median(cached), *std::min_element(cached.begin(), cached.end()),
                    *std::max_element(cached.begin(), cached.end()), Median(uncached),
                    pairs == check ? ", same pairs" : ", DIFFERENT PAIRS");
    }
    return 0;
}
