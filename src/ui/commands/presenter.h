// The application's commands that belong to no one window: backups of the user data folder
// (export and import behind a progress dialog that can stop them), moving the data folder, and
// the release check. Owned by the main window; its dialogs show over the search window.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/backup/backup_archive.h"
#include "core/threads/window_jobs.h"
#include "core/updates/background.h"
#include "core/updates/release.h"
#include "core/userdata/user_data_paths.h"
#include "ui/commands/view_role.h"

namespace pv::ui::commands {

// What the commands need of the main window.
class CommandsHost {
public:
    virtual ~CommandsHost() = default;
    virtual const UserDataPaths& UserPaths() const = 0;
    // Where the release check gets the newest release's manifest; empty: no release check.
    virtual pv::updates::ReleaseCheck::Fetch ReleaseManifestSource() { return {}; }
    // An import has changed (or tried to change) the user's data: the windows show it again.
    virtual void UserDataChanged() {}
};

class Presenter {
public:
    Presenter(CommandsHost& host, CommandsViewRole& view);
    // An import or export that runs is stopped (a stop leaves the data folder as it was) and its
    // job joined; it tells nothing.
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // An import or export runs (tests wait until none does).
    bool Busy() const { return transfers_.Running() > 0; }

    // Backups of the data directory. ExportData and ImportData are the buttons' commands: a file
    // dialog, the work on a worker behind a progress dialog that can cancel it, then a message
    // that says whether it was done (failures also go to the error log). The others touch no
    // window and throw pv::backup::BackupError.
    void ExportData();
    void ImportData();
    void ImportPCData(const std::string& path);
    void ImportIOSData(const std::string& path);
    bool ProcessIOSData(const std::string& text);
    void ImportAndroidData(const std::string& path);
    // Adds one search history row unless the keywords and edition have one; true when added.
    bool ImportHistory(const std::string& keywords, int total, const std::string& code, const std::string& read,
                       const std::string& skimmed, const std::string& pages, const std::string& notes);

    // The user data directory: the dialog, and the change itself (copy, location file, restart).
    // ChangeUserDataDir is true when the program is to end for the new directory.
    void SetUserDataDir();
    bool ChangeUserDataDir(const std::string& path, bool copy);

    // The release check: started once by the main window, never in a store build.
    void CheckNewUpdate();
    void CheckNewUpdateDidFinish(const pv::updates::ReleaseManifest& manifest);
    // Opens the remembered download address of this platform, when there is one.
    void Download();
    void SkipThisVersion(const std::string& version);

private:
    class ReleaseDelegateProxy;
    // What the job of an import or export shares with the UI thread: the stop, asked for by the
    // user or by the presenter's end, and the percentage last shown.
    struct Transfer {
        std::atomic<bool> stop{false};
        std::atomic<int> shown{-1};
    };
    using TransferResult = JobResult<JobDone, pv::backup::TransferFailure>;
    // Runs an import or export as a job behind the progress dialog; `done` gets on the UI thread
    // whether it succeeded, or how it ended (stopped by the user, or failed).
    void StartTransfer(const std::string& title, std::function<void(const pv::backup::TransferProgress&)> work,
                       std::function<void(const TransferResult&)> done);

    CommandsHost& host_;
    CommandsViewRole& view_;
    std::map<std::string, std::string> downloads_;  // of the release last announced
    std::shared_ptr<ReleaseDelegateProxy> releaseDelegate_;
    std::shared_ptr<Transfer> transfer_;  // of the import or export that runs
    // The release check's job, on the update workers: its fetch waits for the network, which
    // must not hold the window's end.
    WindowJobs updateJobs_{pv::updates::Workers()};
    // Last: its worker ends before anything it may use goes.
    WindowJobs transfers_;
};

}  // namespace pv::ui::commands
