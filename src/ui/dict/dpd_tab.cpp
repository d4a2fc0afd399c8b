/*
 * Shows the shared look-up's answer for a text as an HTML page in a notebook tab. `AddDpdTab`
 * builds the notebook around the splitter's existing right pane, and `ShowWord` then rebuilds the
 * whole page at each call.
 */
#include "ui/dict/dpd_tab.h"

#include "core/dict/word_lookup.h"
#include "core/utils/strings.h"
#include "ui/dict/dict_texts.h"
#include "ui/dict/word_definitions.h"
#include "ui/texts.h"

namespace pv::ui::dict {

DpdTab::DpdTab(wxNotebook* notebook, std::size_t page, ThemeColours theme)
    : wxHtmlWindow(notebook), notebook_(notebook), page_(page), theme_(std::move(theme)) {
    SetStandardFonts(13);
    SetHTMLBackgroundColour(wxColour(U(theme_.background)));
}

// A failed look-up, whether reported by `Problem` or thrown, becomes text on the page. Blank text
// with no problem leaves just the credit line.
void DpdTab::ShowWord(const std::string& text, bool bringForward) {
    const std::string word = Trim(text);
    auto& lookup = SharedWordLookup();
    std::vector<pv::dict::WordDefinition> found;
    std::string problem = lookup.Problem();
    try {
        if (problem.empty() && !word.empty()) found = lookup.LookUp(word);
    } catch (const std::exception& e) {
        problem = e.what();
    }
    found_ = !found.empty();
    html_ = "<html>" + BodyTag(theme_);
    if (!word.empty() || !problem.empty()) html_ += DefinitionsHtml(pv::dict::Clean(word).word, found, problem, theme_);
    html_ += "<hr><font size=\"-1\" color=\"" + (theme_.dark ? theme_.muted : std::string("#666666")) +
             "\">Digital Pāḷi Dictionary (DPD), CC BY-NC 4.0</font></body></html>";
    SetPage(U(html_));
    if (bringForward && found_) notebook_->SetSelection(page_);
}

DpdTab* AddDpdTab(wxSplitterWindow* splitter, const ThemeColours& theme) {
    wxWindow* entry = splitter->GetWindow2();
    auto* notebook = new wxNotebook(splitter, wxID_ANY);
    // The splitter lets go of the entry without destroying it; it must then become the notebook's
    // child before it can be a page.
    splitter->ReplaceWindow(entry, notebook);
    entry->Reparent(notebook);
    notebook->AddPage(entry, U(TRANSLATION_HEADING));
    // Page 1 because the entry was added first, as page 0; `ShowWord` selects the tab by this
    // number.
    auto* tab = new DpdTab(notebook, 1, theme);
    notebook->AddPage(tab, "DPD");
    return tab;
}

}  // namespace pv::ui::dict
