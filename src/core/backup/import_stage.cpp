/*
 * Prepares an import in a staging folder, swaps it in with a single rename, and finishes or clears
 * away what a killed run left. The constructor takes the folder's lock and then runs the same
 * recovery as RecoverTransfers. Write, Move and Database put files under root_/files and note
 * their relative paths in staged_, which Read, Exists and Commit go by. Commit renames root_ to
 * the commit folder and calls RollForward; a kill during that is made good by the next
 * RecoverLocked, so RollForward has to be repeatable.
 */
#include "core/backup/import_stage.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/backup/backup_archive.h"
#include "core/db/database_copy.h"
#include "core/errors/uncaught.h"
#include "core/userdata/user_database_files.h"
#include "core/utils/file_io.h"

namespace pv::backup {

namespace fs = std::filesystem;
using Kind = BackupError::Kind;

namespace {

constexpr int BUSY_TIMEOUT_MS = 5000;
constexpr const char* EXPORT_TARGET_FILE = "target";

bool StartsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Every file below `folder`, by path relative to it.
std::vector<fs::path> FilesBelow(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (!it->is_directory(ec)) files.push_back(it->path().lexically_relative(folder));
    return files;
}

// Moves the committed files into place. Each rename replaces one file whole, and a file that
// was moved is gone from the commit folder, so running this again after a kill goes on where
// it stopped.
void RollForward(const fs::path& dataDir, std::vector<std::string>& done) {
    const fs::path commit = dataDir / COMMIT_NAME;
    const fs::path files = commit / "files";
    int moved = 0;
    for (const auto& relative : FilesBelow(files)) {
        // The layout mirrors the data folder: files/a/b.txt goes to a/b.txt, whose folder a may
        // not exist yet and has to be made before the rename.
        fs::path target = dataDir / relative;
        fs::create_directories(target.parent_path());
        fs::rename(files / relative, target);
        ++moved;
    }
    // Reached only when no rename threw; otherwise the commit folder stays and the next recovery
    // moves the rest.
    fs::remove_all(commit);
    done.push_back("completed an interrupted import (" + std::to_string(moved) + " files)");
}

// The staging folder of a killed export names the archive it was writing: libzip writes it as
// "<archive>.XXXXXX" and renames it only when it is complete.
void RemoveExportLeftovers(const fs::path& folder, std::vector<std::string>& done) {
    if (auto target = ReadFileIfExists(folder / EXPORT_TARGET_FILE); target && !target->empty()) {
        fs::path archive(*target);
        std::error_code ec;
        const std::string prefix = archive.filename().string() + ".";
        for (const auto& entry : fs::directory_iterator(archive.parent_path(), ec)) {
            std::string name = entry.path().filename().string();
            std::error_code e;
            // For an archive my.pvz the prefix "my.pvz." has 7 characters, so only names of 13
            // match, such as my.pvz.a1B2c3. The remove stands last in the condition, so a line is
            // logged only for a file that really went.
            if (name.size() == prefix.size() + 6 && StartsWith(name, prefix) && entry.is_regular_file(e) &&
                !entry.is_symlink(e) && fs::remove(entry.path(), e))
                done.push_back("removed the unfinished archive " + entry.path().string());
        }
    }
    std::error_code ec;
    // The folder goes after the archive's leftovers because it holds the target name; a kill in
    // between leaves that name for the next run.
    fs::remove_all(folder, ec);
    done.push_back("removed " + folder.string());
}

// The caller must hold the folder's lock, since a staging folder found here is taken to be dead
// and is deleted.
void RecoverLocked(const fs::path& dataDir, std::vector<std::string>& done) {
    std::error_code ec;
    if (!fs::is_directory(dataDir, ec)) return;
    // This has to run before the loop below: the commit folder's name also starts with
    // STAGE_PREFIX, so a commit folder still there would be deleted as an unfinished import and
    // its files lost.
    if (fs::is_directory(dataDir / COMMIT_NAME, ec)) RollForward(dataDir, done);
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(dataDir, ec)) {
        std::string name = entry.path().filename().string();
        std::error_code e;
        if (entry.is_directory(e) && !entry.is_symlink(e) &&
            (StartsWith(name, STAGE_PREFIX) || StartsWith(name, EXPORT_PREFIX)))
            folders.push_back(entry.path());
    }
    for (const auto& folder : folders) {
        if (StartsWith(folder.filename().string(), EXPORT_PREFIX)) {
            RemoveExportLeftovers(folder, done);
        } else {
            std::error_code e;
            fs::remove_all(folder, e);
            done.push_back("removed the staging folder of an interrupted import " + folder.string());
        }
    }
    // Files that older versions unpacked beside their targets.
    std::vector<fs::path> parts;
    for (fs::recursive_directory_iterator it(dataDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e;
        if (!it->is_directory(e) && EndsWith(it->path().filename().string(), ".import-part"))
            parts.push_back(it->path());
    }
    for (const auto& part : parts) {
        std::error_code e;
        if (fs::remove(part, e)) done.push_back("removed " + part.string());
    }
}

// Folders that older versions unpacked archives into, left by a kill; only this user's, and
// only those nobody has touched for a while, since one may belong to an import that runs.
void RemoveOldTempFolders(std::vector<std::string>& done) {
    std::error_code ec;
    fs::path temp = fs::temp_directory_path(ec);
    if (ec) return;
    const auto now = fs::file_time_type::clock::now();
    for (const auto& entry : fs::directory_iterator(temp, ec)) {
        std::error_code e;
        if (!StartsWith(entry.path().filename().string(), "pothivan-import-") || entry.is_symlink(e) ||
            !entry.is_directory(e))
            continue;
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) != 0 || info.st_uid != ::getuid()) continue;
        auto changed = fs::last_write_time(entry.path(), e);
        // A folder changed 3 minutes ago stays, one changed 10 minutes ago or earlier goes, and
        // one whose time cannot be read stays too.
        if (e || now - changed < std::chrono::minutes(10)) continue;
        fs::remove_all(entry.path(), e);
        if (!e) done.push_back("removed " + entry.path().string());
    }
}

}  // namespace

