// The work behind the account dialog's backup buttons: building and uploading a backup of the
// user data folder, downloading and importing a stored backup of any platform, and restoring the
// newest desktop backup. Runs on the dialog's worker thread; no windows.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "core/account/client.h"

namespace pv::account {

// How a downloaded backup of one platform is restored.
struct PlatformImport {
    std::string suffix;                                             // of the temporary file
    std::function<void(const std::filesystem::path& file)> import;  // throws backup::BackupError
    std::string notABackupMessage;                                  // when the file is not a backup of this platform
};
using PlatformTable = std::map<std::string, PlatformImport>;
// Writes the backup archive of the user data folder to the given file.
using BackupBuilder = std::function<void(const std::filesystem::path& output)>;

// The table of "pc", "ios" and "android" over the given import operations.
PlatformTable MakePlatformTable(std::function<void(const std::filesystem::path&)> importPC,
                                std::function<void(const std::filesystem::path&)> importIOS,
                                std::function<void(const std::filesystem::path&)> importAndroid);

// "backup-<local time %Y-%m-%d-%H%M%S>-<user>.pvz"; "user" for an empty user name.
std::string UploadName(std::time_t when, const std::string& username);
// Local time in ISO 8601 to the second, without zone.
std::string LocalIsoTime(std::time_t when);

// Downloads backup `pk` and imports it with the platform's operation. AccountError 415 for a
// platform missing from the table, 422 (with the platform's message) when the file is not such a
// backup; other failures pass on. The temporary file is always deleted.
void DownloadAndImport(AccountClient& client, const PlatformTable& platforms, long long pk,
                       const std::string& platform);
// Builds the archive into a temporary ".pvz" file, uploads it under UploadName and returns the
// local time of completion (LocalIsoTime). The temporary file is always deleted.
std::string BuildAndUpload(AccountClient& client, const BackupBuilder& build, const std::string& username);
// Restores the newest desktop backup; AccountError 404 when the service has none.
void DownloadLatest(AccountClient& client, const PlatformTable& platforms);

// Rows sorted by createdAt as text, newest first; rows with equal times keep their order.
void SortNewestFirst(std::vector<BackupRow>& rows);

// A new empty file in the temporary folder whose name ends in `suffix`, readable by its owner
// only; deleted (failures ignored) when the object goes.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& suffix);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace pv::account
