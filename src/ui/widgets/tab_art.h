// Tab strip of the main window: as tall as its tallest tab plus 2 pixels.
#pragma once

#include <wx/aui/tabart.h>

namespace pv::ui {

class TabArt : public wxAuiDefaultTabArt {
public:
    wxAuiTabArt* Clone() override { return new TabArt(*this); }
    int GetBestTabCtrlSize(wxWindow* wnd, const wxAuiNotebookPageArray& pages, const wxSize& requiredBmpSize) override;
};

}  // namespace pv::ui
