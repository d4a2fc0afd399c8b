/*
 * Finds the folders for the user's data and log. The default folder plays two parts: it is the
 * fallback data folder and the fixed home of the small file that can point elsewhere.
 * SaveUserDataDir writes that pointer and GetUserDataDir follows it, going back to the default
 * when it names no existing folder.
 */
#include "core/userdata/user_data_dir.h"

#include <cstdlib>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "core/catalogue/constants.h"
#include "core/utils/file_io.h"
#include "core/utils/strings.h"

namespace pv {

namespace fs = std::filesystem;

namespace {

// The console application object: the core knows no GUI application class.
void NameTheApp() {
    if (auto* app = wxAppConsole::GetInstance()) {
        if (app->GetAppName() != APP_NAME) app->SetAppName(APP_NAME);
        if (app->GetVendorName() != APP_AUTHOR) app->SetVendorName(APP_AUTHOR);
    }
}

#if !defined(__WINDOWS__) && !defined(__APPLE__)
fs::path XdgDir(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    // A relative value is ignored like an unset or empty one: XDG_DATA_HOME=data yields the
    // fallback below the home folder.
    if (value && *value && fs::path(value).is_absolute()) return value;
    return ToPath(wxFileName::GetHomeDir()) / fallback;
}
#endif
}  // namespace

fs::path DefaultUserDataDir() {
    NameTheApp();
#if defined(__WINDOWS__) || defined(__APPLE__)
    wxStandardPaths& paths = wxStandardPaths::Get();
#if defined(__WINDOWS__)
    paths.UseAppInfo(wxStandardPaths::AppInfo_AppName | wxStandardPaths::AppInfo_VendorName);
#endif
    return ToPath(paths.GetUserDataDir());
#else
    // wxStandardPaths gives ~/.Pothivan here, which is the legacy location (UserDataPaths::oldDataDir);
    // the XDG data folder is the current one.
    return XdgDir("XDG_DATA_HOME", ".local/share") / APP_NAME;
#endif
}

fs::path DefaultLogDir() {
#if defined(__WINDOWS__)
    return ToPath(wxStandardPaths::Get().GetUserLocalDataDir()) / "Logs";
#elif defined(__APPLE__)
    return ToPath(wxFileName::GetHomeDir()) / "Library" / "Logs" / APP_NAME;
#else
    return XdgDir("XDG_STATE_HOME", ".local/state") / APP_NAME / "log";
#endif
}

fs::path GetUserDataDir() {
    fs::path defaultDir = DefaultUserDataDir();
    if (auto chosen = ReadFileIfExists(defaultDir / DATA_PATH_CFG)) {
        fs::path path(*chosen);
        std::error_code ec;
        // With the error code overload an unreachable folder, such as one on an unplugged drive,
        // counts as absent instead of throwing.
        if (!chosen->empty() && fs::is_directory(path, ec)) return path;
    }
    return defaultDir;
}

void SaveUserDataDir(const fs::path& path) {
    fs::path defaultDir = DefaultUserDataDir();
    fs::create_directories(defaultDir);
    // Stays in the default folder wherever the data goes, because GetUserDataDir looks for it
    // there.
    WriteFileAtomically(defaultDir / DATA_PATH_CFG, path.string());
}

}  // namespace pv
