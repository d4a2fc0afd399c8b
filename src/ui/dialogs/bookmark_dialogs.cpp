/*
 * Builds the menus and windows that show an edition's bookmarks as a tree and turns the user's
 * picks into values or store changes. Both tree dialogs hang a copy of the stored row on their
 * items, and later steps read the selection back from that copy. The two smaller dialogs write
 * nothing to the store: they leave a value for the caller to fetch after they close. The manager
 * does write, and each of its changes follows one path: read the selected row, ask the user, call
 * the store by row id, then rebuild the tree with Reload.
 */
#include "ui/dialogs/bookmark_dialogs.h"
#include "core/catalogue/editions.h"

#include <wx/artprov.h>
#include <wx/imaglist.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>

#include "core/utils/thai_text.h"
#include "ui/dialogs/dialogs_texts.h"
#include "ui/texts.h"
#include "ui/widgets/keyboard.h"

namespace pv::ui::dialogs {

namespace {

// Trim changes the string it is called on, so it works on a copy: first the right end, then the
// left. "  a b " gives "a b", and a text of blanks alone gives an empty string, which the callers
// test for.
std::string Trimmed(const wxString& text) {
    wxString copy = text;
    return S(copy.Trim(true).Trim(false));
}

// The tree owns this object and deletes it with its item. It holds a copy of the row, so it does
// not follow later changes in the store, and pointers to it end with the item.
class RowData : public wxTreeItemData {
public:
    explicit RowData(BookmarkRow row) : row(std::move(row)) {}
    BookmarkRow row;
};

// These are positions in the image list, so their order must match the order in which FolderIcons
// adds the bitmaps.
enum { IconFolder, IconFolderOpen, IconFile };

// The list is handed over to the caller; the trees here take it with AssignImageList, which makes
// them delete it.
wxImageList* FolderIcons() {
    auto* icons = new wxImageList(16, 16, true);
    for (auto art : {wxART_FOLDER, wxART_FOLDER_OPEN, wxART_NORMAL_FILE})
        icons->Add(wxArtProvider::GetBitmap(art, wxART_OTHER, wxSize(16, 16)));
    return icons;
}

// Buttons centred, the affirmative one first except on macOS.
wxSizer* ButtonRow(wxButton* affirmative, wxButton* cancel) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
#ifdef __WXOSX__
    row->Add(cancel, 0, wxALL, 5);
    row->Add(affirmative, 0, wxALL, 5);
#else
    row->Add(affirmative, 0, wxALL, 5);
    row->Add(cancel, 0, wxALL, 5);
#endif
    return row;
}

// Searches depth first, parent before children, and stops at the first match. It tests what lies
// below `from`, not `from` itself, so a caller that wants the root must select it directly. The
// cookie is local to each call because every level keeps its own iteration.
bool SelectInTree(wxTreeCtrl* tree, const wxTreeItemId& from, long long id) {
    wxTreeItemIdValue cookie;
    for (auto child = tree->GetFirstChild(from, cookie); child.IsOk(); child = tree->GetNextChild(from, cookie)) {
        auto* data = dynamic_cast<RowData*>(tree->GetItemData(child));
        if (data && data->row.id == id) {
            tree->SelectItem(child);
            return true;
        }
        if (SelectInTree(tree, child, id)) return true;
    }
    return false;
}
}  // namespace

// In a menu "&" marks the mnemonic and a tab starts the accelerator text. "A & B" becomes "A &&
// B", which wxWidgets draws as "A & B".
wxString MenuLabel(const std::string& text) {
    wxString label = U(text);
    label.Replace("&", "&&");
    label.Replace("\t", " ");
    return label;
}

std::string BookmarksOfEditionText(const std::string& code) {
    // "ฉบับหลวง" already says "ฉบับ".
    const std::string edition = EDITION_WORD, name = ShortNameOf(code);
    // rfind with position 0 can match at the start alone, so this is a prefix test. A name that
    // begins with the word is used unchanged; another one gets the word put before it.
    return BOOKMARKS_OF + (name.rfind(edition, 0) == 0 ? name : edition + name);
}

void AppendEditionLine(wxMenu* menu, const std::string& code) {
    wxMenuItem* item = menu->Append(wxID_ANY, MenuLabel(BookmarksOfEditionText(code)));
    item->Enable(false);
}

