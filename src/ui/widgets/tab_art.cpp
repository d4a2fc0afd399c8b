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

}  // namespace pv::ui
