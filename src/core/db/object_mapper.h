// A small object mapper for the entity tables of the user databases: each entity names its
// table and columns; the tables are created when a database lacks them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pv::db {

struct EntityColumn {
    std::string name;
    std::string type;  // "text", "INTEGER", "VARCHAR(200)", "TEXT" (long text)
    bool required = false;
};

struct Entity {
    std::string table;
    std::vector<EntityColumn> columns;  // after the identity column `id`

    std::string CreateSql() const;
};

// Opens (creating when missing) the database and creates every entity table it lacks.
void CreateMissingTables(const std::filesystem::path& database, const std::vector<Entity>& entities);

}  // namespace pv::db
