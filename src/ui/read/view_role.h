// What the read presenter asks of the reading window; the wx View implements it, tests use a
// fake. A panel is named by its edition code and compare index; no code names the main panel.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/read/page_export.h"
#include "core/userdata/appearance_store.h"
#include "core/userdata/bookmarks.h"
#include "ui/dialogs/chosen_page.h"
#include "ui/dict/dict_windows.h"

namespace pv::ui::read {

using pv::ui::dialogs::ChosenPage;

struct PanelId {
    std::optional<std::string> code;
    int index = 1;
    bool IsMain() const { return !code; }
    bool operator==(const PanelId&) const = default;
};

class ReadViewRole {
public:
    virtual ~ReadViewRole() = default;

    virtual void Start() = 0;

    // Display operations on one panel.
    virtual void SetTitles(const PanelId& panel, const std::string& title, const std::string& subtitle) = 0;
    virtual void SetPageNumber(const PanelId& panel, std::optional<int> page) = 0;
    // The window's tab tells which edition, volume and page it shows (two tabs of one edition
    // have the same title).
    virtual void SetTabToolTip(const std::string& text) = 0;
    virtual void SetItemNumber(const PanelId& panel, const std::vector<int>& items) = 0;
    virtual void SetText(const PanelId& panel, const std::string& text, bool focus) = 0;
    virtual std::string GetStringSelection(const PanelId& panel) const = 0;
    virtual void UpdateSlider(const PanelId& panel, int value, int minimum, int maximum) = 0;
    virtual void FormatText(const PanelId& panel, const std::string& formatter) = 0;
    // The point size of the panel's body font, the base of the highlight sizes.
    virtual int BodyFontSize(const PanelId& panel) const = 0;
    // Keyword hits: bold text in `colour` at the size; background unchanged.
    virtual void StyleKeyword(const PanelId& panel, int start, int end, const std::string& colour, int pointSize) = 0;
    // Item marks: text in `colour` in the panel's current font; background unchanged.
    virtual void StyleItemMark(const PanelId& panel, int start, int end, const std::string& colour) = 0;
    // A panel that is open (the main panel always is).
    virtual bool HasPanel(const PanelId& panel) const = 0;
    // The caret's character position in a panel's page (0 when it has none).
    virtual int CaretPosition(const PanelId& panel) const {
        (void)panel;
        return 0;
    }
    // The paragraph a link leads to: its characters on the page's background colour of a
    // highlight, scrolled into view with the caret at its start.
    virtual void HighlightParagraph(const PanelId& panel, int start, int end) {
        (void)panel;
        (void)start;
        (void)end;
    }

    // The toolbar.
    virtual void EnableForward(bool enable) = 0;
    virtual void EnableBackward(bool enable) = 0;
    virtual void EnableCompare(bool enable) = 0;
    // The compare choice shows the edition at a position of the compare list, or none.
    virtual void ShowCompareChoice(std::optional<int> position) { (void)position; }
    // The jump fields show the main panel's page and its first item (empty for none).
    virtual void SetJumpFields(std::optional<int> page, std::optional<int> item) {
        (void)page;
        (void)item;
    }

    // Window-level operations.
    virtual int AddReadPanel(const std::string& code) = 0;
    virtual void RemoveReadPanel(const std::string& code, int index) = 0;
    virtual bool BookListVisible() = 0;
    virtual void HideBookList() = 0;
    virtual void ShowBookList() = 0;
    virtual void ToggleBookList() = 0;
    virtual void SetBookListSelection(int volume) = 0;
    virtual bool ItemCheckBoxTicked() const = 0;
    virtual void SetStatusText(const std::string& text, int field) = 0;
    // Bookmarks: the star button's popup for a panel (a new one each time) with the bookmark
    // tree of its edition; a picked bookmark opens its page in the panel.
    virtual void ShowBookmarkPopup(int x, int y, const PanelId& panel, const std::vector<BookmarkNode>& bookmarks) = 0;
    virtual void BringToFront() = 0;
    // The position of the window's tab in the main window, -1 when it has none.
    virtual int TabPosition() const { return -1; }
    // Paints the window in the stored reading theme (this clears the panels' formatting).
    virtual void ApplyTheme() = 0;
    virtual bool IsSmallScreen() const = 0;

