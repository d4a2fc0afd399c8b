/*
 * Builds the panes of one reading window and carries out the changes its presenter asks for. A
 * PanelId names the main panel or a compare panel; GetReadPanel turns it into a pointer, and the
 * methods that take one do without the panel when none is found. The constructor only loads the
 * reading font and the edition's components, so Start must run, with the delegate set, before the
 * toolbar or book list is used. What the user chooses goes to the delegate or comes back as an
 * optional, empty on cancel. Colours and fonts are laid over text already in a panel, so SetText
 * comes before the styling methods.
 */
#include "ui/read/view.h"
#include "core/catalogue/editions.h"
#include "core/read/panel_keys.h"

#include <wx/aui/auibook.h>
#include <wx/choicdlg.h>
#include <wx/clipbrd.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/fontdlg.h>
#include <wx/menu.h>
#include <wx/mimetype.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/i18n.h"
#include "core/errors/uncaught.h"
#include "core/read/page_markup.h"
#include "core/userdata/appearance_store.h"
#include "core/utils/thai_text.h"
#include "ui/dialogs/annotation_dialogs.h"
#include "ui/dialogs/bookmark_dialogs.h"
#include "ui/dialogs/page_range_dialog.h"
#include "ui/dict/dict_window.h"
#include "ui/read/contents_tree.h"
#include "ui/read/edition_panel.h"
#include "ui/read/note_panel.h"
#include "ui/read/presenter.h"
#include "ui/read/read_texts.h"
#include "ui/texts.h"
#include "ui/widgets/appearance.h"
#include "ui/widgets/images.h"
#include "ui/widgets/keyboard.h"
#include "ui/widgets/note_files.h"
#include "ui/widgets/simple_font_dialog.h"
#include "ui/widgets/ui_constants.h"

