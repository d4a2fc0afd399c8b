// Search and compare in the core: matching over small stand-in editions (items over two pages,
// exclusion mode, duplicate pairs, items without a position), the texts that start a comparison,
// and the history entry's rules of counts and total with its read cells.
#include <gtest/gtest.h>

#include <map>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/compare/compare_history.h"
#include "core/compare/matching.h"
#include "test_support.h"

namespace pv::compare {
namespace {

// Two editions in a table. First edition: page -> items; an item maps to the pivot item of the
// same number in pivot volume 1 (items >= 90 have no pivot position; items 80-89 have no place
// in the second edition). Second edition: pivot item -> first page; page -> (items, text).
struct FakeSource : PairSource {
    std::map<int, std::vector<int>> firstItems;
    std::map<int, int> itemPage;
    std::map<int, std::pair<std::vector<int>, std::string>> second;

    std::vector<int> FirstItems(int, int page) override { return firstItems[page]; }
    read::PivotPosition ToPivot(int, int, int item) override {
        if (item >= 90) return {};
        return {1, item, 1};
    }
    read::VolumeAndPage FromPivot(int, int item, int) override {
        if (item >= 80) return {};
        return {1, itemPage.at(item)};
    }
    std::vector<int> SecondItems(int, int page) override {
        auto it = second.find(page);
        return it == second.end() ? std::vector<int>{} : it->second.first;
    }
    std::string SecondPage(int, int page) override { return second.at(page).second; }
};

search::ResultRecord Record(const std::string& volume, const std::string& page) {
    search::ResultRecord record;
    record.volume = volume;
    record.page = page;
    return record;
}

std::vector<search::ResultRecord> Results(std::initializer_list<int> pages) {
    std::vector<search::ResultRecord> results;
    for (int page : pages) results.push_back(Record("1", std::to_string(page)));
    return results;
}

FakeSource Editions() {
    FakeSource s;
    // First edition: page 1 has items 1 and 2, page 2 items 2 (continued) and 3, page 3 items
    // 90 (no pivot) and 85 (no place in the second edition), page 4 item 4.
    s.firstItems = {{1, {1, 2}}, {2, {2, 3}}, {3, {90, 85}}, {4, {4}}};
    // Second edition: item 1 on page 10; item 2 runs over pages 11 and 12; item 3 on 12 and 13;
    // item 4 on page 14.
    s.itemPage = {{1, 10}, {2, 11}, {3, 12}, {4, 14}};
    s.second = {{10, {{1}, "ธมฺม ปฐม"}},
                {11, {{2}, "ธมฺม วินย"}},
                {12, {{2, 3}, "ธมฺม วินย ทุติย"}},
                {13, {{3}, "วินย ธมฺม"}},
                {14, {{4}, "อญฺญ"}}};
    return s;
}

TEST(Matching, PairsByCase) {
    using P = Pair;
    struct Case {
        const char* name;
        std::vector<search::ResultRecord> results;
        std::string second;
        std::vector<Pair> pairs;
    };
    const Case cases[] = {
        // Item 2 runs over pages 11 and 12, both with the text: a pair per page.
        {"item over two pages",
         Results({1, 2}),
         "ธมฺม",
         {P{1, 1, 1, 1, 10, 1}, P{1, 1, 2, 1, 11, 2}, P{1, 1, 2, 1, 12, 2}, P{1, 2, 2, 1, 11, 2}, P{1, 2, 2, 1, 12, 2},
          P{1, 2, 3, 1, 12, 3}, P{1, 2, 3, 1, 13, 3}}},
        {"a result seen again adds no pair twice",
         Results({1, 4, 1}),
         "ธมฺม",
         {P{1, 1, 1, 1, 10, 1}, P{1, 1, 2, 1, 11, 2}, P{1, 1, 2, 1, 12, 2}}},
        // Two words match only as typed, next to each other.
        {"two words as one piece",
         Results({1, 2}),
         "ธมฺม วินย",
         {P{1, 1, 2, 1, 11, 2}, P{1, 1, 2, 1, 12, 2}, P{1, 2, 2, 1, 11, 2}, P{1, 2, 2, 1, 12, 2},
          P{1, 2, 3, 1, 12, 3}}},
        // Exclusion: pages that lack the word, tildes removed from both ends.
        {"exclusion",
         Results({1, 2, 4}),
         "~ปฐม~",
         {P{1, 1, 2, 1, 11, 2}, P{1, 1, 2, 1, 12, 2}, P{1, 2, 2, 1, 11, 2}, P{1, 2, 2, 1, 12, 2}, P{1, 2, 3, 1, 12, 3},
          P{1, 2, 3, 1, 13, 3}, P{1, 4, 4, 1, 14, 4}}},
        {"exclusion of a word on every page", Results({1}), "~ธมฺม", {}},
        {"items without pivot or place give none", Results({3}), "~ไม่มี", {}},
        {"a record without numbers gives none", {Record("x", "1")}, "ธมฺม", {}},
    };
    for (const auto& c : cases) {
        FakeSource source = Editions();
        EXPECT_EQ(MatchPairs(c.results, c.second, source), c.pairs) << c.name;
        // Told in batches, as a window fills its grid: the same pairs in the same order.
        for (int perBatch : {1, 2, 100}) {
            FakeSource batched = Editions();
            std::vector<Pair> joined;
            int calls = 0, lastDone = 0;
            MatchPairsInBatches(c.results, c.second, batched, perBatch, [&](std::vector<Pair> added, int done, int) {
                ++calls;
                lastDone = done;
                joined.insert(joined.end(), added.begin(), added.end());
                return true;
            });
            EXPECT_EQ(joined, c.pairs) << c.name << " in batches of " << perBatch;
            EXPECT_EQ(lastDone, int(c.results.size())) << c.name;
            EXPECT_EQ(calls, (int(c.results.size()) + perBatch - 1) / perBatch) << c.name << " " << perBatch;
        }
    }
}

TEST(Matching, ABatchThatSaysStopEndsTheMatch) {
    FakeSource source = Editions();
    std::vector<int> dones;
    MatchPairsInBatches(Results({1, 2, 4}), "ธมฺม", source, 1, [&](std::vector<Pair> added, int done, int total) {
        EXPECT_EQ(total, 3);
        EXPECT_EQ(added.size(), 3u);
        dones.push_back(done);
        return false;
    });
    EXPECT_EQ(dones, std::vector<int>{1});
}

TEST(Matching, ProgressStopsTheMatch) {
    FakeSource source = Editions();
    int calls = 0;
    auto pairs = MatchPairs(Results({1, 2, 4}), "ธมฺม", source, [&](int done, int total) {
        EXPECT_EQ(total, 3);
        EXPECT_EQ(done, ++calls);
        return done < 1;  // stop after the first result
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(pairs, (std::vector<Pair>{{1, 1, 1, 1, 10, 1}, {1, 1, 2, 1, 11, 2}, {1, 1, 2, 1, 12, 2}}));
}

TEST(Matching, TextsThatStartAComparison) {
    struct Case {
        const char *first, *second;
        bool starts;
    } const cases[] = {
        {"ธมฺม", "วินย", true}, {" ธมฺม ", " ~วินย ", true}, {"", "วินย", false},    {"  ", "วินย", false},
        {"ธมฺม", "", false},   {"ธมฺม", "~", false},       {"ธมฺม", "~~ ", false}, {"ธมฺม", "~ ~", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CanCompare(TrimTexts(c.first, c.second)), c.starts) << c.first << "|" << c.second;
    EXPECT_EQ(TrimTexts(" ก ", "\t~ข\n").second, "~ข");
    EXPECT_EQ(CellText(12, 305, 7), "เล่มที่ ๑๒ หน้าที่ ๓๐๕ ข้อที่ ๗");
    EXPECT_EQ(CellText({Pair{1, 2, 3, 4, 5, 6}}, 0, 1), "เล่มที่ ๔ หน้าที่ ๕ ข้อที่ ๖");
    EXPECT_EQ(CellText({Pair{1, 2, 3, 4, 5, 6}}, 1, 0), "");
}

class CompareHistory : public ::testing::Test {
protected:
    test::TempDir dir_;
    CompareHistoryStore store_{(dir_ / "data.sqlite").string()};
    void SetUp() override { store_.CreateTables(); }
};

TEST_F(CompareHistory, EntryRulesOfCountsAndTotal) {
    const Texts texts{"ธมฺม", "~วินย"};
    // A new comparison creates its entry.
    auto [row, changed] = SaveHistoryEntry(store_, texts, "pali", "thai", 7, 20, 30);
    EXPECT_TRUE(changed);
    EXPECT_EQ(row.total, 7);
    EXPECT_EQ(row.count1, 20);
    // The same result again changes nothing.
    auto again = SaveHistoryEntry(store_, texts, "pali", "thai", 7, 21, 31);
    EXPECT_FALSE(again.second);
    EXPECT_EQ(again.first.id, row.id);
    // A changed total is kept; the counts stay as they were.
    auto total = SaveHistoryEntry(store_, texts, "pali", "thai", 9, 25, 35);
    EXPECT_TRUE(total.second);
    auto stored = store_.Find("ธมฺม", "~วินย", "pali", "thai");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->total, 9);
    EXPECT_EQ(stored->count1, 20);
    EXPECT_EQ(stored->count2, 30);
    // Another edition pair or text is another entry.
    EXPECT_NE(SaveHistoryEntry(store_, texts, "thai", "pali", 9, 1, 1).first.id, row.id);
    EXPECT_EQ(store_.List().size(), 2u);
    EXPECT_EQ(HistoryLine(store_.List()[0]), "ธมฺม(20):~วินย(30) | สยามรัฐ ๒๕๓๘:ฉบับหลวง (9)");
}

TEST_F(CompareHistory, RowsWithoutCountsGetThemOnce) {
    // A row written before the counts were kept.
    auto row = store_.Create("ก", "ข", "thai", "pali", 3, 0, 0);
    {
        SQLite::Database db((dir_ / "data.sqlite").string(), SQLite::OPEN_READWRITE);
        db.exec("UPDATE SearchAndCompareHistory SET count1 = NULL, count2 = NULL");
    }
    EXPECT_EQ(HistoryLine(*store_.Find("ก", "ข", "thai", "pali")), "ก(0):ข(0) | ฉบับหลวง:สยามรัฐ ๒๕๓๘ (3)");
    auto [entry, changed] = SaveHistoryEntry(store_, {"ก", "ข"}, "thai", "pali", 3, 4, 5);
    EXPECT_TRUE(changed);
    EXPECT_EQ(entry.id, row.id);
    auto stored = store_.Find("ก", "ข", "thai", "pali");
    EXPECT_EQ(stored->count1, 4);
    EXPECT_EQ(stored->count2, 5);
    EXPECT_FALSE(SaveHistoryEntry(store_, {"ก", "ข"}, "thai", "pali", 3, 6, 6).second);
}

TEST_F(CompareHistory, ReadCellsStoredOnceAndLeftByADeletedEntry) {
    auto row = store_.Create("ก", "ข", "thai", "pali", 3, 1, 1);
    EXPECT_TRUE(store_.AddReadCell(row.id, {2, 1}));
    EXPECT_FALSE(store_.AddReadCell(row.id, {2, 1}));
    EXPECT_TRUE(store_.AddReadCell(row.id, {2, 0}));
    EXPECT_EQ(store_.ReadCells(row.id), (std::vector<ReadCell>{{2, 1}, {2, 0}}));
    store_.Delete(row.id);
    EXPECT_FALSE(store_.Find("ก", "ข", "thai", "pali"));
    // The same comparison again is a new entry without read cells.
    auto again = SaveHistoryEntry(store_, {"ก", "ข"}, "thai", "pali", 3, 1, 1).first;
    EXPECT_NE(again.id, row.id);
    EXPECT_TRUE(store_.ReadCells(again.id).empty());
}

}  // namespace
}  // namespace pv::compare
