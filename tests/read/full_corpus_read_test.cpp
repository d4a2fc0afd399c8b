// Comparison round trips over the full data set; skipped where the corpus is not on the machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/contents.h"
#include "core/read/model.h"
#include "core/read/translation_pages.h"
#include "core/utils/thai_text.h"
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

// The Satipaṭṭhāna sutta (MN 10): the source puts its heading after the anchor T1.0102 of the
// Majjhima's first book and before T1.0103, so its node opens page 102 of Siam Rath volume 12.
TEST_F(FullCorpusRead, TheSatipatthanaSuttaOpensThePageOfItsAnchors) {
    auto contents = EditionContents("pali");
    const ContentsEntry* found = nullptr;
    for (const auto& e : contents->Entries())
        if (e.volume == 12 && e.title == "๑๐. มหาสติปฏฺฐานสุตฺตํ") found = &e;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->page, 102);
    EXPECT_EQ(found->level, 5);
    // Its section "uddeso" is under it, and the page after names the sutta on the title line.
    const ContentsEntry* unit = contents->UnitAt(12, 104);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->title, "๑๐. มหาสติปฏฺฐานสุตฺตํ");
}

// A page of the Roman-script edition reads beside the pivot's translation, at the pivot's page of
// the passage the page begins with: a page of the Majjhima that begins with a sutta
// leads to the pivot's first page of that sutta (where its English begins). The commentaries and
// the Thai editions reach none.
TEST_F(FullCorpusRead, ARomanScriptPageReachesThePivotsTranslationOfItsPassage) {
    const Edition& english = EditionOf("english");
    if (!std::filesystem::exists(Cat().DatabasePath(english.layout.file))) GTEST_SKIP() << "no translations";
    auto reaching = TranslationsReaching("romanct");
    EXPECT_NE(std::find(reaching.begin(), reaching.end(), &english), reaching.end());
    for (const char* code : {"attha", "tikaroman", "thai", "english"})
        EXPECT_TRUE(TranslationsReaching(code).empty()) << code;
    auto suttas = [](const std::string& code, int volume) {
        std::vector<const ContentsEntry*> found;
        for (const auto& e : EditionContents(code)->Entries())
            if (e.volume == volume && e.level == 5) found.push_back(&e);
        return found;
    };
    Model romanModel("romanct"), paliModel("pali");
    int checked = 0;
    for (auto [romanVolume, pivotVolume] : {std::pair{9, 12}, {10, 13}, {11, 14}}) {
        const auto roman = suttas("romanct", romanVolume), pivot = suttas("pali", pivotVolume);
        ASSERT_EQ(roman.size(), pivot.size()) << romanVolume;
        for (std::size_t i = 0; i < roman.size(); ++i) {
            const std::string text = romanModel.GetPage(romanVolume, roman[i]->page);
            if (text.find_first_not_of(" \n") != text.find(roman[i]->title)) continue;  // begins mid-page
            ++checked;
            EXPECT_EQ(TranslationPage(romanModel, english, romanVolume, roman[i]->page),
                      std::make_pair(pivotVolume, pivot[i]->page))
                << roman[i]->title << ", romanct " << romanVolume << "/" << roman[i]->page;
            EXPECT_EQ(TranslationPage(paliModel, english, pivotVolume, pivot[i]->page),
                      std::make_pair(pivotVolume, pivot[i]->page));
        }
    }
    EXPECT_GE(checked, 3);  // MN 10 among them: romanct 9/60, pali 12/102
}

// The sutta named for a page from its volume alone (result pages, the title line) is the one the
// whole tree gives, on every page of every edition with contents.
TEST_F(FullCorpusRead, ThePagesSuttaReadFromItsVolumeIsTheWholeTreesOnEveryPage) {
    int editions = 0;
    for (const auto& code : AllEditionCodes()) {
        auto contents = EditionContents(code);
        if (contents->Empty()) continue;
        ++editions;
        // Every page from before each volume's first heading to past its last one.
        std::map<int, int> lastPage;
        for (const auto& e : contents->Entries()) lastPage[e.volume] = std::max(lastPage[e.volume], e.page);
        int named = 0, wrong = 0;
        for (const auto& [volume, last] : lastPage)
            for (int page = 0; page <= last + 3; ++page) {
                const ContentsEntry* whole = contents->UnitAt(volume, page);
                const auto alone = EditionUnitTitle(code, volume, page);
                named += alone.has_value();
                if ((whole ? std::optional(whole->title) : std::nullopt) != alone && wrong++ < 3)
                    ADD_FAILURE() << code << " " << volume << "/" << page << ": \"" << alone.value_or("(none)")
                                  << "\" for \"" << (whole ? whole->title : "(none)") << "\"";
            }
        EXPECT_GT(named, 100) << code;
        EXPECT_EQ(wrong, 0) << code;
    }
    EXPECT_GE(editions, 12);
    EXPECT_FALSE(EditionUnitTitle("nosuch", 1, 1).has_value());
}

// In every edition with contents, a sample of the nodes (every 97th heading) opens a page that
// shows the heading's title: a node a page early or late, or in the wrong volume, fails here.
TEST_F(FullCorpusRead, EveryEditionsNodesOpenThePageShowingTheirHeading) {
    int editions = 0;
    for (const auto& code : AllEditionCodes()) {
        auto contents = EditionContents(code);
        if (contents->Empty()) continue;
        ++editions;
        read::Model model(code);
        int checked = 0, missed = 0;
        const auto& entries = contents->Entries();
        for (std::size_t i = 0; i < entries.size(); i += 97) {
            const auto& e = entries[i];
            std::string page = ToStandardLetters(model.GetPage(e.volume, e.page));
            ++checked;
            if (page.find(e.title) == std::string::npos && missed++ < 3)
                ADD_FAILURE() << code << " " << e.volume << "/" << e.page << ": no \"" << e.title << "\"";
        }
        EXPECT_GT(checked, 10) << code;
        EXPECT_EQ(missed, 0) << code << " of " << checked;
    }
    // The Pali editions in either script, the Thai translations mapped to them, the script pair.
    EXPECT_GE(editions, 12);
}

}  // namespace
}  // namespace pv
