#include "ui/widgets/aui_base_frame.h"

#include <algorithm>
#include <vector>

#include <wx/aui/auibook.h>
#include <wx/statusbr.h>

namespace pv::ui {

namespace {
constexpr const char* CENTER_PANE = "CenterPane";
}

unsigned int AuiBaseFrame::ManagerFlags() {
    unsigned int flags = wxAUI_MGR_DEFAULT;
#if defined(__WXGTK__) || defined(__WXOSX__)
    if (flags & wxAUI_MGR_TRANSPARENT_HINT)
        flags = (flags & ~wxAUI_MGR_TRANSPARENT_HINT) | wxAUI_MGR_VENETIAN_BLINDS_HINT;
#endif
    return flags;
}

AuiBaseFrame::AuiBaseFrame(wxAuiMDIParentFrame* parent, const wxString& title) {
    // Created here rather than by the base constructor: a tab opened in a window already on
    // screen is realised during its creation, and only from this body does that reach our own
    // realisation handling rather than the frame class's.
    Create(parent, wxID_ANY, title);
    manager_.SetManagedWindow(this);
    manager_.SetFlags(ManagerFlags());
    Bind(wxEVT_CLOSE_WINDOW, &AuiBaseFrame::OnClose, this);
}

bool AuiBaseFrame::IsChosenTab() const {
    auto* notebook = dynamic_cast<wxAuiNotebook*>(GetParent());
    return notebook && notebook->GetSelection() != wxNOT_FOUND &&
           notebook->GetPage(std::size_t(notebook->GetSelection())) == this;
}

void AuiBaseFrame::ShowStatus(const wxString& text, int field) {
    status_[field] = text;
    if (IsChosenTab()) RestoreStatus();
}

void AuiBaseFrame::RestoreStatus() {
    wxAuiMDIParentFrame* frame = GetMDIParentFrame();
    wxStatusBar* bar = frame ? frame->GetStatusBar() : nullptr;
    if (!bar) return;
    // The gauge has the last field; the tabs share the others.
    const int fields = bar->GetFieldsCount() - 1;
    std::vector<int> widths(std::size_t(bar->GetFieldsCount()));
    for (int i = 0; i < bar->GetFieldsCount(); ++i) widths[std::size_t(i)] = bar->GetStatusWidth(i);
    bool widened = false;
    for (int field = 0; field < fields; ++field) {
        auto it = status_.find(field);
        const wxString text = it == status_.end() ? wxString() : it->second;
        if (field > 0 && widths[std::size_t(field)] > 0) {
            // Whole, with room for the field's edges, but never more than a third of the bar.
            const int wanted = std::min(bar->GetTextExtent(text).x + 24, std::max(170, bar->GetClientSize().x / 3));
            if (wanted > widths[std::size_t(field)]) {
                widths[std::size_t(field)] = wanted;
                widened = true;
            }
        }
        if (bar->GetStatusText(field) != text) bar->SetStatusText(text, field);
    }
    if (widened) bar->SetStatusWidths(int(widths.size()), widths.data());
    // Thai marks above and below the line draw outside a field's text: nothing of an earlier
    // text may stay.
    bar->Refresh();
}

AuiBaseFrame::~AuiBaseFrame() {
    if (!released_) manager_.UnInit();
}

void AuiBaseFrame::AddPane(wxWindow* pane, const wxAuiPaneInfo& settings) {
    manager_.AddPane(pane, settings);
    manager_.Update();
}

void AuiBaseFrame::RemovePane(wxWindow* pane) {
    manager_.DetachPane(pane);
    manager_.Update();
}

void AuiBaseFrame::SetCenterPane(wxWindow* pane, bool caption) {
    wxAuiPaneInfo info;
    info.Name(CENTER_PANE).CenterPane().Dockable(false).CloseButton(false).CaptionVisible(caption);
    AddPane(pane, info);
}

wxAuiPaneInfo& AuiBaseFrame::GetCenterPane() { return manager_.GetPane(CENTER_PANE); }

void AuiBaseFrame::OnClose(wxCloseEvent& event) {
    if (!released_) {
        manager_.UnInit();
        released_ = true;
    }
    event.Skip();
}

}  // namespace pv::ui
