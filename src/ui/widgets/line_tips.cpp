#include "ui/widgets/line_tips.h"

#include <wx/tooltip.h>

namespace pv::ui {

void ShowCutLinesInToolTip(wxListBox* list) {
    list->Bind(wxEVT_MOTION, [list](wxMouseEvent& e) {
        e.Skip();
        int line = list->HitTest(e.GetPosition());
        wxString tip;
        if (line != wxNOT_FOUND) {
            wxString text = list->GetString(unsigned(line));
            // Room for the list's own padding beside the text.
            if (list->GetTextExtent(text).x + 12 > list->GetClientSize().x) tip = text;
        }
        if (tip.empty()) {
            if (list->GetToolTip()) list->UnsetToolTip();
        } else if (list->GetToolTipText() != tip) {
            list->SetToolTip(tip);
        }
    });
    list->Bind(wxEVT_LEAVE_WINDOW, [list](wxMouseEvent& e) {
        e.Skip();
        if (list->GetToolTip()) list->UnsetToolTip();
    });
}

}  // namespace pv::ui
