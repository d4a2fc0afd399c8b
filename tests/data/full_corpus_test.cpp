// The full data set from the source texts; skipped where the corpus is not on the machine.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "catalogue/resource_tables.h"
#include "check.h"
#include "corpus.h"
#include "dictionaries.h"
#include "editions.h"
#include "test_support.h"

namespace pv::data {
namespace {

TEST(FullCorpus, BuildsASoundDataSet) {
    std::filesystem::path corpusDir = POTHIVAN_CORPUS_DIR;
    if (!std::filesystem::is_directory(corpusDir / "cst-velthuis"))
        GTEST_SKIP() << "no corpus at " << corpusDir;
    test::TempDir out;
    auto report = WriteEditions(ReadCorpus(corpusDir), out.Path());
    EXPECT_GT(WriteDictionaries(corpusDir, out.Path()), 10000);
    EXPECT_EQ(CheckDataFolder(out.Path()), std::vector<std::string>{});

    EXPECT_EQ(report.volumes["pali"], 45);
    EXPECT_GT(report.pages["pali"], 20000);
    EXPECT_LT(report.pages["pali"], 23000);
    EXPECT_EQ(report.volumes["romanct"], 61);
    EXPECT_EQ(report.volumes["thaimm"], 91);
    EXPECT_EQ(report.volumes["thaidv"], 33);
    EXPECT_EQ(report.volumes["thaipb"], 20);
    EXPECT_EQ(report.volumes["thaivn"], 11);

    SQLite::Database pali((out / "pali.sqlite").string());
    SQLite::Statement first(pali, "SELECT items, content FROM main WHERE volume='01' AND page='0001'");
    ASSERT_TRUE(first.executeStep());
    EXPECT_TRUE(std::string(first.getColumn(0).getString()).starts_with("1"));
    EXPECT_NE(first.getColumn(1).getString().find("ปาราชิกปาฬิ"), std::string::npos);
    EXPECT_NE(first.getColumn(1).getString().find("เวรญฺชายํ"), std::string::npos);

    auto tables = ResourceTables::Load(out.Path());
    auto pages = tables.ItemPages("pali", 1, 1, 1);
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.front(), 1);
    // Volume 25 gathers five books, each numbering its paragraphs anew.
    auto [b, e] = tables.BOOK_ITEMS.at("pali").Range(PackKey(25, 5), PackKey(25, 6));
    EXPECT_GT(e, b);
}

}  // namespace
}  // namespace pv::data
