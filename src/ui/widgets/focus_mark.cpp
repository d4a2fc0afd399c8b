#include "ui/widgets/focus_mark.h"

#include <memory>

#include <wx/anybutton.h>
#include <wx/eventfilter.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/utils.h>

namespace pv::ui {

wxColour FocusMarkColour() {
    // The selection colour, lightened so that the button's image stays readable on it.
    wxColour selection = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    return selection.ChangeLightness(160);
}

namespace {
// The image with a frame in the selection colour along its edges: an image that fills its whole
// button (a colour swatch) leaves no background to show the focus on.
wxBitmap Framed(const wxBitmap& bitmap) {
    wxImage image = bitmap.ConvertToImage();
    if (!image.IsOk()) return bitmap;
    if (!image.HasAlpha()) image.InitAlpha();
    wxColour frame = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    const int w = image.GetWidth(), h = image.GetHeight(), width = 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x < width || y < width || x >= w - width || y >= h - width) {
                image.SetRGB(x, y, frame.Red(), frame.Green(), frame.Blue());
                image.SetAlpha(x, y, 255);
            }
    return wxBitmap(image);
}
// Whether the reader's last press was a key rather than a mouse button: the focus is marked only
// for a reader moving with the keyboard (a dialog closed after a click gives the focus back to
// the clicked button, which needs no mark).
class LastInput : public wxEventFilter {
public:
    static bool WasKeyboard() {
        // Made once and never removed: it outlives every window.
        static LastInput* filter = new LastInput();
        return filter->keyboard_;
    }
    int FilterEvent(wxEvent& event) override {
        wxEventType type = event.GetEventType();
        if (type == wxEVT_CHAR_HOOK || type == wxEVT_KEY_DOWN)
            keyboard_ = true;
        else if (type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN)
            keyboard_ = false;
        return Event_Skip;
    }

private:
    LastInput() { wxEvtHandler::AddFilter(this); }
    bool keyboard_ = true;
};
}  // namespace

void MarkFocus(wxWindow* control) {
    LastInput::WasKeyboard();  // watching from the start
    struct State {
        bool marked = false;
        wxColour own;    // invalid: the control had the default background
        wxBitmap image;  // the button's own image while the framed one is shown
    };
    auto state = std::make_shared<State>();
    auto* button = dynamic_cast<wxAnyButton*>(control);
    auto unmark = [control, button, state] {
        if (!state->marked) return;
        state->marked = false;
        control->SetBackgroundColour(state->own);
        if (button && state->image.IsOk()) button->SetBitmapLabel(state->image);
        control->Refresh();
    };
    control->Bind(wxEVT_SET_FOCUS, [control, button, state](wxFocusEvent& event) {
        event.Skip();
        wxMouseState mouse = wxGetMouseState();
        if (state->marked || !LastInput::WasKeyboard() || mouse.LeftIsDown() || mouse.RightIsDown() ||
            mouse.MiddleIsDown())
            return;
        state->own = control->UseBgCol() ? control->GetBackgroundColour() : wxNullColour;
        state->marked = true;
        control->SetBackgroundColour(FocusMarkColour());
        state->image = button ? button->GetBitmapLabel() : wxBitmap();
        if (state->image.IsOk()) button->SetBitmapLabel(Framed(state->image));
        control->Refresh();
    });
    control->Bind(wxEVT_KILL_FOCUS, [unmark](wxFocusEvent& event) {
        event.Skip();
        unmark();
    });
    control->Bind(wxEVT_LEFT_DOWN, [unmark](wxMouseEvent& event) {
        event.Skip();
        unmark();
    });
}

}  // namespace pv::ui
