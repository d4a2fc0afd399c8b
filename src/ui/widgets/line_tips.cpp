/*
 * Sets the tool tip of a list box or tree to the row under the pointer when its text does not fit.
 * Both overloads work out the wanted tip afresh at each motion event, touch the control only when
 * that differs from its present tip, and remove the tip when the pointer leaves.
 */
#include "ui/widgets/line_tips.h"

#include <wx/tooltip.h>

namespace pv::ui {

void ShowCutLinesInToolTip(wxListBox* list) {
    list->Bind(wxEVT_MOTION, [list](wxMouseEvent& e) {
        e.Skip();
        int line = list->HitTest(e.GetPosition());
        wxString tip;
        if (line != wxNOT_FOUND) {
            // With a client width of 200, a text 190 wide gets a tip, since 190 + 12 is over 200.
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

void ShowCutLinesInToolTip(wxTreeCtrl* tree) {
    tree->Bind(wxEVT_MOTION, [tree](wxMouseEvent& e) {
        e.Skip();
        int flags = 0;
        wxTreeItemId item = tree->HitTest(e.GetPosition(), flags);
        wxString tip;
        wxRect text;
        // The blank space right of a label counts as its node too.
        if (item.IsOk() && (flags & (wxTREE_HITTEST_ONITEMLABEL | wxTREE_HITTEST_ONITEMRIGHT)) &&
            tree->GetBoundingRect(item, text, true) && text.GetRight() + 4 > tree->GetClientSize().x)
            tip = tree->GetItemText(item);
        if (tip.empty()) {
            if (tree->GetToolTip()) tree->UnsetToolTip();
        } else if (tree->GetToolTipText() != tip) {
            tree->SetToolTip(tip);
        }
    });
    tree->Bind(wxEVT_LEAVE_WINDOW, [tree](wxMouseEvent& e) {
        e.Skip();
        if (tree->GetToolTip()) tree->UnsetToolTip();
    });
}

}  // namespace pv::ui
