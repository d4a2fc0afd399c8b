// What the application's commands (backups, the data folder, the release check) ask of a window:
// file choosers, a progress dialog, messages, the newer-release dialog, the end of the program.
// The search window implements it; tests use a fake.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace pv::ui::commands {

// How the newer-release dialog ended.
enum class UpdateChoice { Download, RemindLater, Skip };

class CommandsViewRole {
public:
    virtual ~CommandsViewRole() = default;

    // The newer-release dialog, modal.
    virtual UpdateChoice ShowUpdateDialog(const std::string& installed, const std::string& latest) = 0;
    // Opens an http or https address in a new browser window.
    virtual void OpenInBrowser(const std::string& url) = 0;

    // The data directory: the choice dialog (none on cancel), a message box and the end of the
    // program.
    struct UserDataDirChoice {
        std::string path;
        bool copy = false;
    };
    virtual std::optional<UserDataDirChoice> AskUserDataDir(const std::string& current) = 0;
    virtual void ShowMessage(const std::string& message, const std::string& caption, bool error) = 0;
    virtual void QuitApplication() = 0;

    // The backup file dialogs, opened in `directory` and centred: a save dialog that asks before
    // overwriting, and an open dialog of existing files. The chosen path, none on cancel.
    virtual std::optional<std::string> ChooseSaveFile(const std::string& title, const std::string& directory,
                                                      const std::string& name, const std::string& filter) = 0;
    virtual std::optional<std::string> ChooseOpenFile(const std::string& title, const std::string& directory,
                                                      const std::string& filter) = 0;
    // The progress of an import or export that runs on a worker: a dialog over the window that
    // keeps the other windows from the user until CloseTransferProgress, with a cancel button
    // that calls `cancel` on the UI thread.
    virtual void ShowTransferProgress(const std::string& /*title*/, std::function<void()> /*cancel*/) {}
    virtual void SetTransferProgress(int /*percent*/) {}
    virtual void CloseTransferProgress() {}
};

}  // namespace pv::ui::commands
