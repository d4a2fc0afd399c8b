#include "ui/dict/dpd_tab.h"

#include "core/dict/word_lookup.h"
#include "core/utils/strings.h"
#include "ui/dict/dict_texts.h"
#include "ui/dict/word_definitions.h"
#include "ui/texts.h"

namespace pv::ui::dict {

DpdTab::DpdTab(wxNotebook* notebook, std::size_t page) : wxHtmlWindow(notebook), notebook_(notebook), page_(page) {
    SetStandardFonts(13);
}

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
    html_ = "<html><body>";
    if (!word.empty() || !problem.empty()) html_ += DefinitionsHtml(pv::dict::Clean(word).word, found, problem);
    html_ += "<hr><font size=\"-1\" color=\"#666666\">Digital Pāḷi Dictionary (DPD), CC BY-NC 4.0</font></body></html>";
    SetPage(U(html_));
    if (bringForward && found_) notebook_->SetSelection(page_);
}

DpdTab* AddDpdTab(wxSplitterWindow* splitter) {
    wxWindow* entry = splitter->GetWindow2();
    auto* notebook = new wxNotebook(splitter, wxID_ANY);
    splitter->ReplaceWindow(entry, notebook);
    entry->Reparent(notebook);
    notebook->AddPage(entry, U(TRANSLATION_HEADING));
    auto* tab = new DpdTab(notebook, 1);
    notebook->AddPage(tab, "DPD");
    return tab;
}

}  // namespace pv::ui::dict
