#include "ui/widgets/aui_base_frame.h"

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
