// Publishing a corrected data set: compares the databases of two data folders and writes, for
// each changed database, the SQL script of one version step (rows deleted, inserted and changed,
// schema objects dropped and made, and the version bump, in one transaction) and the patch index
// that the program's patcher reads.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pv::data {

struct PublishedStep {
    std::string key;  // patch index key ("thai", "pali", ...)
    int from = 0;
    int to = 0;
    std::string script;    // file name in the output folder
    bool stamped = false;  // the new database's user_version was set to `to`
    long changes = 0;      // statements that change rows or schema
};

// The statements that turn the database `before` into `after` (same schema, same rows with the
// same row ids), without transaction or version. Throws std::runtime_error for virtual tables.
std::string DiffDatabases(const std::filesystem::path& before, const std::filesystem::path& after, long* changes);

// Publishes every database of `newDir` that differs from its namesake in `oldDir` into `outDir`
// (scripts and patches.toml, merged with an index already there). `baseUrl` (ending in "/")
// is where the scripts will be served. A new database whose version is not above the old one is
// stamped with the old version + 1 so that installations of the new data set are not patched
// again; one more than a single step above the old version is refused.
std::vector<PublishedStep> Publish(const std::filesystem::path& oldDir, const std::filesystem::path& newDir,
                                   const std::filesystem::path& outDir, const std::string& baseUrl);

}  // namespace pv::data
