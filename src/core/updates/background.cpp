#include "core/updates/background.h"

#include "core/catalogue/catalogue.h"

namespace pv::updates {

WorkerGroup& Workers() {
    static WorkerGroup group;
    return group;
}

void CheckInBackground(std::function<void(PendingList)> onDone, const std::filesystem::path& userDbDir,
                       Downloader downloader, std::string indexUrl) {
    const Catalogue& cat = Cat();
    if (indexUrl.empty()) indexUrl = cat.PATCH_INDEX_URL;
    CheckInBackground(std::move(onDone), std::move(downloader), std::move(indexUrl), PatchPlace::Of(cat, userDbDir));
}

void CheckInBackground(std::function<void(PendingList)> onDone, Downloader downloader, std::string indexUrl,
                       PatchPlace place) {
    RunInBackground<PendingList>([downloader = std::move(downloader), url = std::move(indexUrl),
                                  place = std::move(place)] { return CheckForUpdates(url, downloader, place); },
                                 std::move(onDone), [] { return PendingList{}; });
}

void CheckWithReason(std::function<void(CheckResult)> onDone, const std::filesystem::path& userDbDir,
                     Downloader downloader, std::string indexUrl) {
    const Catalogue& cat = Cat();
    if (indexUrl.empty()) indexUrl = cat.PATCH_INDEX_URL;
    RunInBackground<CheckResult>(
        [downloader = std::move(downloader), url = std::move(indexUrl), place = PatchPlace::Of(cat, userDbDir)] {
            try {
                return CheckResult{CheckPending(url, downloader, place), {}};
            } catch (const std::exception& e) {
                return CheckResult{{}, e.what()};
            }
        },
        std::move(onDone),
        [] {
            return CheckResult{{}, "unknown error"};
        });
}

void ApplyInBackground(PendingList pending, std::function<void(ApplyResults)> onDone, Downloader downloader,
                       std::filesystem::path userDbDir, PatchLimits limits) {
    RunInBackground<ApplyResults>(
        [pending = std::move(pending), downloader = std::move(downloader), dir = std::move(userDbDir), limits] {
            return ApplyPending(pending, downloader, dir, limits);
        },
        std::move(onDone), [] { return ApplyResults{}; });
}

void StopUpdateWork() {
    StopTransfers();
    // Stopped transfers and scripts end within a second or so; a worker caught elsewhere is still
    // joined by its group when the program ends.
    Workers().WaitIdle(std::chrono::seconds(5));
}

void AllowUpdateWork() { ResumeTransfers(); }

}  // namespace pv::updates
