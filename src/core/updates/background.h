// The update work that leaves the user-interface thread: the patch check, the apply and the
// release check. Each runs as a job of the window that waits for it (its WindowJobs, made on
// Workers()), so its outcome reaches that window only while the window lives.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/threads/window_jobs.h"
#include "core/threads/worker_group.h"
#include "core/updates/patcher.h"

namespace pv::updates {

// The owned workers of the update work; the group joins them when the program ends. A window's
// WindowJobs for update work is made on this group: a download cannot be cut short, and the
// window must be able to close before it ends (StopUpdateWork ends it at exit).
WorkerGroup& Workers();

using PendingList = std::vector<PendingEntry>;
using ApplyResults = std::map<std::string, std::string>;

// What a check found, or why it could not be made (the manual check says so).
struct CheckResult {
    PendingList pending;
    std::string problem;  // empty: the check was made
};

// The patch check of the catalogue's installation (and the user's corrected copies in userDbDir)
// as a job of `jobs`, with the reason of a failure.
void CheckWithReason(WindowJobs& jobs, std::function<void(CheckResult)> onDone, const std::filesystem::path& userDbDir,
                     Downloader downloader = {}, std::string indexUrl = {});

// The patch check of the catalogue's installation as a job of `jobs`; any failure is an empty
// list (update checks fail quietly, the error is not reported).
void CheckInBackground(WindowJobs& jobs, std::function<void(PendingList)> onDone,
                       const std::filesystem::path& userDbDir, Downloader downloader = {}, std::string indexUrl = {});
// The same with an explicit place (tools and tests).
void CheckInBackground(WindowJobs& jobs, std::function<void(PendingList)> onDone, Downloader downloader,
                       std::string indexUrl, PatchPlace place);

// ApplyPending as a job of `jobs`; the per-database results arrive on the UI thread (none when
// the apply itself failed).
void ApplyInBackground(WindowJobs& jobs, PendingList pending, std::function<void(ApplyResults)> onDone,
                       Downloader downloader, std::filesystem::path userDbDir, PatchLimits limits = {});

// The program is closing: transfers and scripts in progress end at once (their databases stay as
// they were), so that joining the workers does not wait for a stalled server.
void StopUpdateWork();
// A run of the program begins: transfers are allowed (again).
void AllowUpdateWork();

}  // namespace pv::updates
