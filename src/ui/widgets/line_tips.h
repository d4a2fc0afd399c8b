// A list narrower than its lines cuts them off at its edge; the line under the pointer is then
// read whole from the list's tool tip.
#pragma once

#include <wx/listbox.h>
#include <wx/treectrl.h>

namespace pv::ui {

// The tool tip of `list` is the line under the pointer when that line is wider than the list,
// and none otherwise.
void ShowCutLinesInToolTip(wxListBox* list);
// The same for the nodes of a tree: the node under the pointer, when it reaches past the edge.
void ShowCutLinesInToolTip(wxTreeCtrl* tree);

}  // namespace pv::ui
