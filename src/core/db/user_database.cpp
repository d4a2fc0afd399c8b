/*
 * Keeps one process-wide list of unusable database files and consults it before a user database is
 * opened. MarkUnusable fills the list, and OpenUserDatabase turns a hit into a FeatureOff whose
 * message comes from the stored record. A mutex guards the list, and paths are compared in a
 * normalised form, so that two spellings of one path meet the same record.
 */
#include "core/db/user_database.h"

#include <algorithm>
#include <mutex>

namespace pv::db {

namespace fs = std::filesystem;

namespace {
std::mutex mutex;
// Hands out the list itself, so callers hold the mutex for as long as they use the reference.
std::vector<UnusableDatabase>& Unusable() {
    static std::vector<UnusableDatabase> list;
    return list;
}

// With /a as the working directory, b/../c.sqlite and /a/c.sqlite give the same key. The rewriting
// is purely textual, so symbolic links are not followed; if no absolute path can be formed, the
// given one is normalised.
fs::path Key(const fs::path& file) {
    std::error_code ec;
    fs::path absolute = fs::absolute(file, ec);
    return (ec ? file : absolute).lexically_normal();
}
}  // namespace

FeatureOff::FeatureOff(const UnusableDatabase& unusable)
    : std::runtime_error(FeatureName(unusable.feature) + " ปิดอยู่ในครั้งนี้: ใช้ไฟล์ " + unusable.file.string() + " ไม่ได้ (" +
                         unusable.reason + ")") {}

void MarkUnusable(const UnusableDatabase& unusable) {
    std::lock_guard lock(mutex);
    auto& list = Unusable();
    fs::path key = Key(unusable.file);
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& u) { return Key(u.file) == key; });
    // The first record of a file stays; a later reason for the same file is dropped.
    if (it == list.end()) list.push_back(unusable);
}

std::optional<UnusableDatabase> FindUnusable(const fs::path& file) {
    std::lock_guard lock(mutex);
    const auto& list = Unusable();
    if (list.empty()) return std::nullopt;
    fs::path key = Key(file);
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& u) { return Key(u.file) == key; });
    if (it == list.end()) return std::nullopt;
    return *it;
}

std::vector<UnusableDatabase> UnusableDatabases() {
    std::lock_guard lock(mutex);
    return Unusable();
}

void ForgetUnusable() {
    std::lock_guard lock(mutex);
    Unusable().clear();
}

SQLite::Database OpenUserDatabase(const fs::path& file, int flags) {
    if (auto unusable = FindUnusable(file)) throw FeatureOff(*unusable);
    return SQLite::Database(file.string(), flags, USER_DB_BUSY_TIMEOUT_MS);
}

std::string FeatureName(UserFeature feature) {
    switch (feature) {
    case UserFeature::History:
        return "ประวัติการค้นหา";
    case UserFeature::Notes:
        return "บันทึกข้อความเพิ่มเติม";
    case UserFeature::Bookmarks:
        return "ที่คั่นหน้า";
    }
    return {};
}

std::string DescribeUnusable(const UnusableDatabase& unusable) {
    return "ใช้ไฟล์ " + unusable.file.string() + " ไม่ได้: " + unusable.reason + "\nในครั้งนี้จะใช้" +
           FeatureName(unusable.feature) + "ไม่ได้ และโปรแกรมจะไม่แก้ไขไฟล์นี้";
}

}  // namespace pv::db
