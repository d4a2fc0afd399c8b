// The result view.
#include "ui/search/view.h"

#include <wx/fontdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/i18n.h"
#include "core/userdata/appearance_store.h"
#include "core/utils/thai_text.h"
#include "ui/search/presenter.h"
#include "ui/search/view_helpers.h"
#include "ui/texts.h"
#include "ui/widgets/appearance.h"
#include "ui/widgets/click_guard.h"
#include "ui/widgets/plain_links.h"
#include "ui/widgets/standard_clipboard.h"

namespace pv::ui::search {

using namespace detail;

// ResultsWindow ------------------------------------------------------------------------------

ResultsWindow::ResultsWindow(wxWindow* parent) : wxHtmlWindow(parent, wxID_ANY) {
    DrawLinksWithoutUnderline(this);
    Bind(wxEVT_KEY_DOWN, &ResultsWindow::OnKeyDown, this);
    // The excerpts copied leave in standard letters: the toolkit's own copy (on the key's release)
    // is not reached.
    Bind(wxEVT_KEY_UP, [](wxKeyEvent& event) {
        if (IsCopyKey(event)) return;
        event.Skip();
    });
}

// Both key handlers ask this one test, so the press that copies and the release that is held back
// cannot disagree. The modifiers must be exactly Control: Ctrl+C and Ctrl+Insert match,
// Ctrl+Shift+C does not.
bool ResultsWindow::IsCopyKey(const wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    return (event.GetModifiers() == wxMOD_CONTROL && (key == 'C' || key == 'c' || key == WXK_INSERT));
}

bool ResultsWindow::SetPage(const wxString& source) {
    // The index counts links of the page being replaced, so it is dropped with it. From -1, the
    // first Down key lands on result 0.
    chosen_ = -1;
    return wxHtmlWindow::SetPage(source);
}

namespace {
// The first cell of each reading link ("p:") of the page, in page order.
std::vector<std::pair<std::string, const wxHtmlCell*>> ReadingLinks(const wxHtmlContainerCell* root) {
    std::vector<std::pair<std::string, const wxHtmlCell*>> links;
    if (!root) return links;
    const wxHtmlCell* first = root->GetFirstTerminal();
    const wxHtmlCell* last = root->GetLastTerminal();
    if (!first || !last) return links;
    // Text cells carry the link they belong to, so the links are found by walking the leaves from
    // first to last rather than by searching the source.
    for (wxHtmlTerminalCellsInterator it(first, last); it; ++it) {
        wxHtmlLinkInfo* link = it->GetLink();
        if (!link) continue;
        std::string href = S(link->GetHref());
        if (href.rfind("p:", 0) != 0) continue;
        // A link laid out as several cells repeats its href cell after cell; this quick test
        // catches those before the full scan below.
        if (!links.empty() && links.back().first == href) continue;
        bool seen = false;
        // An href that turns up again further down keeps its first cell, so an index stands for
        // one distinct result and not for one cell.
        for (const auto& known : links) seen = seen || known.first == href;
        if (!seen) links.emplace_back(href, *it);
    }
    return links;
}
}  // namespace

wxRect ResultsWindow::ResultLinkRect(int index) const {
    auto links = ReadingLinks(GetInternalRepresentation());
    // An index off either end gives an empty rectangle.
    if (index < 0 || std::size_t(index) >= links.size()) return {};
    const wxHtmlCell* cell = links[std::size_t(index)].second;
    wxPoint at = cell->GetAbsPos();
    int x = 0, y = 0;
    // The cell's position is counted from the top of the page, so the scroll offset is taken off
    // before turning it into screen coordinates. The size is that of the link's first cell only.
    CalcScrolledPosition(at.x, at.y, &x, &y);
    return wxRect(ClientToScreen(wxPoint(x, y)), wxSize(cell->GetWidth(), cell->GetHeight()));
}

std::vector<std::string> ResultsWindow::ResultLinks() const {
    std::vector<std::string> hrefs;
    for (const auto& [href, cell] : ReadingLinks(GetInternalRepresentation())) hrefs.push_back(href);
    return hrefs;
}

void ResultsWindow::ChooseResult(int index) {
    auto links = ReadingLinks(GetInternalRepresentation());
    if (links.empty()) return;
    // Stepping past either end stays on the end: with 10 results, index 10 becomes 9 and -1
    // becomes 0. A page without results returned above and leaves chosen_ as it was.
    chosen_ = std::clamp(index, 0, int(links.size()) - 1);
    const wxHtmlCell* cell = links[std::size_t(chosen_)].second;
    wxPoint at = cell->GetAbsPos();
    // The chosen result's line shows as selected, with a little of the page above it in view.
    SelectLine(wxPoint(at.x + 1, at.y + cell->GetHeight() / 2));
    int unitX = 1, unitY = 1;
    GetScrollPixelsPerUnit(&unitX, &unitY);
    // The unit is a divisor below, and a window that does not scroll can report 0.
    if (unitY <= 0) unitY = 1;
    int viewX = 0, viewY = 0;
    GetViewStart(&viewX, &viewY);
    int top = viewY * unitY, height = GetClientSize().y;
    // Scrolls only if the cell is not wholly in view. With a height of 600, a cell at 1000 and a
    // unit of 10, the view starts at (1000 - 200) / 10 = 80 units. The -1 leaves the sideways
    // position alone.
    if (at.y < top || at.y + cell->GetHeight() > top + height) Scroll(-1, std::max(0, at.y - height / 3) / unitY);
    Refresh();
}

void ResultsWindow::OpenChosenResult() {
    auto links = ReadingLinks(GetInternalRepresentation());
    if (chosen_ < 0 || chosen_ >= int(links.size())) return;
    // This link info carries no mouse event, which is how OnLinkClicked tells the Enter key from a
    // click.
    OnLinkClicked(wxHtmlLinkInfo(U(links[std::size_t(chosen_)].first)));
}

void ResultsWindow::OnKeyDown(wxKeyEvent& event) {
    if (IsCopyKey(event)) {
        // With nothing selected the clipboard keeps what it had, yet the key still counts as
        // handled.
        if (!SelectionToText().empty()) CopyAsStandardText(SelectionToText());
        return;
    }
    if (event.GetModifiers() != wxMOD_NONE) return event.Skip();
    switch (event.GetKeyCode()) {
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        ChooseResult(chosen_ + 1);
        return;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        ChooseResult(chosen_ < 0 ? 0 : chosen_ - 1);
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        // On a page without results chosen_ stays -1 here, and OpenChosenResult then does nothing.
        if (chosen_ < 0) ChooseResult(0);
        OpenChosenResult();
        return;
    default:
        event.Skip();
    }
}

void ResultsWindow::OnLinkClicked(const wxHtmlLinkInfo& link) {
    if (!delegate) return;
    // A click (not Enter) on a result: its second click, if it is a double click, opens nothing.
    if (link.GetEvent() && link.GetHref().StartsWith("p:")) SwallowTheSecondClick(link.GetEvent()->GetTimestamp());
    int x = 0, y = 0;
    GetViewStart(&x, &y);
    // The position handed over is in scroll units, not pixels.
    delegate->OpenResultLink(S(link.GetHref()), y);
}

}  // namespace pv::ui::search
