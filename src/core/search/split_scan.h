// A search of many pages, cut into parts that several connections read at once, gives the same
// rows in the same order when the parts are put one after another, for the two plans a search
// statement has when it reads much of its table:
// - a scan of the whole table, in rowid order: the parts are ranges of rowids;
// - the volume index, one volume after another in ascending order, each by page: the parts are
//   runs of the volumes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

namespace pv::search {

enum class PlanShape { Other, WholeTable, ByVolume };

// The plan of `sql` (a SELECT of `table`) as SQLite would run it.
PlanShape ShapeOf(SQLite::Database& db, const std::string& sql, const std::string& table);

struct RowidRange {
    std::int64_t first = 0, last = 0;  // inclusive
};

// At most `parts` ranges covering the rowids of `table` in order; one or none when the table is
// too small to be worth cutting.
std::vector<RowidRange> RowidRanges(SQLite::Database& db, const std::string& table, int parts);

// `sql` kept to one range: its WHERE clause in brackets, then "AND rowid BETWEEN ? AND ?", the two
// parameters after the statement's own.
std::string WithinRange(const std::string& sql);

// `volumes` (volume indexes, strictly ascending) cut into at most `parts` runs in order; none when
// they are not strictly ascending (the parts would not come back in the statement's order).
std::vector<std::vector<int>> VolumeRuns(const std::vector<int>& volumes, int parts);

// Whether a table of `rows` rows is worth reading on more than one connection.
bool WorthCutting(std::int64_t rows);

// How many readers a search of much of a table uses: the cores there are, at most four.
int ScanParts();

}  // namespace pv::search
