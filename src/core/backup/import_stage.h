// An import prepares every change of the user data folder in a staging folder inside it: new
// and merged files, and copies of the databases with the merges applied. Nothing in the data
// folder changes until Commit, which renames the staging folder to the commit folder in one step
// and then moves each file into place. An import that fails or is cancelled before that leaves
// the folder as it was; one killed after it is completed by the next start (RecoverTransfers).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/backup/folder_lock.h"

namespace SQLite {
class Database;
}

namespace pv::backup {

// Names of the folders that imports and exports keep in the data folder while they run; they
// are never archived, unpacked or tidied.
inline constexpr const char* STAGE_PREFIX = ".pothivan-import-";
inline constexpr const char* COMMIT_NAME = ".pothivan-import-commit";
inline constexpr const char* EXPORT_PREFIX = ".pothivan-export-";
bool IsTransferFolderName(const std::string& name);

class ImportStage {
public:
    // Takes the folder's lock (BackupError when another import or export holds it), completes
    // or removes what an earlier run left, and makes the staging folder.
    explicit ImportStage(const std::filesystem::path& dataDir);
    ~ImportStage();
    ImportStage(const ImportStage&) = delete;
    ImportStage& operator=(const ImportStage&) = delete;

    const std::filesystem::path& DataDir() const { return dataDir_; }
    // A folder of this import for the archive's members; removed before the commit.
    std::filesystem::path UnpackDir() const;

    // The content `relative` will have: staged, else the data folder's file, else none.
    std::optional<std::string> Read(const std::filesystem::path& relative) const;
    bool Exists(const std::filesystem::path& relative) const;
    // Stages new content for `relative`; throws BackupError when the path would put a file where
    // the data folder has a folder, or a folder where it has a file.
    void Write(const std::filesystem::path& relative, std::string_view content);
    // The same with a file's content; the file is moved (it must be of this stage's folder).
    void Move(const std::filesystem::path& relative, const std::filesystem::path& file);

    // The staged copy of one of the data folder's databases, made through SQLite's backup API
    // on first use and checked; a database that does not exist yet gets no file (the merge
    // creates it). Throws BackupError naming the file when it is damaged, locked past the busy
    // timeout, or of a newer layout than `knownVersion`.
    std::filesystem::path Database(const std::string& name, int knownVersion);
    // Drops the staged copy: the database stays as it is.
    void DiscardDatabase(const std::string& name);

    bool HasChanges() const { return !staged_.empty() || !databases_.empty(); }
    // Checks the staged databases and puts everything in place.
    void Commit();

private:
    void CheckTarget(const std::filesystem::path& relative) const;
    std::filesystem::path Staged(const std::filesystem::path& relative) const;

    std::filesystem::path dataDir_;
    bool createdDataDir_;
    DataFolderLock lock_;
    std::filesystem::path root_;
    bool committed_ = false;
    std::set<std::filesystem::path> staged_;
    // Connections that hold the write lock of the databases being staged, so that nobody
    // writes into them between the copy and the commit.
    std::map<std::string, std::unique_ptr<SQLite::Database>> databases_;
};

// Completes an import that was killed after its commit step, removes the staging folders of
// imports and exports that were killed before it (and the files an export was writing), files
// "*.import-part" of older versions, and their folders "pothivan-import-*" in the system's
// temporary folder. Does nothing while another process holds the folder's lock. Never throws;
// returns what it did, one line per item, for the log.
std::vector<std::string> RecoverTransfers(const std::filesystem::path& dataDir);

}  // namespace pv::backup
