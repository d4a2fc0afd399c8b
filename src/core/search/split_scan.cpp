#include "core/search/split_scan.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace pv::search {

namespace {
// Below this many rows a second connection costs more than it saves.
constexpr std::int64_t MIN_ROWS_PER_PART = 2048;
constexpr std::string_view WHERE = " WHERE ";
}  // namespace

PlanShape ShapeOf(SQLite::Database& db, const std::string& sql, const std::string& table) {
    SQLite::Statement plan(db, "EXPLAIN QUERY PLAN " + sql);
    std::vector<std::string> steps;
    while (plan.executeStep()) steps.push_back(plan.getColumn(3).getString());
    if (steps.size() == 1 && steps[0] == "SCAN " + table) return PlanShape::WholeTable;
    // The volume terms as an IN list (sorted) or as an OR of index look-ups (in the terms' order,
    // which is ascending): either way one volume after another, each in the index's page order.
    const std::string byVolume = "SEARCH " + table + " USING INDEX " + table + "_volume_page (volume=?)";
    bool search = false;
    for (const auto& step : steps) {
        if (step == byVolume)
            search = true;
        else if (step != "MULTI-INDEX OR" && step.rfind("INDEX ", 0) != 0)
            return PlanShape::Other;
    }
    return search ? PlanShape::ByVolume : PlanShape::Other;
}

std::vector<RowidRange> RowidRanges(SQLite::Database& db, const std::string& table, int parts) {
    SQLite::Statement bounds(db, "SELECT min(rowid), max(rowid) FROM " + table);
    if (!bounds.executeStep() || bounds.getColumn(0).isNull()) return {};
    const std::int64_t first = bounds.getColumn(0).getInt64(), last = bounds.getColumn(1).getInt64();
    const std::int64_t span = last - first + 1;
    const std::int64_t count = std::min<std::int64_t>(parts, span / MIN_ROWS_PER_PART);
    std::vector<RowidRange> ranges;
    for (std::int64_t i = 0; i < count; ++i)
        ranges.push_back({first + span * i / count, i + 1 == count ? last : first + span * (i + 1) / count - 1});
    return ranges;
}

std::string WithinRange(const std::string& sql) {
    const auto where = sql.find(WHERE);
    if (where == std::string::npos) throw std::logic_error("no WHERE clause: " + sql);
    const auto conditions = where + WHERE.size();
    return sql.substr(0, conditions) + "(" + sql.substr(conditions) + ") AND rowid BETWEEN ? AND ?";
}

std::vector<std::vector<int>> VolumeRuns(const std::vector<int>& volumes, int parts) {
    // The statement compares the volume as text of two digits or more: ascending as numbers below
    // 99 is ascending as text too.
    for (std::size_t i = 0; i < volumes.size(); ++i)
        if (volumes[i] < 0 || volumes[i] >= 98 || (i && volumes[i] <= volumes[i - 1])) return {};
    const std::size_t count = std::min(volumes.size(), std::size_t(std::max(parts, 0)));
    std::vector<std::vector<int>> runs;
    for (std::size_t i = 0; i < count; ++i)
        runs.emplace_back(volumes.begin() + std::ptrdiff_t(volumes.size() * i / count),
                          volumes.begin() + std::ptrdiff_t(volumes.size() * (i + 1) / count));
    return runs;
}

bool WorthCutting(std::int64_t rows) { return rows >= 2 * MIN_ROWS_PER_PART; }

int ScanParts() { return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)); }

}  // namespace pv::search
