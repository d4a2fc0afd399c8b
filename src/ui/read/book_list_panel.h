// The book-list pane of a reading window: the jump fields above the edition's book list or tree.
#pragma once

#include <optional>

#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

namespace pv::ui::read {

// The book list with the jump fields above it.
class BookListPanel : public wxPanel {
public:
    BookListPanel(wxWindow* parent, const wxFont& bookFont);
    wxBitmapButton* bookFontsButton;
    wxTextCtrl* inputPage;
    wxTextCtrl* inputItem;
    wxCheckBox* checkBox;
    // The list or tree, made by the view components.
    wxWindow* bookList = nullptr;
    void SetBookList(wxWindow* list);

private:
    wxBoxSizer* sizer_;
};

// A tree node's start: (volume, page, section or none); a whole volume's node opens the volume's
// first page, as its line in a list does.
class BookNode : public wxTreeItemData {
public:
    BookNode(int volume, int page, std::optional<int> section, bool wholeVolume = false)
        : volume(volume), page(page), section(section), wholeVolume(wholeVolume) {}
    int volume, page;
    std::optional<int> section;
    bool wholeVolume;
};

}  // namespace pv::ui::read
