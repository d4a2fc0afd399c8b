#include "ui/widgets/plain_links.h"

#include <wx/html/htmlwin.h>
#include <wx/html/winpars.h>

namespace pv::ui {

namespace {
// The toolkit's handler of <a> links, but for the underline (our pages carry no named anchors).
class PlainLinkHandler : public wxHtmlWinTagHandler {
public:
    wxString GetSupportedTags() override { return "A"; }

    bool HandleTag(const wxHtmlTag& tag) override {
        wxString href;
        if (!tag.GetParamAsString("HREF", &href)) return false;
        const wxHtmlLinkInfo oldLink = m_WParser->GetLink();
        const wxColour oldColour = m_WParser->GetActualColor();
        m_WParser->SetActualColor(m_WParser->GetLinkColor());
        m_WParser->GetContainer()->InsertCell(new wxHtmlColourCell(m_WParser->GetLinkColor()));
        m_WParser->SetLink(wxHtmlLinkInfo(href, tag.GetParam("TARGET")));
        ParseInner(tag);
        m_WParser->SetLink(oldLink);
        m_WParser->SetActualColor(oldColour);
        m_WParser->GetContainer()->InsertCell(new wxHtmlColourCell(oldColour));
        return true;
    }
};
}  // namespace

void DrawLinksWithoutUnderline(wxHtmlWindow* window) {
    // The parser owns its handlers; one registered later for a tag replaces the toolkit's.
    if (auto* parser = window ? window->GetParser() : nullptr) parser->AddTagHandler(new PlainLinkHandler());
}

}  // namespace pv::ui
