// The book list as a contents tree: the volumes, each opening its first page, and under each the
// headings of the edition's contents (book, divisions, vaggas, suttas, chapters), each opening the
// page where it begins. The nodes under a node are made when it is first expanded: a volume of
// the Samyutta holds over a thousand headings.
#pragma once

#include <memory>
#include <optional>

#include <wx/treectrl.h>

#include "core/catalogue/contents.h"
#include "ui/read/book_list_panel.h"

namespace pv::ui::read {

class ContentsTree : public wxTreeCtrl {
public:
    ContentsTree(wxWindow* parent, std::shared_ptr<const Contents> contents);

    // A node of a volume under `parent` showing `text`, opening the volume's first page, with the
    // volume's headings under it.
    wxTreeItemId AddVolume(const wxTreeItemId& parent, const wxString& text, int volume);
    // A node of a volume under `parent` opening (volume, page) of a section, as the script
    // edition's tree has them, with the volume's headings under it.
    wxTreeItemId AddVolume(const wxTreeItemId& parent, const wxString& text, int volume, int page, int section);
    // Selects the node of a volume and scrolls it into sight; false when there is none.
    bool SelectVolume(int volume);

private:
    // What a node holds: its place, and which entries go under it once it is expanded.
    class Node : public BookNode {
    public:
        Node(int volume, int page, std::optional<int> section, bool wholeVolume, std::optional<std::size_t> entry)
            : BookNode(volume, page, section, wholeVolume), entry(entry) {}
        std::optional<std::size_t> entry;  // none: a volume node
        bool filled = false;
    };
    wxTreeItemId Add(const wxTreeItemId& parent, const wxString& text, Node* node);
    void Fill(const wxTreeItemId& item);

    std::shared_ptr<const Contents> contents_;
};

}  // namespace pv::ui::read
