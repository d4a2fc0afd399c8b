#include "catalogue/database_layouts.h"

#include <algorithm>
#include <stdexcept>

#include "catalogue/constants.h"

namespace pv {

namespace {
bool IsIntegerColumn(const std::string& name) {
    return name == "_id" || name == "volume" || name == "page" || name == "book";
}
}  // namespace

std::string DatabaseLayout::CreateSql() const {
    std::string sql = std::string("CREATE TABLE ") + table + " (";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i) sql += ", ";
        sql += columns[i] + (columns[i] == "_id"       ? " INTEGER PRIMARY KEY"
                             : IsIntegerColumn(columns[i]) ? " INTEGER"
                                                           : " TEXT");
    }
    sql += ");";
    // Pages are looked up by volume and page: an index keeps that from scanning the table.
    if (volumeColumn)
        sql += std::string("CREATE INDEX ") + table + "_" + volumeColumn + "_page ON " + table + " (" +
               volumeColumn + ", page);";
    return sql + extraSql;
}

int DatabaseLayout::Position(const std::string& column) const {
    auto it = std::find(columns.begin(), columns.end(), column);
    return it == columns.end() ? -1 : int(it - columns.begin());
}

const std::vector<DatabaseLayout>& DatabaseLayouts() {
    static const std::vector<DatabaseLayout> layouts = {
        {"thai", THAI_ROYAL_DB, "main", {"volume", "page", "items", "content"}, "volume", ""},
        {"pali", PALI_SIAM_DB, "main", {"_id", "volume", "page", "items", "content"}, "volume", ""},
        {"palinew", PALI_SIAM_NEW_DB, "main",
         {"_id", "volume", "page", "items", "content", "display", "buddhawaj", "footer"}, "volume", ""},
        {"thaidv", THAI_DORVAN_DB, "main",
         {"_id", "volume", "page", "items", "content", "buddhawaj", "display"}, "volume", ""},
        {"thaimm", THAI_MAHAMAKUT_DB, "main", {"volume", "volume_orig", "page", "items", "content"},
         "volume", ""},
        {"thaimc", THAI_MAHACHULA_DB, "main",
         {"_id", "volume", "page", "items", "header", "footer", "display", "content"}, "volume", ""},
        {"thaimc2", THAI_MAHACHULA2_DB, "main",
         {"_id", "volume", "page", "items", "content", "display", "buddhawaj", "footer"}, "volume", ""},
        {"thaims", THAI_SUPREME_DB, "main",
         {"_id", "volume", "page", "items", "content", "display", "buddhawaj", "footer"}, "volume", ""},
        {"palimc", PALI_MAHACHULA_DB, "main",
         {"_id", "volume", "page", "items", "content", "footer", "display"}, "volume", ""},
        {"thaipb", THAI_POCKET_BOOK_DB, "main",
         {"_id", "volume", "page", "content", "buddhawaj", "display"}, "volume", ""},
        {"thaivn", THAI_VINAYA_DB, "main", {"_id", "volume", "page", "content", "buddhawaj", "display"},
         "volume", ""},
        {"thaibt", THAI_FIVE_BOOKS_DB, "speech", {"book", "page", "label", "content"}, "book", ""},
        {"romanct", ROMAN_SCRIPT_DB, "main", {"_id", "volume", "page", "items", "content"}, "volume", ""},
        {"thaict", THAI_SCRIPT_DB, "main", {"_id", "volume", "page", "items", "content"}, "volume", ""},
        {"p2t_dict", PALI_DICT_DB, "p2t",
         {"_id", "headword", "thai", "word_type", "link", "number", "ending", "category",
          "pronunciation", "explanation", "roman", "english", "source"},
         nullptr, "CREATE INDEX p2t_headword ON p2t (headword);"},
        {"thaidict", THAI_DICT_DB, "thai", {"_id", "head", "translation"}, nullptr, ""},
        {"pali-english", ENGLISH_DICT_DB, "english", {"_id", "head", "translation"}, nullptr,
         "CREATE INDEX english_head ON english (head);"},
    };
    return layouts;
}

const DatabaseLayout& LayoutOf(const std::string& codeOrFile) {
    for (const auto& layout : DatabaseLayouts())
        if (codeOrFile == layout.code || codeOrFile == layout.file) return layout;
    throw std::out_of_range("no database layout for " + codeOrFile);
}

}  // namespace pv
