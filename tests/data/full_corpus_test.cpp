// The full data set from the source texts; skipped where the corpus is not on the machine.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include <cstdlib>

#include "check.h"
#include "core/catalogue/resource_tables.h"
#include "core/utils/pali_script.h"
#include "corpus.h"
#include "dictionaries.h"
#include "editions.h"
#include "loose_indexes.h"
#include "test_support.h"

namespace pv::data {
namespace {

int CountOf(const std::filesystem::path& database, const std::string& sql) {
    SQLite::Database db(database.string());
    return db.execAndGet(sql).getInt();
}

// The full set is built once per test run: the data folder the test script prepared from the
// corpus (POTHIVAN_FULL_DATA_DIR) is checked when there is one; otherwise it is built here.
TEST(FullCorpus, BuildsASoundDataSet) {
    std::filesystem::path corpusDir = POTHIVAN_CORPUS_DIR;
    if (!std::filesystem::is_directory(corpusDir / "cst-velthuis")) GTEST_SKIP() << "no corpus at " << corpusDir;
    test::TempDir built;
    std::filesystem::path out = built.Path();
    if (const char* prepared = std::getenv("POTHIVAN_FULL_DATA_DIR"); prepared && *prepared) {
        out = prepared;
    } else {
        WriteEditions(ReadCorpus(corpusDir), out);
        WriteLooseIndexes(out);
        WriteDictionaries(corpusDir, out);
    }
    EXPECT_GT(CountOf(out / "p2t_dict.sqlite", "SELECT COUNT(*) FROM p2t") +
                  CountOf(out / "thaidict.sqlite", "SELECT COUNT(*) FROM thai") +
                  CountOf(out / "pali-english.sqlite", "SELECT COUNT(*) FROM english"),
              10000);
    EXPECT_EQ(CheckDataFolder(out), std::vector<std::string>{});

    auto volumes = [&](const std::string& code) {
        return CountOf(out / (code + ".sqlite"), "SELECT COUNT(DISTINCT volume) FROM main");
    };
    int paliPages = CountOf(out / "pali.sqlite", "SELECT COUNT(*) FROM main");
    EXPECT_EQ(volumes("pali"), 45);
    EXPECT_GT(paliPages, 20000);
    EXPECT_LT(paliPages, 23000);
    EXPECT_EQ(volumes("romanct"), 61);
    EXPECT_EQ(volumes("thaimm"), 91);
    EXPECT_EQ(volumes("thaidv"), 33);
    EXPECT_EQ(volumes("thaipb"), 20);
    EXPECT_EQ(volumes("thaivn"), 11);

    SQLite::Database pali((out / "pali.sqlite").string());
    SQLite::Statement first(pali, "SELECT items, content FROM main WHERE volume='01' AND page='0001'");
    ASSERT_TRUE(first.executeStep());
    EXPECT_TRUE(std::string(first.getColumn(0).getString()).starts_with("1"));
    EXPECT_NE(first.getColumn(1).getString().find("ปาราชิกปาฬิ"), std::string::npos);
    EXPECT_NE(first.getColumn(1).getString().find("เวรญฺชายํ"), std::string::npos);

    auto tables = ResourceTables::Load(out);
    auto pages = tables.ItemPages("pali", 1, 1, 1);
    ASSERT_FALSE(pages.empty());
    EXPECT_EQ(pages.front(), 1);
    // Volume 25 gathers five books, each numbering its paragraphs anew.
    auto [b, e] = tables.bookItems.at("pali").Range(PackKey(25, 5), PackKey(25, 6));
    EXPECT_GT(e, b);
}

// Every page of the Thai-script Pali edition reads back to the same text through its romanised
// form, and that romanised form through the Thai script.
TEST(FullCorpus, PaliEditionConvertsBothWays) {
    const char* prepared = std::getenv("POTHIVAN_FULL_DATA_DIR");
    if (!prepared || !*prepared) GTEST_SKIP() << "no prepared full data set (POTHIVAN_FULL_DATA_DIR)";
    SQLite::Database pali((std::filesystem::path(prepared) / "pali.sqlite").string());
    SQLite::Statement pages(pali, "SELECT volume, page, content FROM main");
    int count = 0, wrong = 0;
    while (pages.executeStep()) {
        ++count;
        const std::string thai = pages.getColumn(2).getString();
        const std::string roman = ThaiToRoman(thai);
        if (RomanToThai(roman) != thai || ThaiToRoman(RomanToThai(roman)) != roman || HasThaiScript(roman)) {
            if (++wrong <= 3)
                ADD_FAILURE() << "volume " << pages.getColumn(0).getString() << " page "
                              << pages.getColumn(1).getString() << " does not convert back";
        }
    }
    EXPECT_GT(count, 20000);
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace pv::data
