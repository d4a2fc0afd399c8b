// Bookmark menus and dialogs: the menus of the star buttons, the dialog of a new bookmark, the
// folder chooser and the manager of an edition's bookmark tree.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include "core/userdata/bookmarks.h"

namespace pv::ui::dialogs {

// The bookmarks of one edition for one window.
class BookmarkManager {
public:
    explicit BookmarkManager(BookmarkStore store) : store_(std::move(store)) {}
    const std::string& Code() const { return store_.Code(); }
    // Appends the edition's tree to the menu, folders as submenus in stored order; a picked
    // bookmark calls `handler` with its row (volume and page).
    void MakeMenu(wxMenu* menu, std::function<void(const BookmarkRow& row)> handler) const;

private:
    BookmarkStore store_;
};

// A menu label that shows the text as it is (no mnemonics, no accelerator).
wxString MenuLabel(const std::string& text);
// Appends a bookmark tree to the menu, folders as submenus in stored order; a picked bookmark
// calls `handler` with its menu item id.
void AppendBookmarkTree(wxMenu* menu, const std::vector<BookmarkNode>& nodes,
                        std::function<void(const BookmarkRow& row)> handler);

// "ที่คั่นหน้าของฉบับ…": which edition's bookmarks a menu or dialog shows.
std::string BookmarksOfEditionText(const std::string& code);
// Appends that line to a menu as an entry that cannot be picked.
void AppendEditionLine(wxMenu* menu, const std::string& code);

// "โปรดใส่ข้อมูลของคั่นหน้า": a remark and a folder; GetValue gives (folder id, remark) after save.
class BookmarkDialog : public wxDialog {
public:
    BookmarkDialog(wxWindow* parent, const BookmarkStore& store);
    std::optional<std::pair<long long, std::string>> GetValue() const { return value_; }
    wxTextCtrl* remarkText = nullptr;
    // A list to choose from, not a box to type in: only existing folders can be chosen.
    wxChoice* folderList = nullptr;
    // Enter in the remark saves, as the save button does.
    void Save();
    wxButton* saveButton = nullptr;

private:
    std::vector<long long> folderIds_;
    std::optional<std::pair<long long, std::string>> value_;
};

// "เลือกกลุ่ม": the folders under "หลัก"; GetValue gives the chosen folder id.
class BookmarkFolderDialog : public wxDialog {
public:
    BookmarkFolderDialog(wxWindow* parent, const BookmarkStore& store);
    ~BookmarkFolderDialog() override;
    std::optional<long long> GetValue() const { return value_; }
    wxTreeCtrl* tree = nullptr;
    wxButton* okButton = nullptr;
    // Selects the folder of that id; false when it is not in the tree.
    bool SelectFolder(long long id);

private:
    std::optional<long long> value_;
};

// "ตัวจัดการที่คั่นหน้า": creates, renames, moves and deletes folders and bookmarks; every change is
// stored at once.
class BookmarkManagerDialog : public wxDialog {
public:
    BookmarkManagerDialog(wxWindow* parent, BookmarkStore store);
    ~BookmarkManagerDialog() override;

    void Reload();
    void NewFolder();
    void EditSelected();
    void MoveSelected();
    void DeleteSelected();
    // The row of the selected item, none without a selection.
    std::optional<BookmarkRow> Selected() const;
    // Double-click or Enter on a bookmark: its (volume, page) becomes Chosen and the dialog
    // closes with OK; the caller opens the page. On a folder, nothing.
    void OpenSelected();
    std::optional<std::pair<int, int>> chosen;
    // Selects the item of a row; false when it is not in the tree.
    bool SelectRow(long long id);

    wxTreeCtrl* tree = nullptr;
    wxButton *newFolderButton = nullptr, *moveButton = nullptr, *editButton = nullptr, *deleteButton = nullptr;
    // Tests answer the text entry, confirmation and folder questions through these.
    std::function<std::optional<std::string>(const std::string& prompt, const std::string& value)> answerText;
    std::function<bool()> answerConfirm;
    std::function<std::optional<long long>()> answerFolder;

private:
    std::optional<std::string> AskText(const std::string& prompt, const std::string& title, const std::string& value);
    BookmarkStore store_;
};

}  // namespace pv::ui::dialogs
