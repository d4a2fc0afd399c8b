// The reading window: a tab of the main window with the toolbar, the book-list pane, the main
// read panel and the compare panels. It carries out the presenter's display operations on the
// right panel.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <wx/listbox.h>
#include <wx/menu.h>

#include "core/userdata/user_data_paths.h"
#include "ui/read/book_list_panel.h"
#include "ui/read/panels.h"
#include "ui/read/view_components.h"
#include "ui/read/view_role.h"
#include "ui/widgets/aui_base_frame.h"

namespace pv::ui::read {

class Presenter;

class View : public AuiBaseFrame, public ReadViewRole {
public:
    View(wxAuiMDIParentFrame* parent, const wxString& title, const std::string& code, const UserDataPaths& user);
    ~View() override;

    void SetDelegate(Presenter* presenter) { delegate_ = presenter; }
    Presenter* Delegate() const { return delegate_; }
    const std::string& Code() const { return code_; }

    // Controls for the interactor and the tests.
    ReadToolPanel* toolPanel = nullptr;
    BookListPanel* bookListPane = nullptr;
    ReadPanel* mainPanel = nullptr;
    ViewComponents& Components() { return *components_; }
    ReadPanel* GetReadPanel(const PanelId& panel) const;
    const std::map<std::string, ReadPanel*>& ComparePanels() const { return comparePanels_; }
    bool BookListShown();
    bool BookListVisible() override { return BookListShown(); }
    // The controls that Tab visits: each read panel's, the toolbar's and the book list's.
    std::vector<wxWindow*> TabControls() const;
    // The keyboard focus into the main panel's page.
    void FocusPage();
    void FocusDefault() override { FocusPage(); }

    // ReadViewRole
    void Start() override;
    void SetTitles(const PanelId& panel, const std::string& title, const std::string& subtitle) override;
    void SetPageNumber(const PanelId& panel, std::optional<int> page) override;
    void SetTabToolTip(const std::string& text) override;
    void SetItemNumber(const PanelId& panel, const std::vector<int>& items) override;
    void SetText(const PanelId& panel, const std::string& text, bool focus) override;
    std::string GetStringSelection(const PanelId& panel) const override;
    void UpdateSlider(const PanelId& panel, int value, int minimum, int maximum) override;
    void FormatText(const PanelId& panel, const std::string& formatter) override;
    int BodyFontSize(const PanelId& panel) const override;
    void StyleKeyword(const PanelId& panel, int start, int end, const std::string& colour, int pointSize) override;
    void StyleItemMark(const PanelId& panel, int start, int end, const std::string& colour) override;
    int CaretPosition(const PanelId& panel) const override;
    void HighlightParagraph(const PanelId& panel, int start, int end) override;
    bool HasPanel(const PanelId& panel) const override { return GetReadPanel(panel) != nullptr; }
    void EnableForward(bool enable) override;
    void EnableBackward(bool enable) override;
    void EnableCompare(bool enable) override;
    void ShowCompareChoice(std::optional<int> position) override;
    void SetJumpFields(std::optional<int> page, std::optional<int> item) override;
    int AddReadPanel(const std::string& code) override;
    void RemoveReadPanel(const std::string& code, int index) override;
    void HideBookList() override;
    void ShowBookList() override;
    void ToggleBookList() override;
    void SetBookListSelection(int volume) override;
    bool ItemCheckBoxTicked() const override;
    // The frame's own status text setter stays callable beside the role's.
    using AuiBaseFrame::SetStatusText;
    void SetStatusText(const std::string& text, int field) override;
    void ShowBookmarkPopup(int x, int y, const PanelId& panel, const std::vector<BookmarkNode>& bookmarks) override;
    void BringToFront() override;
    int TabPosition() const override;
    void ApplyTheme() override;
    bool IsSmallScreen() const override;
    std::optional<int> ChooseOne(const std::string& message, const std::string& caption,
                                 const std::vector<std::string>& choices) override;
    void ShowError(const std::string& message) override;
    void ShowInfo(const std::string& message, const std::string& caption) override;
    void ShowWarning(const std::string& message, const std::string& caption) override;
    std::optional<pv::read::PageRange> ChoosePageRange(const std::string& title, const std::string& line1,
                                                       const std::string& line2, int pages,
                                                       const pv::read::PageRange& initial, bool pdfOption) override;
    std::optional<std::string> ChooseSaveFile(const std::string& message, const std::string& directory,
                                              const std::string& name, const std::string& filter) override;
    bool OpenDocument(const std::string& path) override;
    void OpenBrowser(const std::string& url) override;
    void SetBusy(bool busy) override;
    void ShowFindDialog(const PanelId& panel, const std::string& text, int direction) override;
    void SetSelection(const PanelId& panel, int start, int end) override;
    std::optional<FontSpec> ChooseFont(const FontSpec& current) override;
    FontSpec PanelFont(const PanelId& panel) const override;
    void SetContentFont(const PanelId& panel, const FontSpec& font) override;
    void SetBookListFont(const FontSpec& font) override;
    void CopyText(const std::string& text) override;

    // Notes and marks.
    void LoadNote(const PanelId& panel, const std::string& file) override;
    std::optional<std::pair<std::string, std::string>> SaveNote(const PanelId& panel) override;
    bool NoteModified(const PanelId& panel) const override;
    std::pair<int, int> MarkText(const PanelId& panel, std::optional<std::pair<int, int>> range,
                                 const std::string& colour) override;
    std::pair<int, int> UnmarkText(const PanelId& panel, std::optional<std::pair<int, int>> range) override;
    void ClearMarks(const PanelId& panel) override;
    bool AskYesNo(const PanelId& panel, const std::string& message, const std::string& caption) override;
    std::optional<dialogs::ChosenPage> ShowNoteManager(const PanelId& panel, const std::string& code) override;
    std::optional<dialogs::ChosenPage> ShowMarkManager(const PanelId& panel, const std::string& code) override;
    dict::DictWindowRole* CreateDictWindow(dict::Kind kind, std::function<void()> gone) override;
    // Tests answer the yes/no question through this instead of a message box.
    std::function<bool(const std::string&)> answerYesNo;

    // The panel's content font for the next panels and font commands.
    wxFont readFont;
    // Tests answer dialogs through this instead of a modal window.
    std::function<std::optional<int>(const std::vector<std::string>&)> answerChoice;
    std::function<void(const std::string&)> answerInfo;
    // Tests open documents through this instead of the system's viewer.
    std::function<bool(const std::string&)> openDocumentHook;
    // The current bookmark popup; tests take it through PopupHook instead of a popped-up menu.
    wxMenu* BookmarkMenu() const { return bookmarkMenu_.get(); }
    std::function<void(wxMenu&)> popupHook;

private:
    void SetBookListVisible(bool show);
    // "คั่นหน้านี้": the page of the panel into its edition's bookmarks, through the bookmark dialog.
    void BookmarkThisPage(const PanelId& panel);

    std::string code_;
    const UserDataPaths user_;
    Presenter* delegate_ = nullptr;
    std::unique_ptr<ViewComponents> components_;
    std::map<std::string, ReadPanel*> comparePanels_;
    std::unique_ptr<wxMenu> bookmarkMenu_;
};

}  // namespace pv::ui::read