    // Dialogs and the clipboard. ChooseOne gives the chosen position, none on cancel.
    virtual std::optional<int> ChooseOne(const std::string& message, const std::string& caption,
                                         const std::vector<std::string>& choices) = 0;
    virtual void ShowError(const std::string& message) = 0;
    virtual void ShowInfo(const std::string& message, const std::string& caption) = 0;
    virtual void ShowWarning(const std::string& message, const std::string& caption) = 0;

    // Printing and saving: the page-range dialog (none on cancel), the save-file dialog (none on
    // cancel), the system's PDF viewer and the web browser, and the busy cursor.
    virtual std::optional<pv::read::PageRange> ChoosePageRange(const std::string& title, const std::string& line1,
                                                               const std::string& line2, int pages,
                                                               const pv::read::PageRange& initial, bool pdfOption) = 0;
    virtual std::optional<std::string> ChooseSaveFile(const std::string& message, const std::string& directory,
                                                      const std::string& name, const std::string& filter) = 0;
    // False when no program opens the file.
    virtual bool OpenDocument(const std::string& path) = 0;
    virtual void OpenBrowser(const std::string& url) = 0;
    virtual void SetBusy(bool busy) = 0;

    // Find: the dialog of a panel, and the selection of a hit in its body.
    virtual void ShowFindDialog(const PanelId& panel, const std::string& text, int direction) = 0;
    virtual void SetSelection(const PanelId& panel, int start, int end) = 0;

    // Fonts: the chooser, a panel's content font, the book list's font.
    virtual std::optional<FontSpec> ChooseFont(const FontSpec& current) = 0;
    virtual FontSpec PanelFont(const PanelId& panel) const = 0;
    virtual void SetContentFont(const PanelId& panel, const FontSpec& font) = 0;
    virtual void SetBookListFont(const FontSpec& font) = 0;
    virtual void CopyText(const std::string& text) = 0;

    // Notes: the panel's note editor loads a page's note file (empty when there is none), and
    // writes itself back to that file, giving (file, plain text); none without an editor.
    virtual void LoadNote(const PanelId& panel, const std::string& file) = 0;
    virtual std::optional<std::pair<std::string, std::string>> SaveNote(const PanelId& panel) = 0;
    // The panel's note editor holds edits not yet saved.
    virtual bool NoteModified(const PanelId& panel) const = 0;
    // Marks: the range (the body's selection when none is given) gets the colour as background,
    // or the theme's background back; the painted range is returned. ClearMarks paints the body.
    virtual std::pair<int, int> MarkText(const PanelId& panel, std::optional<std::pair<int, int>> range,
                                         const std::string& colour) = 0;
    virtual std::pair<int, int> UnmarkText(const PanelId& panel, std::optional<std::pair<int, int>> range) = 0;
    virtual void ClearMarks(const PanelId& panel) = 0;
    virtual bool AskYesNo(const PanelId& panel, const std::string& message, const std::string& caption) = 0;
    // The notes dialog and the mark manager of an edition, over the panel; the page chosen.
    virtual std::optional<dialogs::ChosenPage> ShowNoteManager(const PanelId& panel, const std::string& code) = 0;
    virtual std::optional<dialogs::ChosenPage> ShowMarkManager(const PanelId& panel, const std::string& code) = 0;
    // A dictionary window over this window (see dict::DictWindowMaker); none where no window can
    // be made.
    virtual dict::DictWindowRole* CreateDictWindow(dict::Kind, std::function<void()>) { return nullptr; }
};

}  // namespace pv::ui::read
