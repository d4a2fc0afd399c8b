// Base of the search and reading windows: a document child frame (a tab of the main window)
// that owns a docking manager.
#pragma once

#include <wx/aui/aui.h>
#include <wx/frame.h>

#include <map>

namespace pv::ui {

class AuiBaseFrame : public wxAuiMDIChildFrame {
public:
    AuiBaseFrame(wxAuiMDIParentFrame* parent, const wxString& title);
    ~AuiBaseFrame() override;

    wxAuiManager& AuiManager() { return manager_; }
    void AddPane(wxWindow* pane, const wxAuiPaneInfo& settings);
    void RemovePane(wxWindow* pane);
    void SetCenterPane(wxWindow* pane, bool caption = false);
    wxAuiPaneInfo& GetCenterPane();
    // Gives the keyboard focus to the control a reader starts from when the tab is chosen.
    virtual void FocusDefault() {}

    // The main window's status bar is shared by the tabs: each tab keeps its own texts, shows
    // them while it is the chosen tab, and shows them again when it is chosen anew (the other
    // tabs' texts do not stay). A field is widened to its text, up to a third of the bar.
    void ShowStatus(const wxString& text, int field);
    void RestoreStatus();

    // The manager's flags: the defaults, with the venetian-blinds hint in place of the
    // transparent one on GTK and macOS.
    static unsigned int ManagerFlags();

#ifdef __WXGTK__
    // A docking child frame is a frame class on a child widget. The top-level handling of its
    // realisation casts that widget to a GtkWindow (a GLib warning and a GTK critical on every
    // start, or on opening a tab) and sets window-manager decorations it cannot have; only the
    // plain window's applies.
    void GTKHandleRealized() override { wxWindow::GTKHandleRealized(); }
#endif

private:
    void OnClose(wxCloseEvent& event);
    bool IsChosenTab() const;
    wxAuiManager manager_;
    bool released_ = false;
    std::map<int, wxString> status_;
};

}  // namespace pv::ui
