// The search window: the first tab of the main window.
#pragma once

#include <wx/html/htmlwin.h>

#include "widgets/aui_base_frame.h"

namespace pv::ui::search {

class View : public AuiBaseFrame {
public:
    explicit View(wxAuiMDIParentFrame* parent);

    wxHtmlWindow* ResultsWindow() const { return results_; }
    // Before this the window refuses to close (the main window closes it).
    void AllowClose() { closeAllowed_ = true; }
    void ShowPage(const wxString& html) { results_->SetPage(html); }

private:
    void OnClose(wxCloseEvent& event);
    wxHtmlWindow* results_ = nullptr;
    bool closeAllowed_ = false;
};

}  // namespace pv::ui::search
