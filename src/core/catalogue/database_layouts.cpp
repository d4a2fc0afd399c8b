/*
 * Holds one list of table layouts, the editions' first and then three dictionaries, and writes the
 * SQL that creates such a table. The list is built on the first call of DatabaseLayouts() and
 * kept, so references from it and from LayoutOf stay valid. Column order matters: Position counts
 * columns from it.
 */
#include "core/catalogue/database_layouts.h"

#include <algorithm>
#include <stdexcept>

#include "core/catalogue/constants.h"
#include "core/catalogue/editions.h"

namespace pv {

namespace {
bool IsIntegerColumn(const std::string& name) {
    return name == "_id" || name == "volume" || name == "page" || name == "book";
}
}  // namespace

// The result can hold several statements in a row. For thaidict, with no volume column and no
// extra SQL, it is just "CREATE TABLE thai (_id INTEGER PRIMARY KEY, head TEXT, translation
// TEXT);".
std::string DatabaseLayout::CreateSql() const {
    std::string sql = std::string("CREATE TABLE ") + table + " (";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i) sql += ", ";
        // _id is tested first because IsIntegerColumn accepts it too and would leave out the
        // primary key.
        sql += columns[i] + (columns[i] == "_id"           ? " INTEGER PRIMARY KEY"
                             : IsIntegerColumn(columns[i]) ? " INTEGER"
                                                           : " TEXT");
    }
    sql += ");";
    // Pages are looked up by volume and page: an index keeps that from scanning the table.
    if (volumeColumn)
        sql += std::string("CREATE INDEX ") + table + "_" + volumeColumn + "_page ON " + table + " (" + volumeColumn +
               ", page);";
    return sql + extraSql;
}

int DatabaseLayout::Position(const std::string& column) const {
    auto it = std::find(columns.begin(), columns.end(), column);
    return it == columns.end() ? -1 : int(it - columns.begin());
}

const std::vector<DatabaseLayout>& DatabaseLayouts() {
    // The editions' layouts come from the edition table; the dictionaries follow.
    static const std::vector<DatabaseLayout> LAYOUTS = [] {
        std::vector<DatabaseLayout> all;
        for (const auto& edition : Editions()) all.push_back(edition.layout);
        all.push_back({"p2t_dict",
                       PALI_DICT_DB,
                       "p2t",
                       {"_id", "headword", "thai", "word_type", "link", "number", "ending", "category", "pronunciation",
                        "explanation", "roman", "english", "source"},
                       nullptr,
                       "CREATE INDEX p2t_headword ON p2t (headword);"});
        all.push_back({"thaidict", THAI_DICT_DB, "thai", {"_id", "head", "translation"}, nullptr, ""});
        all.push_back({"pali-english",
                       ENGLISH_DICT_DB,
                       "english",
                       {"_id", "head", "translation"},
                       nullptr,
                       "CREATE INDEX english_head ON english (head);"});
        return all;
    }();
    return LAYOUTS;
}

const DatabaseLayout& LayoutOf(const std::string& codeOrFile) {
    // The first match wins, with codes and file names sharing one search; an unknown name throws,
    // so callers get no empty layout to check for.
    for (const auto& layout : DatabaseLayouts())
        if (codeOrFile == layout.code || codeOrFile == layout.file) return layout;
    throw std::out_of_range("no database layout for " + codeOrFile);
}

}  // namespace pv
