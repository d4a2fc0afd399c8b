// Helpers of the real-window tests.
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include "app/app.h"
#include "core/updates/background.h"
#include "test_support.h"
#include "ui/run/parent_frame.h"
#include "ui/search/view.h"

namespace pv::test {

// Runs `step` every 50 ms until it returns true or `tries` have passed, then `done(ok)`.
inline void Poll(std::function<bool()> step, std::function<void(bool)> done, int tries = 400) {
    auto* timer = new wxTimer();
    auto count = std::make_shared<int>(0);
    timer->Bind(wxEVT_TIMER, [=](wxTimerEvent&) {
        bool ok = step();
        if (ok || ++*count > tries) {
            timer->Stop();
            done(ok);
        }
    });
    timer->Start(50);
}

// Steps run one after another, each when the previous one's condition holds.
struct Script {
    std::vector<std::pair<std::function<void()>, std::function<bool()>>> steps;
    std::function<void()> finish;
    void Run(std::size_t i = 0) {
        if (i == steps.size()) return finish();
        steps[i].first();
        Poll(steps[i].second, [this, i](bool ok) {
            EXPECT_TRUE(ok) << "step " << i;
            if (ok)
                Run(i + 1);
            else
                finish();
        });
    }
};

// Keeps a started application off the network: no release check, and patch checks that go to
// a closed loopback port (so they find nothing, as with the network down).
inline void StayOffTheNetwork(ui::StartOptions& options) {
    auto previous = options.adjustServices;
    options.adjustServices = [previous](ui::ParentFrameServices& services) {
        services.fetchRelease = {};
        services.checkPatches = [](WindowJobs& jobs, std::function<void(ui::PatchCheckResult)> done) {
            updates::CheckWithReason(jobs, std::move(done), test::AppUserPaths().userDbDir, {},
                                     "http://127.0.0.1:1/patches.toml");
        };
        if (previous) previous(services);
    };
}

// The shown top-level window of a kind (a dialog opened by the code under test), if any.
template <class T>
T* FindTopLevel() {
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* found = dynamic_cast<T*>(w); found && found->IsShown()) return found;
    return nullptr;
}

// A click on a button, as the user makes it.
inline void Click(wxButton* button) {
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

// Starts the application with the options, off the network; its exit code.
inline int RunApp(ui::StartOptions& options) {
    StayOffTheNetwork(options);
    char arg0[] = "pothivan";
    char* argv[] = {arg0, nullptr};
    return ui::RunPothivan(1, argv, options);
}

// Starts the application off the network in a temporary home; once the window is shown, `fill`
// writes the script's steps, which run one after another; the window closes after them (then
// `cleanup` runs, while the window is still there).
// The application run with the steps `fill` gives, in the home the caller has set up (a run before
// it left its files there); the main window closes when they end.
inline void RunScriptedAtHome(const std::function<void(ui::ParentFrame&, Script&)>& fill,
                              const std::function<void()>& cleanup = {}) {
    Script script;
    bool finished = false;
    ui::StartOptions options;
    options.automaticPatchCheck = false;
    options.onShown = [&](ui::ParentFrame& frame) {
        fill(frame, script);
        script.finish = [&] {
            if (cleanup) cleanup();
            finished = true;
            frame.Close();
        };
        script.Run();
    };
    EXPECT_EQ(RunApp(options), 0);
    EXPECT_TRUE(finished);
}

// The same in a home of its own, empty: a first start.
inline void RunScripted(const std::function<void(ui::ParentFrame&, Script&)>& fill,
                        const std::function<void()>& cleanup = {}) {
    TempDir home;
    UseTemporaryHome(home);
    RunScriptedAtHome(fill, cleanup);
}

// Keywords typed into the search box and Enter pressed, as the reader searches.
inline void SubmitSearch(ui::search::View* view, const char* keywords) {
    auto* box = view->topBar->searchCtrl;
    box->SetValue(wxString::FromUTF8(keywords));
    wxCommandEvent enter(wxEVT_TEXT_ENTER, box->GetId());
    enter.SetEventObject(box);
    box->ProcessWindowEvent(enter);
}

}  // namespace pv::test
