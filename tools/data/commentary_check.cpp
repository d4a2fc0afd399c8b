/*
 * Measures in the built databases how many root items each commentary volume explains through
 * exact links. CommentaryReaches gathers the distinct pivot items per volume and sub-volume and
 * sets them against the number of items the pivot's table holds for the same sub-volumes;
 * ReachLine prints one result.
 */
#include "commentary_check.h"

#include <cstdio>
#include <map>
#include <set>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/catalogue/editions.h"
#include "core/catalogue/resource_tables.h"
#include "core/catalogue/table_file.h"

namespace pv::data {

namespace fs = std::filesystem;

std::vector<CommentaryReach> CommentaryReaches(const fs::path& dir) {
    std::vector<CommentaryReach> out;
    std::optional<ResourceTables> tables;
    const IntKeyTable* pivot = nullptr;
    for (const auto& edition : Editions()) {
        if (!edition.commentaryLevel || !fs::exists(dir / edition.layout.file)) continue;
        // Loaded at the first commentary edition found and reused for the later ones. The pointer
        // leads into `tables`, which therefore lives outside the loop.
        if (!pivot) {
            tables = ResourceTables::OpenOnFirstUse(dir);
            auto it = tables->BookItems().find(edition.commentaryOf);
            if (it == tables->BookItems().end()) it = tables->BookItems().find("pali");
            if (it == tables->BookItems().end()) return out;
            pivot = &it->second;
        }
        SQLite::Database db((dir / edition.layout.file).string(), SQLite::OPEN_READONLY);
        // Filled from the names first, so a volume without exact links still gets a line, with
        // zero counts.
        std::map<int, CommentaryReach> volumes;
        SQLite::Statement names(db, "SELECT volume, name FROM volume_name ORDER BY volume");
        while (names.executeStep())
            volumes[names.getColumn(0).getInt()] = {edition.Code(), names.getColumn(1).getString(),
                                                    names.getColumn(0).getInt()};
        // Per volume: the pivot items its exact links reach, by sub-volume.
        std::map<int, std::map<std::pair<int, int>, std::set<int>>> reached;
        // Links that only fall back to a preceding item are not exact and do not count as reached.
        SQLite::Statement links(db,
                                "SELECT DISTINCT volume, pivot_volume, pivot_sub, pivot_item FROM paragraph "
                                "WHERE exact = 1 AND pivot_volume > 0");
        while (links.executeStep())
            reached[links.getColumn(0).getInt()][{links.getColumn(1).getInt(), links.getColumn(2).getInt()}].insert(
                links.getColumn(3).getInt());
        for (auto& [volume, reach] : volumes) {
            for (const auto& [sub, items] : reached[volume]) {
                if (items.size() < 3) continue;  // a stray number, not the book's own numbering
                // The range runs from this sub-volume's first key up to the next one's: for volume
                // 12, sub 1, from (12, 1) to (12, 2). Its length is the number of root items.
                auto [b, e] = pivot->Range(PackKey(std::uint32_t(sub.first), std::uint32_t(sub.second)),
                                           PackKey(std::uint32_t(sub.first), std::uint32_t(sub.second) + 1));
                reach.rootItems += int(e - b);
                reach.reached += int(items.size());
            }
            out.push_back(reach);
        }
    }
    return out;
}

std::string ReachLine(const CommentaryReach& reach) {
    // The dash stays when there are no root items to divide by.
    char share[32] = "-";
    if (reach.rootItems > 0) std::snprintf(share, sizeof share, "%.1f %%", 100.0 * reach.reached / reach.rootItems);
    return reach.code + " " + std::to_string(reach.volume) + " " + reach.book + ": " + std::to_string(reach.reached) +
           " of " + std::to_string(reach.rootItems) + " root items (" + share + ")";
}

}  // namespace pv::data
