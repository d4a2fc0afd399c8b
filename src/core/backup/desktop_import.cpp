// Importing a desktop archive: every member is unpacked and read before the data folder changes,
// note and mark files are merged with the ones there, the user's databases merged row by row.
#include <algorithm>
#include <map>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/annotations/marks.h"
#include "core/annotations/notes.h"
#include "core/backup/backup_archive.h"
#include "core/backup/data_folder_files.h"
#include "core/backup/import_stage.h"
#include "core/backup/phone_import.h"
#include "core/backup/staged_annotations.h"
#include "core/backup/user_data_merges.h"
#include "core/backup/zip_archive.h"
#include "core/catalogue/constants.h"
#include "core/db/schema.h"
#include "core/errors/uncaught.h"
#include "core/search/history.h"
#include "core/userdata/user_database_files.h"
#include "core/userdata/user_databases.h"
#include "core/utils/file_io.h"
#include "core/utils/strings.h"

namespace pv::backup {

namespace fs = std::filesystem;
using Kind = BackupError::Kind;

namespace {

std::string Ending(const fs::path& file) {
    std::string text = file.string();
    auto dot = text.rfind('.');
    if (dot == std::string::npos) return {};
    std::string ending = text.substr(dot + 1);
    std::transform(ending.begin(), ending.end(), ending.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ending;
}

void Problem(ImportSummary& summary, const std::string& what) {
    ReportUncaught(what);
    summary.problems.push_back(what);
}

// A database of the archive must open and list its schema, or the archive is not ours.
void CheckReadable(const fs::path& file, const std::string& name) {
    try {
        auto db = db::OpenForeignDatabase(file);
        db.execAndGet("SELECT count(*) FROM sqlite_master");
    } catch (const std::exception& e) {
        throw BackupError(Kind::NotABackup, "the archive's " + name + " cannot be read: " + e.what());
    }
}

bool IsMarkFile(const fs::path& relative) {
    auto parts = std::vector<fs::path>(relative.begin(), relative.end());
    return parts.size() == 3 && parts[0] == MARKS_DIR && annotations::IsSafeCode(parts[1].string()) &&
           annotations::ParseMarkFileName(parts[2].string());
}

std::optional<annotations::NotePlace> NotePage(const fs::path& relative) {
    auto parts = std::vector<fs::path>(relative.begin(), relative.end());
    if (parts.size() != 3 || parts[0] != NOTES_DIR) return std::nullopt;
    return annotations::ParseNoteFilePath(relative);
}

bool SameContent(const fs::path& file, const std::optional<std::string>& content) {
    std::error_code ec;
    if (!content || fs::file_size(file, ec) != content->size()) return false;
    return ReadFileIfExists(file) == content;
}

// What an archive member becomes in the data directory.
struct MemberPlan {
    enum class Use { Skip, Database, File, Manifest } use = Use::Skip;
    fs::path target;  // relative to the data directory, or the database's name
    bool tidied = false;
};

MemberPlan PlanMember(const ZipMember& member) {
    MemberPlan plan;
    if (member.directory || member.symlink || !member.path) return plan;
    const fs::path& relative = *member.path;
    std::vector<std::string> parts;
    for (const auto& part : relative) parts.push_back(part.string());
    // A folder where the program keeps a file (config/account.cfg/x, databases/thai.sqlite/x)
    // would block that file for good: such an archive is not one of ours.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        if (NamesAFile(parts[i]) || IsTransferFolderName(parts[i]))
            throw BackupError(Kind::NotABackup, "the member " + member.name + " would make a folder named " + parts[i] +
                                                    ", where a file belongs; nothing imported");
    // A file where the program keeps a folder (notes/pali) would block every later restore of that
    // edition's notes or marks.
    if (TakesAFolderPlace(parts))
        throw BackupError(Kind::NotABackup, "the member " + member.name + " would replace the folder " +
                                                relative.string() + " with a file; nothing imported");
    const std::string& name = parts.back();
    if (IsAccountFile(name) || IsServicesFile(name) || IsDatabaseCompanion(name) || name.ends_with(".import-part"))
        return plan;
    if (parts.size() == 1) {
        if (name == BACKUP_MANIFEST) {
            plan.use = MemberPlan::Use::Manifest;
        } else if (MERGED_DATABASES.count(name)) {
            plan.use = MemberPlan::Use::Database;
            plan.target = name;
        } else if (auto target = TopLevelTarget(name)) {
            plan.use = MemberPlan::Use::File;
            plan.target = *target;
            plan.tidied = *target != name;
        }
        return plan;
    }
    if (!UNPACKED_FOLDERS.count(parts.front())) return plan;
    // The notes and marks folders hold an edition's note and mark files and nothing else: another
    // file there (a movie under notes/) is no data of the program's, and is not unpacked.
    if (parts.front() == NOTES_DIR && !NotePage(relative)) return plan;
    if (parts.front() == MARKS_DIR && !IsMarkFile(relative)) return plan;
    // No note, mark or settings file of ours is anywhere near these sizes: a larger member is a
    // bomb, or something stored here that is not ours, refused before it is unpacked.
    const bool mark = parts.front() == MARKS_DIR;
    if (member.size > (mark ? MAX_MARK_FILE_BYTES : MAX_NOTE_FILE_BYTES))
        throw BackupError(Kind::NotABackup, "the member " + member.name + " is larger than any " +
                                                (parts.front() == NOTES_DIR ? "note"
                                                 : mark                     ? "mark file"
                                                                            : "settings file") +
                                                " (" + std::to_string(member.size) + " bytes); nothing imported");
    plan.use = MemberPlan::Use::File;
    plan.target = relative;
    return plan;
}

void ImportPCDataUnchecked(const fs::path& archive, const fs::path& dataDir, ImportSummary& summary,
                           const TransferProgress& progress) {
    summary.kind = "desktop";
    ZipReader zip(archive);
    // What each member becomes; an archive that would plant a folder where a file belongs is
    // refused here, before anything is written.
    std::vector<std::pair<const ZipMember*, MemberPlan>> wanted;
    bool manifest = false;
    for (const auto& member : zip.Members()) {
        MemberPlan plan = PlanMember(member);
        if (plan.use == MemberPlan::Use::Manifest) manifest = true;
        if (plan.use == MemberPlan::Use::Database || plan.use == MemberPlan::Use::File)
            wanted.emplace_back(&member, std::move(plan));
    }
    if (wanted.empty())
        throw BackupError(Kind::NotABackup,
                          manifest ? archive.string() +
                                         " is a backup of an empty data folder: there is nothing in it "
                                         "to import"
                                   : archive.string() + " holds no file of a data folder; nothing imported");
    std::vector<const ZipMember*> members;
    for (const auto& [member, plan] : wanted) members.push_back(member);
    zip.CheckLimits(members);

    // Everything is unpacked and read first; the data directory changes only at the commit.
    ImportStage stage(dataDir);
    const fs::path unpacked = stage.UnpackDir();
    std::map<fs::path, fs::path> files;  // relative target -> unpacked file
    std::map<std::string, fs::path> databases;
    std::size_t done = 0;
    for (const auto& [member, plan] : wanted) {
        progress.CheckCancel();
        fs::path file = unpacked / std::to_string(done);
        zip.Extract(*member, file);
        if (plan.use == MemberPlan::Use::Database)
            databases[plan.target.string()] = file;
        else
            files[plan.target] = file;
        if (plan.tidied) ++summary.tidied;
        progress.Report(int(30 * ++done / wanted.size()));
    }
    for (const auto& [name, file] : databases) CheckReadable(file, name);
    std::vector<search::HistoryRow> history;
    std::vector<annotations::NoteRow> noteRows;
    try {
        if (databases.count(HISTORY_DB_FILE)) {
            auto archived = db::OpenForeignDatabase(databases[HISTORY_DB_FILE]);
            history = search::HistoryStore::ReadAll(archived);
        }
        if (databases.count(NOTE_DB_FILE)) {
            auto archived = db::OpenForeignDatabase(databases[NOTE_DB_FILE]);
            noteRows = annotations::NoteStore::ReadAll(archived);
        }
    } catch (const std::exception& e) {
        throw BackupError(Kind::NotABackup, std::string("the archive's databases cannot be read: ") + e.what());
    }
    progress.Report(35);

    // Plain files: a note or mark file that exists here with other content is merged, every
    // other file replaces the one of the same name.
    StagedAnnotations annotations(stage, [&](const std::string& what) { Problem(summary, what); });
    for (const auto& [relative, file] : files) {
        progress.CheckCancel();
        if (!stage.Exists(relative)) {
            stage.Move(relative, file);
            ++summary.files;
            continue;
        }
        if (SameContent(file, stage.Read(relative))) continue;
        if (auto page = NotePage(relative)) {
            try {
                std::string text = annotations::NotePlainText(ReadWholeFile(file));
                if (annotations.AppendNote(page->volume, page->page, page->code, text)) ++summary.notes;
            } catch (const std::exception& e) {
                Problem(summary,
                        "note " + (dataDir / relative).string() + " kept, the archive's not merged: " + e.what());
            }
            continue;
        }
        if (IsMarkFile(relative)) {
            summary.marks += annotations.MergeMarkFile(relative, ReadWholeFile(file));
            continue;
        }
        stage.Move(relative, file);
        ++summary.files;
    }
    progress.Report(45);

    // The archive's Note rows, appended to the page notes. A row whose text the page's note file
    // holds already changes no file; the page gets its Note row when it has none.
    std::size_t rowCount = 0;
    for (const auto& row : noteRows) {
        if (++rowCount % 1024 == 0) progress.CheckCancel();
        if (row.text.empty() || row.volume < 1 || row.volume > 99 || row.page < 1 || row.page > 9999 ||
            !annotations::IsSafeCode(row.code))
            continue;
        if (row.text.size() > MAX_NOTE_FILE_BYTES) {
            Problem(summary, "a note of " + row.code + " " + std::to_string(row.volume) + "/" +
                                 std::to_string(row.page) + " in the archive is larger than any note; not imported");
            continue;
        }
        auto current = stage.Read(annotations::NoteFilePath(NOTES_DIR, row.code, row.volume, row.page));
        bool holds = false;
        if (current) {
            try {
                holds =
                    Trim(annotations::NotePlainText(*current)).find(Trim(NoteSafeText(row.text))) != std::string::npos;
            } catch (const std::exception&) {
                // AppendNote reports the damaged file.
            }
        }
        if (holds)
            annotations.MirrorNote(row.volume, row.page, row.code);
        else if (annotations.AppendNote(row.volume, row.page, row.code, row.text))
            ++summary.notes;
    }
    annotations.Flush();
    progress.Report(55);

    if (databases.count(HISTORY_DB_FILE)) {
        const fs::path dataDb = stage.Database(HISTORY_DB_FILE, DATA_DB_VERSION);
        summary.history += MergeHistory(history, dataDb, progress);
        progress.Report(65);
        auto [entriesAdded, cellsAdded] = MergeCompareHistory(databases[HISTORY_DB_FILE], dataDb, progress);
        summary.compareEntries += entriesAdded;
        summary.compareReadItems += cellsAdded;
        // A database that gains nothing stays as it is, byte for byte.
        if (summary.history + entriesAdded + cellsAdded == 0) stage.DiscardDatabase(HISTORY_DB_FILE);
    }
    progress.Report(75);
    if (databases.count(FAV_DB_FILE)) {
        const fs::path favDb = stage.Database(FAV_DB_FILE, FAV_DB_VERSION);
        try {
            int added = MergeFavorites(databases[FAV_DB_FILE], favDb, progress);
            summary.bookmarks += added;
            if (added == 0) stage.DiscardDatabase(FAV_DB_FILE);
        } catch (const BackupError& e) {
            if (e.GetKind() == Kind::Cancelled) throw;
            stage.DiscardDatabase(FAV_DB_FILE);
            Problem(summary, std::string("bookmarks not imported: ") + e.what());
        } catch (const std::exception& e) {
            // The data folder that cannot take the bookmarks (a full disk, a read-only file) fails
            // the whole import; only the archive's own damaged bookmarks are left out.
            if (IsWriteFailure(e))
                throw BackupError(Kind::Other,
                                  std::string("the bookmarks cannot be written; nothing imported: ") + e.what());
            stage.DiscardDatabase(FAV_DB_FILE);
            Problem(summary, std::string("bookmarks not imported: ") + e.what());
        }
    }
    progress.Report(95);
    progress.CheckCancel();
    stage.Commit();
    progress.Report(100);
}

}  // namespace

void ImportPCData(const fs::path& archive, const fs::path& dataDir, ImportSummary& summary,
                  const TransferProgress& progress) {
    try {
        ImportPCDataUnchecked(archive, dataDir, summary, progress);
    } catch (const BackupError&) {
        throw;
    } catch (const std::exception& e) {
        throw BackupError(Kind::Other, "import of " + archive.string() + " stopped: " + e.what());
    }
}

void ImportPCData(const fs::path& archive, const fs::path& dataDir) {
    ImportSummary summary;
    ImportPCData(archive, dataDir, summary);
}

namespace {
// Whether an archive is one of ours: it carries the manifest, or a member that an export (of
// today or an older one) writes: a user database, a file of the unpacked folders, a settings or
// bookmark file at the top. A member that would be refused counts too, so that the refusal says
// why.
bool IsDesktopArchive(const ZipReader& zip) {
    for (const auto& member : zip.Members()) {
        if (member.name == BACKUP_MANIFEST) return true;
        try {
            if (PlanMember(member).use != MemberPlan::Use::Skip) return true;
        } catch (const BackupError&) {
            return true;
        }
    }
    return false;
}

// The files of an archive (not its folders or links).
std::size_t FileCount(const ZipReader& zip) {
    std::size_t files = 0;
    for (const auto& member : zip.Members()) files += !member.directory && !member.symlink;
    return files;
}
}  // namespace

ImportSummary ImportBackupFile(const fs::path& file, const fs::path& dataDir, const TransferProgress& progress) {
    ImportSummary summary;
    std::string ending = Ending(file);
    // Our archives are zip files: one renamed to that ending is still ours.
    if (ending == "pvz" || ending == "zip") {
        ZipReader zip(file);
        const bool desktop = IsDesktopArchive(zip);
        const std::size_t files = FileCount(zip);
        if (desktop)
            ImportPCData(file, dataDir, summary, progress);
        else if (files == 0)
            throw BackupError(Kind::NotABackup, file.string() + " is an empty archive; nothing imported");
        else if (files == 1)  // the iOS app's archive holds its one JSON file
            ImportIOSData(file, dataDir, summary, progress);
        else
            throw BackupError(Kind::NotABackup, file.string() +
                                                    " holds no file of a data folder and is no phone backup; "
                                                    "nothing imported");
    } else if (ending == "json") {
        ImportIOSData(file, dataDir, summary, progress);
    } else if (ending == "js") {
        ImportAndroidData(file, dataDir, summary, progress);
    }
    return summary;
}

}  // namespace pv::backup
