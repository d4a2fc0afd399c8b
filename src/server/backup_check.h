// The check of an uploaded backup before it is kept: the same import that the program runs on a
// downloaded backup, into a scratch folder that is then removed. A file that the program would
// refuse to restore is refused at upload instead.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace pv::server {

// The stored file's ending for a platform ("pc", "android", "ios"); none for other platforms.
std::optional<std::string> SuffixOf(const std::string& platform);

// Empty when `file` imports cleanly as a backup of `platform`; otherwise why not.
std::string CheckBackup(const std::string& platform, const std::filesystem::path& file,
                        const std::filesystem::path& scratchRoot);

}  // namespace pv::server
