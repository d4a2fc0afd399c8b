#include "ui/read/interactor.h"

#include "core/catalogue/catalogue.h"
#include "core/read/page_markup.h"
#include "core/userdata/appearance_store.h"
#include "ui/read/presenter.h"
#include "ui/read/view.h"
#include "ui/texts.h"
#include "ui/widgets/appearance.h"

namespace pv::ui::read {

void Interactor::Install(Presenter& presenter, View& view) {
    Presenter* p = &presenter;
    ReadToolPanel* tools = view.ToolPanel;
    BookListPanel* books = view.BookListPane;

    view.Bind(wxEVT_CLOSE_WINDOW, [p](wxCloseEvent& event) {
        p->Close();
        event.Skip();
    });
    auto on = [](wxWindow* control, auto handler) {
        control->Bind(wxEVT_BUTTON, [handler](wxCommandEvent&) { handler(); });
    };
    on(tools->ForwardButton, [p] { p->Forward(); });
    on(tools->BackwardButton, [p] { p->Backward(); });
    on(tools->BookListButton, [p] { p->ToggleBookList(); });
    on(tools->SearchButton, [p] { p->SearchSelection(); });
    on(tools->FontsButton, [p] { p->ShowFontDialog(Presenter::FontTarget::Read); });
    on(books->BookFontsButton, [p] { p->ShowFontDialog(Presenter::FontTarget::Book); });
    on(tools->IncreaseFontButton, [p] { p->IncreaseFontSize(); });
    on(tools->PrintButton, [p] { p->Export().ShowPrintDialog(); });
    on(tools->SaveButton, [p] { p->Export().ShowSaveDialog(); });
    on(tools->DecreaseFontButton, [p] { p->DecreaseFontSize(); });
    // The bookmark popup just below the star button, on the toolbar.
    on(tools->StarButton, [p, tools] {
        wxPoint at = tools->StarButton->GetPosition();
        p->Bookmarks().ShowBookmarkPopup(at.x + 280, at.y + tools->StarButton->GetSize().y + 5);
    });
    on(tools->NotesButton, [p] { p->Notes().ShowNotesManager(); });
    on(tools->MarkButton, [p] { p->Marks().ShowMarkManager(); });
    on(tools->PaliDictButton, [p] { p->Dicts().OpenPaliDict(); });
    on(tools->ThaiDictButton, [p] { p->Dicts().OpenThaiDict(); });
    on(tools->EnglishDictButton, [p] { p->Dicts().OpenEnglishDict(); });

    if (auto* list = dynamic_cast<wxListBox*>(books->BookList)) {
        list->Bind(wxEVT_LISTBOX, [p](wxCommandEvent& event) {
            BookSelection selection;
            selection.position = event.GetSelection();
            p->HandleBookSelection(selection);
        });
    } else if (auto* tree = dynamic_cast<wxTreeCtrl*>(books->BookList)) {
        tree->Bind(wxEVT_TREE_SEL_CHANGED, [p, tree](wxTreeEvent& event) {
            auto* node = dynamic_cast<BookNode*>(tree->GetItemData(event.GetItem()));
            if (!node) return;
            BookSelection selection;
            selection.isTreeNode = true;
            selection.volume = node->Volume;
            selection.page = node->Page;
            selection.section = node->Section;
            p->HandleBookSelection(selection);
        });
    }

    // The jump fields act on the main panel while the user types.
    auto jumpToPage = [p, books](wxCommandEvent&) { p->JumpToTypedPage(S(books->InputPage->GetValue())); };
    books->InputPage->Bind(wxEVT_TEXT, jumpToPage);
    books->InputPage->Bind(wxEVT_TEXT_ENTER, jumpToPage);
    auto jumpToItem = [p, books](wxCommandEvent&) { p->JumpToItem(S(books->InputItem->GetValue())); };
    books->InputItem->Bind(wxEVT_TEXT, jumpToItem);
    books->InputItem->Bind(wxEVT_TEXT_ENTER, jumpToItem);

    tools->CompareComboBox->Bind(wxEVT_COMBOBOX, [p](wxCommandEvent& event) { p->CompareTo(event.GetSelection()); });
    tools->ThemeComboBox->Bind(wxEVT_COMBOBOX, [p](wxCommandEvent& event) { p->SelectTheme(event.GetSelection()); });
}

}  // namespace pv::ui::read
