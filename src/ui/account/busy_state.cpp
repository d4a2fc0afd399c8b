/*
 * Disables the given buttons and shows a pulsing bar while busy is set; the controls are held as
 * plain pointers that belong to the window.
 */
#include "ui/account/busy_state.h"

#include <wx/button.h>
#include <wx/gauge.h>

namespace pv::ui::account {

// Call this again before the controls are destroyed, since the old pointers would dangle.
void BusyState::Reset(wxGauge* gauge, std::vector<wxButton*> buttons) {
    gauge_ = gauge;
    buttons_ = std::move(buttons);
    busy_ = false;
}

void BusyState::Set(bool busy) {
    busy_ = busy;
    for (auto* button : buttons_) button->Enable(!busy);
    if (gauge_) {
        gauge_->Show(busy);
        if (busy) gauge_->Pulse();
        if (auto* parent = gauge_->GetParent()) parent->Layout();
    }
}

void BusyState::Pulse() {
    if (gauge_ && gauge_->IsShown()) gauge_->Pulse();
}
}  // namespace pv::ui::account
