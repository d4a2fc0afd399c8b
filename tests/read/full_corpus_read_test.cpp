// Comparison round trips over the full data set; skipped where the corpus is not on the machine.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/catalogue/catalogue.h"
#include "core/read/model.h"
#include "corpus.h"
#include "editions.h"
#include "test_support.h"

namespace pv {
namespace {

using namespace pv::read;

class FullCorpusRead : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::path corpusDir = POTHIVAN_CORPUS_DIR;
        if (!std::filesystem::is_directory(corpusDir / "cst-velthuis")) GTEST_SKIP() << "no corpus at " << corpusDir;
        // The data folder the test script prepared, when there is one: the full set is built once
        // per run.
        if (const char* prepared = std::getenv("POTHIVAN_FULL_DATA_DIR"); prepared && *prepared)
            std::filesystem::create_directory_symlink(std::filesystem::absolute(prepared), root_ / "resources");
        else
            data::WriteEditions(data::ReadCorpus(corpusDir), root_ / "resources");
        test::UseCatalogue(root_.Path(), true);
    }
    test::TempDir root_;
};

TEST_F(FullCorpusRead, EveryComparisonTargetMapsBackToTheItemInPali) {
    read::Model pali("pali");
    for (int position = 0; position < int(Cat().visibleCompareOrder.size()); ++position) {
        std::string code = Cat().CodeOfComparePosition(position);
        read::Model model(code);
        int volumes = model.CurrentEngine().GetSectionBoundary(2);
        int checked = 0, missed = 0;
        // A sample: every seventh volume, every fortieth page.
        for (int volume = 1; volume <= volumes; volume += 7) {
            int last = model.GetTotalPages(volume);
            for (int page = 1; page <= last; page += 40) {
                auto items = model.GetItems(volume, page);
                if (items.empty()) continue;
                int item = model.CanSelectComparingItem() ? items.back() : items.front();
                auto pivot = model.ConvertToPivot(volume, page, item);
                if (pivot.volume == 0) continue;  // pages outside the pivot (Roman-only books)
                auto at = pali.ConvertFromPivot(pivot.volume, pivot.item, pivot.sub);
                auto onPage = pali.GetItems(at.volume, at.page);
                bool found = std::find(onPage.begin(), onPage.end(), pivot.item) != onPage.end();
                if (!found && missed++ < 3)
                    ADD_FAILURE() << code << " " << volume << "/" << page << " item " << item << " -> pivot "
                                  << pivot.volume << "/" << pivot.item << "/" << pivot.sub << " -> pali " << at.volume
                                  << "/" << at.page;
                ++checked;
            }
        }
        EXPECT_GT(checked, 20) << code;
        EXPECT_EQ(missed, 0) << code;
    }
}

// Reading every page of the Pali edition, volume after volume: the page cache stays within its
// bound (the newest page aside), so a long reading session does not grow the program.
TEST_F(FullCorpusRead, PageCacheStaysBoundedThroughEveryVolume) {
    read::Model pali("pali");
    Engine& engine = pali.CurrentEngine();
    int volumes = engine.GetSectionBoundary(2), pages = 0;
    std::size_t most = 0;
    for (int volume = 1; volume <= volumes; ++volume) {
        for (int page = 1, last = pali.GetTotalPages(volume); page <= last; ++page, ++pages) {
            pali.GetPage(volume, page);
            most = std::max(most, engine.CachedPageBytes());
        }
    }
    EXPECT_GT(pages, 10000);
    EXPECT_LE(most, Engine::PAGE_CACHE_BYTES);
    EXPECT_GT(most, Engine::PAGE_CACHE_BYTES / 2);  // the cache was used to its bound
    EXPECT_LT(engine.CachedPages(), std::size_t(pages / 4));
}

}  // namespace
}  // namespace pv
