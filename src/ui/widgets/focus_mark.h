// A visible keyboard focus for flat image buttons.
#pragma once

#include <wx/colour.h>
#include <wx/window.h>

namespace pv::ui {

// The background of a control that holds the keyboard focus.
wxColour FocusMarkColour();

// While `control` holds the keyboard focus, its background takes the focus colour and a button's
// image gets a frame in the selection colour; both go when the focus leaves. A borderless image
// button draws no focus of its own, so a reader moving with Tab would not see where the focus is.
// Only a reader whose last press was a key gets the mark: after a mouse press the pointer already
// shows which button it is.
void MarkFocus(wxWindow* control);

}  // namespace pv::ui
