// Keyboard access shared by the windows: an explicit Tab order, and dialogs kept on a small
// screen.
#pragma once

#include <functional>
#include <vector>

#include <wx/window.h>

class wxDialog;
class wxTopLevelWindow;

namespace pv::ui {

// The controls that Tab visits, in order; asked again at each Tab, so that panels which come
// and go are followed.
using TabControls = std::function<std::vector<wxWindow*>()>;

// Tab and Shift+Tab inside `scope` move the focus to the next or previous control of the list
// that is shown and enabled, wrapping at the ends. The toolkit's own order (GTK's walk through
// static boxes and docking panes) misses controls and stops in some of them.
void SetTabOrder(wxWindow* scope, TabControls controls);

// The next control from the one holding the focus (or holding a window that has it); forward or
// backward; nullptr when none can take it.
wxWindow* NextInTabOrder(const std::vector<wxWindow*>& controls, wxWindow* focus, bool forward);

// Shrinks a top-level window to the work area of its display, less a margin, and moves it inside
// it: a 1024 x 600 screen shows every dialog whole.
void KeepOnScreen(wxTopLevelWindow* window);

// Escape (without modifiers) anywhere in the window closes it: a modal dialog ends with
// wxID_CANCEL. Taken before the control with the focus sees the key: a search box would only
// empty itself.
void CloseOnEscape(wxTopLevelWindow* window);

// When the window is shown, it is raised (a window manager makes it the active window; without
// one the toolkit gives it the keyboard) and `first` takes the focus.
void FocusWhenShown(wxTopLevelWindow* window, wxWindow* first);

// The largest size a dialog may take on the primary display's work area.
wxSize MaxDialogSize();

// Shows a dialog of the toolkit's own (file and folder choosers) modally within the screen: their
// default size is larger than a 1024 x 600 screen. Returns ShowModal's result.
int ShowModalOnScreen(wxDialog& dialog);

}  // namespace pv::ui
