#include "search/view.h"

#include "catalogue/i18n.h"
#include "appearance.h"
#include "catalogue/constants.h"

namespace pv::ui::search {

View::View(wxAuiMDIParentFrame* parent)
    : AuiBaseFrame(parent, wxString::FromUTF8(Tr("Search"))) {
    SetBackgroundColour(wxColour(237, 237, 237));
    results_ = new wxHtmlWindow(this, wxID_ANY);
    SetCenterPane(results_);
    ApplyTheme(this, SEARCH);
    // Handlers bound later run first: this one can refuse before the base releases its manager.
    Bind(wxEVT_CLOSE_WINDOW, &View::OnClose, this);
}

void View::OnClose(wxCloseEvent& event) {
    if (!closeAllowed_ && event.CanVeto()) {
        event.Veto();
        return;
    }
    event.Skip();
}

}  // namespace pv::ui::search
