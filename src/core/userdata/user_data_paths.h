// Every file and folder of one user's data, made once from the user's folder and handed to the
// stores and windows that read or write them. Nothing reads the user's folder from a global: a
// second folder (a test's, the command line's --user-dir) is just a second value.
#pragma once

#include <filesystem>

namespace pv {

struct UserDataPaths {
    std::filesystem::path root;    // the user data folder itself
    std::filesystem::path logDir;  // where the error log goes (outside the data folder)

    std::filesystem::path historyDb, noteDb, favDb;  // the user's own databases
    std::filesystem::path userDbDir;                 // corrected copies of shipped databases
    std::filesystem::path notesDir, marksDir, bookmarksDir, configDir;
    std::filesystem::path importedMarkFile;  // says the legacy folder was already taken over
    std::filesystem::path errorLog, searchLog, skipVersionFile;
    std::filesystem::path searchFont, readFont, bookFont, dictFont;
    std::filesystem::path searchRect, readRect, themeFile, noteStatusFile, accountFile;

    // The legacy data folder (~/.Pothivan) and, on Windows, the store that redirected writes of
    // older versions; the home folder offered by the file choosers.
    std::filesystem::path home, oldDataDir, virtualStore;

    // The paths of the data in folder, logging into logDir.
    static UserDataPaths In(const std::filesystem::path& folder, const std::filesystem::path& logDir);
    // The paths of this user: the folder chosen in data_path.cfg (or the platform's default) and
    // the platform's log folder. Needs wx initialised (an app object) for the folders' names.
    static UserDataPaths OfThisUser();
};

}  // namespace pv
