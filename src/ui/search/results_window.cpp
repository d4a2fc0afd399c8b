// The result view.
#include "search/view.h"

#include <wx/fontdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "appearance.h"
#include "catalogue/catalogue.h"
#include "catalogue/i18n.h"
#include "run/parent_frame.h"
#include "search/presenter.h"
#include "search/view_helpers.h"
#include "utils/appearance_store.h"
#include "utils/thai_text.h"
#include "widgets/plain_links.h"

namespace pv::ui::search {

using namespace detail;

// ResultsWindow ------------------------------------------------------------------------------

ResultsWindow::ResultsWindow(wxWindow* parent) : wxHtmlWindow(parent, wxID_ANY) { DrawLinksWithoutUnderline(this); }

void ResultsWindow::OnLinkClicked(const wxHtmlLinkInfo& link) {
    if (!Delegate) return;
    int x = 0, y = 0;
    GetViewStart(&x, &y);
    Delegate->OpenResultLink(link.GetHref().utf8_string(), y);
}

}  // namespace pv::ui::search
