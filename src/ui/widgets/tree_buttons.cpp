#include "ui/widgets/tree_buttons.h"

#include <utility>

#include <wx/imaglist.h>

#include "ui/widgets/images.h"

namespace pv::ui {

namespace {
// A triangle pointing right (collapsed) or down (expanded), `size` pixels square, in `ink` on a
// transparent ground, its edges smoothed by sampling each pixel four times.
wxBitmap Triangle(int size, bool expanded, const wxColour& ink) {
    wxImage image(size, size);
    image.InitAlpha();
    const double lo = size * 0.25, hi = size * 0.75, mid = size * 0.5;
    auto inside = [&](double x, double y) {
        if (expanded) std::swap(x, y);  // pointing down: the right-pointing one mirrored
        // Right-pointing: from (lo, lo) and (lo, hi) to (hi, mid).
        if (x < lo || x > hi) return false;
        const double half = (hi - x) / 2;
        return y >= mid - half && y <= mid + half;
    };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int hits = 0;
            for (double dy : {0.25, 0.75})
                for (double dx : {0.25, 0.75}) hits += inside(x + dx, y + dy);
            image.SetRGB(x, y, ink.Red(), ink.Green(), ink.Blue());
            image.SetAlpha(x, y, static_cast<unsigned char>(hits * 255 / 4));
        }
    return wxBitmap(image);
}
}  // namespace

void FitTreeButtons(wxTreeCtrl* tree, const wxColour& ink, const wxColour& ground) {
#ifdef wxHAS_GENERIC_TREECTRL
    if (!IsDarkGround(ground)) {
        if (tree->GetButtonsImageList()) tree->SetButtonsImageList(nullptr);
        return;
    }
    const int size = tree->FromDIP(16);
    auto* images = new wxImageList(size, size, false, 4);
    // Collapsed, collapsed and selected, expanded, expanded and selected.
    for (bool expanded : {false, false, true, true}) images->Add(Triangle(size, expanded, ink));
    tree->AssignButtonsImageList(images);
    tree->Refresh();
#else
    (void)tree;
    (void)ink;
    (void)ground;
#endif
}

}  // namespace pv::ui
