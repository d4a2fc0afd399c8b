// Start-up: loads the catalogue, prepares the user's folders, installs the error handler, builds
// the main window and runs the event loop until it closes.
#pragma once

#include <functional>
#include <string>

#include <wx/app.h>

namespace pv {
class Catalogue;
}

namespace pv::ui {

class ParentFrame;
struct ParentFrameServices;

class PothivanApp : public wxApp {
public:
    bool OnInit() override { return true; }
    // Errors escaping an event handler: recorded, and the application goes on.
    void CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor, wxEvent& event) const override;
    void ProcessPendingEvents() override;
    bool OnExceptionInMainLoop() override;
    void OnUnhandledException() override;
};

struct StartOptions {
    // Changes the loaded catalogue before it is installed (tests: service addresses).
    std::function<void(Catalogue&)> adjustCatalogue;
    // Called after the catalogue is loaded, before the main window is built.
    std::function<void()> beforeWindow;
    // Called once the main window is shown (tests drive the window from here).
    std::function<void(ParentFrame&)> onShown;
    // Changes the main window's services before it is built (tests: stand-in servers, boxes).
    std::function<void(ParentFrameServices&)> adjustServices;
    // The database patch check 3000 ms after start (tests that drive the manual one turn it off).
    bool automaticPatchCheck = true;
    // The edition and reading tabs of the last run come back once the window is shown.
    bool restoreSession = true;
    // Shows a problem that does not stop the start (a message box over the main window when
    // not set).
    std::function<void(const std::string&)> warn;
};

// The whole run; returns the process exit code.
int RunPothivan(int argc, char** argv, const StartOptions& options = {});

}  // namespace pv::ui