// Recurses once for each folder, so an empty folder still gives a submenu, with nothing in it.
void AppendBookmarkTree(wxMenu* menu, const std::vector<BookmarkNode>& nodes,
                        std::function<void(const BookmarkRow& row)> handler) {
    for (const auto& node : nodes) {
        if (node.row.IsFolder()) {
            auto* sub = new wxMenu;
            AppendBookmarkTree(sub, node.children, handler);
            menu->AppendSubMenu(sub, MenuLabel(node.row.note));
        } else {
            wxMenuItem* item = menu->Append(wxID_ANY, MenuLabel(node.row.Label()));
            // Each bookmark is bound by the id that wxWidgets generated for its item. The lambda
            // holds its own copies of handler and row, so the nodes need not outlive this call.
            menu->Bind(
                wxEVT_MENU, [handler, row = node.row](wxCommandEvent&) { handler(row); }, item->GetId());
        }
    }
}

void BookmarkManager::MakeMenu(wxMenu* menu, std::function<void(const BookmarkRow& row)> handler) const {
    AppendBookmarkTree(menu, store_.Tree(), std::move(handler));
}

BookmarkDialog::BookmarkDialog(wxWindow* parent, const BookmarkStore& store)
    : wxDialog(parent, wxID_ANY, U(BOOKMARK_DETAILS_TITLE)) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(3, 2, 5, 5);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, U(EDITION_FIELD), wxDefaultPosition, wxSize(70, -1), wxALIGN_RIGHT), 0,
              wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxStaticText(this, wxID_ANY, U(ShortNameOf(store.Code()))), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxStaticText(this, wxID_ANY, U(REMARK_FIELD), wxDefaultPosition, wxSize(70, -1), wxALIGN_RIGHT), 0,
              wxALIGN_CENTER_VERTICAL);
    // Without wxTE_PROCESS_ENTER the control would not send the wxEVT_TEXT_ENTER event that is
    // bound to Save below.
    remarkText = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxSize(300, -1), wxTE_PROCESS_ENTER);
    grid->Add(remarkText, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, U(FOLDER_FIELD), wxDefaultPosition, wxSize(70, -1), wxALIGN_RIGHT), 0,
              wxALIGN_CENTER_VERTICAL);
    // The names and folderIds_ are filled in step, so a position in the list is also the index of
    // its id. Position 0 is the top folder with id 0; position 2 is the second entry of
    // FolderPaths.
    wxArrayString names;
    names.Add(U(TOP_FOLDER));
    folderIds_.push_back(0);
    for (const auto& [id, path] : store.FolderPaths()) {
        names.Add(U(path));
        folderIds_.push_back(id);
    }
    folderList = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, names);
    folderList->SetSelection(0);
    grid->Add(folderList, 1, wxEXPAND);
    sizer->Add(grid, 1, wxEXPAND | wxALL, 10);
    saveButton = new wxButton(this, wxID_ANY, U(SAVE_BUTTON));
    // wxID_CANCEL lets wxDialog close itself on this button and on Escape, without passing through
    // Save, so value_ stays empty.
    auto* cancel = new wxButton(this, wxID_CANCEL, U(CANCEL_BUTTON));
    sizer->Add(ButtonRow(saveButton, cancel), 0, wxALIGN_CENTER | wxBOTTOM, 5);
    saveButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Save(); });
    remarkText->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { Save(); });
    saveButton->SetDefault();
    SetSizerAndFit(sizer);
    Centre();
    KeepOnScreen(this);
    FocusWhenShown(this, remarkText);
}

// Records the answer before closing; the store is left to the caller. An empty remark is accepted.
void BookmarkDialog::Save() {
    int selection = folderList->GetSelection();
    // GetSelection gives -1 when nothing is chosen; that, or an index past the ids, falls back to
    // the top folder, 0.
    long long folder = selection >= 0 && selection < static_cast<int>(folderIds_.size()) ? folderIds_[selection] : 0;
    value_ = std::make_pair(folder, Trimmed(remarkText->GetValue()));
    // EndModal may be called only while the dialog runs modally; otherwise just the return code is
    // set.
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}

