// The bindings of the search window's controls to the presenter.
#include "ui/search/view.h"

#include <memory>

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
#include "ui/widgets/keyboard.h"

namespace pv::ui::search {

using namespace detail;

// Interactor ---------------------------------------------------------------------------------

void Interactor::Install(Presenter& p, View& view) {
    SearchToolPanel* bar = view.topBar;
    auto button = [](wxWindow* w, std::function<void()> action) {
        w->Bind(wxEVT_BUTTON, [action](wxCommandEvent&) { action(); });
    };
    // Enter and the box's own button run the search and an accepted search joins the latest
    // searches; the tool panel's search button only runs it.
    auto search = [&p, &view] {
        std::string text = view.SearchText();
        if (p.Search(text)) view.AddLatestSearch(text);
    };
    button(bar->searchButton, [&p, &view] { p.Search(view.SearchText()); });
    bar->searchCtrl->Bind(wxEVT_TEXT_ENTER, [search](wxCommandEvent&) { search(); });
    bar->searchCtrl->Bind(wxEVT_SEARCHCTRL_SEARCH_BTN, [search](wxCommandEvent&) { search(); });
    bar->searchCtrl->onChooseLatest = [&p](const std::string& text) { p.Search(text); };
    bar->searchCtrl->Bind(wxEVT_TEXT, [&p](wxCommandEvent&) { p.Typed(); });
    // The words offered under the box take their keys before the box does (and before the
    // window's Tab order); a key they do not use goes on as without them: Enter with no word
    // chosen searches, once.
    bar->searchCtrl->Bind(wxEVT_CHAR_HOOK, [&p](wxKeyEvent& e) {
        OffersPresenter& offers = p.Offers();
        if (e.GetModifiers() == wxMOD_NONE) {
            switch (e.GetKeyCode()) {
            case WXK_DOWN:
            case WXK_NUMPAD_DOWN:
                if (offers.Down()) return;
                break;
            case WXK_UP:
            case WXK_NUMPAD_UP:
                if (offers.Up()) return;
                break;
            case WXK_RETURN:
            case WXK_NUMPAD_ENTER:
            case WXK_TAB:
            case WXK_NUMPAD_TAB:
                if (offers.Take()) return;
                break;
            case WXK_ESCAPE:
                if (offers.Escape()) return;
                break;
            default:
                break;
            }
        }
        e.Skip();
    });
    // Decided once the focus has landed: the box may lose it for a moment to the pop-up itself
    // (a display without a window manager gives the keyboard to the window under the pointer).
    bar->searchCtrl->Bind(wxEVT_KILL_FOCUS, [&p, &view](wxFocusEvent& e) {
        e.Skip();
        view.CallAfter([&p, &view] {
            if (!view.BoxKeepsFocus()) p.Offers().Close();
        });
    });
    view.onOfferClicked = [&p](int row) { p.Offers().TakeRow(row); };
    view.onWindowMoved = [&p] { p.Offers().Close(); };
    bar->languagesComboBox->Bind(wxEVT_COMBOBOX, [&p](wxCommandEvent& e) { p.SelectLanguage(e.GetSelection()); });
    bar->themeComboBox->Bind(wxEVT_COMBOBOX, [&p](wxCommandEvent& e) { p.SelectTheme(e.GetSelection()); });
    button(bar->forwardButton, [&p] { p.NextPagination(); });
    button(bar->backwardButton, [&p] { p.PreviousPagination(); });
    button(bar->readButton, [&p] { p.OpenBook(); });
    button(bar->fontsButton, [&p] { p.ShowFontDialog(); });
    button(bar->aboutButton, [&p] { p.ShowAboutDialog(); });
    // The application's commands, which the main window owns.
    auto commands = [&p](void (commands::Presenter::*command)()) {
        return [&p, command] {
            if (auto* c = p.Host().Commands()) (c->*command)();
        };
    };
    button(bar->exportButton, commands(&commands::Presenter::ExportData));
    button(bar->importButton, commands(&commands::Presenter::ImportData));
    button(bar->accountButton, [&p] { p.OpenAccount(); });
    button(bar->settingButton, commands(&commands::Presenter::SetUserDataDir));
    button(bar->starButton, [&p, bar] {
        wxPoint at = bar->ScreenToClient(bar->starButton->GetScreenPosition());
        p.ShowBookmarkPopup(at.x, at.y + bar->starButton->GetSize().y + 5);
    });
    button(bar->notesButton, [&p] { p.ShowNotesManager(); });
    button(bar->paliDictButton, [&p] { p.Dicts().OpenPaliDict(); });
    button(bar->thaiDictButton, [&p] { p.Dicts().OpenThaiDict(); });
    button(bar->englishDictButton, [&p] { p.Dicts().OpenEnglishDict(); });
    button(bar->searchAndCompareButton, [&p] { p.OpenSearchAndCompareDialog(); });
    button(bar->nikhahitButton, [&p] { p.InputSpecialCharacter(NIKHAHIT_CHAR); });
    button(bar->thothanButton, [&p] { p.InputSpecialCharacter(THOTHAN_CHAR); });
    button(bar->yoyingButton, [&p] { p.InputSpecialCharacter(YOYING_CHAR); });
    for (std::size_t i = 0; i < bar->romanButtons.size(); ++i) {
        wxString text = U(SearchToolPanel::RomanLetters()[i]);
        char32_t character = text.empty() ? U' ' : char32_t(text[0].GetValue());
        button(bar->romanButtons[i], [&p, character] { p.InputSpecialCharacter(character); });
    }
    // Alt+Left and Alt+Right show the previous and next result page, as their buttons do.
    view.Bind(wxEVT_CHAR_HOOK, [&p, bar](wxKeyEvent& event) {
        bool alt = event.GetModifiers() == wxMOD_ALT;
        if (alt && event.GetKeyCode() == WXK_RIGHT) {
            if (bar->forwardButton->IsEnabled()) p.NextPagination();
            return;
        }
        if (alt && event.GetKeyCode() == WXK_LEFT) {
            if (bar->backwardButton->IsEnabled()) p.PreviousPagination();
            return;
        }
        event.Skip();
    });
    SetTabOrder(&view, [&view] { return view.TabControls(); });
    bar->volumesRadio->Bind(wxEVT_RADIOBOX, [&p](wxCommandEvent& e) { p.SelectVolumes(e.GetSelection()); });
    bar->checkBox->Bind(wxEVT_CHECKBOX, [&p](wxCommandEvent& e) { p.SetOpenNewWindow(e.IsChecked()); });
    view.sortingRadioBox->Bind(wxEVT_RADIOBOX, [&p](wxCommandEvent& e) { p.SortHistoryList(e.GetSelection()); });
    auto filter = [&p, &view](wxCommandEvent&) { p.FilterHistoryList(view.FilterText()); };
    view.filterCtrl->Bind(wxEVT_TEXT, filter);
    view.filterCtrl->Bind(wxEVT_TEXT_ENTER, filter);
    button(view.deleteButton, [&p] { p.DeleteSelectedHistoryItem(); });
    // A click on an entry runs its search; choosing one with the keyboard (arrows, or the focus
    // arriving by Tab) only selects it, and Enter (or a double click) runs it.
    auto clicked = std::make_shared<bool>(false);
    view.historyList->Bind(wxEVT_LEFT_DOWN, [clicked](wxMouseEvent& e) {
        *clicked = true;
        e.Skip();
    });
    view.historyList->Bind(wxEVT_LISTBOX, [&p, &view, clicked](wxCommandEvent& e) {
        view.deleteButton->Enable(e.GetSelection() != wxNOT_FOUND);
        const bool byPointer = *clicked;
        *clicked = false;
        if (byPointer && e.GetSelection() != wxNOT_FOUND) p.ReloadHistory(e.GetSelection());
    });
    auto runChosen = [&p, &view] {
        const int chosen = view.historyList->GetSelection();
        if (chosen != wxNOT_FOUND) p.ReloadHistory(chosen);
    };
    view.historyList->Bind(wxEVT_LISTBOX_DCLICK, [runChosen](wxCommandEvent&) { runChosen(); });
    view.historyList->Bind(wxEVT_KEY_DOWN, [runChosen](wxKeyEvent& e) {
        if ((e.GetKeyCode() == WXK_RETURN || e.GetKeyCode() == WXK_NUMPAD_ENTER) && e.GetModifiers() == wxMOD_NONE)
            return runChosen();
        e.Skip();
    });
}

std::unique_ptr<SearchWindowRole> CreateSearchWindow(wxAuiMDIParentFrame& frame, SearchHost& host, TabHost& tabs) {
    auto* view = new View(&frame, tabs, host.UserPaths());
    auto presenter = std::make_unique<Presenter>(host, *view);
    view->SetDelegate(presenter.get());
    Interactor::Install(*presenter, *view);
    // The main window is never narrower than the tool panel (or the display): a narrower one
    // clipped the panel's controls and had GTK allocate them negative sizes.
    wxSize display = PrimaryDisplaySize();
    wxSize client = frame.GetClientSize();
    wxSize minimum(std::min(view->topBar->GetBestSize().x + 8, display.x), std::min(MIN_WINDOW_HEIGHT, display.y));
    frame.SetMinClientSize(minimum);
    if (client.x < minimum.x || client.y < minimum.y) {
        frame.SetClientSize(std::max(client.x, minimum.x), std::max(client.y, minimum.y));
        wxRect r = frame.GetRect();  // the larger window still lies on the display
        frame.Move(std::max(0, std::min(r.x, display.x - r.width)), std::max(0, std::min(r.y, display.y - r.height)));
    }
    return presenter;
}

}  // namespace pv::ui::search
