// The main window: a multiple-document frame whose tabs are the search window and the reading
// windows. It owns the status bar with its gauge, the Tools menu, the registry of reading
// windows, and the closing sequence.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <wx/aui/aui.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

#include "core/threads/window_jobs.h"
#include "core/updates/background.h"
#include "core/updates/patcher.h"
#include "core/updates/release.h"
#include "core/userdata/session_store.h"
#include "core/userdata/user_data_paths.h"
#include "ui/commands/presenter.h"
#include "ui/read/read_request.h"
#include "ui/run/read_registry.h"
#include "ui/run/run_texts.h"
#include "ui/search/presenter.h"
#include "ui/texts.h"
#include "ui/widgets/tab_host.h"
#include "ui/widgets/window_roles.h"

namespace pv::ui {

class ParentFrame;

// Creates the search window inside the frame and returns its presenter.
using SearchWindowFactory = std::function<std::unique_ptr<SearchWindowRole>(ParentFrame&)>;

using PendingPatches = std::vector<pv::updates::PendingEntry>;
using PatchCheckResult = pv::updates::CheckResult;
// The background check for database patches: runs as a job of the given WindowJobs (the frame's,
// on updates::Workers()) and hands back the list of pending patches, or why the check could not
// be made, on the UI thread while the frame lives.
using PatchCheck = std::function<void(WindowJobs& jobs, std::function<void(PatchCheckResult)>)>;
// Shows the database update dialog with the pending patches, modally.
using ShowUpdates = std::function<void(wxWindow* parent, const PendingPatches&)>;
// An information message box over the main window (message, title).
using ShowMessage = std::function<void(wxWindow* parent, const wxString& message, const wxString& title)>;

struct ParentFrameServices {
    UserDataPaths user;                    // the user's files, for every window of the frame
    SearchWindowFactory makeSearchWindow;  // required
    ReadWindowFactory makeReadWindow;      // absent: reading is not available yet
    PatchCheck checkPatches;               // absent: no patch checks
    ShowUpdates showUpdates;
    ShowMessage showMessage;                        // absent: wxMessageBox
    pv::updates::ReleaseCheck::Fetch fetchRelease;  // absent: no release check
};

class ParentFrame : public wxAuiMDIParentFrame,
                    public search::SearchHost,
                    public commands::CommandsHost,
                    public TabHost {
public:
    explicit ParentFrame(ParentFrameServices services);
    ~ParentFrame() override;

    SearchWindowRole* Presenter() const { return presenter_.get(); }
    wxStatusBar* StatusBar() const { return statusBar_; }
    wxGauge* ProgressBar() const { return gauge_; }
    // TabHost
    void ShowProgress(int percent) override { gauge_->SetValue(percent); }
    const ReadRegistry& Registry() const { return registry_; }

    // Opens the page in the edition's first reading window (or a new one); `shown` tells whether
    // the page could be shown.
    std::shared_ptr<ReadWindowRole> Read(const read::ReadRequest& request, bool* shown = nullptr);
    // Read, with a compare panel beside the page.
    std::shared_ptr<ReadWindowRole> ReadAndCompare(const read::ReadRequest& request, const read::ComparePage& compare);
    void OnReadWindowClose(const std::string& code, const ReadWindowRole* presenter);

    // SearchHost: what the search window asks of the main window.
    bool ReadPage(const read::ReadRequest& request) override {
        bool shown = false;
        Read(request, &shown);
        return shown;
    }
    void ShowNotAvailable(const std::string& feature) override { ShowNotAvailable(U(feature)); }
    bool ReadAndCompare(const compare::Passage& first, const compare::Passage& second) override {
        // A new window of its own, the book list hidden, the keywords highlighted.
        return ReadAndCompare(
                   {.code = first.code,
                    .volume = first.volume,
                    .page = first.page,
                    .highlight = true,
                    .showBookList = false,
                    .newWindow = true,
                    .keywords = first.text},
                   {.code = second.code, .volume = second.volume, .page = second.page, .keywords = second.text}) !=
               nullptr;
    }
    commands::Presenter* Commands() override { return commands_.get(); }
    // CommandsHost: what the application's commands ask of the main window.
    pv::updates::ReleaseCheck::Fetch ReleaseManifestSource() override { return services_.fetchRelease; }
    void UserDataChanged() override {
        if (presenter_) presenter_->UserDataChanged();
    }
    const UserDataPaths& UserPaths() const override { return services_.user; }
    // Where a reading window of this frame goes.
    ReadWindowPlace ReadPlace() {
        return {*this, services_.user, presenter_ ? presenter_->AsReadDelegate() : nullptr,
                [this](const std::string& code, const ReadWindowRole* window) { OnReadWindowClose(code, window); }};
    }

    // Starts the automatic patch check, 3000 ms from now.
    void StartAutomaticPatchCheck();
    // Status field 0: a feature whose part of the program is not built yet.
    void ShowNotAvailable(const wxString& what);

    // Window title "%s (%s)" of the translated "AppName" and "Pothivan v" VERSION.
    static wxString Title();
    // Default size: 1024 x 748, each side at most the display's.
    static wxSize DefaultSize(const wxSize& display);

    bool ProcessEvent(wxEvent& event) override;
    // Ctrl+Tab and Ctrl+PageDown choose the next tab, Ctrl+Shift+Tab and Ctrl+PageUp the previous
    // one, Ctrl+W closes the chosen reading tab; true when the key was one of them.
    bool HandleTabKey(const wxKeyEvent& event);
    // Chooses the tab `step` places on (wrapping) and puts the focus into it.
    void ChooseTab(int step);
    // The chosen edition and the open reading tabs at their pages, and bringing them back.
    Session CurrentSession() const;
    void RestoreSession(const Session& session);

    // Menu ids of the Tools menu.
    static constexpr int ID_ACCOUNT = wxID_HIGHEST + 101;
    static constexpr int ID_CHECK_UPDATES = wxID_HIGHEST + 102;

private:
    void CreateStatusBarAndGauge();
    void CreateToolsMenu();
    void PlaceGauge();
    void KeepOuterSizeOnceDecorated(wxSizeEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnAccount(wxCommandEvent& event);
    void OnCheckUpdates(wxCommandEvent& event);
    // The outcome of a check the user asked for: a message, or the updates dialog.
    void ShowPatchCheck(const PatchCheckResult& result);

    ParentFrameServices services_;
    std::unique_ptr<SearchWindowRole> presenter_;
    // The application's commands, with their dialogs over the search window; they go before it.
    std::unique_ptr<commands::Presenter> commands_;
    ReadRegistry registry_;
    wxStatusBar* statusBar_ = nullptr;
    wxGauge* gauge_ = nullptr;
    // Lets report handlers that arrive after the window has gone see that it has.
    // Calls that arrive after the window has gone (posted calls, a timer, a patch check) do nothing.
    WindowJobs jobs_;
    // The patch checks' jobs: on the update workers, which a check that waits for the network
    // holds past the window's end.
    WindowJobs updateJobs_{pv::updates::Workers()};
    // Manual checks under way: each shows the busy cursor until its outcome arrives or the
    // window goes.
    int busyChecks_ = 0;
    // The outer size the frame was given before the window manager's decorations were known.
    wxSize outerSize_;
    wxLongLong outerSizeUntil_ = 0;
    // The automatic patch check's timer goes with the window, so it never fires on a window
    // that has gone.
    std::unique_ptr<wxTimer> patchTimer_;
};

}  // namespace pv::ui
