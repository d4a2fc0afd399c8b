// The reading window: a tab of the main window with the toolbar, the book-list pane, the main
// read panel and the compare panels. It carries out the presenter's display operations on the
// right panel.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include "read/panels.h"
#include "read/view_role.h"
#include "widgets/aui_base_frame.h"

namespace pv::ui::read {

class Presenter;

// The book list with the jump fields above it.
class BookListPanel : public wxPanel {
public:
    BookListPanel(wxWindow* parent, const wxFont& bookFont);
    wxBitmapButton* BookFontsButton;
    wxTextCtrl* InputPage;
    wxTextCtrl* InputItem;
    wxCheckBox* CheckBox;
    // The list or tree, made by the view components.
    wxWindow* BookList = nullptr;
    void SetBookList(wxWindow* list);

private:
    wxBoxSizer* sizer_;
};

// A tree node's start: (volume, page, section or none).
class BookNode : public wxTreeItemData {
public:
    BookNode(int volume, int page, std::optional<int> section) : Volume(volume), Page(page), Section(section) {}
    int Volume, Page;
    std::optional<int> Section;
};

// What differs between editions in the reading window: the book list and the controls that
// apply to the edition (from its row in the edition table).
class ViewComponents {
public:
    explicit ViewComponents(std::string code) : code_(std::move(code)) {}
    virtual ~ViewComponents() = default;
    virtual wxWindow* MakeBookList(wxWindow* parent, Presenter& presenter, const wxFont& readFont);
    // Adjusts the book-list panel and the toolbar after start.
    virtual void Filter(BookListPanel& panel, ReadToolPanel& toolbar);
    const std::string& Code() const { return code_; }

protected:
    std::string code_;
};

// The book lists drawn as trees; the edition table says which edition takes which.
class ThaiFiveBooksViewComponents : public ViewComponents {
public:
    using ViewComponents::ViewComponents;
    wxWindow* MakeBookList(wxWindow* parent, Presenter& presenter, const wxFont& readFont) override;
};

class ThaiScriptViewComponents : public ViewComponents {
public:
    using ViewComponents::ViewComponents;
    wxWindow* MakeBookList(wxWindow* parent, Presenter& presenter, const wxFont& readFont) override;
};

struct ViewComponentsCreator {
    static std::unique_ptr<ViewComponents> Create(const std::string& code);
};

// The panel of an edition: with a references line for the editions that quote the canon.
struct ReadPanelCreator {
    static ReadPanel* Create(wxWindow* parent, const std::string& windowCode, const std::optional<std::string>& code,
                             int index, const wxFont& viewFont, Presenter* delegate, bool smallScreen);
};

class View : public AuiBaseFrame, public ReadViewRole {
public:
    View(wxAuiMDIParentFrame* parent, const wxString& title, const std::string& code);
    ~View() override;

    void SetDelegate(Presenter* presenter) { delegate_ = presenter; }
    Presenter* Delegate() const { return delegate_; }
    const std::string& Code() const { return code_; }

    // Controls for the interactor and the tests.
    ReadToolPanel* ToolPanel = nullptr;
    BookListPanel* BookListPane = nullptr;
    ReadPanel* MainPanel = nullptr;
    ViewComponents& Components() { return *components_; }
    ReadPanel* GetReadPanel(const PanelId& panel) const;
    const std::map<std::string, ReadPanel*>& ComparePanels() const { return comparePanels_; }
    bool BookListShown();
    // The controls that Tab visits: each read panel's, the toolbar's and the book list's.
    std::vector<wxWindow*> TabControls() const;
    // The keyboard focus into the main panel's page.
    void FocusPage();
    void FocusDefault() override { FocusPage(); }

    // ReadViewRole
    void Start() override;
    void SetTitles(const PanelId& panel, const std::string& title, const std::string& subtitle) override;
    void SetPageNumber(const PanelId& panel, std::optional<int> page) override;
    void SetItemNumber(const PanelId& panel, const std::vector<int>& items) override;
    void SetText(const PanelId& panel, const std::string& text, bool focus) override;
    std::string GetStringSelection(const PanelId& panel) const override;
    void UpdateSlider(const PanelId& panel, int value, int minimum, int maximum) override;
    void FormatText(const PanelId& panel, const std::string& formatter) override;
    int BodyFontSize(const PanelId& panel) const override;
    void StyleKeyword(const PanelId& panel, int start, int end, const std::string& colour, int pointSize) override;
    void StyleItemMark(const PanelId& panel, int start, int end, const std::string& colour) override;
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
    void SetStatusText(const std::string& text, int field) override;
    void ShowContextMenu(wxWindow* window, int x, int y, const PanelId& panel) override;
    void ShowBookmarkPopup(int x, int y, const PanelId& panel) override;
    std::optional<std::string> GetBookmarkMenuItem(int id) const override;
    void BringToFront() override;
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
    std::optional<ChosenPage> ShowNoteManager(const PanelId& panel, const std::string& code) override;
    std::optional<ChosenPage> ShowMarkManager(const PanelId& panel, const std::string& code) override;
    dict::DictWindowRole* CreateDictWindow(dict::Kind kind, std::function<void()> gone) override;
    // Tests answer the yes/no question through this instead of a message box.
    std::function<bool(const std::string&)> AnswerYesNo;

    // The panel's content font for the next panels and font commands.
    wxFont ReadFont;
    // Tests answer dialogs through this instead of a modal window.
    std::function<std::optional<int>(const std::vector<std::string>&)> AnswerChoice;
    std::function<void(const std::string&)> AnswerInfo;
    // Tests open documents through this instead of the system's viewer.
    std::function<bool(const std::string&)> OpenDocumentHook;
    // The current bookmark popup; tests take it through PopupHook instead of a popped-up menu.
    wxMenu* BookmarkMenu() const { return bookmarkMenu_.get(); }
    std::function<void(wxMenu&)> PopupHook;

private:
    void SetBookListVisible(bool show);
    void OnContextCommand(wxWindow* window, int id);
    // "คั่นหน้านี้": the page of the panel into its edition's bookmarks, through the bookmark dialog.
    void BookmarkThisPage(const PanelId& panel);

    std::string code_;
    Presenter* delegate_ = nullptr;
    std::unique_ptr<ViewComponents> components_;
    std::map<std::string, ReadPanel*> comparePanels_;
    std::unique_ptr<wxMenu> bookmarkMenu_;
};

// Builds a reading window of an edition in the main window: model, view, presenter and
// interactor, with the search window's presenter as its delegate. A database that cannot be
// opened gives a message and no window.
}  // namespace pv::ui::read

namespace pv::ui {
class ParentFrame;
class ReadWindowRole;
namespace read {
std::shared_ptr<ReadWindowRole> CreateReadWindow(ParentFrame& frame, const std::string& code);
}
}  // namespace pv::ui