namespace pv::ui::read {

namespace {

// The main window's tabs, which this window is one of.
wxAuiNotebook* Tabs(const wxAuiMDIChildFrame* child) {
    wxAuiMDIParentFrame* parent = child->GetMDIParentFrame();
    // Null without a parent frame; TabPosition and BringToFront both test for it.
    return parent ? parent->GetNotebook() : nullptr;
}

// SetBookListVisible and BookListShown find the pane by this name, so it must be the one given to
// the pane in Start.
const char* BOOK_LIST_PANE = "BookList";
const char* TOOL_PANE = "Tool";

}  // namespace

// --- view ----------------------------------------------------------------------------------------

View::View(wxAuiMDIParentFrame* parent, const wxString& title, const std::string& code, const UserDataPaths& user)
    : AuiBaseFrame(parent, title), code_(code), user_(user), components_(MakeViewComponents(code)) {
    // This font goes to the main panel and to each compare panel opened later. BodyFontSize and
    // PanelFont also answer with it when the panel asked for does not exist.
    readFont = LoadReadingFont(user_.readFont, code);
    SetBackgroundColour(wxColour(237, 237, 237));
}

View::~View() = default;

// The order matters: the panels, toolbar and book list must exist before they are added as panes,
// filtered, put in the tab order and themed. Calling this without a delegate would dereference a
// null pointer at the book list.
void View::Start() {
    bool small = IsSmallScreen();
    mainPanel = MakeReadPanel(this, code_, std::nullopt, 1, readFont, delegate_, small, user_);
    mainPanel->SetPageNumber(std::nullopt);
    mainPanel->SetItemNumber({});
    toolPanel = new ReadToolPanel(this, delegate_, user_, small);
    const wxFont bookFont = LoadFont(user_.bookFont, code_);
    bookListPane = new BookListPanel(this, bookFont);
    // The list is created as a child of bookListPane, which is why the pane is made first and
    // filled afterwards.
    bookListPane->SetBookList(components_->MakeBookList(bookListPane, *delegate_, readFont, bookFont));

    SetCenterPane(mainPanel);
    wxAuiPaneInfo tool;
    // Above the book list (a higher layer), so that the toolbar has the window's whole width.
    tool.Name(TOOL_PANE).Top().Layer(2).CaptionVisible(false).Resizable(false).FloatingSize(740, 75).MinSize(740, 75);
    AuiManager().AddPane(toolPanel, tool);
    wxAuiPaneInfo books;
    // With top and bottom docking off, the pane can be docked only at the left or the right. The
    // zero minimum sets no lower limit on its size.
    books.Name(BOOK_LIST_PANE)
        .Left()
        .Layer(1)
        .CaptionVisible(false)
        .TopDockable(false)
        .BottomDockable(false)
        .BestSize(250, 768)
        .FloatingSize(250, 768)
        .MinSize(0, 0);
    AuiManager().AddPane(bookListPane, books);

    components_->Filter(*bookListPane, *toolPanel);
    // A function is passed rather than a finished list, so that a later call takes in compare
    // panels opened or closed since.
    SetTabOrder(this, [this] { return TabControls(); });
    ApplyTheme();
    Activate();
    // AddPane only registers a pane; nothing is placed on screen until Update.
    AuiManager().Update();
    // Once the window is on screen; not when it was closed meanwhile.
    CallAfter([this] {
        // The manager has no managed window once it has been shut down, which is how a window
        // closed in the meantime is recognised.
        if (AuiManager().GetManagedWindow()) AuiManager().Update();
    });
}

// The order of the result is the tab order: main text, compare panels in the order of their
// container, toolbar, then book list. A control added to the toolbar or the book list has to be
// entered here too, or the tab order leaves it out.
std::vector<wxWindow*> View::TabControls() const {
    std::vector<wxWindow*> controls;
    auto add = [&controls](const std::vector<wxWindow*>& more) {
        controls.insert(controls.end(), more.begin(), more.end());
    };
    if (mainPanel) add(mainPanel->TabControls());
    for (const auto& [key, panel] : comparePanels_) add(panel->TabControls());
    if (toolPanel)
        add({toolPanel->backwardButton, toolPanel->forwardButton, toolPanel->compareComboBox, toolPanel->bookListButton,
             toolPanel->searchButton, toolPanel->starButton, toolPanel->notesButton, toolPanel->markButton,
             toolPanel->fontsButton, toolPanel->increaseFontButton, toolPanel->decreaseFontButton,
             toolPanel->saveButton, toolPanel->printButton, toolPanel->readAlongButton, toolPanel->paliDictButton,
             toolPanel->thaiDictButton, toolPanel->englishDictButton, toolPanel->themeComboBox});
    if (bookListPane)
        add({bookListPane->bookFontsButton, bookListPane->inputPage, bookListPane->inputItem, bookListPane->checkBox,
             bookListPane->bookList});
    return controls;
}

void View::FocusPage() {
    if (mainPanel) mainPanel->Body()->SetFocus();
}

// An id other than the main one must carry a code, since it is dereferenced to build the key.
// AddReadPanel stores panels under the same kind of key. The result is null for a compare panel
// that was closed or never opened, so callers have to test it.
ReadPanel* View::GetReadPanel(const PanelId& panel) const {
    if (panel.IsMain()) return mainPanel;
    auto it = comparePanels_.find(pv::read::MakeKey(*panel.code, panel.index));
    return it == comparePanels_.end() ? nullptr : it->second;
}

bool View::BookListShown() { return AuiManager().GetPane(BOOK_LIST_PANE).IsShown(); }

void View::SetTabToolTip(const std::string& text) {
    // A tab's page sits in the main window's notebook (its client window).
    auto* notebook = dynamic_cast<wxAuiNotebook*>(GetParent());
    // The cast gives null for any other kind of parent, and there is then no tab to put a tip on.
    if (!notebook) return;
    const int index = notebook->GetPageIndex(this);
    // The tip is set only when its text differs, so repeated calls with the same text leave the
    // tab alone.
    if (index != wxNOT_FOUND && notebook->GetPageToolTip(std::size_t(index)) != U(text))
        notebook->SetPageToolTip(std::size_t(index), U(text));
}

void View::SetTitles(const PanelId& panel, const std::string& title, const std::string& subtitle) {
    if (auto* p = GetReadPanel(panel)) p->SetTitles(title, subtitle);
}

void View::SetPageNumber(const PanelId& panel, std::optional<int> page) {
    if (auto* p = GetReadPanel(panel)) p->SetPageNumber(page);
}

void View::SetItemNumber(const PanelId& panel, const std::vector<int>& items) {
    if (auto* p = GetReadPanel(panel)) p->SetItemNumber(items);
}

void View::SetText(const PanelId& panel, const std::string& text, bool focus) {
    if (auto* p = GetReadPanel(panel)) p->SetBody(text, focus);
}

std::string View::GetStringSelection(const PanelId& panel) const {
    auto* p = GetReadPanel(panel);
    return p ? S(p->Body()->GetStringSelection()) : std::string();
}

void View::UpdateSlider(const PanelId& panel, int value, int minimum, int maximum) {
    auto* p = GetReadPanel(panel);
    if (!p || !p->Slider()) return;
    // The range is set before the value, because a slider keeps its value within its range. A
    // maximum below the minimum is raised to it: minimum 1 and maximum 0 give the range 1 to 1.
    p->Slider()->SetRange(minimum, std::max(minimum, maximum));
    p->Slider()->SetValue(value);
}

// Works in two passes: one plain style for the whole text, then a style for each token of the
// formatter. Token sizes are worked out from the body font's present size, so a changed font needs
// another call.
void View::FormatText(const PanelId& panel, const std::string& formatter) {
    auto* p = GetReadPanel(panel);
    if (!p) return;
    wxRichTextCtrl* body = p->Body();
    wxFont font = body->GetFont();
    int base = font.GetPointSize();
#ifdef __WXOSX__
    p->SetContentFont(font);
#endif
    const ThemeColours theme = ThemeOf(user_.configDir, READ);
    wxRichTextAttr all;
    all.SetTextColour(wxColour(U(theme.foreground)));
    all.SetFont(font);
    // The plain style has to come first; applied after the tokens, it would paint over their
    // colours and sizes. It carries no background colour.
    p->StyleBody(0, body->GetLastPosition(), all);
    for (const auto& token : pv::read::ParseFormatter(formatter)) {
        auto style = pv::read::StyleOfToken(token, base, theme);
        // Tokens without a style are passed over, and so are empty or reversed ranges, such as 5
        // to 5.
        if (!style || style->end <= style->start) continue;
        wxFont sized = font;
        // A fresh copy of the body font for each token keeps one token's size from carrying over
        // to the next. A size of 0 or less becomes 1.
        sized.SetPointSize(std::max(1, style->pointSize));
        wxRichTextAttr attr;
        attr.SetTextColour(wxColour(U(style->colour)));
        attr.SetFont(sized);
        p->StyleBody(style->start, style->end, attr);
    }
}

int View::BodyFontSize(const PanelId& panel) const {
    auto* p = GetReadPanel(panel);
    return p ? p->Body()->GetFont().GetPointSize() : readFont.GetPointSize();
}

void View::StyleKeyword(const PanelId& panel, int start, int end, const std::string& colour, int pointSize) {
    auto* p = GetReadPanel(panel);
    if (!p) return;
    // Bold returns a changed copy, so the body's own font stays as it is.
    wxFont bold = p->Body()->GetFont().Bold();
    bold.SetPointSize(std::max(1, pointSize));
    wxRichTextAttr attr;
    attr.SetTextColour(wxColour(U(colour)));
    attr.SetFont(bold);
    // A hit that ends inside a cluster (a keyword before a sign above it) takes the whole cluster.
    auto [from, to] = p->WholeClusters(start, end);
    p->StyleBody(from, to, attr);
}

int View::CaretPosition(const PanelId& panel) const {
    auto* p = GetReadPanel(panel);
    return p ? int(p->Body()->GetInsertionPoint()) : 0;
}

void View::HighlightParagraph(const PanelId& panel, int start, int end) {
    auto* p = GetReadPanel(panel);
    if (!p || end <= start) return;
    wxRichTextAttr attr;
    attr.SetBackgroundColour(wxColour(U(ThemeOf(user_.configDir, READ).paragraphGround)));
    p->StyleBody(start, end, attr);
    p->LayOutBody();
    // With the caret at the paragraph, CaretPosition reports it, and a mark made without a
    // selection starts from here.
    p->Body()->SetInsertionPoint(start);
    // The page's end first, then the paragraph's start: its first line comes to the top of the
    // view. Again once the page is laid out on screen.
    auto scroll = [p, start] {
        p->LayOutBody();
        p->Body()->ShowPosition(p->Body()->GetLastPosition());
        p->Body()->ShowPosition(start);
    };
    scroll();
    // The call is queued on the panel, not on the window: if the panel is destroyed first, its
    // pending calls go with it and the captured pointer is never used.
    p->CallAfter(scroll);
}

void View::StyleItemMark(const PanelId& panel, int start, int end, const std::string& colour) {
    auto* p = GetReadPanel(panel);
    if (!p) return;
    wxRichTextAttr attr;
    attr.SetTextColour(wxColour(U(colour)));
    attr.SetFont(p->Body()->GetFont());
    p->StyleBody(start, end, attr);
}

// These three use the toolbar without testing for it, so Start must have run.
void View::EnableForward(bool enable) { toolPanel->forwardButton->Enable(enable); }
void View::EnableBackward(bool enable) { toolPanel->backwardButton->Enable(enable); }
void View::EnableCompare(bool enable) {
    // Editions without compare choices keep the choice disabled.
    if (toolPanel->compareComboBox->GetCount() == 0) enable = false;
    toolPanel->compareComboBox->Enable(enable);
}

// No position, a negative one, or one past the last entry, such as 3 in a list of three, clears
// the choice.
void View::ShowCompareChoice(std::optional<int> position) {
    wxComboBox* choice = toolPanel->compareComboBox;
    if (position && *position >= 0 && *position < int(choice->GetCount())) {
        choice->SetSelection(*position);
    } else {
        choice->SetSelection(wxNOT_FOUND);
        // The toolkit's combo box keeps its entry's text when its selection is cleared.
        if (!choice->GetValue().empty()) choice->ChangeValue(wxEmptyString);
    }
}

// A missing number empties its field.
void View::SetJumpFields(std::optional<int> page, std::optional<int> item) {
    // The field the user types into is left alone: it already says what is being opened.
    const std::pair<wxTextCtrl*, std::optional<int>> fields[] = {{bookListPane->inputPage, page},
                                                                 {bookListPane->inputItem, item}};
    for (const auto& [field, number] : fields) {
        if (field->HasFocus()) continue;
        wxString text = number ? wxString::Format("%d", *number) : wxString();
        // ChangeValue sends no text event, unlike SetValue, so handlers do not take this for the
        // user's typing. Equal text is left untouched.
        if (field->GetValue() != text) field->ChangeValue(text);
    }
}

// One edition can be open in several compare panels, told apart by their index. The indices in use
// for this code are gathered first and the new one is worked out from them. The caller needs the
// returned index, together with the code, to address the panel or close it.
int View::AddReadPanel(const std::string& code) {
    std::vector<int> open;
    for (const auto& [key, panel] : comparePanels_)
        if (panel->Code() == code) open.push_back(panel->Index());
    int index = pv::read::NextCompareIndex(open);
    auto* panel = MakeReadPanel(this, code_, code, index, readFont, delegate_, IsSmallScreen(), user_);
    std::string key = pv::read::MakeKey(code, index);
    comparePanels_[key] = panel;
    wxAuiPaneInfo info;
    // The map already holds the new panel, so its size serves as the row: the first compare panel
    // gets row 1, a second one row 2.
    info.Name(U(key)).Centre().Row(int(comparePanels_.size())).CaptionVisible(false).Floatable(false);
    AuiManager().AddPane(panel, info);
    AuiManager().Update();
    // The new panel wears the window's reading theme, as the main panel does.
    pv::ui::ApplyTheme(panel, user_.configDir, READ);
    panel->SetContentFont(panel->Body()->GetFont());
    return index;
}

// The panel leaves the map first, so GetReadPanel can no longer hand it out. DetachPane only makes
// the manager forget the window, so Destroy is still needed, and it comes last because the manager
// must not lay out a destroyed window. An unknown code and index do nothing.
void View::RemoveReadPanel(const std::string& code, int index) {
    auto it = comparePanels_.find(pv::read::MakeKey(code, index));
    if (it == comparePanels_.end()) return;
    ReadPanel* panel = it->second;
    comparePanels_.erase(it);
    AuiManager().DetachPane(panel);
    AuiManager().Update();
    panel->Destroy();
}

void View::SetBookListVisible(bool show) {
    // Show only changes the pane's record; Update brings it to the screen.
    AuiManager().GetPane(BOOK_LIST_PANE).Show(show);
    AuiManager().Update();
}

void View::HideBookList() { SetBookListVisible(false); }
void View::ShowBookList() { SetBookListVisible(true); }
void View::ToggleBookList() { SetBookListVisible(!BookListShown()); }

void View::SetBookListSelection(int volume) {
    // The edition's components decide what the book list is, so both kinds are tried, and the cast
    // that does not fit gives null.
    if (auto* tree = dynamic_cast<ContentsTree*>(bookListPane->bookList)) tree->SelectVolume(volume);
    if (auto* list = dynamic_cast<wxListBox*>(bookListPane->bookList))
        if (volume >= 1 && volume <= int(list->GetCount())) {
            // Volumes count from 1 and rows from 0: volume 3 is row 2. A volume outside the list
            // leaves the selection as it was.
            list->SetSelection(volume - 1);
            // Scrolled so that the chosen volume is in sight.
            list->EnsureVisible(volume - 1);
        }
}

bool View::ItemCheckBoxTicked() const {
    // A hidden check box counts as not ticked, whatever value it holds. IsShown asks about the box
    // itself, so hiding the whole book list does not change the answer.
    return bookListPane->checkBox->IsShown() && bookListPane->checkBox->GetValue();
}

void View::SetStatusText(const std::string& text, int field) {
    // Field 2 is emptied first, so that an older message there does not stay beside a new one in
    // another field.
    ShowStatus(wxEmptyString, 2);
    ShowStatus(U(text), field);
}

// Builds the menu anew on each call: two fixed entries, then the edition's name line and its
// bookmark tree. The handlers hold copies of the panel id and the code, and the page chosen opens
// in the panel the menu was called for.
void View::ShowBookmarkPopup(int x, int y, const PanelId& panel, const std::vector<BookmarkNode>& bookmarks) {
    if (!delegate_) return;
    // The tree shown, added to and managed is that of the panel's edition.
    const std::string code = panel.code ? *panel.code : code_;
    // Held in a member, the menu outlives this call; the next popup replaces it.
    bookmarkMenu_ = std::make_unique<wxMenu>();
    wxMenuItem* add = bookmarkMenu_->Append(wxID_ANY, U(BOOKMARK_THIS_PAGE));
    wxMenuItem* manage = bookmarkMenu_->Append(wxID_ANY, U(MANAGE_BOOKMARKS));
    bookmarkMenu_->Bind(
        wxEVT_MENU, [this, panel](wxCommandEvent&) { BookmarkThisPage(panel); }, add->GetId());
    bookmarkMenu_->Bind(
        wxEVT_MENU,
        [this, panel, code](wxCommandEvent&) {
            // Looked up when the entry is chosen: if the panel is gone by then, the window itself
            // is the dialog's parent.
            wxWindow* parent = GetReadPanel(panel);
            dialogs::BookmarkManagerDialog dialog(parent ? parent : this, BookmarksOf(user_, code));
            // A modal dialog runs its own event loop, so the delegate is tested again once it has
            // closed.
            if (dialog.ShowModal() == wxID_OK && dialog.chosen && delegate_)
                delegate_->Bookmarks().OpenBookmarkPage(dialog.chosen->first, dialog.chosen->second, panel.code,
                                                        panel.index);
        },
        manage->GetId());
    bookmarkMenu_->AppendSeparator();
    dialogs::AppendEditionLine(bookmarkMenu_.get(), code);
    dialogs::AppendBookmarkTree(bookmarkMenu_.get(), bookmarks, [this, panel](const BookmarkRow& row) {
        if (delegate_) delegate_->Bookmarks().OpenBookmarkPage(row.volume, row.page, panel.code, panel.index);
    });
    // A set popupHook gets the finished menu in place of the popup on screen.
    if (popupHook) return popupHook(*bookmarkMenu_);
    toolPanel->PopupMenu(bookmarkMenu_.get(), x, y);
}

void View::BookmarkThisPage(const PanelId& panel) {
    if (!delegate_) return;
    // Read before the dialog opens, so the bookmark belongs to the page that was open when the
    // user asked for it.
    int volume = delegate_->FocusVolume(), page = delegate_->FocusPage();
    wxWindow* parent = GetReadPanel(panel);
    if (!parent) parent = this;
    // Page 0 stands for no page chosen, so there is nothing to bookmark.
    if (page == 0) {
        wxMessageBox(U(NO_PAGE_CHOSEN), U(ERROR_TITLE), wxOK | wxICON_ERROR, parent);
        return;
    }
    const std::string code = panel.code ? *panel.code : code_;
    dialogs::BookmarkDialog dialog(parent, BookmarksOf(user_, code));
    if (dialog.ShowModal() != wxID_OK) return;
    // The two members of the pair trade places in the call: the second goes in first, and the
    // first follows the page.
    if (auto value = dialog.GetValue())
        delegate_->Bookmarks().SaveBookmark(value->second, volume, page, value->first, code);
}

int View::TabPosition() const {
    auto* notebook = Tabs(this);
    // The notebook is tested in the loop's condition, so a missing one ends at -1, as does a
    // window that is not among the tabs.
    for (std::size_t i = 0; notebook && i < notebook->GetPageCount(); ++i)
        if (notebook->GetPage(i) == this) return int(i);
    return -1;
}

void View::BringToFront() {
    if (auto* notebook = Tabs(this)) {
        // The tab's index is asked for each time, since tabs can be moved or closed.
        int page = notebook->GetPageIndex(this);
        if (page != wxNOT_FOUND) notebook->SetSelection(std::size_t(page));
    }
    Activate();
}

// The toolbar and the book list get their chrome after the window's theme, so that what it sets
// there stands. Each body's present font is then set again, which keeps a size the user has
// chosen. Start must have built the panes.
void View::ApplyTheme() {
    pv::ui::ApplyTheme(this, user_.configDir, READ);
    pv::ui::ApplyChrome(toolPanel, user_.configDir, READ);
    pv::ui::ApplyChrome(bookListPane, user_.configDir, READ);
    mainPanel->SetContentFont(mainPanel->Body()->GetFont());
    for (const auto& [key, panel] : comparePanels_) panel->SetContentFont(panel->Body()->GetFont());
}

// Only the height counts: 768 is small, 800 is not.
bool View::IsSmallScreen() const { return PrimaryDisplaySize().y < 800; }

std::optional<int> View::ChooseOne(const std::string& message, const std::string& caption,
                                   const std::vector<std::string>& choices) {
    // When answerChoice is set it answers in place of the dialog and no window opens; answerInfo
    // and answerYesNo work in the same way.
    if (answerChoice) return answerChoice(choices);
    wxArrayString items;
    for (const auto& c : choices) items.Add(U(c));
    wxSingleChoiceDialog dialog(this, U(message), U(caption), items);
    // Its own size shows two rows of the list: a list of items to pick from needs more.
    wxSize limit = MaxDialogSize();
    // At least 300 wide and 360 high, but never beyond the limit. A dialog 250 wide under a limit
    // of 1000 by 320 becomes 300 by 320.
    dialog.SetSize(std::min(limit.x, std::max(dialog.GetSize().x, 300)), std::min(limit.y, 360));
    dialog.Centre();
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    // The position in choices, counted from 0.
    return dialog.GetSelection();
}

void View::ShowError(const std::string& message) {
    wxMessageBox(U(message), U(ShortNameOf(code_)), wxOK | wxICON_ERROR, this);
}

void View::ShowInfo(const std::string& message, const std::string& caption) {
    if (answerInfo) return answerInfo(message);
    wxMessageBox(U(message), U(caption), wxOK | wxICON_INFORMATION, this);
}

void View::ShowWarning(const std::string& message, const std::string& caption) {
    wxMessageBox(U(message), U(caption), wxOK | wxICON_ERROR, this);
}

std::optional<pv::read::PageRange> View::ChoosePageRange(const std::string& title, const std::string& line1,
                                                         const std::string& line2, int pages,
                                                         const pv::read::PageRange& initial, bool pdfOption) {
    dialogs::DialogValues values = {{"from", initial.from}, {"to", initial.to}, {"sep", initial.separators ? 1 : 0}};
    dialogs::PageRangeDialog dialog(this, U(title), U(line1), U(line2), pages, values, pdfOption);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    // The pdf key is not among the starting values; looked up while absent, it gives 0, and the
    // option reads as off.
    return pv::read::PageRange{values["from"], values["to"], values["sep"] != 0, values["pdf"] != 0};
}

std::optional<std::string> View::ChooseSaveFile(const std::string& message, const std::string& directory,
                                                const std::string& name, const std::string& filter) {
    // The dialog itself asks before an existing file is replaced, so callers get a path the user
    // has agreed to.
    wxFileDialog dialog(this, U(message), U(directory), U(name), U(filter), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (ShowModalOnScreen(dialog) != wxID_OK) return std::nullopt;
    return S(dialog.GetPath());
}

namespace {
// Whether the desktop names a program for PDF files. The toolkit hands the file to xdg-open,
// which reports success at once and fails later where no viewer is installed; xdg-mime says
// beforehand. Unknown (no xdg-mime): assume there is one.
bool PdfViewerKnown() {
#ifdef __WXGTK__
    wxArrayString output, errors;
    // Waits for the program without handling events, so no other handler of the window runs in
    // between. A program that cannot be started gives -1 and takes the same way out as a failing
    // one.
    if (wxExecute("xdg-mime query default application/pdf", output, errors, wxEXEC_SYNC | wxEXEC_NOEVENTS) != 0)
        return true;
    // A line of blanks is no program name, so success with blank output means that no viewer is
    // set. Trim changes only the loop's copy.
    for (wxString line : output)
        if (!line.Trim().empty()) return true;
    return false;
#else
    return true;
#endif
}
}  // namespace

bool View::OpenDocument(const std::string& path) {
    if (openDocumentHook) return openDocumentHook(path);
    // Lower case makes the test hold for .PDF too. Files of other kinds go straight to the
    // desktop, and false tells the caller that nothing was opened.
    if (wxString(U(path)).Lower().EndsWith(".pdf") && !PdfViewerKnown()) return false;
    return wxLaunchDefaultApplication(U(path));
}

void View::OpenBrowser(const std::string& url) { wxLaunchDefaultBrowser(U(url), wxBROWSER_NEW_WINDOW); }

// Busy cursors are counted, so each true needs its own false. The wxIsBusy test keeps a false
// without a matching true from ending a busy state that was never begun.
void View::SetBusy(bool busy) {
    if (busy)
        wxBeginBusyCursor();
    else if (wxIsBusy())
        wxEndBusyCursor();
}

void View::ShowFindDialog(const PanelId& panel, const std::string& text, int direction) {
    if (auto* p = GetReadPanel(panel)) p->ShowFindDialog(text, direction);
}

void View::SetSelection(const PanelId& panel, int start, int end) {
    auto* p = GetReadPanel(panel);
    if (!p) return;
    // The layout is brought up to date before scrolling, since ShowPosition works from the laid
    // out lines.
    p->LayOutBody();
    // Widened to whole clusters, so that the selection does not part a letter from the signs above
    // or below it.
    auto [from, to] = p->WholeClusters(start, end);
    p->Body()->SetSelection(from, to);
    p->Body()->ShowPosition(from);
}

std::optional<FontSpec> View::ChooseFont(const FontSpec& current) {
    wxFontData data;
    // Only the font is taken from the dialog's data, so a colour picked there would be lost; the
    // effects are therefore switched off.
    data.EnableEffects(false);
    data.SetInitialFont(ToWxFont(current));
#ifdef __WXOSX__
    SimpleFontDialog dialog(this, data);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    wxFont chosen = dialog.GetFontData().GetChosenFont();
#else
    wxFontDialog dialog(this, data);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    wxFont chosen = dialog.GetFontData().GetChosenFont();
#endif
    // An accepted dialog can still hold no valid font; that counts as a cancel.
    if (!chosen.IsOk()) return std::nullopt;
    return ToFontSpec(chosen);
}

FontSpec View::PanelFont(const PanelId& panel) const {
    auto* p = GetReadPanel(panel);
    return ToFontSpec(p ? p->Body()->GetFont() : readFont);
}

void View::SetContentFont(const PanelId& panel, const FontSpec& font) {
    if (auto* p = GetReadPanel(panel)) p->SetContentFont(ToWxFont(font));
}

void View::SetBookListFont(const FontSpec& font) {
    bookListPane->bookList->SetFont(ToWxFont(font));
    bookListPane->bookList->Refresh();
}

void View::CopyText(const std::string& text) {
    // When the clipboard cannot be opened, the text is not copied and no message is shown.
    if (!wxTheClipboard->Open()) return;
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    wxTheClipboard->SetData(new wxTextDataObject(U(text)));
    wxTheClipboard->Close();
}

// --- notes and marks -----------------------------------------------------------------------------

void View::LoadNote(const PanelId& panel, const std::string& file) {
    auto* p = GetReadPanel(panel);
    // A panel may have no note panel, so the methods for notes test for both.
    if (!p || !p->GetNotePanel()) return;
    LoadNoteFile(*p->GetNotePanel()->noteTextCtrl, file);
}

std::optional<std::pair<std::string, std::string>> View::SaveNote(const PanelId& panel) {
    auto* p = GetReadPanel(panel);
    if (!p || !p->GetNotePanel()) return std::nullopt;
    wxRichTextCtrl& editor = *p->GetNotePanel()->noteTextCtrl;
    // A note without a file name has nowhere to be saved, and the caller learns this from the
    // empty result. Otherwise the file name and the note's plain text come back.
    if (editor.GetFilename().empty()) return std::nullopt;
    SaveNoteFile(editor);
    return std::make_pair(S(editor.GetFilename()), S(editor.GetValue()));
}

bool View::NoteModified(const PanelId& panel) const {
    auto* p = GetReadPanel(panel);
    if (!p || !p->GetNotePanel()) return false;
    const wxRichTextCtrl& editor = *p->GetNotePanel()->noteTextCtrl;
    // Edits in an editor without a file are not reported, in step with SaveNote, which could not
    // write them.
    return editor.IsModified() && !editor.GetFilename().empty();
}

namespace {
// The body's selection, or an empty range at the caret.
std::pair<int, int> SelectionOf(wxRichTextCtrl& body) {
    if (body.HasSelection()) {
        // The end lies one past the last selected character: with only the third character
        // selected, the range is 2 to 3.
        wxRichTextRange range = body.GetSelectionRange();
        return {int(range.GetStart()), int(range.GetEnd())};
    }
    int at = int(body.GetInsertionPoint());
    return {at, at};
}

// A mark covers whole letter clusters; without a selection, the word at the caret (a colour
// clicked with the caret in อตฺถิ marks อตฺถิ, not its cluster ตฺ).
std::pair<int, int> WholeClustersOf(const ReadPanel& panel, std::pair<int, int> range) {
    // An empty range with no word around it falls through to the clusters at the caret.
    if (range.first == range.second) {
        auto [start, end] = panel.WordAround(range.first);
        if (end > start) return {int(start), int(end)};
    }
    auto [start, end] = panel.WholeClusters(range.first, range.second);
    return {int(start), int(end)};
}
}  // namespace

std::pair<int, int> View::MarkText(const PanelId& panel, std::optional<std::pair<int, int>> range,
                                   const std::string& colour) {
    auto* p = GetReadPanel(panel);
    if (!p) return {0, 0};
    // A range passed in is used as it stands; only the user's own selection is widened to clusters
    // or to a word.
    auto [start, end] = range ? *range : WholeClustersOf(*p, SelectionOf(*p->Body()));
    // A mark keeps its colour's hue in every theme, and its text stays legible on it.
    const ThemeColours theme = ThemeOf(user_.configDir, READ);
    // The text colour is derived from the adapted ground, not from the colour passed in, so the
    // ground has to be worked out first.
    const std::string ground = MarkGround(colour, theme);
    wxRichTextAttr attr;
    attr.SetBackgroundColour(wxColour(U(ground)));
    attr.SetTextColour(wxColour(U(TextOnGround(ground, theme.foreground))));
    attr.SetFont(p->Body()->GetFont());
    // Only the painting stops at the end of the text. With a last position of 40, the range 10 to
    // 50 is coloured from 10 to 40, yet 10 to 50 is returned.
    p->StyleBody(start, std::min<long>(end, p->Body()->GetLastPosition()), attr);
    return {start, end};
}

// Picks its range as MarkText does, so the same caret or selection that made a mark also takes it
// off.
std::pair<int, int> View::UnmarkText(const PanelId& panel, std::optional<std::pair<int, int>> range) {
    auto* p = GetReadPanel(panel);
    if (!p) return {0, 0};
    auto [start, end] = range ? *range : WholeClustersOf(*p, SelectionOf(*p->Body()));
    wxRichTextAttr attr;
    // A mark is removed by painting the theme's own colours over it. No font is given, so sizes
    // and bold type are not part of the change.
    attr.SetBackgroundColour(LoadThemeBackgroundColour(user_.configDir, READ));
    attr.SetTextColour(LoadThemeForegroundColour(user_.configDir, READ));
    p->StyleBody(start, std::min<long>(end, p->Body()->GetLastPosition()), attr);
    return {start, end};
}

void View::ClearMarks(const PanelId& panel) {
    auto* p = GetReadPanel(panel);
    if (!p) return;
    wxRichTextAttr attr;
    attr.SetBackgroundColour(LoadThemeBackgroundColour(user_.configDir, READ));
    // This covers the whole text, so colours that FormatText gave to tokens also turn into the
    // plain foreground until it is formatted again.
    attr.SetTextColour(LoadThemeForegroundColour(user_.configDir, READ));
    p->StyleBody(0, p->Body()->GetLastPosition(), attr);
}

bool View::AskYesNo(const PanelId& panel, const std::string& message, const std::string& caption) {
    if (answerYesNo) return answerYesNo(message);
    // The cast gives both branches one type; without it, a panel pointer and a window pointer have
    // no common type to choose from.
    wxWindow* parent = GetReadPanel(panel) ? static_cast<wxWindow*>(GetReadPanel(panel)) : this;
    // An answer other than Yes, including a closed box, counts as no.
    return wxMessageBox(U(message), U(caption), wxYES_NO | wxICON_EXCLAMATION, parent) == wxYES;
}

std::optional<dialogs::ChosenPage> View::ShowNoteManager(const PanelId& panel, const std::string& code) {
    wxWindow* parent = GetReadPanel(panel) ? static_cast<wxWindow*>(GetReadPanel(panel)) : this;
    dialogs::NoteManagerDialog dialog(parent, code, user_);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return dialog.result;
}

std::optional<dialogs::ChosenPage> View::ShowMarkManager(const PanelId& panel, const std::string& code) {
    wxWindow* parent = GetReadPanel(panel) ? static_cast<wxWindow*>(GetReadPanel(panel)) : this;
    try {
        // The marks may belong to another edition than the window's, so a model is opened for the
        // given code. It is declared before the dialog that uses it and so is destroyed after it.
        // A failure to open it is reported and ends like a cancel.
        pv::read::Model model(code);
        dialogs::MarkManagerDialog dialog(parent, code, model, user_);
        if (dialog.ShowModal() != wxID_OK) return std::nullopt;
        return dialog.result;
    } catch (const std::exception& e) {
        ReportCurrentException();
        ShowError(e.what());
        return std::nullopt;
    }
}

dict::DictWindowRole* View::CreateDictWindow(dict::Kind kind, std::function<void()> gone) {
    // The colours are those of the reading theme at the moment of the call.
    return dict::CreateDictWindow(this, kind, std::move(gone), user_.dictFont, ThemeOf(user_.configDir, READ));
}

}  // namespace pv::ui::read
