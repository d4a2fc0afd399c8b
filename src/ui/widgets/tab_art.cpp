#include "ui/widgets/tab_art.h"

#include <algorithm>

#include <wx/aui/auibook.h>
#include <wx/dcclient.h>

namespace pv::ui {

int TabArt::GetBestTabCtrlSize(wxWindow* wnd, const wxAuiNotebookPageArray& pages, const wxSize& requiredBmpSize) {
    wxClientDC dc(wnd);
    dc.SetFont(m_measuringFont);
    // Tabs without a bitmap are measured with a blank one when a size is required.
    wxBitmapBundle blank;
    if (requiredBmpSize.IsFullySpecified()) blank = wxBitmap(requiredBmpSize);
    int tallest = 0;
    for (std::size_t i = 0; i < pages.GetCount(); ++i) {
        const wxAuiNotebookPage& page = pages.Item(i);
        const wxBitmapBundle& bitmap = page.bitmap.IsOk() ? page.bitmap : blank;
        int extent = 0;
        wxSize size = GetTabSize(dc, wnd, page.caption, bitmap, true, wxAUI_BUTTON_STATE_HIDDEN, &extent);
        tallest = std::max(tallest, size.y);
    }
    return tallest + 2;
}

void TabArt::DrawTab(wxDC& dc, wxWindow* wnd, const wxAuiNotebookPage& page, const wxRect& inRect, int closeButtonState,
                     wxRect* outTabRect, wxRect* outButtonRect, int* xExtent) {
    // A box that closes nothing is not drawn; with an empty rectangle a click there is no close.
    const bool permanent = page.window && page.window->GetName() == PERMANENT_TAB_NAME;
    wxAuiDefaultTabArt::DrawTab(dc, wnd, page, inRect, permanent ? int(wxAUI_BUTTON_STATE_HIDDEN) : closeButtonState,
                                outTabRect, outButtonRect, xExtent);
    if (permanent && outButtonRect) *outButtonRect = wxRect();
}

}  // namespace pv::ui
