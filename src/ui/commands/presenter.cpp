#include "ui/commands/presenter.h"

#include <ctime>
#include <filesystem>

#include "core/backup/phone_import.h"
#include "core/catalogue/catalogue.h"
#include "core/catalogue/i18n.h"
#include "core/errors/uncaught.h"
#include "core/userdata/user_data_dir.h"
#include "core/userdata/user_databases.h"
#include "core/utils/thai_text.h"
#include "ui/commands/commands_texts.h"
#include "ui/texts.h"
#include "ui/widgets/ui_constants.h"

namespace pv::ui::commands {

// The release check's report; the weak reference held by the worker lapses with the presenter.
class Presenter::ReleaseDelegateProxy : public pv::updates::ReleaseCheckDelegate {
public:
    explicit ReleaseDelegateProxy(Presenter& presenter) : presenter_(presenter) {}
    void CheckNewUpdateDidFinish(const pv::updates::ReleaseManifest& manifest) override {
        presenter_.CheckNewUpdateDidFinish(manifest);
    }

private:
    Presenter& presenter_;
};

Presenter::Presenter(CommandsHost& host, CommandsViewRole& view) : host_(host), view_(view) {}

Presenter::~Presenter() {
    if (transfer_) transfer_->stop = true;
}

// The release check ------------------------------------------------------------------------------

void Presenter::CheckNewUpdate() {
    if (Cat().isStoreBuild) return;
    auto fetch = host_.ReleaseManifestSource();
    if (!fetch) return;
    if (!releaseDelegate_) releaseDelegate_ = std::make_shared<ReleaseDelegateProxy>(*this);
    pv::updates::ReleaseCheck(releaseDelegate_, std::move(fetch)).Start(updateJobs_);
}

void Presenter::CheckNewUpdateDidFinish(const pv::updates::ReleaseManifest& manifest) {
    if (manifest.latestVersion.empty()) return;
    downloads_ = manifest.downloads;
    auto skipped = pv::updates::ReadSkippedVersion(host_.UserPaths().skipVersionFile);
    if (!pv::updates::ShouldOfferRelease(manifest, VERSION, skipped)) return;
    switch (view_.ShowUpdateDialog(VERSION, manifest.latestVersion)) {
    case UpdateChoice::Download:
        Download();
        break;
    case UpdateChoice::Skip:
        SkipThisVersion(manifest.latestVersion);
        break;
    case UpdateChoice::RemindLater:
        break;  // asked again at the next start
    }
}

void Presenter::Download() {
    auto url = pv::updates::ChooseDownload(downloads_, pv::updates::CurrentPlatform());
    if (url) view_.OpenInBrowser(*url);
}

void Presenter::SkipThisVersion(const std::string& version) {
    try {
        pv::updates::WriteSkippedVersion(host_.UserPaths().skipVersionFile, version);
    } catch (const std::exception&) {
        // The release check stays quiet: the dialog comes again at the next start.
    }
}

// Backups ------------------------------------------------------------------------------------

void Presenter::StartTransfer(const std::string& title, std::function<void(const pv::backup::TransferProgress&)> work,
                              std::function<void(const TransferResult&)> done) {
    auto transfer = std::make_shared<Transfer>();
    transfer_ = transfer;
    view_.ShowTransferProgress(title, [transfer] { transfer->stop = true; });
    // Called only through the job's posts, which reach the window while it lives.
    std::function<void(int)> show = [this](int percent) { view_.SetTransferProgress(percent); };
    transfers_.Start<pv::backup::TransferFailure>(
        [transfer, work = std::move(work), show](JobContext& job) {
            pv::backup::TransferProgress progress;
            progress.cancel = &transfer->stop;
            progress.report = [transfer, &job, show](int percent) {
                if (transfer->shown.exchange(percent) == percent) return;
                job.Post([show, percent] { show(percent); });
            };
            work(progress);
        },
        [this, transfer, done = std::move(done)](const TransferResult& result) {
            view_.CloseTransferProgress();
            if (transfer_ == transfer) transfer_.reset();
            done(result);
        });
}

void Presenter::ExportData() {
    if (transfer_) return;
    auto file = view_.ChooseSaveFile(Tr("Save data"), host_.UserPaths().home.string(),
                                     pv::backup::DefaultBackupName(std::time(nullptr)), PVZ_TYPE);
    if (!file) return;
    const std::filesystem::path dataDir = host_.UserPaths().root, output = *file;
    StartTransfer(
        Tr("Save data"),
        [dataDir, output](const pv::backup::TransferProgress& progress) {
            pv::backup::BuildBackupZip(dataDir, output, progress);
        },
        [this](const TransferResult& result) {
            if (result.Ok())
                view_.ShowMessage(Tr("Export data complete"), APP_NAME, false);
            else if (result.Failure().kind == pv::backup::TransferFailure::Kind::Cancelled)
                view_.ShowMessage(EXPORT_CANCELLED, APP_NAME, false);
            else
                view_.ShowMessage(EXPORT_FAILED + result.Failure().message, ERROR_TITLE, true);
        });
}

void Presenter::ImportData() {
    if (transfer_) return;
    auto file = view_.ChooseOpenFile(Tr("Choose import data"), host_.UserPaths().home.string(), IMPORT_TYPE);
    if (!file) return;
    const std::filesystem::path dataDir = host_.UserPaths().root, input = *file;
    auto summary = std::make_shared<pv::backup::ImportSummary>();
    StartTransfer(
        Tr("Choose import data"),
        [dataDir, input, summary](const pv::backup::TransferProgress& progress) {
            *summary = pv::backup::ImportBackupFile(input, dataDir, progress);
        },
        [this, summary](const TransferResult& result) {
            host_.UserDataChanged();
            if (!result.Ok() && result.Failure().kind == pv::backup::TransferFailure::Kind::Cancelled)
                view_.ShowMessage(IMPORT_CANCELLED, APP_NAME, false);
            else if (!result.Ok())
                view_.ShowMessage(IMPORT_FAILED + result.Failure().message, ERROR_TITLE, true);
            else if (summary->problems.empty())
                view_.ShowMessage(Tr("Import data complete"), APP_NAME, false);
            else
                view_.ShowMessage(Tr("Import data complete") + NOT_IMPORTED_PREFIX +
                                      ArabicToThai(std::to_string(summary->problems.size())) + NOT_IMPORTED_SUFFIX,
                                  APP_NAME, false);
        });
}

void Presenter::ImportPCData(const std::string& path) { pv::backup::ImportPCData(path, host_.UserPaths().root); }
void Presenter::ImportIOSData(const std::string& path) { pv::backup::ImportIOSData(path, host_.UserPaths().root); }
bool Presenter::ProcessIOSData(const std::string& text) {
    pv::backup::ImportSummary summary;
    return pv::backup::ProcessIOSData(text, host_.UserPaths().root, summary);
}
void Presenter::ImportAndroidData(const std::string& path) {
    pv::backup::ImportAndroidData(path, host_.UserPaths().root);
}

bool Presenter::ImportHistory(const std::string& keywords, int total, const std::string& code, const std::string& read,
                              const std::string& skimmed, const std::string& pages, const std::string& notes) {
    return pv::backup::ImportHistory(host_.UserPaths().historyDb, {keywords, total, code, read, skimmed, pages, notes});
}

// The user data directory ---------------------------------------------------------------------

void Presenter::SetUserDataDir() {
    if (auto choice = view_.AskUserDataDir(host_.UserPaths().root.string()))
        ChangeUserDataDir(choice->path, choice->copy);
}

bool Presenter::ChangeUserDataDir(const std::string& path, bool copy) {
    namespace fs = std::filesystem;
    const fs::path current = host_.UserPaths().root;
    if (path.empty() || path == current.string()) return false;
    // The same folder written differently changes nothing either.
    if (IsSameOrInside(path, current) && IsSameOrInside(current, path)) return false;
    if (!fs::path(path).is_absolute()) {
        view_.ShowMessage(FULL_PATH_REQUIRED, ERROR_TITLE, true);
        return false;
    }
    // A copy into a folder of the data directory would copy the tree into itself.
    if (IsSameOrInside(path, current)) {
        view_.ShowMessage(FOLDER_INSIDE_OLD, ERROR_TITLE, true);
        return false;
    }
    try {
        if (copy)
            CopyDataTree(current, path);
        else
            fs::create_directories(path);
        SaveUserDataDir(path);
    } catch (const std::exception& e) {
        ReportUncaught(std::string("data directory not changed: ") + e.what());
        view_.ShowMessage(std::string(MOVE_DATA_FAILED) + e.what(), ERROR_TITLE, true);
        return false;
    }
    view_.ShowMessage(RESTART_TO_APPLY, SETTINGS_CHANGED_TITLE, false);
    view_.QuitApplication();
    return true;
}

}  // namespace pv::ui::commands
