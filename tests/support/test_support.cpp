/*
 * Gives each test its own folder on disk and the means to fill it, read it back and run programs
 * against it. UseCatalogue replaces the installed catalogue and records the matching user paths in
 * one file-level variable, which UserPaths reads, so UseCatalogue must run first. The environment
 * set by UseTemporaryHome passes to programs that RunCommand starts afterwards.
 */
#include "test_support.h"

#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pv::test {

TempDir::TempDir() {
    // Process 4242 gets pothivan-test-4242-0, then pothivan-test-4242-1; the process id keeps
    // apart programs running at once.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("pothivan-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Process ids are reused, so a killed run may have left a folder of this name.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error code a failed removal is ignored; an exception leaving a destructor would end
    // the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void UseTemporaryHome(const TempDir& home) {
    setenv("HOME", home.Path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data-home").c_str(), 1);
    setenv("XDG_STATE_HOME", (home / "state-home").c_str(), 1);
}

std::optional<std::filesystem::path> FullDataSet() {
    const char* prepared = std::getenv("POTHIVAN_FULL_DATA_DIR");
    // A variable set to empty text counts as absent.
    if (!prepared || !*prepared) return std::nullopt;
    return std::filesystem::path(prepared);
}

namespace {
UserDataPaths g_userPaths;
}  // namespace

const Catalogue& UseCatalogue(const std::filesystem::path& root, bool loadTables) {
    g_userPaths = UserDataPaths::In(root / "data", root / "log");
    CatalogueOptions options;
    options.baseDir = root;
    options.userConfigDir = g_userPaths.configDir;
    options.correctedDbDir = g_userPaths.userDbDir;
    options.loadTables = loadTables;
    SetCatalogue(Catalogue::Load(options));
    return Cat();
}

const UserDataPaths& UserPaths() {
    if (g_userPaths.root.empty()) throw std::logic_error("UserPaths() before UseCatalogue()");
    return g_userPaths;
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int CountErrorLogEntries(const std::string& log) {
    int n = 0;
    for (auto pos = log.find(" Uncaught exception:\n"); pos != std::string::npos;
         pos = log.find(" Uncaught exception:\n", pos + 1))
        ++n;
    return n;
}

CommandRun RunCommand(const std::string& commandLine) {
    CommandRun run;
    FILE* pipe = popen(commandLine.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    // Reading to the end first keeps the command from blocking on a full pipe.
    int status = pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace pv::test
