// Backup archives of the user data directory, and imports of desktop and phone backups. Nothing
// here touches a window: the search window and the account dialog call it on worker threads.
// An import changes the data directory all at once or not at all (backup/import_stage.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace pv::backup {

// Why an import or export failed. `NotABackup` covers a file that is not a zip archive and
// content that does not parse (broken JSON, a database that cannot be read); `Cancelled` an
// import or export that the user stopped (the data directory is then as it was).
class BackupError : public std::runtime_error {
public:
    enum class Kind { NotABackup, Other, Cancelled };
    BackupError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    Kind GetKind() const { return kind_; }

private:
    Kind kind_;
};

// How a long import or export reports and is stopped: `report` gets a percentage now and then
// (on the worker's thread), and the work ends with BackupError(Cancelled) soon after `cancel`
// turns true. Both may be empty.
struct TransferProgress {
    std::function<void(int percent)> report;
    const std::atomic<bool>* cancel = nullptr;
    // Throws BackupError(Cancelled) when asked to stop.
    void CheckCancel() const;
    void Report(int percent) const;
};

// How an import or export run off the UI thread ended without its result: stopped by the user
// (a cancel leaves the data folder as it was), or failed, with the text the user is shown.
struct TransferFailure {
    enum class Kind { Cancelled, Failed };
    Kind kind = Kind::Failed;
    std::string message;  // empty for Cancelled

    // Call inside a catch block. BackupError(Cancelled) is Cancelled; any other error is Failed,
    // and goes to the error log (a file that is no backup says so before the error's own text).
    static TransferFailure FromCurrentException();
};

// The member that marks an archive as a backup of this program; older versions unpack it as a
// setting file and otherwise ignore it.
inline constexpr const char* BACKUP_MANIFEST = "pothivan-backup.json";

// Imports a desktop archive into `dataDir`. Throws BackupError; the directory is then as it was.
void ImportPCData(const std::filesystem::path& archive, const std::filesystem::path& dataDir);
// Imports a backup of the iOS app (a .json file, or a .pvz holding one member) or of the Android
// app (a .js file). Throw BackupError.
void ImportIOSData(const std::filesystem::path& file, const std::filesystem::path& dataDir);
void ImportAndroidData(const std::filesystem::path& file, const std::filesystem::path& dataDir);

// What an import changed; problems are the errors that were logged and skipped.
struct ImportSummary {
    std::string kind = "none";  // "desktop", "ios", "android" or "none"
    int files = 0;              // files unpacked into the data directory
    int notes = 0;              // page notes that gained text
    int history = 0;            // search history rows added
    int compareEntries = 0;     // search-and-compare entries added
    int compareReadItems = 0;   // and their read cells
    int bookmarks = 0;          // bookmark rows (folders too) added
    int marks = 0;              // mark steps added
    int tidied = 0;             // top-level files moved into their folders
    std::vector<std::string> problems;
};

// The same imports, reporting what they did.
void ImportPCData(const std::filesystem::path& archive, const std::filesystem::path& dataDir, ImportSummary& summary,
                  const TransferProgress& progress = {});
void ImportIOSData(const std::filesystem::path& file, const std::filesystem::path& dataDir, ImportSummary& summary);
void ImportIOSData(const std::filesystem::path& file, const std::filesystem::path& dataDir, ImportSummary& summary,
                   const TransferProgress& progress);
void ImportAndroidData(const std::filesystem::path& file, const std::filesystem::path& dataDir, ImportSummary& summary,
                       const TransferProgress& progress = {});

// The import command: by the text after the last "." of the path, "pvz" (a desktop archive when
// it carries our manifest, holds more than one member, or its one member is a file of a data
// directory; else an iOS backup), "json" (iOS), "js" (Android); any other ending imports nothing
// (kind "none"). Throws BackupError; an archive that holds nothing to import is an error.
ImportSummary ImportBackupFile(const std::filesystem::path& file, const std::filesystem::path& dataDir,
                               const TransferProgress& progress = {});

struct ExportSummary {
    int members = 0;          // files of the data directory archived
    std::uint64_t bytes = 0;  // of the archive
    int skipped = 0;          // files and folders left out: names that are not UTF-8
};
// Writes the zip archive of `dataDir` to `output` (replacing it) and says what it wrote; never
// holds config/account.cfg* nor the output file itself. Databases are copied through SQLite's
// backup API and checked. Refuses an output that is one of the data directory's own files. Throws
// BackupError.
ExportSummary BuildBackupZip(const std::filesystem::path& dataDir, const std::filesystem::path& output,
                             const TransferProgress& progress = {});

// "backup-%Y-%m-%d.pvz" of the local date.
std::string DefaultBackupName(std::time_t when);

// One row of the search history.
struct HistoryEntry {
    std::string keywords;
    int total = 0;
    std::string code, read, skimmed, pages, notes;
};
// Adds the row to the History table of `dataDb` unless a row with the same keywords and code is
// there (the local row stays as it is). True when added.
bool ImportHistory(const std::filesystem::path& dataDb, const HistoryEntry& entry);

// Merges the search-and-compare entries and their read cells of `source` into `destination`
// without duplicates; returns (entries added, read cells added).
std::pair<int, int> ImportSearchAndCompareHistory(const std::filesystem::path& source,
                                                  const std::filesystem::path& destination);

// Merges the bookmark tables of `source` into `destination`, folder by folder: only tables named
// by an edition code, created with our own statement; a folder that is already there takes the
// rows of its twin. One transaction: on error nothing of this merge stays. Returns rows added.
int ImportFavorites(const std::filesystem::path& source, const std::filesystem::path& destination);

}  // namespace pv::backup
