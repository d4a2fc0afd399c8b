// Where the user's data lives: the platform's per-user folders and the user's own choice.
#pragma once

#include <filesystem>

namespace pv {

// The platform's per-user application data folder for APP_NAME by APP_AUTHOR (XDG on Linux),
// before data_path.cfg is applied. Needs wx initialised (an app object) for its name.
std::filesystem::path DefaultUserDataDir();
// The platform's per-user log folder of the application.
std::filesystem::path DefaultLogDir();

// The user data directory: the path in data_path.cfg of the default location when it names an
// existing folder, else the default location.
std::filesystem::path GetUserDataDir();
// Writes the chosen path into data_path.cfg of the default location (no newline).
void SaveUserDataDir(const std::filesystem::path& path);

}  // namespace pv
