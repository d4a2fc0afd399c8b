/*
 * A tree control that creates its nodes level by level from a shared, read-only contents table.
 * `AddVolume` makes the top nodes through `Add`, which just asks whether anything lies below.
 * Expanding a node calls `Fill`, which adds the next level through `Add` again. `SelectVolume`
 * finds volume nodes without expanding anything.
 */
#include "ui/read/contents_tree.h"

#include "ui/texts.h"
#include "ui/widgets/line_tips.h"

namespace pv::ui::read {

ContentsTree::ContentsTree(wxWindow* parent, std::shared_ptr<const Contents> contents)
    : wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                 wxTR_HIDE_ROOT | wxTR_HAS_BUTTONS | wxTR_SINGLE | wxBORDER_NONE),
      contents_(std::move(contents)) {
    AddRoot("root");
    // This event comes before the node opens, so the children exist when it is drawn open and when
    // the expanded handler below counts them.
    Bind(wxEVT_TREE_ITEM_EXPANDING, [this](wxTreeEvent& event) {
        Fill(event.GetItem());
        event.Skip();
    });
    Bind(wxEVT_TREE_ITEM_EXPANDED, [this](wxTreeEvent& event) {
        event.Skip();
        // A node with a single node under it (a volume of one book) opens that one too: a click
        // less to the vaggas.
        wxTreeItemIdValue cookie;
        wxTreeItemId only = GetFirstChild(event.GetItem(), cookie);
        if (only.IsOk() && GetChildrenCount(event.GetItem(), false) == 1 && ItemHasChildren(only)) {
            // The inner expansion waits until this event is done. It raises the same events in
            // turn, so a chain of single nodes opens down to the first node with several children
            // or none.
            CallAfter([this, only] {
                if (only.IsOk()) Expand(only);
            });
        }
    });
    ShowCutLinesInToolTip(this);
}

wxTreeItemId ContentsTree::AddVolume(const wxTreeItemId& parent, const wxString& text, int volume) {
    return Add(parent, text, new Node(volume, 0, std::nullopt, true, std::nullopt));
}

wxTreeItemId ContentsTree::AddVolume(const wxTreeItemId& parent, const wxString& text, int volume, int page,
                                     int section) {
    return Add(parent, text, new Node(volume, page, section, false, std::nullopt));
}

// Takes over `node`: the tree deletes it with its item. An invalid `parent` means the hidden root,
// so the volume appears at the top level.
wxTreeItemId ContentsTree::Add(const wxTreeItemId& parent, const wxString& text, Node* node) {
    bool hasChildren =
        node->entry ? !contents_->ChildrenOf(*node->entry).empty() : !contents_->TopOf(node->volume).empty();
    wxTreeItemId item = AppendItem(parent.IsOk() ? parent : GetRootItem(), text, -1, -1, node);
    // The nodes under it are made on the first expanding; the button shows before.
    if (hasChildren) SetItemHasChildren(item, true);
    return item;
}

void ContentsTree::Fill(const wxTreeItemId& item) {
    auto* node = dynamic_cast<Node*>(GetItemData(item));
    // Items without a `Node`, such as a basket, got their children from elsewhere and are left
    // alone. The `filled` mark keeps a second expanding, after a collapse, from adding the
    // headings twice.
    if (!node || node->filled) return;
    node->filled = true;
    const auto& entries = contents_->Entries();
    const auto& under = node->entry ? contents_->ChildrenOf(*node->entry) : contents_->TopOf(node->volume);
    Freeze();
    for (std::size_t index : under) {
        const ContentsEntry& e = entries[index];
        // `index` is a position in `Entries`, and the new node keeps it to find its own children
        // later. If `under` holds 4 and 5, two nodes are added, with entries 4 and 5.
        Add(item, U(e.title), new Node(e.volume, e.page, std::nullopt, false, index));
    }
    Thaw();
}

bool ContentsTree::SelectVolume(int volume) {
    // The volume nodes are the root's nodes or, in the script edition's tree, the nodes of its
    // baskets.
    wxTreeItemId item;
    // Searches at most two levels: the root's nodes, and the children of those without a `Node`.
    // Headings carry a volume too, so the test on `entry` keeps them from matching. The lambda
    // gets itself as `self` in order to recurse, and a found `item` ends the loops.
    auto look = [&](const wxTreeItemId& at, int depth, auto& self) -> void {
        wxTreeItemIdValue cookie;
        for (auto child = GetFirstChild(at, cookie); child.IsOk() && !item.IsOk(); child = GetNextChild(at, cookie)) {
            auto* node = dynamic_cast<Node*>(GetItemData(child));
            if (node && !node->entry && node->volume == volume)
                item = child;
            else if (!node && depth == 0)
                self(child, 1, self);
        }
    };
    look(GetRootItem(), 0, look);
    if (!item.IsOk()) return false;
    SelectItem(item);
    EnsureVisible(item);
    return true;
}

}  // namespace pv::ui::read
