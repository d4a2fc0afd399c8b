// Table layouts of the shipped edition and dictionary databases: the column order is part of
// each format (rows are read by position). The data builder creates tables from these, the data
// check compares against them, and the page engines read by these positions.
#pragma once

#include <string>
#include <vector>

namespace pv {

struct DatabaseLayout {
    const char* code;  // edition code, or the dictionary's base name
    const char* file;  // database file in resourcesDir
    const char* table;
    std::vector<std::string> columns;
    const char* volumeColumn = nullptr;  // nullptr for dictionaries
    const char* extraSql = "";           // indexes created with the table, or ""

    std::string CreateSql() const;
    // Column position by name; -1 when the layout has none.
    int Position(const std::string& column) const;
};

// The editions (in the order of the edition table), then the three dictionaries.
const std::vector<DatabaseLayout>& DatabaseLayouts();
// The layout of an edition code or dictionary file; throws std::out_of_range when unknown.
const DatabaseLayout& LayoutOf(const std::string& codeOrFile);

}  // namespace pv
