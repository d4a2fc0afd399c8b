/*
 * Builds a context menu for a text control and carries out the chosen command.
 * `ShowTextContextMenu` assembles the entries, enables those that need a selection and pops the
 * menu up. The choice goes to `RunCommand`, which reads the selection from the control at that
 * moment and either copies it, changes it or passes it to the presenter. The two agree through the
 * menu ids, so an entry added to one needs its branch in the other.
 */
#include "ui/read/context_menu.h"

#include <iterator>
#include <string>

#include <wx/clipbrd.h>
#include <wx/html/htmlwin.h>
#include <wx/menu.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/textctrl.h>

#include "ui/read/presenter.h"
#include "ui/read/read_texts.h"
#include "ui/texts.h"
#include "ui/widgets/standard_clipboard.h"
#include "ui/widgets/ui_constants.h"

namespace pv::ui::read {

namespace {

#ifdef __WXOSX__
// These are just label text; the menu does not bind the keys.
const char* COPY_KEY = "⌘";
const char* EXTRA_KEY = "⌥";
#else
const char* COPY_KEY = "Ctrl+";
const char* EXTRA_KEY = "Shift+";
#endif

// The text of a window's selection: an HTML window's as plain text, a text control's string.
wxString SelectionOf(wxWindow* window) {
    if (auto* html = dynamic_cast<wxHtmlWindow*>(window)) return html->SelectionToText();
    if (auto* rich = dynamic_cast<wxRichTextCtrl*>(window)) return rich->GetStringSelection();
    if (auto* text = dynamic_cast<wxTextCtrl*>(window)) return text->GetStringSelection();
    return {};
}

// "Copy citation as": one entry per scheme, from this id on in the order of SCHEMES.
constexpr int ID_COPY_CITATION_AS = 2100;

const char* SchemeName(pv::cite::Scheme scheme) {
    switch (scheme) {
    case pv::cite::Scheme::SiamRath:
        return SCHEME_SIAMRATH;
    case pv::cite::Scheme::Pts:
        return SCHEME_PTS;
    case pv::cite::Scheme::SuttaCentral:
        return SCHEME_SC;
    case pv::cite::Scheme::Vri:
        return SCHEME_VRI;
    case pv::cite::Scheme::Myanmar:
        return SCHEME_MYANMAR;
    }
    return "";
}

void RunCommand(wxWindow* window, int id, Presenter& presenter) {
    constexpr int SCHEME_COUNT = int(std::size(pv::cite::SCHEMES));
    // The id's distance from the first one is the index into `SCHEMES`: 2102 picks `SCHEMES[2]`.
    // The upper bound follows the array's size, so other ids must stay clear of that range.
    if (id >= ID_COPY_CITATION_AS && id < ID_COPY_CITATION_AS + SCHEME_COUNT) {
        presenter.CopyCitationAs(pv::cite::SCHEMES[id - ID_COPY_CITATION_AS], S(SelectionOf(window)));
    } else if (id == ID_SEARCH) {
        presenter.SearchSelection(S(SelectionOf(window)));
    } else if (id == ID_COPY) {
        // A rich text control does its own copying, which can keep the formatting; the others put
        // plain text on the clipboard.
        if (auto* rich = dynamic_cast<wxRichTextCtrl*>(window)) {
            rich->Copy();
        } else {
            CopyAsStandardText(SelectionOf(window));
        }
    } else if (id == ID_COPY_REFERENCE) {
        presenter.CopyReference(S(SelectionOf(window)));
    } else if (id == ID_TOGGLE_SCRIPT) {
        presenter.ToggleScript();
    } else if (id == ID_SELECT_ALL) {
        if (auto* html = dynamic_cast<wxHtmlWindow*>(window)) html->SelectAll();
        if (auto* rich = dynamic_cast<wxRichTextCtrl*>(window)) rich->SelectAll();
    }
}
}  // namespace

void ShowTextContextMenu(wxWindow* control, int x, int y, Presenter& presenter) {
    wxMenu menu;
    menu.Append(ID_SEARCH, U(SEARCH_MENU));
    menu.AppendSeparator();
    // The key is set off with spaces, not a tab: wxWidgets would read what follows a tab as an
    // accelerator. The number of spaces differs per entry to suit the length of its label.
    menu.Append(ID_COPY, U(COPY_MENU + std::string(17, ' ') + COPY_KEY + "C"));
    menu.Append(ID_COPY_REFERENCE, U(COPY_REFERENCE_MENU + std::string(6, ' ') + COPY_KEY + EXTRA_KEY + "C"));
    // With the selection, or the whole page when nothing is selected.
    auto* citationAs = new wxMenu;
    // Ids are given out by position in `SCHEMES`, which is what `RunCommand` counts back from.
    for (std::size_t i = 0; i < std::size(pv::cite::SCHEMES); ++i)
        citationAs->Append(ID_COPY_CITATION_AS + int(i), U(SchemeName(pv::cite::SCHEMES[i])));
    // The menu now owns the submenu and deletes it along with itself.
    menu.AppendSubMenu(citationAs, U(COPY_CITATION_AS_MENU));
    menu.AppendSeparator();
    menu.Append(ID_SELECT_ALL, U(SELECT_ALL_MENU + std::string(11, ' ') + COPY_KEY + "A"));
    // The page of a Pali panel in the other script: the menu names the script it would show.
    if (presenter.CanToggleScript()) {
        // Without a last focus the default `PanelId` has no code, and the window's own edition is
        // used.
        const PanelId panel = presenter.LastFocus().value_or(PanelId{});
        auto stored = pv::read::PaliScriptOf(panel.code ? *panel.code : presenter.Code());
        // A page with no shown script reported counts as being in its edition's stored script. If
        // that is Thai, the entry offers roman, otherwise Thai.
        auto shown = presenter.ShownScript(panel.code, panel.index).value_or(*stored);
        menu.AppendSeparator();
        menu.Append(ID_TOGGLE_SCRIPT, U((shown == pv::read::Script::Thai ? SHOW_IN_ROMAN_MENU : SHOW_IN_THAI_MENU) +
                                        std::string(6, ' ') + COPY_KEY + "T"));
    }
    bool hasSelection = !SelectionOf(control).IsEmpty();
    // Text and rich text controls answer for themselves through `CanCopy`, which replaces the
    // guess made from the selected text. For an HTML window that guess stands.
    if (auto* text = dynamic_cast<wxTextCtrl*>(control)) hasSelection = text->CanCopy();
    if (auto* rich = dynamic_cast<wxRichTextCtrl*>(control)) hasSelection = rich->CanCopy();
    menu.Enable(ID_COPY, hasSelection);
    menu.Enable(ID_COPY_REFERENCE, hasSelection);
    Presenter* target = &presenter;
    menu.Bind(wxEVT_MENU, [control, target](wxCommandEvent& e) { RunCommand(control, e.GetId(), *target); });
    // `PopupMenu` returns once the menu is dismissed, so the menu can live on the stack and the
    // captured pointers are used within this call.
    control->PopupMenu(&menu, x, y);
}

}  // namespace pv::ui::read