BookmarkFolderDialog::BookmarkFolderDialog(wxWindow* parent, const BookmarkStore& store)
    : wxDialog(parent, wxID_ANY, U(CHOOSE_FOLDER_TITLE), wxDefaultPosition, wxSize(300, 350),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    tree = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTR_DEFAULT_STYLE | wxTR_SINGLE);
    tree->AssignImageList(FolderIcons());
    BookmarkRow top;
    top.note = TOP_FOLDER;
    // The root carries a row too, so it can be chosen like the folders below it.
    auto root = tree->AddRoot(U(TOP_FOLDER), IconFolder, IconFolder, new RowData(top));
    tree->SetItemImage(root, IconFolderOpen, wxTreeItemIcon_Expanded);
    // A std::function gives the lambda a name by which it can call itself for the children.
    std::function<void(const wxTreeItemId&, const std::vector<BookmarkNode>&)> fill =
        [&](const wxTreeItemId& parentItem, const std::vector<BookmarkNode>& nodes) {
            for (const auto& node : nodes) {
                auto item =
                    tree->AppendItem(parentItem, U(node.row.note), IconFolder, IconFolder, new RowData(node.row));
                tree->SetItemImage(item, IconFolderOpen, wxTreeItemIcon_Expanded);
                fill(item, node.children);
            }
        };
    fill(root, store.Tree(0, true, true));
    tree->ExpandAll();
    sizer->Add(tree, 1, wxEXPAND | wxALL, 10);
    okButton = new wxButton(this, wxID_ANY, U(OK_BUTTON));
    sizer->Add(okButton, 0, wxALIGN_CENTER | wxBOTTOM, 10);
    okButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        auto item = tree->GetSelection();
        // With no selected item the click does nothing and the dialog stays open.
        if (!item.IsOk() || !tree->IsSelected(item)) return;
        auto* data = dynamic_cast<RowData*>(tree->GetItemData(item));
        if (!data) return;
        value_ = data->row.id;
        EndModal(wxID_OK);
    });
    SetSizer(sizer);
    Centre();
}

// Empties the tree while the dialog's members still exist; the base class destroys the child
// windows only after they are gone.
BookmarkFolderDialog::~BookmarkFolderDialog() { tree->DeleteAllItems(); }

bool BookmarkFolderDialog::SelectFolder(long long id) {
    auto root = tree->GetRootItem();
    // SelectInTree does not test its starting item, so the top folder, id 0, is handled here.
    if (id == 0) {
        tree->SelectItem(root);
        return true;
    }
    return SelectInTree(tree, root, id);
}

BookmarkManagerDialog::BookmarkManagerDialog(wxWindow* parent, BookmarkStore store)
    : wxDialog(parent, wxID_ANY, U(BOOKMARK_MANAGER_TITLE), wxDefaultPosition, wxSize(600, 400),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      store_(std::move(store)) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The parameter has been moved from by now, so the code is read from the member.
    sizer->Add(new wxStaticText(this, wxID_ANY, U(BookmarksOfEditionText(store_.Code()))), 0, wxLEFT | wxRIGHT | wxTOP,
               10);
    tree = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                          wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT | wxTR_SINGLE);
    sizer->Add(tree, 1, wxEXPAND | wxALL, 10);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    newFolderButton = new wxButton(this, wxID_ANY, U(NEW_FOLDER));
    moveButton = new wxButton(this, wxID_ANY, U(MOVE_FOLDER));
    editButton = new wxButton(this, wxID_ANY, U(EDIT_BUTTON));
    deleteButton = new wxButton(this, wxID_ANY, U(DELETE_BUTTON));
    buttons->AddSpacer(10);
    for (auto* button : {newFolderButton, moveButton, editButton, deleteButton}) buttons->Add(button, 1, wxALL, 2);
    buttons->AddSpacer(10);
    sizer->Add(buttons, 0, wxEXPAND | wxBOTTOM, 10);
    SetSizer(sizer);
    newFolderButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { NewFolder(); });
    moveButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { MoveSelected(); });
    editButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EditSelected(); });
    deleteButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteSelected(); });
    // Double-click and Enter open a bookmark; Delete deletes the selected item.
    tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent& event) {
        auto* data = dynamic_cast<RowData*>(tree->GetItemData(event.GetItem()));
        if (data && !data->row.IsFolder()) {
            // OpenSelected works from the selection, not from the event, so the activated item
            // must be selected first.
            tree->SelectItem(event.GetItem());
            OpenSelected();
        } else {
            // Passes a folder on to the tree's own handling of the activation.
            event.Skip();
        }
    });
    tree->Bind(wxEVT_TREE_KEY_DOWN, [this](wxTreeEvent& event) {
        int key = event.GetKeyCode();
        if (key == WXK_DELETE || key == WXK_NUMPAD_DELETE) return DeleteSelected();
        // Other keys must reach the tree, or moving through it by keyboard would stop working.
        event.Skip();
    });
    // Escape closes the manager: every change is already stored.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() != WXK_ESCAPE) return event.Skip();
        if (IsModal())
            EndModal(wxID_CANCEL);
        else
            Close();
    });
    Reload();
    Centre();
    KeepOnScreen(this);
    FocusWhenShown(this, tree);
}

void BookmarkManagerDialog::OpenSelected() {
    // Checks again for a folder, as this method can also be called without the activation event. A
    // bookmark at volume 3, page 120 makes chosen (3, 120).
    auto row = Selected();
    if (!row || row->IsFolder()) return;
    chosen = std::make_pair(row->volume, row->page);
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}

BookmarkManagerDialog::~BookmarkManagerDialog() { tree->DeleteAllItems(); }

