/*
 * Builds the book list of the reading window to suit an edition, and switches off the controls
 * that edition does not use. MakeViewComponents reads the edition's row and picks a class. The
 * caller then asks that object for the list widget and, once the panel and toolbar exist, has
 * Filter adjust them. The base class makes a flat list or a tree of volumes with headings, while
 * the two derived classes fill trees from the catalogue's tables. The objects hold just the
 * edition code, so each step looks the row up again through RowOf.
 */
#include "ui/read/view_components.h"

#include <wx/listbox.h>
#include <wx/treectrl.h>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/constants.h"
#include "core/catalogue/contents.h"
#include "core/read/page_markup.h"
#include "core/userdata/appearance_store.h"
#include "ui/read/contents_tree.h"
#include "ui/read/presenter.h"
#include "ui/texts.h"
#include "ui/widgets/appearance.h"
#include "ui/widgets/line_tips.h"

namespace pv::ui::read {

namespace {}  // namespace

const Edition& RowOf(const std::string& code) {
    // Static, because the function returns a reference that must outlive the call.
    static const Edition UNKNOWN{};
    const Edition* edition = FindEdition(code);
    return edition ? *edition : UNKNOWN;
}

wxWindow* ViewComponents::MakeBookList(wxWindow* parent, Presenter& presenter, const wxFont&, const wxFont& bookFont) {
    // Entries read "number, name words from the third on, second word", but where the book names
    // are already in reading order.
    bool rearrange = RowOf(code_).bookList == BookListForm::Rearranged;
    wxArrayString entries;
    // The order matters: the tree below numbers volumes by position, so entry 0 becomes volume 1.
    for (const auto& entry : presenter.GetBookListItems())
        entries.Add(U(rearrange ? pv::read::RearrangeBookListEntry(entry) : entry));
    wxFont font = bookFont;
#ifdef __WXGTK__
    font.SetPointSize(12);
#endif
    // With the edition's contents in the data set, the volumes open into their headings.
    if (auto contents = EditionContents(code_); !contents->Empty()) {
        auto* tree = new ContentsTree(parent, contents);
        tree->SetFont(font);
        for (std::size_t i = 0; i < entries.size(); ++i) tree->AddVolume(tree->GetRootItem(), entries[i], int(i) + 1);
        return tree;
    }
    auto* list =
        new wxListBox(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, entries, wxLB_SINGLE | wxBORDER_NONE);
    list->SetFont(font);
    ShowCutLinesInToolTip(list);
    // An empty list has no row 0 to select. Selecting from code sends no selection event, so this
    // opens no volume.
    if (!entries.empty()) list->SetSelection(0);
    return list;
}

void ViewComponents::Filter(BookListPanel& panel, ReadToolPanel& toolbar) {
    const Edition& edition = RowOf(code_);
    panel.checkBox->Show(edition.siamItemChoice);
    // Unlike the check box, which is set either way, this field and the compare choice are only
    // ever disabled here, never enabled again.
    if (!edition.itemJump) panel.inputItem->Disable();
    if (!edition.compareChoice) toolbar.compareComboBox->Disable();
}

wxWindow* ThaiFiveBooksViewComponents::MakeBookList(wxWindow* parent, Presenter&, const wxFont& readFont,
                                                    const wxFont&) {
    auto* tree = new wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxTR_HIDE_ROOT | wxTR_HAS_BUTTONS | wxTR_SINGLE);
    tree->SetFont(readFont);
    // The root is hidden by the tree's style, so its label is not seen and the books form the top
    // level.
    auto root = tree->AddRoot("root");
    wxTreeItemId firstBook;
    for (const auto& [book, toc] : Cat().tables.FiveBooksToc()) {
        // Book numbers start at 1 and index the names at book - 1: book 1 takes name 0. A number
        // outside the names is skipped with its sections.
        if (book < 1 || book > int(FIVE_BOOKS_NAMES.size())) continue;
        auto node = tree->AppendItem(root, U(FIVE_BOOKS_NAMES[std::size_t(book - 1)]), -1, -1,
                                     new BookNode(toc.start[0], toc.start[1], std::nullopt));
        if (!firstBook.IsOk()) firstBook = node;
        auto names = FIVE_BOOKS_SECTIONS.find(book);
        for (const auto& [section, start] : toc.sections) {
            std::string name;
            // Sections, unlike books, count from 0 and index the names directly. A section without
            // a name still gets its node, with an empty label, so its start stays reachable.
            if (names != FIVE_BOOKS_SECTIONS.end() && section >= 0 && section < int(names->second.size()))
                name = names->second[std::size_t(section)];
            tree->AppendItem(node, U(name), -1, -1, new BookNode(start[0], start[1], section));
        }
    }
    if (firstBook.IsOk()) tree->Expand(firstBook);
    return tree;
}

wxWindow* ThaiScriptViewComponents::MakeBookList(wxWindow* parent, Presenter&, const wxFont&, const wxFont&) {
    auto* tree = new ContentsTree(parent, EditionContents(code_));
    auto root = tree->GetRootItem();
    // Depth first, each child a node carrying its start and section 0; the volumes (the nodes
    // without nodes of their own) open into the volume's headings.
    std::function<void(const TocNode&, const wxTreeItemId&)> add = [&](const TocNode& node, const wxTreeItemId& at) {
        for (const auto& child : node.items) {
            if (child.items.empty()) {
                tree->AddVolume(at, U(child.name), child.info[0], child.info[1], 0);
                continue;
            }
            auto item = tree->AppendItem(at, U(child.name), -1, -1, new BookNode(child.info[0], child.info[1], 0));
            // The new item becomes the parent for the next level: a group holding two volumes
            // gives one item with two volume nodes under it.
            add(child, item);
        }
    };
    add(Cat().tables.ThaiScriptToc(), root);
    wxTreeItemIdValue cookie;
    auto first = tree->GetFirstChild(root, cookie);
    if (first.IsOk()) tree->Expand(first);
    return tree;
}

std::unique_ptr<ViewComponents> MakeViewComponents(const std::string& code) {
    switch (RowOf(code).bookList) {
    case BookListForm::FiveBooksTree:
        return std::make_unique<ThaiFiveBooksViewComponents>(code);
    case BookListForm::ScriptTree:
        return std::make_unique<ThaiScriptViewComponents>(code);
    // Both forms use the base class, whose MakeBookList checks the row again to decide whether to
    // rearrange the entries.
    case BookListForm::Rearranged:
    case BookListForm::AsWritten:
        break;
    }
    return std::make_unique<ViewComponents>(code);
}

}  // namespace pv::ui::read
