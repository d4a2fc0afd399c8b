/*
 * Walks the offered editions in order and describes each one whose database file exists and
 * answers a count of its volumes. An edition that fails one of these steps is skipped and the walk
 * goes on, so one bad database does not cost the caller the rest of the list.
 */
#include "core/search/edition_holdings.h"

#include <filesystem>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/editions.h"

namespace pv::search {

std::vector<EditionHoldings> HoldingsOfDataSet() {
    const Catalogue& cat = Cat();
    std::vector<EditionHoldings> holdings;
    for (std::size_t position = 0; position < cat.visibleLangs.size(); ++position) {
        const std::string code = cat.CodeOfLangPosition(int(position));
        const Edition* edition = FindEdition(code);
        if (!edition) continue;
        const std::filesystem::path file = cat.DatabasePath(edition->layout.file);
        // With an error code the check returns false on a file system error instead of throwing,
        // so such an edition is skipped like a missing one.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        EditionHoldings h{.code = code,
                          .name = cat.visibleLangs[position],
                          .romanScript = edition->romanScript,
                          .paliText = edition->paliText,
                          .standIn = cat.IsStandIn(code),
                          .english = !edition->paliText && edition->language && std::string(edition->language) == "en"};
        try {
            // Read-only, so that listing the editions can neither create nor change a database.
            SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
            // The volume index answers this without reading a page.
            SQLite::Statement count(db, std::string("SELECT COUNT(DISTINCT ") + edition->layout.volumeColumn +
                                            ") FROM " + edition->layout.table);
            // A COUNT without GROUP BY gives a row even for an empty table, so such an edition
            // stays in the list with 0 volumes.
            if (count.executeStep()) h.volumes = count.getColumn(0).getInt();
        } catch (const std::exception&) {
            continue;  // a damaged database is named where it is opened for reading
        }
        holdings.push_back(std::move(h));
    }
    return holdings;
}

}  // namespace pv::search
