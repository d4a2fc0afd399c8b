// Writing a backup archive of the data folder.
#include <algorithm>
#include <cstdlib>
#include <functional>

#include <nlohmann/json.hpp>

#include "core/backup/backup_archive.h"
#include "core/backup/data_folder_files.h"
#include "core/backup/folder_lock.h"
#include "core/backup/import_stage.h"
#include "core/backup/zip_archive.h"
#include "core/catalogue/constants.h"
#include "core/db/database_copy.h"
#include "core/db/user_database.h"
#include "core/errors/uncaught.h"
#include "core/userdata/user_databases.h"
#include "core/utils/file_io.h"
#include "core/utils/utf8.h"

namespace pv::backup {

namespace fs = std::filesystem;
using Kind = BackupError::Kind;

namespace {

// A database is archived from a consistent copy, even while another process writes or after a
// crash left a journal; the copy is checked before it is archived.
void ArchiveCopyOf(const fs::path& live, const fs::path& copy) {
    db::DatabaseCopy done =
        db::CopyDatabase(live, copy, db::SourceAccess::RollBackJournal, db::USER_DB_BUSY_TIMEOUT_MS);
    if (!done) {
        std::string why = done.failure == db::DatabaseCopy::Failure::Damaged ? "damaged: " + done.detail : done.detail;
        throw BackupError(Kind::Other, live.string() + " cannot be archived: " + why);
    }
}

// The output of an export must not be one of the files it archives (nor replace one of the
// data directory's files): inside the data directory only a new file, or an earlier archive,
// at its top level is accepted.
void CheckExportTarget(const fs::path& dataDir, const fs::path& output) {
    std::error_code ec;
    fs::path target = fs::weakly_canonical(fs::absolute(output), ec);
    fs::path folder = fs::weakly_canonical(fs::absolute(dataDir), ec);
    if (!IsSameOrInside(target, folder)) return;
    auto refuse = [&](const std::string& why) {
        return BackupError(Kind::Other, "the backup cannot be written to " + output.string() + ": " + why);
    };
    if (target == folder || target.parent_path() != folder) throw refuse("it is inside the data folder's own files");
    std::string name = target.filename().string();
    if ((!ExportsFile(name, true) && !name.ends_with(".pvz")) || MERGED_DATABASES.count(name) ||
        name.ends_with(".sqlite") || name == IMPORTED_MARK_NAME || name == DATA_PATH_CFG)
        throw refuse("that file is one of the data folder's own");
    if (fs::exists(target, ec)) {
        auto head = ReadFileIfExists(target);
        if (fs::is_directory(target, ec) || !head || head->rfind("PK", 0) != 0)
            throw refuse("a file of the data folder that is not a backup is there");
    }
}

}  // namespace

std::string DefaultBackupName(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    return std::string("backup-") + date + ".pvz";
}

ExportSummary BuildBackupZip(const fs::path& dataDir, const fs::path& output, const TransferProgress& progress) {
    std::error_code ec;
    if (!fs::is_directory(dataDir, ec)) throw BackupError(Kind::Other, "no data directory " + dataDir.string());
    CheckExportTarget(dataDir, output);
    const fs::path target = fs::weakly_canonical(fs::absolute(output), ec);
    auto isOutput = [&](const fs::path& file) {
        std::error_code e;
        if (fs::exists(output, e) && fs::equivalent(file, output, e)) return true;
        return fs::weakly_canonical(file, e) == target;
    };
    DataFolderLock lock(dataDir);
    // The export's own folder in the data directory: database copies, and the name of the
    // archive being written, so that the next start can remove what a killed export left.
    std::string pattern = (dataDir / (std::string(EXPORT_PREFIX) + "XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw BackupError(Kind::Other, "cannot write into " + dataDir.string());
    const fs::path work = pattern;
    struct RemoveWork {
        fs::path folder;
        ~RemoveWork() {
            std::error_code e;
            fs::remove_all(folder, e);
        }
    } removeWork{work};

    ExportSummary summary;
    try {
        WriteFileAtomically(work / "target", fs::absolute(output).string());
        // The files to archive: the top folder's first, then each folder below it; symbolic links
        // are not followed; names that are not UTF-8 cannot be stored and are counted.
        std::vector<std::pair<std::string, fs::path>> entries;
        std::function<void(const fs::path&, const fs::path&)> walk = [&](const fs::path& folder,
                                                                         const fs::path& relative) {
            std::vector<fs::directory_entry> found;
            for (const auto& entry : fs::directory_iterator(folder)) found.push_back(entry);
            std::sort(found.begin(), found.end(),
                      [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
            std::vector<fs::path> folders;
            for (const auto& entry : found) {
                std::error_code e;
                if (entry.is_symlink(e)) continue;
                std::string name = entry.path().filename().string();
                if (relative.empty() && IsTransferFolderName(name)) continue;
                if (!IsValidUtf8(name)) {
                    ++summary.skipped;
                    ReportUncaught("left out of the backup, its name is not UTF-8: " + entry.path().string());
                    continue;
                }
                if (entry.is_directory(e))
                    folders.push_back(entry.path());
                else if (entry.is_regular_file(e) && ExportsFile(name, relative.empty()) && !isOutput(entry.path()))
                    entries.emplace_back((relative / name).generic_string(), entry.path());
            }
            for (const auto& sub : folders) walk(sub, relative / sub.filename());
        };
        walk(dataDir, {});

        ZipWriter zip(output);
        zip.AddBytes(BACKUP_MANIFEST,
                     nlohmann::json{{"program", APP_NAME}, {"format", 1}, {"members", entries.size()}}.dump());
        std::size_t done = 0;
        for (const auto& [name, file] : entries) {
            progress.CheckCancel();
            if (name.ends_with(".sqlite")) {
                fs::path copy = work / std::to_string(done);
                ArchiveCopyOf(file, copy);
                zip.AddFile(name, copy);
            } else {
                zip.AddFile(name, file);
            }
            ++summary.members;
            progress.Report(int(50 * ++done / std::max<std::size_t>(entries.size(), 1)));
        }
        progress.CheckCancel();
        zip.Close();
        progress.Report(100);
    } catch (const BackupError&) {
        throw;
    } catch (const std::exception& e) {
        throw BackupError(Kind::Other, std::string("backup not written: ") + e.what());
    }
    summary.bytes = fs::file_size(output, ec);
    return summary;
}

}  // namespace pv::backup
