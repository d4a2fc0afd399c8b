/*
 * Wraps the blocking check and apply functions of the patcher as window jobs, so that network,
 * SQLite and file work runs on a worker. The arguments are moved or copied into the job, because
 * the job outlives the call, and a second callback turns the job's result into the plain value
 * given to onDone. Stopping and allowing work go through the one transfer flag that downloads and
 * running scripts poll.
 */
#include "core/updates/background.h"

#include "core/catalogue/catalogue.h"

namespace pv::updates {

WorkerGroup& Workers() {
    static WorkerGroup group;
    return group;
}

void CheckInBackground(WindowJobs& jobs, std::function<void(PendingList)> onDone,
                       const std::filesystem::path& userDbDir, Downloader downloader, std::string indexUrl) {
    const Catalogue& cat = Cat();
    if (indexUrl.empty()) indexUrl = cat.patchIndexUrl;
    CheckInBackground(jobs, std::move(onDone), std::move(downloader), std::move(indexUrl),
                      PatchPlace::Of(cat, userDbDir));
}

void CheckInBackground(WindowJobs& jobs, std::function<void(PendingList)> onDone, Downloader downloader,
                       std::string indexUrl, PatchPlace place) {
    jobs.Start([downloader = std::move(downloader), url = std::move(indexUrl),
                place = std::move(place)](JobContext&) { return CheckForUpdates(url, downloader, place); },
               [onDone = std::move(onDone)](JobResult<PendingList> result) {
                   onDone(result.Ok() ? std::move(result.Value()) : PendingList{});
               });
}

void CheckWithReason(WindowJobs& jobs, std::function<void(CheckResult)> onDone, const std::filesystem::path& userDbDir,
                     Downloader downloader, std::string indexUrl) {
    const Catalogue& cat = Cat();
    if (indexUrl.empty()) indexUrl = cat.patchIndexUrl;
    // PatchPlace::Of runs in the caller's thread, while the capture is built; the job itself does
    // not go back to the catalogue.
    jobs.Start(
        [downloader = std::move(downloader), url = std::move(indexUrl),
         place = PatchPlace::Of(cat, userDbDir)](JobContext&) {
            // Caught inside the job so that the exception's text reaches onDone as the problem; a
            // result that is not Ok has no text here and becomes "unknown error".
            try {
                return CheckResult{CheckPending(url, downloader, place), {}};
            } catch (const std::exception& e) {
                return CheckResult{{}, e.what()};
            }
        },
        [onDone = std::move(onDone)](JobResult<CheckResult> result) {
            onDone(result.Ok() ? std::move(result.Value()) : CheckResult{{}, "unknown error"});
        });
}

void ApplyInBackground(WindowJobs& jobs, PendingList pending, std::function<void(ApplyResults)> onDone,
                       Downloader downloader, std::filesystem::path userDbDir, PatchLimits limits) {
    jobs.Start([pending = std::move(pending), downloader = std::move(downloader), dir = std::move(userDbDir),
                limits](JobContext&) { return ApplyPending(pending, downloader, dir, limits); },
               [onDone = std::move(onDone)](JobResult<ApplyResults> result) {
                   onDone(result.Ok() ? std::move(result.Value()) : ApplyResults{});
               });
}

void StopUpdateWork() {
    // The stop comes before the wait: otherwise WaitIdle could spend its five seconds on a
    // download that has not been told to end.
    StopTransfers();
    // Stopped transfers and scripts end within a second or so; a worker caught elsewhere is still
    // joined by its group when the program ends.
    Workers().WaitIdle(std::chrono::seconds(5));
}

void AllowUpdateWork() { ResumeTransfers(); }

}  // namespace pv::updates
