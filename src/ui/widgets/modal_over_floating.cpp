/*
 * Takes the stay-on-top flag off shown top-level windows while a modal dialog runs and puts it
 * back afterwards. Enter pushes the windows it changed on a stack and Exit pops that list, so
 * nested dialogs undo their changes in reverse order.
 */
#include "ui/widgets/modal_over_floating.h"

#include <vector>

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

namespace pv::ui {

namespace {
class Grounder : public wxModalDialogHook {
public:
    Grounder() { Register(); }

protected:
    int Enter(wxDialog* dialog) override {
        std::vector<wxWeakRef<wxTopLevelWindow>> grounded;
        for (wxWindow* w : wxTopLevelWindows) {
            auto* top = dynamic_cast<wxTopLevelWindow*>(w);
            // Windows grounded by an outer dialog have already lost the flag and are passed over,
            // so the outer dialog's Exit restores them.
            if (!top || top == dialog || !top->IsShown() || !top->HasFlag(wxSTAY_ON_TOP)) continue;
            top->SetWindowStyleFlag(top->GetWindowStyleFlag() & ~wxSTAY_ON_TOP);
            grounded.emplace_back(top);
        }
        modal_.push_back(std::move(grounded));
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {
        if (modal_.empty()) return;
        for (auto& top : modal_.back())
            if (top) top->SetWindowStyleFlag(top->GetWindowStyleFlag() | wxSTAY_ON_TOP);
        modal_.pop_back();
    }

private:
    std::vector<std::vector<wxWeakRef<wxTopLevelWindow>>> modal_;  // innermost dialog last
};
}  // namespace

void KeepModalDialogsOverFloatingWindows() {
    // Made once and never removed: it outlives every window.
    static Grounder* grounder = new Grounder();
    (void)grounder;
}

}  // namespace pv::ui
