// Backup archives of the user data directory, and imports of desktop and phone backups. Nothing
// here touches a window: the search window calls it on the UI thread, the account dialog on its
// worker thread.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace pv::backup {

// Why an import or export failed. `NotABackup` covers a file that is not a zip archive and
// content that does not parse (broken JSON, a database that cannot be read).
class BackupError : public std::runtime_error {
public:
    enum class Kind { NotABackup, Other };
    BackupError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// Writes the zip archive of `dataDir` to `output` (replacing it); never holds config/account.cfg
// nor the output file itself. Throws BackupError.
void BuildBackupZip(const std::filesystem::path& dataDir, const std::filesystem::path& output);

// Imports a desktop archive into `dataDir`. Throws BackupError; what was merged before stays.
void ImportPCData(const std::filesystem::path& archive, const std::filesystem::path& dataDir);
// Imports a backup of the iOS app (a .json file, or a .pvz holding one member) or of the Android
// app (a .js file). Throw BackupError.
void ImportIOSData(const std::filesystem::path& file, const std::filesystem::path& dataDir);
void ImportAndroidData(const std::filesystem::path& file, const std::filesystem::path& dataDir);

}  // namespace pv::backup