bool IsTransferFolderName(const std::string& name) { return StartsWith(name, ".pothivan-"); }

std::vector<std::string> RecoverTransfers(const fs::path& dataDir) {
    std::vector<std::string> done;
    try {
        std::error_code ec;
        if (fs::is_directory(dataDir, ec)) {
            DataFolderLock lock(dataDir, std::nothrow);
            if (lock.Held()) RecoverLocked(dataDir, done);
        }
        // Runs after the lock is released, and also when it was not obtained or the data folder
        // does not exist: this clean-up works in the temporary folder and goes by owner and age
        // instead.
        RemoveOldTempFolders(done);
    } catch (const std::exception& e) {
        done.push_back(std::string("clean-up stopped: ") + e.what());
        ReportUncaught("clean-up of interrupted imports stopped: " + std::string(e.what()));
    }
    return done;
}

// The member order matters: the folder is created before lock_ opens it, and the lock is held
// before the body recovers anything. create_directories returns true only when it made the folder,
// which the destructor uses to undo it.
ImportStage::ImportStage(const fs::path& dataDir)
    : dataDir_(dataDir), createdDataDir_(fs::create_directories(dataDir)), lock_(dataDir) {
    std::vector<std::string> done;
    RecoverLocked(dataDir_, done);
    for (const auto& line : done) LogNote(line);
    // mkdtemp replaces the six X in place with a unique ending. The folder lies inside the data
    // folder so that the later renames stay on one file system.
    std::string pattern = (dataDir_ / (std::string(STAGE_PREFIX) + "XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw BackupError(Kind::Other, "cannot make a staging folder in " + dataDir_.string());
    root_ = pattern;
    fs::create_directories(root_ / "files");
    fs::create_directories(UnpackDir());
}

ImportStage::~ImportStage() {
    // Closing the connections first ends their open transactions. The lock_ member outlives this
    // body, so the removal below still runs under the folder's lock.
    databases_.clear();
    std::error_code ec;
    if (!committed_) fs::remove_all(root_, ec);
    // A folder this import made for nothing goes again.
    if (createdDataDir_ && fs::is_empty(dataDir_, ec)) fs::remove(dataDir_, ec);
}

fs::path ImportStage::UnpackDir() const { return root_ / "archive"; }

fs::path ImportStage::Staged(const fs::path& relative) const { return root_ / "files" / relative; }

std::optional<std::string> ImportStage::Read(const fs::path& relative) const {
    if (staged_.count(relative)) return ReadWholeFile(Staged(relative));
    return ReadFileIfExists(dataDir_ / relative);
}

bool ImportStage::Exists(const fs::path& relative) const {
    std::error_code ec;
    return staged_.count(relative) || fs::is_regular_file(dataDir_ / relative, ec);
}

// Walks down from the data folder one part at a time. For a/b/c.txt, a and a/b must be folders if
// they exist and c.txt must not be one; the first missing part ends the walk, as nothing can exist
// below it.
void ImportStage::CheckTarget(const fs::path& relative) const {
    std::error_code ec;
    fs::path prefix = dataDir_;
    std::size_t count = std::size_t(std::distance(relative.begin(), relative.end()));
    std::size_t i = 0;
    for (const auto& part : relative) {
        prefix /= part;
        ++i;
        // symlink_status does not follow links while is_directory does: a link to a folder passes
        // as a folder, and a dangling link in the middle of the path is refused instead of being
        // taken as missing.
        auto status = fs::symlink_status(prefix, ec);
        if (ec || status.type() == fs::file_type::not_found) return;
        bool folder = fs::is_directory(prefix, ec);
        if (i < count && !folder)
            throw BackupError(Kind::NotABackup, relative.generic_string() + " would put a folder where " +
                                                    prefix.string() + " is a file; nothing imported");
        if (i == count && folder)
            throw BackupError(Kind::NotABackup, relative.generic_string() + " would replace the folder " +
                                                    prefix.string() + "; nothing imported");
    }
}

void ImportStage::Write(const fs::path& relative, std::string_view content) {
    CheckTarget(relative);
    fs::path file = Staged(relative);
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), std::streamsize(content.size()));
    // Closed before the test so that the buffered rest is written and a full disk shows in the
    // stream's state.
    out.close();
    if (!out) throw BackupError(Kind::Other, "cannot write " + file.string() + " (is the disk full?)");
    staged_.insert(relative);
}

