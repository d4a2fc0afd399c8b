/*
 * Derives the whole set of one user's paths from two folders, one for the data and one for the
 * log. In only composes the names and creates nothing on disk; OfThisUser feeds it the folders
 * that apply to the current user.
 */
#include "core/userdata/user_data_paths.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "core/catalogue/constants.h"
#include "core/userdata/appearance_store.h"
#include "core/userdata/user_data_dir.h"
#include "core/userdata/user_database_files.h"
#include "core/utils/strings.h"

namespace pv {

UserDataPaths UserDataPaths::In(const std::filesystem::path& folder, const std::filesystem::path& logDir) {
    UserDataPaths p;
    p.root = folder;
    p.logDir = logDir;
    p.historyDb = folder / HISTORY_DB_FILE;
    p.noteDb = folder / NOTE_DB_FILE;
    p.favDb = folder / FAV_DB_FILE;
    p.userDbDir = folder / USER_DB_DIR_NAME;
    p.notesDir = folder / NOTES_DIR;
    p.marksDir = folder / MARKS_DIR;
    p.bookmarksDir = folder / BOOKMARKS_DIR;
    p.configDir = folder / CONFIG_DIR;
    // MoveOldUserData tests for this file and writes it after the takeover, so under a changed
    // name the legacy files would be copied over the current ones again.
    p.importedMarkFile = folder / "imported_old_user_data";
    p.errorLog = logDir / "error.log";
    p.searchLog = p.configDir / "history.log";
    p.skipVersionFile = p.configDir / "skip_version";
    p.searchFont = p.configDir / "font_search.cfg";
    p.readFont = p.configDir / "font_read.cfg";
    p.bookFont = p.configDir / "font_book.cfg";
    p.dictFont = p.configDir / "font_dict.cfg";
    p.searchRect = p.configDir / "rect_search.cfg";
    p.readRect = p.configDir / "rect_read.cfg";
    p.themeFile = p.configDir / THEME_FILE_NAME;
    p.noteStatusFile = p.configDir / NOTE_STATUS_FILE_NAME;
    p.accountFile = p.configDir / "account.cfg";
    // From here on the paths belong to the account, not to the folder argument: values made for
    // two data folders share the same home and legacy folder.
    p.home = ToPath(wxFileName::GetHomeDir());
    p.oldDataDir = p.home / (std::string(".") + APP_NAME);
#if defined(__WINDOWS__)
    p.virtualStore = ToPath(wxStandardPaths::Get().GetUserLocalDataDir()).parent_path() / "VirtualStore";
#endif
    return p;
}

UserDataPaths UserDataPaths::OfThisUser() { return In(GetUserDataDir(), DefaultLogDir()); }

}  // namespace pv
