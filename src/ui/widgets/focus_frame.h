// A frame that shows when a large control (the list of search results) holds the keyboard focus:
// such a control draws no focus of its own, and a reader moving with Tab would lose track of it.
#pragma once

#include <wx/panel.h>

namespace pv::ui {

class FocusFrame : public wxPanel {
public:
    explicit FocusFrame(wxWindow* parent);
    // The one control the frame holds; make it with the frame as its parent.
    void Hold(wxWindow* control);
    // The frame's width on each side, in pixels.
    static constexpr int WIDTH = 2;

private:
    void OnPaint(wxPaintEvent& event);
    wxWindow* control_ = nullptr;
    bool focused_ = false;
};

}  // namespace pv::ui
