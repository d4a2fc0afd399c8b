/*
 * Tries an uploaded backup by running the real import for its platform into a throwaway folder,
 * and turns an exception into the text of the refusal. A process-wide counter, guarded by a mutex
 * and a condition variable, makes further callers wait while the limit of imports is running.
 */
#include "server/backup_check.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/backup/backup_archive.h"
#include "server/secrets.h"

namespace pv::server {

namespace fs = std::filesystem;

std::optional<std::string> SuffixOf(const std::string& platform) {
    if (platform == "pc") return ".pvz";
    if (platform == "ios") return ".json";
    if (platform == "android") return ".js";
    return std::nullopt;
}

namespace {
// Imports read and write whole databases: as many at once as there are processors.
std::mutex gateMutex;
std::condition_variable gateFree;
unsigned running = 0;
}  // namespace

std::string CheckBackup(const std::string& platform, const fs::path& file, const fs::path& scratchRoot) {
    // hardware_concurrency() may return 0 when the count is unknown; at least two slots keep the
    // wait below from blocking forever.
    const unsigned limit = std::max(2u, std::thread::hardware_concurrency());
    {
        std::unique_lock lock(gateMutex);
        gateFree.wait(lock, [&] { return running < limit; });
        ++running;
    }
    // Gives the slot back on every way out, exceptions included. As a local declared before the
    // scratch work, it is destroyed last, so the slot also covers the removal of the folder.
    struct Leave {
        ~Leave() {
            {
                std::lock_guard lock(gateMutex);
                --running;
            }
            gateFree.notify_one();
        }
    } leave;
    // A random name keeps checks that run at the same time out of each other's files.
    fs::path scratch = scratchRoot / RandomHex(8);
    std::string problem;
    try {
        fs::create_directories(scratch);
        if (platform == "pc")
            backup::ImportPCData(file, scratch);
        else if (platform == "ios")
            backup::ImportIOSData(file, scratch);
        else if (platform == "android")
            backup::ImportAndroidData(file, scratch);
        else
            problem = "unknown platform";
    } catch (const std::exception& e) {
        problem = e.what();
        // The message names the temporary file; the user only needs to know why.
        if (auto at = problem.find(file.string()); at != std::string::npos)
            problem.replace(at, file.string().size(), "the file");
        // An empty result means success, so an exception without a message still needs some text.
        if (problem.empty()) problem = "not a backup";
    }
    // The error_code form does not throw on a failed removal, which would otherwise replace the
    // verdict.
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return problem;
}

}  // namespace pv::server
