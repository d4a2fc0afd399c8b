// The expand and collapse buttons of a tree on a dark ground. The toolkit draws them in the
// desktop's colours, a faint grey triangle on a dark tree: a tree painted dark gets triangles of
// its own text colour instead, and one painted light gets the toolkit's back.
#pragma once

#include <wx/colour.h>
#include <wx/treectrl.h>

namespace pv::ui {

// Triangles in `ink` when `ground` is dark, the toolkit's buttons otherwise. Only the tree drawn
// by wxWidgets itself takes images for its buttons; a native tree keeps its own.
void FitTreeButtons(wxTreeCtrl* tree, const wxColour& ink, const wxColour& ground);

}  // namespace pv::ui
