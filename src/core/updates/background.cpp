/*
 * Moves patch checks and patch application onto worker threads and hands their results back on the
 * UI thread. Each entry point gathers what its job needs on the calling thread and moves it into
 * the job, which RunInBackground starts on the shared group. After StopUpdateWork, transfers stay
 * refused until AllowUpdateWork is called.
 */
#include "core/updates/background.h"

#include "core/catalogue/catalogue.h"

namespace pv::updates {

WorkerGroup& Workers() {
    // Built on the first call and destroyed at program exit, where its destructor joins whatever
    // still runs.
    static WorkerGroup group;
    return group;
}

void check_in_background(std::function<void(PendingList)> on_done, Downloader downloader, std::string index_url) {
    const Catalogue& cat = Cat();
    if (index_url.empty()) index_url = cat.PATCH_INDEX_URL;
    // The place is worked out here, on the caller's thread, so the job has its own PatchPlace and
    // does not read the catalogue.
    check_in_background(std::move(on_done), std::move(downloader), std::move(index_url), PatchPlace::Of(cat));
}

void check_in_background(std::function<void(PendingList)> on_done, Downloader downloader, std::string index_url,
                         PatchPlace place) {
    RunInBackground<PendingList>([downloader = std::move(downloader), url = std::move(index_url),
                                  place = std::move(place)] { return check_for_updates(url, downloader, place); },
                                 std::move(on_done), [] { return PendingList{}; });
}

void check_with_reason(std::function<void(CheckResult)> on_done, Downloader downloader, std::string index_url) {
    const Catalogue& cat = Cat();
    if (index_url.empty()) index_url = cat.PATCH_INDEX_URL;
    RunInBackground<CheckResult>(
        [downloader = std::move(downloader), url = std::move(index_url), place = PatchPlace::Of(cat)] {
            try {
                return CheckResult{check_pending(url, downloader, place), {}};
            } catch (const std::exception& e) {
                // Standard exceptions carry a text for the user; anything else falls to the last
                // function below.
                return CheckResult{{}, e.what()};
            }
        },
        std::move(on_done),
        [] {
            return CheckResult{{}, "unknown error"};
        });
}

void apply_in_background(PendingList pending, std::function<void(ApplyResults)> on_done, Downloader downloader,
                         std::filesystem::path user_db_dir, PatchLimits limits) {
    RunInBackground<ApplyResults>(
        [pending = std::move(pending), downloader = std::move(downloader), dir = std::move(user_db_dir), limits] {
            return apply_pending(pending, downloader, dir, limits);
        },
        std::move(on_done), [] { return ApplyResults{}; });
}

void StopUpdateWork() {
    // Set the flag first: the wait is then for jobs that have been told to end.
    StopTransfers();
    // Stopped transfers and scripts end within a second or so; a worker caught elsewhere is still
    // joined by its group when the program ends.
    Workers().WaitIdle(std::chrono::seconds(5));
}

void AllowUpdateWork() { ResumeTransfers(); }

}  // namespace pv::updates
