// Opening the user's own databases (data.sqlite, note.sqlite, fav.sqlite), and the ones this run
// found unusable: a damaged, locked or newer-layout file is left as it is and the feature it
// serves stays off until the program ends, while everything else works.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

namespace pv::db {

// How long an open waits for another connection or process that holds the file's lock.
inline constexpr int USER_DB_BUSY_TIMEOUT_MS = 5000;

// What a user database serves.
enum class UserFeature { History, Notes, Bookmarks };

struct UnusableDatabase {
    std::filesystem::path file;
    UserFeature feature = UserFeature::History;
    std::string reason;
};

// The feature of a database that is unusable in this run: thrown instead of opening its file.
class FeatureOff : public std::runtime_error {
public:
    explicit FeatureOff(const UnusableDatabase& unusable);
};

// Remembers a file as unusable for the rest of this run.
void MarkUnusable(const UnusableDatabase& unusable);
// The record of `file`, when this run found it unusable.
std::optional<UnusableDatabase> FindUnusable(const std::filesystem::path& file);
std::vector<UnusableDatabase> UnusableDatabases();
// A new run begins (tests start the program more than once in one process).
void ForgetUnusable();

// Opens a user database with the busy timeout. Throws FeatureOff, without touching the file, when
// this run found it unusable.
SQLite::Database OpenUserDatabase(const std::filesystem::path& file, int flags);

// The user's name of a feature ("ประวัติการค้นหา", "บันทึกข้อความเพิ่มเติม", "ที่คั่นหน้า").
std::string FeatureName(UserFeature feature);
// Which file cannot be used, why, and what will not work in this run.
std::string DescribeUnusable(const UnusableDatabase& unusable);

}  // namespace pv::db
