// Helpers shared by the tests: temporary folders and a catalogue over them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/catalogue/catalogue.h"
#include "core/userdata/user_data_paths.h"

namespace pv::test {

// A fresh folder removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Points HOME and the XDG data and state folders into `home` (data-home, state-home), so a
// started application finds an empty user data folder there.
void UseTemporaryHome(const TempDir& home);

// The full data set the set-up prepared beside the program (POTHIVAN_FULL_DATA_DIR); absent when
// the program runs on the demo set, whose pages and dictionaries hold other words.
std::optional<std::filesystem::path> FullDataSet();

// Installs a catalogue whose base folder, user data and log folders are inside `root`. Tables
// are loaded from root/resources when `loadTables` is set.
const Catalogue& UseCatalogue(const std::filesystem::path& root, bool loadTables = false);
// The user's files of the latest UseCatalogue: root/data and root/log.
const UserDataPaths& UserPaths();
// The user's files of a started application: this user's (the temporary home's).
inline UserDataPaths AppUserPaths() { return UserDataPaths::OfThisUser(); }

void WriteText(const std::filesystem::path& file, const std::string& text);
std::string ReadText(const std::filesystem::path& file);
// Entries of the error log in a text ("<time> Uncaught exception:" lines).
int CountErrorLogEntries(const std::string& log);

// Runs a shell command line; its standard output and exit code (-1 when it did not exit).
struct CommandRun {
    int code = -1;
    std::string out;
};
CommandRun RunCommand(const std::string& commandLine);

}  // namespace pv::test