void ImportStage::Move(const fs::path& relative, const fs::path& file) {
    CheckTarget(relative);
    fs::path target = Staged(relative);
    fs::create_directories(target.parent_path());
    fs::rename(file, target);
    staged_.insert(relative);
}

fs::path ImportStage::Database(const std::string& name, int knownVersion) {
    const fs::path staged = Staged(name);
    // A second call gives the same copy, so a later merge builds on the earlier one instead of
    // starting again from the live file.
    if (databases_.count(name) || staged_.count(name)) return staged;
    const fs::path live = dataDir_ / name;
    std::error_code ec;
    if (!fs::exists(live, ec)) {
        staged_.insert(name);  // made by the merge
        return staged;
    }
    CheckTarget(name);
    auto fail = [&](const std::string& why) {
        return BackupError(Kind::Other, "the data folder's " + live.string() + " " + why + "; nothing imported");
    };
    std::unique_ptr<SQLite::Database> db;
    try {
        // Without OPEN_CREATE no empty database can appear here, and write access is needed for
        // the write lock taken below.
        db = std::make_unique<SQLite::Database>(live.string(), SQLite::OPEN_READWRITE);
        db->setBusyTimeout(BUSY_TIMEOUT_MS);
        int version = db->execAndGet("PRAGMA user_version").getInt();
        if (version > knownVersion)
            throw fail("has a newer layout (version " + std::to_string(version) + ") than this program knows (" +
                       std::to_string(knownVersion) + ")");
        // Nobody writes into it from here until the commit has replaced it.
        db->exec("BEGIN IMMEDIATE");
    } catch (const BackupError&) {
        throw;
    } catch (const std::exception& e) {
        throw fail(std::string("cannot be used: ") + e.what());
    }
    // The copy reads through a connection of its own: the one holding the write lock cannot be
    // a backup's source.
    db::DatabaseCopy done = db::CopyDatabase(live, staged, db::SourceAccess::ReadOnly, BUSY_TIMEOUT_MS);
    if (!done) {
        fs::remove(staged, ec);
        throw fail(done.failure == db::DatabaseCopy::Failure::Damaged ? "is damaged: " + done.detail
                                                                      : "cannot be copied: " + done.detail);
    }
    databases_[name] = std::move(db);
    staged_.insert(name);
    return staged;
}

// After this Read falls back to the live file, and a new Database call would make a fresh copy.
// Erasing the connection also gives up the write lock on the live database.
void ImportStage::DiscardDatabase(const std::string& name) {
    std::error_code ec;
    fs::remove(Staged(name), ec);
    staged_.erase(name);
    databases_.erase(name);
}

void ImportStage::Commit() {
    // A staged database is checked before it can replace the user's.
    for (const std::string name : {HISTORY_DB_FILE, NOTE_DB_FILE, FAV_DB_FILE}) {
        if (!staged_.count(name)) continue;
        std::error_code ec;
        if (!fs::exists(Staged(name), ec)) {
            // The merge made no file, so the name is dropped; otherwise staged_ would not be empty
            // below and an import without changes would be committed.
            staged_.erase(name);
            continue;
        }
        SQLite::Database db(Staged(name).string(), SQLite::OPEN_READONLY);
        std::string result = db.execAndGet("PRAGMA quick_check").getString();
        if (result != "ok") throw BackupError(Kind::Other, "the merged " + name + " failed its check: " + result);
    }
    std::error_code ec;
    fs::remove_all(UnpackDir(), ec);
    if (staged_.empty()) return;
#if !defined(_WIN32)
    // The staged files reach the disk before the rename that commits them: after a power cut
    // the commit folder holds whole files or does not exist.
    int fd = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
#endif
    // From here an import only goes forward. The name is free because the constructor's
    // RecoverLocked completed any older commit folder under the same lock, and RollForward either
    // removes that folder or throws.
    fs::rename(root_, dataDir_ / COMMIT_NAME);
    committed_ = true;
    std::vector<std::string> done;
    RollForward(dataDir_, done);
    // The write locks are given up only after the merged files are in place, so that no change can
    // go into a database about to be replaced.
    databases_.clear();
}

}  // namespace pv::backup
