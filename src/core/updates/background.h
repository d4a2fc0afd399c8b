// The one place where update work leaves the user-interface thread: a job runs on a worker and
// its result is handed to the UI thread. The patch check, the apply and the release check all
// start here.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/threads/ui_post.h"
#include "core/threads/worker_group.h"
#include "core/updates/patcher.h"

namespace pv::updates {

// The owned workers of the update work; the group joins them when the program ends.
WorkerGroup& Workers();

// Runs `job` on a worker; `onDone` gets its result on the UI thread. When the job throws,
// `onFailure` gives the result instead (the error is not reported: update checks fail quietly).
template <class T>
void RunInBackground(std::function<T()> job, std::function<void(T)> onDone, std::function<T()> onFailure) {
    Workers().Start([job = std::move(job), onDone = std::move(onDone), onFailure = std::move(onFailure)] {
        auto result = std::make_shared<T>();
        try {
            *result = job();
        } catch (...) {
            *result = onFailure();
        }
        PostToUiThread([onDone, result] { onDone(std::move(*result)); });
    });
}

using PendingList = std::vector<PendingEntry>;
using ApplyResults = std::map<std::string, std::string>;

// What a check found, or why it could not be made (the manual check says so).
struct CheckResult {
    PendingList pending;
    std::string problem;  // empty: the check was made
};

// The patch check of the catalogue's installation (and the user's corrected copies in userDbDir)
// on a worker, with the reason of a failure.
void CheckWithReason(std::function<void(CheckResult)> onDone, const std::filesystem::path& userDbDir,
                     Downloader downloader = {}, std::string indexUrl = {});

// The patch check of the catalogue's installation on a worker; any failure is an empty list.
void CheckInBackground(std::function<void(PendingList)> onDone, const std::filesystem::path& userDbDir,
                       Downloader downloader = {}, std::string indexUrl = {});
// The same with an explicit place (tools and tests).
void CheckInBackground(std::function<void(PendingList)> onDone, Downloader downloader, std::string indexUrl,
                       PatchPlace place);

// ApplyPending on a worker; the per-database results arrive on the UI thread.
void ApplyInBackground(PendingList pending, std::function<void(ApplyResults)> onDone, Downloader downloader,
                       std::filesystem::path userDbDir, PatchLimits limits = {});

// The program is closing: transfers and scripts in progress end at once (their databases stay as
// they were), so that joining the workers does not wait for a stalled server.
void StopUpdateWork();
// A run of the program begins: transfers are allowed (again).
void AllowUpdateWork();

}  // namespace pv::updates
