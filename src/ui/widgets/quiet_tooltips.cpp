/*
 * Takes tool tips off controls behind a new window and gives them back later, through one object
 * that is both a modal dialog hook and an event filter. For a modal dialog, Enter strips the other
 * top-level windows and Exit restores them. For a top-level window being shown, FilterEvent strips
 * one control under the pointer and restores it when the pointer leaves it.
 */
#include "ui/widgets/quiet_tooltips.h"

#include <vector>

#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/modalhook.h>
#include <wx/tooltip.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/weakref.h>

namespace pv::ui {

namespace {
// A control's tool tip, put aside while it would cover a new window.
struct PutAside {
    wxWeakRef<wxWindow> window;
    wxString tip;
};

// A control destroyed meanwhile is passed over, and one that was given a new tip keeps the new
// one.
void GiveBack(std::vector<PutAside>& tips) {
    for (auto& aside : tips)
        if (aside.window && !aside.window->GetToolTip()) aside.window->SetToolTip(aside.tip);
    tips.clear();
}

void PutAsideAll(wxWindow* window, std::vector<PutAside>& tips) {
    if (wxToolTip* tip = window->GetToolTip()) {
        // The text is copied before the tip is unset, because unsetting does away with the tip
        // object.
        tips.push_back({window, tip->GetTip()});
        window->UnsetToolTip();
    }
    // Top-level children are left out: Enter's loop reaches them by itself, and the new dialog,
    // often a child of the main window, must keep its own tips.
    for (wxWindow* child : window->GetChildren())
        if (!child->IsTopLevel()) PutAsideAll(child, tips);
}

class Quieter : public wxModalDialogHook, public wxEventFilter {
public:
    Quieter() {
        Register();
        wxEvtHandler::AddFilter(this);
    }

protected:
    int Enter(wxDialog* dialog) override {
        std::vector<PutAside> tips;
        for (wxWindow* top : wxTopLevelWindows)
            if (top != dialog) PutAsideAll(top, tips);
        // Pushed even when empty, so that each Exit pops the list of its own Enter.
        modal_.push_back(std::move(tips));
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {
        if (modal_.empty()) return;
        GiveBack(modal_.back());
        modal_.pop_back();
    }

    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_SHOW) {
            auto* window = dynamic_cast<wxTopLevelWindow*>(event.GetEventObject());
            if (window && static_cast<wxShowEvent&>(event).IsShown()) QuietUnderPointer(window);
        } else if (type == wxEVT_LEAVE_WINDOW && !underPointer_.empty()) {
            auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
            for (auto it = underPointer_.begin(); it != underPointer_.end();) {
                // Entries whose window is gone are dropped on the way.
                if (!it->window || it->window == window) {
                    std::vector<PutAside> one{*it};
                    GiveBack(one);
                    it = underPointer_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        // The filter only watches; Event_Skip lets the event go on to its usual handlers.
        return Event_Skip;
    }

private:
    // The innermost control with a tool tip under the pointer, when it lies in another window
    // than the one just opened.
    void QuietUnderPointer(wxTopLevelWindow* opened) {
        wxWindow* under = wxFindWindowAtPoint(wxGetMousePosition());
        if (!under || wxGetTopLevelParent(under) == opened) return;
        for (wxWindow* w = under; w && !w->IsTopLevel(); w = w->GetParent()) {
            if (wxToolTip* tip = w->GetToolTip()) {
                underPointer_.push_back({w, tip->GetTip()});
                w->UnsetToolTip();
                return;
            }
        }
    }

    std::vector<std::vector<PutAside>> modal_;  // one list per modal dialog up, innermost last
    std::vector<PutAside> underPointer_;
};
}  // namespace

void QuietToolTipsBehindNewWindows() {
    // Made once and never removed: it outlives every window.
    static Quieter* quieter = new Quieter();
    (void)quieter;
}

}  // namespace pv::ui
