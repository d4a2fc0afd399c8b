// A pulsing progress bar with the action buttons it stands for, while an account request runs.
#pragma once

#include <vector>

class wxButton;
class wxGauge;

namespace pv::ui::account {

// How often the bar pulses.
constexpr int PULSE_MS = 100;

class BusyState {
public:
    void Reset(wxGauge* gauge, std::vector<wxButton*> buttons);
    void Set(bool busy);
    bool Busy() const { return busy_; }
    void Pulse();

private:
    wxGauge* gauge_ = nullptr;
    std::vector<wxButton*> buttons_;
    bool busy_ = false;
};

}  // namespace pv::ui::account
