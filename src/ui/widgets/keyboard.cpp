#include "ui/widgets/keyboard.h"

#include <algorithm>

#ifdef __WXGTK__
#include <dlfcn.h>
#endif

#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

namespace pv::ui {

namespace {
// The toolkit's own dialogs are not sized through the window library (it does not know their
// size); on GTK the window is resized and moved by the toolkit's functions, looked up in the
// already loaded toolkit library.
void PlaceNativeWindow([[maybe_unused]] WXWidget handle, [[maybe_unused]] const wxRect& rect) {
#ifdef __WXGTK__
    using Call = void (*)(void*, int, int);
    static auto resize = reinterpret_cast<Call>(dlsym(RTLD_DEFAULT, "gtk_window_resize"));
    static auto move = reinterpret_cast<Call>(dlsym(RTLD_DEFAULT, "gtk_window_move"));
    if (!handle || !resize || !move) return;
    resize(handle, rect.width, rect.height);
    move(handle, rect.x, rect.y);
#endif
}

// Room left around a dialog for the window frame that a window manager draws.
constexpr int SCREEN_MARGIN = 40;

bool CanTakeFocus(wxWindow* window) {
    return window && window->IsShownOnScreen() && window->IsEnabled() && window->CanAcceptFocus();
}

// Whether `inner` is `outer` or lies inside it (a search box's entry, a combo box's text).
bool Holds(wxWindow* outer, wxWindow* inner) {
    for (wxWindow* w = inner; w; w = w->GetParent()) {
        if (w == outer) return true;
        if (w->IsTopLevel()) break;
    }
    return false;
}
}  // namespace

wxWindow* NextInTabOrder(const std::vector<wxWindow*>& controls, wxWindow* focus, bool forward) {
    const int n = int(controls.size());
    if (n == 0) return nullptr;
    // The innermost control of the list that holds the focus.
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (controls[std::size_t(i)] && Holds(controls[std::size_t(i)], focus)) {
            if (at < 0 || Holds(controls[std::size_t(at)], controls[std::size_t(i)])) at = i;
        }
    for (int step = 1; step <= n; ++step) {
        int i = at < 0 ? (forward ? step - 1 : n - step) : ((at + (forward ? step : -step)) % n + n) % n;
        if (CanTakeFocus(controls[std::size_t(i)])) return controls[std::size_t(i)];
    }
    return nullptr;
}

void SetTabOrder(wxWindow* scope, TabControls controls) {
    scope->Bind(wxEVT_CHAR_HOOK, [scope, controls](wxKeyEvent& event) {
        bool tab = event.GetKeyCode() == WXK_TAB || event.GetKeyCode() == WXK_NUMPAD_TAB;
        int modifiers = event.GetModifiers() & ~wxMOD_SHIFT;
        wxWindow* focus = wxWindow::FindFocus();
        if (!tab || modifiers != wxMOD_NONE || !focus || !Holds(scope, focus)) {
            event.Skip();
            return;
        }
        wxWindow* next = NextInTabOrder(controls(), focus, !event.ShiftDown());
        if (!next) {
            event.Skip();
            return;
        }
        next->SetFocus();
    });
}

void CloseOnEscape(wxTopLevelWindow* window) {
    window->Bind(wxEVT_CHAR_HOOK, [window](wxKeyEvent& event) {
        if (event.GetKeyCode() != WXK_ESCAPE || event.GetModifiers() != wxMOD_NONE) return event.Skip();
        auto* dialog = dynamic_cast<wxDialog*>(window);
        if (dialog && dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
        else
            window->Close();
    });
}

void FocusWhenShown(wxTopLevelWindow* window, wxWindow* first) {
    window->Bind(wxEVT_SHOW, [window, first](wxShowEvent& event) {
        event.Skip();
        if (!event.IsShown()) return;
        wxWeakRef<wxTopLevelWindow> alive(window);
        window->CallAfter([alive, first] {
            if (!alive || !alive->IsShown()) return;
            alive->Raise();
            if (first && first->IsShownOnScreen()) first->SetFocus();
        });
    });
}

wxSize MaxDialogSize() {
    int index = wxDisplay::GetFromPoint(wxPoint(0, 0));
    wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : unsigned(index)).GetClientArea();
    return wxSize(std::max(200, area.width - SCREEN_MARGIN), std::max(200, area.height - SCREEN_MARGIN));
}

void KeepOnScreen(wxTopLevelWindow* window) {
    int index = wxDisplay::GetFromWindow(window);
    wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : unsigned(index)).GetClientArea();
    wxSize limit(std::max(200, area.width - SCREEN_MARGIN), std::max(200, area.height - SCREEN_MARGIN));
    wxSize size = window->GetSize();
    wxSize fitted(std::min(size.x, limit.x), std::min(size.y, limit.y));
    if (fitted != size) window->SetSize(fitted);
    wxRect r = window->GetRect();
    int x = std::clamp(r.x, area.x, std::max(area.x, area.GetRight() - r.width + 1));
    int y = std::clamp(r.y, area.y, std::max(area.y, area.GetBottom() - r.height + 1));
    if (x != r.x || y != r.y) window->Move(x, y);
}

int ShowModalOnScreen(wxDialog& dialog) {
    // The chooser takes its own size when it is mapped, so it is sized once it is up, to a size
    // it is comfortable at on larger screens.
    const wxSize comfortable(900, 640);
    int index = wxDisplay::GetFromWindow(dialog.GetParent() ? dialog.GetParent() : &dialog);
    wxRect area = wxDisplay(index == wxNOT_FOUND ? 0u : unsigned(index)).GetClientArea();
    wxSize limit = MaxDialogSize();
    wxRect place(wxSize(std::min(limit.x, comfortable.x), std::min(limit.y, comfortable.y)));
    place = place.CentreIn(area);
    wxWeakRef<wxDialog> alive(&dialog);
    dialog.CallAfter([alive, place] {
        if (alive) PlaceNativeWindow(alive->GetHandle(), place);
    });
    return dialog.ShowModal();
}

}  // namespace pv::ui
