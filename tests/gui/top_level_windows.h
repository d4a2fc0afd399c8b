// The top-level windows that the X display maps, whoever made them: the toolkit's own dialogs
// (message boxes, file and font choosers) are not windows of ours to ask for their size.
#pragma once

#include <map>

#include <wx/gdicmn.h>
#include <wx/image.h>

namespace pv::test {

// The mapped top-level windows of the display by window id, with their outer rectangles; pop-ups
// that place themselves (menus, tooltips) are left out.
std::map<unsigned long, wxRect> MappedTopLevels();

// The display's whole area.
wxRect DisplayArea();

// Whether a window manager runs on the display named (as in DISPLAY): it has set the root window's
// _NET_SUPPORTING_WM_CHECK, as EWMH managers do once they manage the screen.
bool WindowManagerRuns(const char* displayName);

// What the display shows in a rectangle of its root window (an empty image when it cannot).
wxImage GrabScreen(const wxRect& rect);
// The same, once the toolkit has drawn what is pending.
wxImage GrabScreenAfterDrawing(const wxRect& rect);

// The share of pixels that differ between two pictures of the same size; a test failure (and 0)
// when their sizes differ.
double ChangedShare(const wxImage& a, const wxImage& b);

}  // namespace pv::test
