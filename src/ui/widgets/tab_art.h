// Tab strip of the main window: as tall as its tallest tab plus 2 pixels; a tab that stays for
// the whole run (the search tab) has no close box.
#pragma once

#include <wx/aui/tabart.h>

namespace pv::ui {

// The window name of a tab's page that cannot be closed: its tab is drawn without a close box.
inline constexpr const char* PERMANENT_TAB_NAME = "pothivan-permanent-tab";

class TabArt : public wxAuiDefaultTabArt {
public:
    wxAuiTabArt* Clone() override { return new TabArt(*this); }
    int GetBestTabCtrlSize(wxWindow* wnd, const wxAuiNotebookPageArray& pages, const wxSize& requiredBmpSize) override;
    void DrawTab(wxDC& dc, wxWindow* wnd, const wxAuiNotebookPage& page, const wxRect& inRect, int closeButtonState,
                 wxRect* outTabRect, wxRect* outButtonRect, int* xExtent) override;
};

}  // namespace pv::ui
