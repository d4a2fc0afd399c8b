/*
 * Sorts file names for backups by their text alone, without touching the disk. The export walk
 * asks ExportsFile what to take, while the import's member planning uses the other tests to skip
 * or refuse members and TopLevelTarget to place those at an archive's top. Matching is
 * case-sensitive.
 */
#include "core/backup/data_folder_files.h"

#include "core/annotations/notes.h"
#include "core/backup/backup_archive.h"
#include "core/backup/import_stage.h"
#include "core/catalogue/constants.h"
#include "core/catalogue/service_settings.h"
#include "core/userdata/user_database_files.h"

namespace pv::backup {

namespace fs = std::filesystem;

const std::set<std::string> MERGED_DATABASES = {HISTORY_DB_FILE, NOTE_DB_FILE, FAV_DB_FILE};
const std::set<std::string> UNPACKED_FOLDERS = {NOTES_DIR, MARKS_DIR, CONFIG_DIR, BOOKMARKS_DIR};

bool IsDatabaseCompanion(const std::string& name) {
    return name.ends_with("-journal") || name.ends_with("-wal") || name.ends_with("-shm");
}

// With position 0, rfind matches only at the start, so "account.cfg.x" counts too.
bool IsAccountFile(const std::string& name) { return name.rfind(ACCOUNT_FILE, 0) == 0; }

bool IsServicesFile(const std::string& name) { return name.rfind(SERVICES_FILE_NAME, 0) == 0; }

bool TakesAFolderPlace(const std::vector<std::string>& parts) {
    // Exactly two parts: "notes/pali/x" has three and passes.
    return parts.size() == 2 && (parts[0] == NOTES_DIR || parts[0] == MARKS_DIR) && annotations::IsSafeCode(parts[1]);
}

bool NamesAFile(const std::string& name) {
    // PlanMember tests the folder parts of a path, not its last, so "config/a.cfg" is accepted but
    // "config/a.cfg/x" is refused.
    static const char* endings[] = {".sqlite", ".cfg", ".json", ".xml", ".fav", ".log", ".pvz"};
    for (const char* ending : endings)
        if (name.ends_with(ending)) return true;
    return IsAccountFile(name) || name == IMPORTED_MARK_NAME || name == DATA_PATH_CFG || name == "skip_version";
}

bool ExportsFile(const std::string& name, bool topLevel) {
    if (IsAccountFile(name) || IsServicesFile(name) || IsDatabaseCompanion(name) || name.ends_with(".import-part"))
        return false;
    if (topLevel && (name == DATA_PATH_CFG || name == BACKUP_MANIFEST || IsTransferFolderName(name))) return false;
    // Earlier backups kept in the data folder: taking them would nest each archive in the next.
    if (topLevel && name.ends_with(".pvz")) return false;
    return true;
}

std::optional<fs::path> TopLevelTarget(const std::string& name) {
    // Must come before the ending tests: "account.cfg" would otherwise match ".cfg" and be placed
    // among the settings.
    if (IsAccountFile(name) || IsServicesFile(name) || IsDatabaseCompanion(name) || name.ends_with(".sqlite") ||
        name == DATA_PATH_CFG || IsTransferFolderName(name) || name.ends_with(".import-part"))
        return std::nullopt;
    if (name == IMPORTED_MARK_NAME) return fs::path(name);
    if (name.ends_with(".fav")) return fs::path(BOOKMARKS_DIR) / name;
    // "pali.log" loses its last 4 characters and becomes "pali.cfg".
    if (name.ends_with(".log")) return fs::path(BOOKMARKS_DIR) / (name.substr(0, name.size() - 4) + ".cfg");
    if (name.ends_with(".cfg") || name == "skip_version") return fs::path(CONFIG_DIR) / name;
    return std::nullopt;
}

}  // namespace pv::backup
