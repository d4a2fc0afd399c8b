// The workers' fast LIKE against SQLite's own: the same answer for single patterns and texts,
// and the same result pages, in the same order, for every form of the query language on the
// demo set and on a small fixture of Latin text.
#include <gtest/gtest.h>

#include <algorithm>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/catalogue/database_layouts.h"
#include "core/search/fast_like.h"
#include "core/search/search_job.h"
#include "demo_data.h"
#include "test_support.h"

namespace pv::search {
namespace {

using namespace std::string_literals;

// Texts with what LIKE treats specially: ASCII and other letters in both cases, wildcards as
// text, a NUL inside, malformed bytes after a Thai letter, U+FFFD and U+FFFE.
const std::vector<std::string> TEXTS = {
    "Dhamma and Vinaya",
    "the DHAMMA",
    "dhammā ĀNANDA ānanda",
    "50% of a_b",
    "5000 aXb",
    "",
    "ab\0dhamma"s,
    "ธมฺม นิพฺพาน",
    "\xE0\xB8\x98\x80 ธ",
    "bad \xFF\xFE byte",
    "\xEF\xBF\xBD and \xEF\xBF\xBE",
};

const std::vector<std::string> PATTERNS = {"%dhamma%",
                                           "%DHAMMA%",
                                           "%Dhamma and%",
                                           "%ānanda%",
                                           "%Ānanda%",
                                           "%ĀNANDA%",
                                           "%a%",
                                           "%ab%",
                                           "%%",
                                           "%",
                                           "",
                                           "%50%%",
                                           "%a_b%",
                                           "%a\\_b%",
                                           "dhamma%",
                                           "%dhamma",
                                           "%5%0%",
                                           "%ธ%",
                                           "%ธมฺม%",
                                           "%ฺม น%",
                                           "%ธม%",
                                           "%\xEF\xBF\xBD%",
                                           "%\xEF\xBF\xBE%",
                                           "%\xFF%",
                                           "%\x80 ธ%",
                                           "%vinaya%",
                                           "%INAYA%"};

TEST(FastLike, AnswersAsSqliteLike) {
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE);
    SQLite::Statement like(db, "SELECT ?2 LIKE ?1");
    int matches = 0;
    for (const auto& pattern : PATTERNS)
        for (const auto& text : TEXTS) {
            like.reset();
            like.bind(1, pattern);
            like.bind(2, text);
            ASSERT_TRUE(like.executeStep());
            bool expected = like.getColumn(0).getInt() != 0;
            matches += expected;
            EXPECT_EQ(LikeMatches(pattern, text), expected) << "pattern " << pattern << " text " << text;
        }
    EXPECT_GT(matches, 40);  // the table has matches and misses of every kind
}

TEST(FastLike, FinderPicksAnyAnchorAndFolds) {
    // The anchor moves to the rarest byte of the first texts; every anchor finds the same place.
    for (const char* first : {"aaaaaaaaaa", "bbbbbbbbbb", "cccccccccc", "zzzzz"}) {
        TextFinder finder("abc", false);
        EXPECT_FALSE(finder.In(first));
        EXPECT_EQ(finder.Find("xxabxabcab"), 5u) << first;
        EXPECT_EQ(finder.Find("abcabc"), 0u) << first;
        EXPECT_EQ(finder.Find("ab"), std::string_view::npos) << first;
    }
    TextFinder folding("DhAmMa", true);
    EXPECT_EQ(folding.Find("the DHAMMA"), 4u);
    // Candidates of both cases of a letter anchor, in text order.
    EXPECT_EQ(folding.Find("dhammx DHAMMA dhamma"), 7u);
    EXPECT_EQ(folding.Find("DHAMMx dHaMmA DHAMMA"), 7u);
    EXPECT_EQ(folding.Find("DHAMMx dhammx"), std::string_view::npos);
    EXPECT_FALSE(folding.In("dhammā"));  // ā is not a, whatever the case
}

using Pages = std::vector<std::pair<std::string, std::string>>;

Pages PagesOf(const std::vector<ResultRecord>& results) {
    Pages pages;
    for (const auto& r : results) pages.emplace_back(r.volume, r.page);
    return pages;
}

struct QueryCase {
    const char* keywords;
    std::vector<int> volumes;
    bool buddhawaj;
};

// Runs every query through both operators; returns the number of queries with results.
int ExpectSameResults(const std::vector<std::string>& codes, const std::vector<QueryCase>& cases) {
    int found = 0;
    for (const auto& code : codes)
        for (const auto& c : cases) {
            if (c.buddhawaj && LayoutOf(code).Position("buddhawaj") < 0) continue;
            auto worker = MakeSearchJob(code, c.keywords, c.volumes, {}, c.buddhawaj);
            auto plain = worker->Run(LikeOperator::Sqlite);
            auto fast = worker->Run(LikeOperator::Fast);
            EXPECT_EQ(PagesOf(fast), PagesOf(plain)) << code << " «" << c.keywords << "»";
            if (!plain.empty() && fast.size() == plain.size()) {
                EXPECT_EQ(fast.front().content, plain.front().content) << code << " «" << c.keywords << "»";
            }
            found += !plain.empty();
        }
    return found;
}

TEST(FastLike, WorkersGiveThePlainStatementsPagesOnTheDemoSet) {
    test::UseCatalogue(test::DemoRoot());
    const std::vector<QueryCase> cases = {
        {"ธมฺม", {}, false},
        {"ธมฺม", {0, 2}, false},
        {"ธมฺม ~พุทฺธ", {}, false},
        {"ธมฺม|พุทฺธ ภิกฺขุ", {}, false},
        {"ธมฺม|พุทฺธ|", {8, 9}, false},
        {"สีล+สมาธิ", {}, false},
        {"ธมฺม+", {}, false},
        {"|", {}, false},
        {"|", {33}, false},
        {"~", {}, false},
        {"~ธมฺม", {}, false},
        {"ธ", {}, false},
        {"ธม", {}, false},
        {"ม", {9}, false},
        {"๑", {}, false},
        {"1", {}, false},
        {"dhamma", {}, false},
        {"DHAMMA ~Buddha", {}, false},
        {"Dh", {}, false},
        {"ā", {}, false},
        {"Ā", {}, false},
        {"nibbāna|NIBBĀNA", {}, false},
        {"(sī.)", {}, false},
        {"50%", {}, false},
        {"%", {}, false},
        {"_", {}, false},
        {"ธ_ม", {}, false},
        {"dh%ma", {}, false},
        {"s_la", {}, false},
        {"“", {}, false},
        {"ธมฺม", {}, true},
        {"~ธมฺม", {}, true},
        {"v:1,3-4 ธรรม", {}, false},
        {"ธรรม v:2-3", {}, false},
        {"v:x ธ", {}, false},
    };
    int found = ExpectSameResults({"thai", "pali", "palinew", "thaidv", "thaimm", "thaimc", "thaimc2", "thaims",
                                   "palimc", "thaipb", "thaivn", "thaibt", "romanct"},
                                  cases);
    EXPECT_GT(found, 100);
}

TEST(FastLike, WorkersGiveThePlainStatementsPagesOnLatinText) {
    test::TempDir root;
    std::filesystem::create_directories(root / "resources");
    const DatabaseLayout& layout = LayoutOf("romanct");
    {
        SQLite::Database db((root / "resources" / layout.file).string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(layout.CreateSql());
        SQLite::Statement insert(db, "INSERT INTO main (volume, page, items, content) VALUES (?, ?, '', ?)");
        int page = 0;
        // Stored out of page order: results keep the table's order.
        for (int i : {3, 1, 4, 0, 10, 2, 7, 9, 5, 8, 6}) {
            insert.reset();
            insert.bind(1, 1 + i % 2);
            insert.bind(2, ++page);
            insert.bind(3, TEXTS[std::size_t(i)]);
            insert.exec();
        }
        db.exec("INSERT INTO main (volume, page, items, content) VALUES (1, 99, '', NULL)");
        db.exec("INSERT INTO main (volume, page, items, content) VALUES (2, 98, '', CAST('dhamma' AS BLOB))");
    }
    test::UseCatalogue(root.Path());
    const std::vector<QueryCase> cases = {
        {"dhamma", {}, false},
        {"DHAMMA", {1}, false},
        {"Dhamma+and", {}, false},
        {"~dhamma", {}, false},
        {"ānanda", {}, false},
        {"ĀNANDA|vinaya", {}, false},
        {"Ānanda", {}, false},
        {"a", {}, false},
        {"ab", {}, false},
        {"|", {}, false},
        {"~", {}, false},
        {"50%", {}, false},
        {"a_b", {}, false},
        {"%", {0, 1}, false},
        {"ธ", {}, false},
        {"ธม", {}, false},
        {"\xEF\xBF\xBD", {}, false},
    };
    EXPECT_GT(ExpectSameResults({"romanct"}, cases), 10);
    // A few answers spelt out: the comparison above cannot pass by both sides being wrong alike.
    auto pagesOf = [](const char* keywords) {
        return PagesOf(MakeSearchJob("romanct", keywords, {}, {}, false)->Run());
    };
    EXPECT_EQ(pagesOf("DHAMMA"), (Pages{{"2", "2"}, {"1", "4"}}));  // not dhammā, nor after a NUL
    EXPECT_EQ(pagesOf("a_b"), (Pages{{"2", "1"}, {"1", "3"}}));
    auto without = pagesOf("~dhamma");
    EXPECT_GE(without.size(), 9u);
    EXPECT_EQ(std::count(without.begin(), without.end(), std::make_pair("1"s, "99"s)), 0);  // NULL text: no test holds
}

TEST(FastLike, APerUserPatchedCopyIsTheDatabaseSearched) {
    // The copy that the patcher brought up to date replaces the shipped file, for both operators.
    test::TempDir root;
    std::filesystem::create_directories(root / "resources");
    std::filesystem::copy_file(test::DemoRoot() / "resources" / "pali.sqlite", root / "resources" / "pali.sqlite");
    const Catalogue& cat = test::UseCatalogue(root.Path());
    std::filesystem::create_directories(test::UserPaths().userDbDir);
    std::filesystem::copy_file(cat.resourcesDir / "pali.sqlite", test::UserPaths().userDbDir / "pali.sqlite");
    {
        SQLite::Database db((test::UserPaths().userDbDir / "pali.sqlite").string(), SQLite::OPEN_READWRITE);
        db.exec("UPDATE main SET content = content || ' ปจฺจตฺตํ' WHERE volume = 1 AND page = 2");
    }
    for (auto like : {LikeOperator::Fast, LikeOperator::Sqlite}) {
        EXPECT_EQ(PagesOf(MakeSearchJob("pali", "ปจฺจตฺตํ", {}, {}, false)->Run(like)), (Pages{{"1", "2"}}));
        EXPECT_EQ(PagesOf(MakeSearchJob("pali", "~ปจฺจตฺตํ", {0}, {}, false)->Run(like)).size() + 1,
                  PagesOf(MakeSearchJob("pali", "|", {0}, {}, false)->Run(like)).size());
    }
}

}  // namespace
}  // namespace pv::search
