// A search cut into parts read at once: the parts put one after another give the statement's own
// rows in its own order, and only the two plans that allow it are cut. The table's rows are
// stored out of volume order, so that a wrong cut shows as a wrong order.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/search/split_scan.h"
#include "test_support.h"

namespace pv::search {
namespace {

// Builds an 11,250-row table whose rowid order differs from its volume order, then checks that
// reading it in parts changes nothing. Each cutting test first runs the whole statement through
// Rows, then runs it once per part and joins the lists in part order. The lists are compared
// unsorted, so a lost, repeated or misplaced row fails. Rowid ranges are tested on the table scan
// and volume runs on the index lookup, while ShapeOf tells which of the two a statement uses.
class SplitScan : public testing::Test {
protected:
    void SetUp() override {
        db_.exec("CREATE TABLE main (volume INTEGER, page INTEGER, items TEXT, content TEXT)");
        db_.exec("CREATE INDEX main_volume_page ON main (volume, page)");
        std::vector<std::pair<int, int>> pages;
        for (int volume = 1; volume <= 45; ++volume)
            for (int page = 1; page <= 250; ++page) pages.emplace_back(volume, page);
        // The fixed seed repeats the same shuffle on every run. Rowids follow insertion, so rowid
        // order is this shuffled order.
        std::shuffle(pages.begin(), pages.end(), std::mt19937(7));
        SQLite::Transaction transaction(db_);
        SQLite::Statement insert(db_, "INSERT INTO main VALUES (?, ?, '', ?)");
        for (auto [volume, page] : pages) {
            insert.bind(1, volume);
            insert.bind(2, page);
            // Rows whose volume times page divides by 3 hold ก: 250 in volume 3, 83 in volume 1,
            // 6,240 in all. Every volume therefore has matches.
            insert.bind(3, (volume * page) % 3 ? "เอวํ เม สุตํ" : "ธมฺม ก");
            insert.exec();
            // A stepped statement must be reset before it can be bound again.
            insert.reset();
        }
        transaction.commit();
    }

    // Returns the first column in the order SQLite steps the rows; sorting here would hide a wrong
    // cut.
    std::vector<long long> Rows(const std::string& sql, const std::vector<long long>& arguments = {}) {
        SQLite::Statement query(db_, sql);
        for (std::size_t i = 0; i < arguments.size(); ++i) query.bind(int(i) + 1, static_cast<int64_t>(arguments[i]));
        std::vector<long long> rows;
        while (query.executeStep()) rows.push_back(query.getColumn(0).getInt64());
        return rows;
    }

    // Takes volumes counted from 0 and writes them from 1 with two digits: {0, 9} gives '01' and
    // '10'. The column's INTEGER affinity turns '01' into 1 for the comparison. An empty list
    // would leave "()", which is not valid SQL.
    static std::string ByVolumes(const std::vector<int>& volumes) {
        std::string sql = "SELECT rowid FROM main WHERE content LIKE '%ก%' AND (";
        for (std::size_t i = 0; i < volumes.size(); ++i)
            sql += (i ? " OR " : "") + std::string("volume = '") + (volumes[i] < 9 ? "0" : "") +
                   std::to_string(volumes[i] + 1) + "'";
        return sql + ")";
    }

    test::TempDir dir_;
    // Declared after dir_, whose path it needs, and so closed before dir_ is destroyed.
    SQLite::Database db_{(dir_ / "scan.sqlite").string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE};
};

TEST_F(SplitScan, OnlyTheWholeTableScanAndTheVolumeIndexAreCut) {
    const std::pair<std::string, PlanShape> cases[] = {
        {"SELECT rowid FROM main WHERE content LIKE '%ก%'", PlanShape::WholeTable},
        {"SELECT rowid, typeof(content) FROM main WHERE 1", PlanShape::WholeTable},
        {"SELECT rowid FROM main WHERE 1", PlanShape::Other},  // the index alone: volume order
        {ByVolumes({0, 2}), PlanShape::ByVolume},
        {ByVolumes({0}), PlanShape::ByVolume},
        {"SELECT rowid FROM main WHERE content LIKE '%ก%' ORDER BY page", PlanShape::Other},
        {"SELECT rowid FROM main WHERE volume > 3", PlanShape::Other},
        {"SELECT a.rowid FROM main a, main b WHERE a.rowid = b.rowid", PlanShape::Other},
    };
    for (const auto& [sql, shape] : cases) EXPECT_EQ(ShapeOf(db_, sql, "main"), shape) << sql;
}

TEST_F(SplitScan, RowidRangesPutTogetherAreTheScan) {
    const std::string sql = "SELECT rowid FROM main WHERE content LIKE '%ก%'";
    const auto whole = Rows(sql);
    ASSERT_GT(whole.size(), 1000u);
    for (int parts : {2, 3, 4}) {
        const auto ranges = RowidRanges(db_, "main", parts);
        ASSERT_EQ(int(ranges.size()), parts);
        EXPECT_EQ(ranges.front().first, 1);
        EXPECT_EQ(ranges.back().last, 45 * 250);
        std::vector<long long> joined;
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            if (i) {
                // Both ends of a range are included, so the next must start one past the last: no
                // row is skipped or read twice.
                EXPECT_EQ(ranges[i].first, ranges[i - 1].last + 1);
            }
            auto rows = Rows(WithinRange(sql), {ranges[i].first, ranges[i].last});
            joined.insert(joined.end(), rows.begin(), rows.end());
        }
        EXPECT_EQ(joined, whole) << parts << " parts";
    }
    // A small table is not worth a second connection.
    db_.exec("DELETE FROM main WHERE rowid > 3000");
    // Rowids 1 to 3000 remain; no range or a single one both mean no cut.
    EXPECT_LE(RowidRanges(db_, "main", 4).size(), 1u);
}

TEST_F(SplitScan, VolumeRunsPutTogetherAreTheVolumeOrder) {
    std::vector<int> all(45);
    for (int i = 0; i < 45; ++i) all[std::size_t(i)] = i;
    for (const auto& volumes : {all, std::vector<int>{0, 2, 4, 30, 44}, std::vector<int>{7, 8}}) {
        const auto whole = Rows(ByVolumes(volumes));
        ASSERT_FALSE(whole.empty());
        for (int parts : {2, 4}) {
            const auto runs = VolumeRuns(volumes, parts);
            // A run needs at least one volume, so {7, 8} asked for in 4 parts gives 2 runs.
            ASSERT_EQ(runs.size(), std::min<std::size_t>(std::size_t(parts), volumes.size()));
            std::vector<long long> joined;
            for (const auto& run : runs) {
                // A run's own statement must keep the volume plan, even with one volume left, or
                // its rows could come back in another order.
                EXPECT_EQ(ShapeOf(db_, ByVolumes(run), "main"), PlanShape::ByVolume);
                auto rows = Rows(ByVolumes(run));
                joined.insert(joined.end(), rows.begin(), rows.end());
            }
            EXPECT_EQ(joined, whole) << volumes.size() << " volumes in " << parts << " parts";
        }
    }
    // Out of order or repeated, the parts would not come back in the statement's order.
    EXPECT_TRUE(VolumeRuns({3, 1}, 2).empty());
    EXPECT_TRUE(VolumeRuns({1, 1}, 2).empty());
}

}  // namespace
}  // namespace pv::search
