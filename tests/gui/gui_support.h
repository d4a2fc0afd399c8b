// Helpers of the real-window tests.
#pragma once

#include <functional>
#include <memory>

#include <wx/timer.h>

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

}  // namespace pv::test
