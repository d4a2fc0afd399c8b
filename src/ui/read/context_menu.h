// The context menu of a read panel's texts (body, titles, labels, note editor): search, copy,
// copy with reference and select all, on the text that was right-clicked.
#pragma once

#include <wx/window.h>

namespace pv::ui::read {

class Presenter;

// Pops the menu up over `control` at (x, y); search and copy with reference go to the presenter.
void ShowTextContextMenu(wxWindow* control, int x, int y, Presenter& presenter);

}  // namespace pv::ui::read
