/*
 * Connects the toolbar, the book list and the window's close event to the presenter. Simple
 * commands go straight to it, others to the helper it returns from Export, Bookmarks, Notes, Marks
 * or Dicts. The handlers keep no state of their own: they read a field or an event's selection at
 * the moment it fires. They hold bare pointers, so the presenter must live as long as these
 * controls can send events.
 */
#include "ui/read/interactor.h"

#include "core/catalogue/catalogue.h"
#include "core/read/page_markup.h"
#include "core/userdata/appearance_store.h"
#include "ui/read/presenter.h"
#include "ui/read/read_along_menu.h"
#include "ui/read/view.h"
#include "ui/texts.h"
#include "ui/widgets/appearance.h"

namespace pv::ui::read {

void Interactor::Install(Presenter& presenter, View& view) {
    Presenter* p = &presenter;
    ReadToolPanel* tools = view.toolPanel;
    BookListPanel* books = view.bookListPane;

    view.Bind(wxEVT_CLOSE_WINDOW, [p](wxCloseEvent& event) {
        // The presenter closes first; Skip then passes the event on to the window's own close
        // handling, which would not run otherwise.
        p->Close();
        event.Skip();
    });
    auto on = [](wxWindow* control, auto handler) {
        // The handler is copied into the binding, because the local lambdas are gone once Install
        // returns.
        control->Bind(wxEVT_BUTTON, [handler](wxCommandEvent&) { handler(); });
    };
    on(tools->forwardButton, [p] { p->Forward(); });
    on(tools->backwardButton, [p] { p->Backward(); });
    on(tools->bookListButton, [p] { p->ToggleBookList(); });
    on(tools->searchButton, [p] { p->SearchSelection(); });
    on(tools->fontsButton, [p] { p->ShowFontDialog(Presenter::FontTarget::Read); });
    on(books->bookFontsButton, [p] { p->ShowFontDialog(Presenter::FontTarget::Book); });
    on(tools->increaseFontButton, [p] { p->IncreaseFontSize(); });
    on(tools->printButton, [p] { p->Export().ShowPrintDialog(); });
    on(tools->saveButton, [p] { p->Export().ShowSaveDialog(); });
    on(tools->decreaseFontButton, [p] { p->DecreaseFontSize(); });
    // The bookmark popup just below the star button, on the toolbar.
    on(tools->starButton, [p, tools] {
        // The position is relative to the button's parent. A button at (100, 4) that is 32 high
        // puts the popup at (380, 41).
        wxPoint at = tools->starButton->GetPosition();
        p->Bookmarks().ShowBookmarkPopup(at.x + 280, at.y + tools->starButton->GetSize().y + 5);
    });
    on(tools->notesButton, [p] { p->Notes().ShowNotesManager(); });
    on(tools->markButton, [p] { p->Marks().ShowMarkManager(); });
    on(tools->readAlongButton, [p, tools] { ShowReadAlongMenu(tools->readAlongButton, *p); });
    on(tools->paliDictButton, [p] { p->Dicts().OpenPaliDict(); });
    on(tools->thaiDictButton, [p] { p->Dicts().OpenThaiDict(); });
    on(tools->englishDictButton, [p] { p->Dicts().OpenEnglishDict(); });
    on(tools->scriptButton, [p] { p->ToggleScript(); });
    // Only a Pali panel has another script: the button follows the focused panel.
    tools->scriptButton->Bind(wxEVT_UPDATE_UI, [p](wxUpdateUIEvent& e) { e.Enable(p->CanToggleScript()); });

    // The book list is one of two controls. A list box can give only its row, while a tree node
    // carries volume, page and section, and isTreeNode tells the presenter which fields to read.
    if (auto* list = dynamic_cast<wxListBox*>(books->bookList)) {
        list->Bind(wxEVT_LISTBOX, [p](wxCommandEvent& event) {
            BookSelection selection;
            selection.position = event.GetSelection();
            p->HandleBookSelection(selection);
        });
    } else if (auto* tree = dynamic_cast<wxTreeCtrl*>(books->bookList)) {
        tree->Bind(wxEVT_TREE_SEL_CHANGED, [p, tree](wxTreeEvent& event) {
            auto* node = dynamic_cast<BookNode*>(tree->GetItemData(event.GetItem()));
            // Tree items without a BookNode do nothing when selected.
            if (!node) return;
            BookSelection selection;
            selection.isTreeNode = true;
            selection.wholeVolume = node->wholeVolume;
            selection.volume = node->volume;
            selection.page = node->page;
            selection.section = node->section;
            p->HandleBookSelection(selection);
        });
    }

    // The jump fields act on the main panel while the user types.
    auto jumpToPage = [p, books](wxCommandEvent&) { p->JumpToTypedPage(S(books->inputPage->GetValue())); };
    // The text event comes with each change, so typing 123 asks for 1, 12 and 123 in turn; Enter
    // repeats the jump for text that has not changed.
    books->inputPage->Bind(wxEVT_TEXT, jumpToPage);
    books->inputPage->Bind(wxEVT_TEXT_ENTER, jumpToPage);
    auto jumpToItem = [p, books](wxCommandEvent&) { p->JumpToItem(S(books->inputItem->GetValue())); };
    books->inputItem->Bind(wxEVT_TEXT, jumpToItem);
    books->inputItem->Bind(wxEVT_TEXT_ENTER, jumpToItem);

    // Only the row number is passed, so the presenter must count editions and themes in the order
    // the boxes show them.
    tools->compareComboBox->Bind(wxEVT_COMBOBOX, [p](wxCommandEvent& event) { p->CompareTo(event.GetSelection()); });
    tools->themeComboBox->Bind(wxEVT_COMBOBOX, [p](wxCommandEvent& event) { p->SelectTheme(event.GetSelection()); });
}

}  // namespace pv::ui::read
