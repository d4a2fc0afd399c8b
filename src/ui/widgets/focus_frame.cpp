#include "ui/widgets/focus_frame.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace pv::ui {

FocusFrame::FocusFrame(wxWindow* parent) : wxPanel(parent, wxID_ANY) { Bind(wxEVT_PAINT, &FocusFrame::OnPaint, this); }

void FocusFrame::Hold(wxWindow* control) {
    control_ = control;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(control, 1, wxEXPAND | wxALL, WIDTH);
    SetSizer(sizer);
    auto show = [this](bool focused) {
        focused_ = focused;
        Refresh();
    };
    control->Bind(wxEVT_SET_FOCUS, [show](wxFocusEvent& event) {
        event.Skip();
        show(true);
    });
    control->Bind(wxEVT_KILL_FOCUS, [show](wxFocusEvent& event) {
        event.Skip();
        show(false);
    });
}

void FocusFrame::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    // The ground is the theme's (the frame takes the colours of the window it is in); the frame
    // is drawn over it only while the control holds the focus.
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    if (!focused_) return;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
    const wxSize size = GetClientSize();
    dc.DrawRectangle(0, 0, size.x, WIDTH);
    dc.DrawRectangle(0, size.y - WIDTH, size.x, WIDTH);
    dc.DrawRectangle(0, 0, WIDTH, size.y);
    dc.DrawRectangle(size.x - WIDTH, 0, WIDTH, size.y);
}

}  // namespace pv::ui
