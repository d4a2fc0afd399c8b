// Compact search records (the numbers of each page, its text read only for the result page
// shown) against the plain statement with every column: the same pages in the same order, the
// same numbers and page texts, and the same first result page byte for byte, for every form of
// the query language; on the demo set, and on the full data set when one is prepared.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/constants.h"
#include "core/search/edition_models.h"
#include "core/search/search_job.h"
#include "demo_data.h"
#include "test_support.h"

namespace pv::search {
namespace {

struct Query {
    const char* keywords;
    std::vector<int> volumes;  // indices of chosen volumes; empty: all
};

// A rare word, a common word, a single common letter, alternatives, "+" for a blank, an
// exclusion, chosen volumes and book ranges, in Thai script and in Roman letters.
const std::vector<Query> QUERIES = {
    {"อนิจฺจา", {}},    {"ธมฺม", {}},     {"ก", {}},         {"ธมฺม|นิพฺพาน", {}}, {"|", {}},      {"เอวํ+เม", {}},
    {"ธมฺม ~ภิกฺขุ", {}}, {"ธมฺม", {0, 2}}, {"v:1-3 ภิกฺขุ", {}}, {"v:2 |", {}},     {"dhamma", {}}, {"nibbāna|DHAMMA", {}},
    {"~dhamma", {}},
};

// Checks every query in every edition of `codes`; the page texts of the first and last
// `contents` records of each search are compared. Returns the searches with results.
int ExpectCompactLikePlain(const std::vector<std::string>& codes, std::size_t contents) {
    int found = 0;
    for (const auto& code : codes)
        for (const auto& q : QUERIES) {
            SCOPED_TRACE(code + " «" + q.keywords + "»");
            auto model = SearchModelCreator::CreateForCode({}, code, test::UserPaths());
            if (!model) {
                ADD_FAILURE() << "no search model";
                continue;
            }
            if (!q.volumes.empty()) {
                model->mode = MODE_CUSTOM;
                for (int v : q.volumes)
                    if (v < int(model->volumes.size())) model->selectedVolumes.push_back(v);
            }
            model->StartNewSearch(q.keywords);
            auto worker = model->MakeWorker(q.keywords, false);
            auto plain = worker->Run(LikeOperator::Sqlite, RecordContent::Whole);
            auto compact = worker->Run(LikeOperator::Fast, RecordContent::Compact);
            if (compact.size() != plain.size()) {
                ADD_FAILURE() << compact.size() << " compact results, " << plain.size() << " plain";
                continue;
            }
            for (std::size_t i = 0; i < plain.size(); ++i) {
                EXPECT_EQ(compact[i].volume, plain[i].volume) << i;
                EXPECT_EQ(compact[i].page, plain[i].page) << i;
                EXPECT_EQ(compact[i].items, plain[i].items) << i;
                EXPECT_TRUE(compact[i].content.empty());
            }
            std::vector<ResultRecord> sample;
            std::vector<std::string> expected;
            for (std::size_t i = 0; i < plain.size(); ++i)
                if (i < contents || i + contents >= plain.size()) {
                    sample.push_back(compact[i]);
                    expected.push_back(plain[i].content);
                }
            EXPECT_EQ(ContentsOf(sample), expected);
            if (plain.empty()) continue;
            ++found;
            // The first result page: summary with its section counts, entries and excerpts.
            model->results = std::move(plain);
            model->DisplayNow(1);
            std::string fromPlain = model->MakeHtmlResults(1);
            model->StartNewSearch(q.keywords);
            model->results = std::move(compact);
            model->DisplayNow(1);
            EXPECT_EQ(model->MakeHtmlResults(1), fromPlain);
        }
    return found;
}

TEST(CompactResults, GiveThePlainStatementsResultsOnTheDemoSet) {
    test::UseCatalogue(test::DemoRoot(), true);
    int found = ExpectCompactLikePlain({"thai", "pali", "palinew", "thaidv", "thaimm", "thaimc", "thaimc2", "thaims",
                                        "palimc", "thaipb", "thaivn", "thaibt", "romanct"},
                                       1000);
    EXPECT_GT(found, 40);
}

TEST(CompactResults, GiveThePlainStatementsResultsOnTheFullDataSet) {
    const char* prepared = std::getenv("POTHIVAN_FULL_DATA_DIR");
    if (!prepared || !*prepared) GTEST_SKIP() << "no prepared full data set (POTHIVAN_FULL_DATA_DIR)";
    test::TempDir root;
    std::filesystem::create_directory_symlink(std::filesystem::absolute(prepared), root / "resources");
    test::UseCatalogue(root.Path(), true);
    int found = ExpectCompactLikePlain({"pali", "thai", "thaimc", "thaipb", "thaibt", "romanct"}, 30);
    EXPECT_GT(found, 40);
}

// A page text that can no longer be read (the database went away after the search) gives an
// empty text, not an exception in the excerpt job.
TEST(CompactResults, UnreadablePageTextsAreEmpty) {
    ResultRecord gone;
    gone.source = std::make_shared<PageTextSource>(PageTextSource{"/nonexistent/pali.sqlite", "main"});
    gone.rowid = 1;
    ResultRecord kept;
    kept.content = "kept";
    EXPECT_EQ(ContentsOf({kept, gone, kept}), (std::vector<std::string>{"kept", "", "kept"}));
}

}  // namespace
}  // namespace pv::search