// Rebuilds everything from the store, since the items hold copies of rows. The selection is lost
// and all folders come back expanded; use SelectRow to select an item again.
void BookmarkManagerDialog::Reload() {
    tree->DeleteAllItems();
    tree->AssignImageList(FolderIcons());
    // The hidden root has no RowData, so Selected gives none for it.
    auto root = tree->AddRoot("");
    std::function<void(const wxTreeItemId&, const std::vector<BookmarkNode>&)> fill =
        [&](const wxTreeItemId& parentItem, const std::vector<BookmarkNode>& nodes) {
            for (const auto& node : nodes) {
                if (node.row.IsFolder()) {
                    auto item =
                        tree->AppendItem(parentItem, U(node.row.note), IconFolder, IconFolder, new RowData(node.row));
                    tree->SetItemImage(item, IconFolderOpen, wxTreeItemIcon_Expanded);
                    fill(item, node.children);
                } else {
                    tree->AppendItem(parentItem, U(node.row.Label()), IconFile, IconFile, new RowData(node.row));
                }
            }
        };
    fill(root, store_.Tree(0, true));
    tree->ExpandAll();
}

std::optional<BookmarkRow> BookmarkManagerDialog::Selected() const {
    auto item = tree->GetSelection();
    if (!item.IsOk() || !tree->IsSelected(item)) return std::nullopt;
    auto* data = dynamic_cast<RowData*>(tree->GetItemData(item));
    if (!data) return std::nullopt;
    // Returns a copy, which stays valid after Reload has deleted the item's data.
    return data->row;
}

bool BookmarkManagerDialog::SelectRow(long long id) { return SelectInTree(tree, tree->GetRootItem(), id); }

// No value means the user cancelled, which differs from an empty text that was confirmed. When
// answerText is set no window opens, and the title is not passed to it.
std::optional<std::string> BookmarkManagerDialog::AskText(const std::string& prompt, const std::string& title,
                                                          const std::string& value) {
    if (answerText) return answerText(prompt, value);
    wxTextEntryDialog dialog(this, U(prompt), U(title), U(value));
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return S(dialog.GetValue());
}

void BookmarkManagerDialog::NewFolder() {
    auto name = AskText(ENTER_FOLDER_NAME, NEW_FOLDER, "");
    if (!name) return;
    std::string trimmed = Trimmed(U(*name));
    if (!trimmed.empty()) {
        long long parent = 0;
        // A new folder goes inside the selected folder, or beside the selected bookmark. With
        // folder 7 selected, or a bookmark whose parentId is 7, the parent is 7; with no selection
        // it is 0, the top.
        if (auto row = Selected()) parent = row->IsFolder() ? row->id : row->parentId;
        store_.AddFolder(trimmed, parent);
    }
    Reload();
}

void BookmarkManagerDialog::EditSelected() {
    auto row = Selected();
    if (!row) return;
    // Offers the plain note for editing, not the Label() that the tree shows for a bookmark.
    auto text = row->IsFolder() ? AskText(ENTER_FOLDER_NAME, RENAME_FOLDER, row->note)
                                : AskText(ENTER_BOOKMARK_TEXT, CHANGE_BOOKMARK_TEXT, row->note);
    if (!text) return;
    std::string trimmed = Trimmed(U(*text));
    // A folder must keep a name, so a blank one is ignored; for a bookmark a blank text is stored
    // and clears the note.
    if (!(row->IsFolder() && trimmed.empty())) store_.SetNote(row->id, trimmed);
    Reload();
}

void BookmarkManagerDialog::MoveSelected() {
    auto row = Selected();
    // Folders are not moved, so a selected folder ends the method before any question.
    if (!row || row->IsFolder()) return;
    // An optional keeps "cancelled" apart from 0, which is a valid target: the top folder.
    std::optional<long long> folder;
    if (answerFolder) {
        folder = answerFolder();
    } else {
        BookmarkFolderDialog dialog(this, store_);
        if (dialog.ShowModal() == wxID_OK) folder = dialog.GetValue();
    }
    if (!folder) return;
    store_.Move(row->id, *folder);
    Reload();
}

void BookmarkManagerDialog::DeleteSelected() {
    auto row = Selected();
    if (!row) return;
    bool yes = answerConfirm ? answerConfirm()
                             : wxMessageBox(U(DELETE_BOOKMARK_QUESTION), U(CONFIRM_DELETE_TITLE),
                                            wxYES_NO | wxICON_INFORMATION | wxCENTRE, this) == wxYES;
    if (!yes) return;
    // Only the id is passed, also for a folder; its contents, which the question mentions, are
    // left to the store.
    store_.Delete(row->id);
    Reload();
}

}  // namespace pv::ui::dialogs
