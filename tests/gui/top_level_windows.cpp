/*
 * Asks the X server directly what is on the screen, so that GUI tests can check windows and pixels
 * from outside the toolkit. Each function that talks to the server opens its own connection and
 * closes it before returning, so they share no state and can be called in any order. When no
 * display can be opened they return an empty or false result rather than failing the test.
 * Pictures grabbed here can be passed in pairs to ChangedShare.
 */
#include "top_level_windows.h"

#include <cstdlib>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/utils.h>

// Xlib's names (Window, Display, None...) stay in this file.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace pv::test {

std::map<unsigned long, wxRect> MappedTopLevels() {
    std::map<unsigned long, wxRect> windows;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return windows;
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes a;
            // Menus and tooltips usually set override_redirect and are left out. The rectangle
            // includes the border on both sides: width 100 with border 1 gives 102.
            if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && !a.override_redirect)
                windows[children[i]] = wxRect(a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width);
        }
        if (children) XFree(children);
    }
    XCloseDisplay(display);
    return windows;
}

wxRect DisplayArea() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return {};
    wxRect area(0, 0, DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display)));
    XCloseDisplay(display);
    return area;
}

bool WindowManagerRuns(const char* displayName) {
    Display* display = XOpenDisplay(displayName);
    if (!display) return false;
    // True means the atom is looked up but not created; if it does not exist, no window can carry
    // the property.
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    bool runs = false;
    if (check != 0) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType, &type, &format,
                               &items, &after, &data) == Success) {
            // The call also succeeds when the property is absent, so the item count decides.
            runs = items > 0;
            if (data) XFree(data);
        }
    }
    XCloseDisplay(display);
    return runs;
}

wxImage GrabScreen(const wxRect& rect) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return {};
    wxImage picture;
    // The rectangle must lie inside the root window, or the server answers with an error.
    XImage* image = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y, unsigned(rect.width),
                              unsigned(rect.height), AllPlanes, ZPixmap);
    if (image) {
        picture.Create(rect.width, rect.height);
        for (int y = 0; y < rect.height; ++y)
            for (int x = 0; x < rect.width; ++x) {
                // Assumes eight bits per channel with red highest: 0x336699 gives 0x33, 0x66,
                // 0x99.
                unsigned long pixel = XGetPixel(image, x, y);
                picture.SetRGB(x, y, (pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff);
            }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return picture;
}

wxImage GrabScreenAfterDrawing(const wxRect& rect) {
    // Five rounds give pending paint events and the server at least 100 ms in all.
    for (int i = 0; i < 5; ++i) {
        wxYield();
        wxMilliSleep(20);
    }
    return GrabScreen(rect);
}

double ChangedShare(const wxImage& a, const wxImage& b) {
    // The zero-area test also guards the division below.
    if (a.GetSize() != b.GetSize() || a.GetWidth() * a.GetHeight() == 0) {
        ADD_FAILURE() << "pictures of different sizes compared";
        return 0;
    }
    const unsigned char *p = a.GetData(), *q = b.GetData();
    int pixels = a.GetWidth() * a.GetHeight(), changed = 0;
    // Channel differences are summed per pixel: 10+10+10 is not a change, 31 is.
    for (int i = 0; i < pixels; ++i)
        if (std::abs(p[3 * i] - q[3 * i]) + std::abs(p[3 * i + 1] - q[3 * i + 1]) +
                std::abs(p[3 * i + 2] - q[3 * i + 2]) >
            30)
            ++changed;
    return double(changed) / pixels;
}

}  // namespace pv::test
