#include "ui/read/panels.h"

#include <wx/choicdlg.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "core/catalogue/catalogue.h"
#include "core/read/page_markup.h"
#include "core/read/references.h"
#include "core/read/text_clusters.h"
#include "core/userdata/appearance_store.h"
#include "core/utils/utf8.h"
#include "ui/read/context_menu.h"
#include "ui/read/presenter.h"
#include "ui/read/read_texts.h"
#include "ui/read/word_popup.h"
#include "ui/texts.h"
#include "ui/widgets/appearance.h"
#include "ui/widgets/images.h"
#include "ui/widgets/plain_links.h"
#include "ui/widgets/stand_in_marks.h"
#include "ui/widgets/standard_clipboard.h"
#include "ui/widgets/ui_constants.h"

namespace pv::ui::read {

namespace {

// The page's text control: what is copied from it (Control+C, the menu) leaves in standard
// letters, while the page itself keeps the Pali forms our font draws.
class PageBody : public wxRichTextCtrl {
public:
    using wxRichTextCtrl::wxRichTextCtrl;
    void Copy() override {
        if (HasSelection()) CopyAsStandardText(GetStringSelection());
    }
};

// The list starts with no entry chosen, and the read-only style keeps the user from typing a value
// that is not in it.
wxComboBox* ReadOnlyChoice(wxWindow* parent, const std::vector<std::string>& items) {
    wxArrayString choices;
    for (const auto& item : items) choices.Add(U(item));
    return new wxComboBox(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, choices, wxCB_READONLY);
}

// The small minimum width lets the sizer shrink the label with its panel, while the height stays
// fixed. Without scrollbar and borders the whole height is left for the text.
wxHtmlWindow* HtmlLabel(wxWindow* parent, int height) {
    auto* html = new wxHtmlWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(-1, height), wxHW_SCROLLBAR_NEVER);
    html->SetMinSize(wxSize(10, height));
    html->SetBorders(0);
    return html;
}

const int COMPARE_WIDTH_ON_SMALL_SCREEN = 160;

// The border in pixels of the title row in ReadPanel::LayOut. On Windows it also applies above the
// title, elsewhere only to its left and right.
const int MARGIN =
#ifdef __WXMSW__
    10;
#else
    5;
#endif
}  // namespace

// --- toolbar -------------------------------------------------------------------------------------

ReadToolPanel::ReadToolPanel(wxWindow* parent, Presenter* dataSource, const UserDataPaths& user, bool smallScreen)
    : wxPanel(parent), dataSource(dataSource) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto box = [&](const char* title) {
        auto* sizer = new wxStaticBoxSizer(wxHORIZONTAL, this, U(title));
        // As wide as its content, and never narrower than its title.
        sizer->SetMinSize(sizer->GetStaticBox()->GetTextExtent(U(title)).x + 24, -1);
        row->Add(sizer, 0, wxEXPAND | wxRIGHT, 2);
        return sizer;
    };

    auto* paging = box(PAGE_BY_PAGE);
    backwardButton = PageTurnButton(paging->GetStaticBox(), LEFT_IMAGE, PREVIOUS_PAGE_TIP);
    forwardButton = PageTurnButton(paging->GetStaticBox(), RIGHT_IMAGE, NEXT_PAGE_TIP);
    paging->Add(backwardButton, 0, wxALIGN_CENTER_VERTICAL);
    paging->Add(forwardButton, 0, wxALIGN_CENTER_VERTICAL);

    auto* compare = box(COMPARE_WITH);
    bool standIns = false;
    compareComboBox = ReadOnlyChoice(
        compare->GetStaticBox(), MarkStandIns(
                                     dataSource ? dataSource->GetCompareChoices() : std::vector<std::string>{},
                                     [](int position) { return Cat().CodeOfComparePosition(position); }, &standIns));
    if (standIns) compareComboBox->SetToolTip(U(STAND_IN_TIP));
    // Its pop-up lists the names whole whatever the box's width; a long name chosen shows its
    // beginning (the compare panel's title names it whole).
    if (smallScreen) compareComboBox->SetInitialSize(wxSize(COMPARE_WIDTH_ON_SMALL_SCREEN, -1));
    compare->Add(compareComboBox, 0, wxALIGN_CENTER_VERTICAL);

    auto* tools = box(TOOLS_LABEL);
    wxWindow* t = tools->GetStaticBox();
    bookListButton = ResourceImageButton(t, LAYOUT_IMAGE, 32, TOGGLE_BOOK_LIST_TIP);
    searchButton = ResourceImageButton(t, SEARCH_IMAGE, 0, SEARCH_SELECTION_TIP);
    starButton = ResourceImageButton(t, STAR_IMAGE, 0, BOOKMARKS_TIP);
    notesButton = ResourceImageButton(t, NOTES_IMAGE, 32, FIND_NOTES_TITLE);
    markButton = ResourceImageButton(t, YELLOW_IMAGE, 32, MARKS_TITLE);
    fontsButton = ResourceImageButton(t, FONTS_IMAGE, 0, CHANGE_FONT_TIP);
    increaseFontButton = ResourceImageButton(t, INC_IMAGE, 0, LARGER_FONT_TIP);
    decreaseFontButton = ResourceImageButton(t, DEC_IMAGE, 0, SMALLER_FONT_TIP);
    saveButton = ResourceImageButton(t, SAVE_IMAGE, 32, SAVE_TO_FILE_TIP);
    printButton = ResourceImageButton(t, PRINT_IMAGE, 0, PRINT_CAPTION);
    scriptButton = new wxButton(t, wxID_ANY, U(SCRIPT_TOGGLE_LABEL), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    scriptButton->SetToolTip(U(SCRIPT_TOGGLE_TIP));
    // The Thai letter stays legible beside the tool bar's images.
    scriptButton->SetFont(scriptButton->GetFont().Larger().Bold());
    for (auto* b : {bookListButton, fontsButton, increaseFontButton, decreaseFontButton}) MarkGlyphButton(b);
    // The three font buttons take the size of the search button.
    wxSize searchSize = searchButton->GetBestSize();
    for (auto* b : {fontsButton, increaseFontButton, decreaseFontButton}) b->SetMinSize(searchSize);
    auto add = [](wxSizer* s, wxWindow* w) { s->Add(w, 0, wxALIGN_CENTER_VERTICAL); };
    add(tools, bookListButton);
    tools->AddSpacer(5);
    add(tools, searchButton);
    tools->AddSpacer(5);
    add(tools, starButton);
    tools->AddSpacer(5);
    add(tools, notesButton);
    tools->AddSpacer(5);
    add(tools, markButton);
    tools->AddSpacer(5);
    add(tools, fontsButton);
    add(tools, increaseFontButton);
    add(tools, decreaseFontButton);
    tools->AddSpacer(5);
    add(tools, saveButton);
    add(tools, printButton);
    tools->AddSpacer(5);
    add(tools, scriptButton);

    // The commentaries and the translations, behind one button of the tools box.
    readAlongButton = new wxButton(t, wxID_ANY, U(READ_ALONG_BUTTON), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    readAlongButton->SetToolTip(U(READ_ALONG_TIP));
    // As wide as its Thai label (the exact fit measures a cluster short) and a margin.
    readAlongButton->SetMinSize(wxSize(readAlongButton->GetTextExtent(U(READ_ALONG_BUTTON)).x + 14, -1));
    readAlongButton->Enable(dataSource != nullptr);
    tools->AddSpacer(5);
    add(tools, readAlongButton);

    auto* dicts = box(DICTIONARIES_LABEL);
    wxWindow* d = dicts->GetStaticBox();
    paliDictButton = ResourceImageButton(d, PALI_DICT_IMAGE, 0, PALI_THAI_DICT_TIP);
    thaiDictButton = ResourceImageButton(d, THAI_DICT_IMAGE, 0, THAI_DICT_NAME);
    englishDictButton = ResourceImageButton(d, ENGLISH_DICT_IMAGE, 0, PALI_ENGLISH_DICT_TIP);
    add(dicts, paliDictButton);
    add(dicts, thaiDictButton);
    add(dicts, englishDictButton);
    dicts->AddSpacer(5);

    auto* theme = box(BACKGROUND_LABEL);
    themeComboBox = ReadOnlyChoice(theme->GetStaticBox(), {THEME_WHITE, THEME_LIGHT_BROWN, THEME_DARK, THEME_DESKTOP});
    const int stored = LoadTheme(user.configDir, READ);
    themeComboBox->SetSelection(stored >= 0 && stored < int(themeComboBox->GetCount()) ? stored : WHITE_THEME);
    theme->Add(themeComboBox, 0, wxALIGN_CENTER_VERTICAL);

    // GTK draws a box's title from its left edge: keep the first one off the window's border.
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(row, 0, wxLEFT, 4);
    SetSizer(outer);
}

// --- read panel ----------------------------------------------------------------------------------

ReadPanel::ReadPanel(wxWindow* parent, const std::optional<std::string>& code, int index, const wxFont& font,
                     Presenter* delegate, bool smallScreen, const UserDataPaths& user)
    : wxPanel(parent), delegate(delegate), code_(code), user_(user), index_(index), smallScreen_(smallScreen) {
    MakeControls(smallScreen);
    LayOut();
    BindEvents();
    AttachWordPopup(body_, user_.configDir);
    // Content font: the given one, else the stored reading font, else the default face at 16.
    wxFont content = font.IsOk() ? font : LoadReadingFont(user_.readFont, code ? *code : std::string());
    if (!content.IsOk()) {
        content = body_->GetFont();
        content.SetFaceName(U(DEFAULT_FONT));
        content.SetPointSize(16);
    }
    ReadPanel::SetContentFont(content);
    SetBackgroundColour(*wxWHITE);
}

void ReadPanel::MakeControls(bool smallScreen) {
    title_ = HtmlLabel(this, smallScreen ? 29 : 58);
    if (code_) {
        closeButton_ = new wxButton(this, wxID_ANY, U("✕"), wxDefaultPosition, wxSize(24, 24), wxBU_EXACTFIT);
        closeButton_->SetToolTip(U(CLOSE_COMPARE_TIP));
    }
    pageLabel_ = HtmlLabel(this, 28);
    itemLabel_ = HtmlLabel(this, 28);
    body_ = new PageBody(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                         wxRE_MULTILINE | wxRE_READONLY | wxBORDER_NONE);
    // The page is read-only: nothing to undo, and keeping undo records slows styling.
    body_->BeginSuppressUndo();
    if (!smallScreen)
        slider_ =
            new wxSlider(this, wxID_ANY, 1, 1, 100, wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL | wxSL_AUTOTICKS);

    marksBar_ = new wxPanel(this);
    auto* bar = new wxBoxSizer(wxHORIZONTAL);
    auto button = [&](const char* image, const char* tip) {
        auto* b = ResourceImageButton(marksBar_, image, 16, tip);
        bar->Add(b, 0, wxALIGN_CENTER_VERTICAL);
        return b;
    };
    const char* markTip = MARK_SELECTION_TIP;
    markButton = button(YELLOW_IMAGE, markTip);
    markButton2 = button(MARK2_IMAGE, markTip);
    markButton3 = button(MARK3_IMAGE, markTip);
    markButton4 = button(MARK4_IMAGE, markTip);
    markButton5 = button(MARK5_IMAGE, markTip);
    unmarkButton = button(WHITE_IMAGE, UNMARK_SELECTION_TIP);
    bar->AddSpacer(10);
    saveMarksButton = button(SAVE_IMAGE, SAVE_MARKS_TIP);
    clearMarksButton = button(CLEAR_IMAGE, CLEAR_MARKS_TIP);
    bar->AddSpacer(10);
    toggleNoteButton = button(NOTES_IMAGE, TOGGLE_NOTE_TIP);
    headerButton = button(HEADER_IMAGE, TOGGLE_HEADER_TIP);
    marksBar_->SetSizer(bar);
    // No marks exist until one is made; none is saved until marks are written.
    saveMarksButton->Disable();
    clearMarksButton->Disable();

    notePanel_ = new NotePanel(this, code_, index_, smallScreen);
    if (smallScreen || !LoadNoteStatus(user_.configDir)) notePanel_->Hide();
}

void ReadPanel::LayOut() {
    // The title's wrap follows the panel's width.
    title_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        CallAfter([this] { FitTitle(); });
    });
    sizer_ = new wxBoxSizer(wxVERTICAL);
    int titleFlags = wxLEFT | wxRIGHT;
#ifdef __WXMSW__
    titleFlags |= wxTOP;
#endif
    if (closeButton_) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->AddSpacer(24);
        row->Add(title_, 1, wxEXPAND);
        row->Add(closeButton_, 0, wxALIGN_CENTER_VERTICAL);
        sizer_->Add(row, 0, wxEXPAND | titleFlags, MARGIN);
    } else {
        sizer_->Add(title_, 0, wxEXPAND | titleFlags, MARGIN);
    }
    auto* labels = new wxBoxSizer(wxHORIZONTAL);
    labels->Add(pageLabel_, 1, wxLEFT | wxBOTTOM, 5);
    labels->Add(itemLabel_, 1, wxRIGHT | wxBOTTOM, 5);
    sizer_->Add(labels, 0, wxEXPAND);
    if (slider_) sizer_->Add(slider_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    sizer_->Add(marksBar_, 0, wxALL, 5);
    bodyItem_ = sizer_->Add(body_, 1, wxEXPAND | wxLEFT, 15);
    sizer_->Add(notePanel_, 0, wxEXPAND);
    SetSizer(sizer_);
}

// The loop counts the items up to and including the body, which gives the index just behind it.
// With a slider the body is the fifth item and the window goes in at index 5; without one it is
// the fourth and the index is 4. The note editor moves down by one. A second window added this way
// would land between the body and the first.
void ReadPanel::AddUnderBody(wxWindow* window) {
    // Right under the body, above the note editor.
    int at = 0;
    for (auto* item : sizer_->GetChildren()) {
        ++at;
        if (item == bodyItem_) break;
    }
    sizer_->Insert(std::size_t(at), window, 0, wxEXPAND | wxALL, 5);
}

void ReadPanel::BindEvents() {
    body_->Bind(wxEVT_CHAR, &ReadPanel::OnKey, this);
    body_->Bind(wxEVT_KEY_DOWN, &ReadPanel::OnKeyDown, this);
    body_->Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        e.Skip();
        if (delegate) delegate->SetFocus(true, code_, index_);
    });
    body_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        e.Skip();
        if (delegate) delegate->SetFocus(false, code_, index_);
    });
    body_->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
        e.Skip();
        // A selection made with the mouse ends where the pointer let go, often inside a cluster.
        if (body_->HasSelection()) {
            wxRichTextRange range = body_->GetSelectionRange();
            auto [start, end] = WholeClusters(range.GetStart(), range.GetEnd());
            if (start != range.GetStart() || end != range.GetEnd()) body_->SetSelection(start, end);
        }
        if (delegate) delegate->HandleTextSelection(S(body_->GetStringSelection()), code_, index_);
    });
    // A double click selects the word under the pointer: the run of letters between white space
    // and punctuation (Thai and Pali words have no spaces between their syllables).
    body_->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) {
        long position = 0;
        if (body_->HitTest(e.GetPosition(), &position) == wxTE_HT_UNKNOWN) return e.Skip();
        SelectWordAt(position);
    });
    // Our own context menu replaces the toolkit's.
    body_->Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
    for (wxWindow* control : std::initializer_list<wxWindow*>{title_, pageLabel_, itemLabel_, body_})
        control->Bind(wxEVT_RIGHT_DOWN, [this, control](wxMouseEvent& e) { OnContextMenu(control, e); });
    if (slider_)
        slider_->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) {
            if (delegate) delegate->JumpToPage(slider_->GetValue(), code_, index_);
        });
    BindMarkButtons();
    toggleNoteButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ToggleNotePanel(); });
    headerButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        ToggleTitles();
        ToggleSlider();
    });
    if (closeButton_)
        closeButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            // The panel goes after this handler has returned.
            Presenter* presenter = delegate;
            auto code = code_;
            int index = index_;
            GetParent()->CallAfter([presenter, code, index] {
                if (presenter) presenter->CloseComparePanel(code, index);
            });
        });
}

void ReadPanel::BindMarkButtons() {
    const std::pair<wxBitmapButton*, const char*> colours[] = {{markButton, MARK_COLOURS[0]},
                                                               {markButton2, MARK_COLOURS[1]},
                                                               {markButton3, MARK_COLOURS[2]},
                                                               {markButton4, MARK_COLOURS[3]},
                                                               {markButton5, MARK_COLOURS[4]}};
    for (const auto& [button, colour] : colours) {
        std::string c = colour;
        button->Bind(wxEVT_BUTTON, [this, c](wxCommandEvent&) {
            if (delegate) delegate->Marks().MarkText(code_, index_, true, c);
        });
    }
    unmarkButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (delegate) delegate->Marks().UnmarkText(code_, index_);
    });
    saveMarksButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (delegate) delegate->Marks().SaveMarkedText(code_, index_);
    });
    clearMarksButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (delegate) delegate->Marks().ClearMarkedText(code_, index_);
    });
    saveMarksButton->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
        e.Enable(delegate && delegate->Marks().HasMarkText(code_, index_));
    });
    clearMarksButton->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
        e.Enable(delegate && delegate->Marks().HasSavedMark(code_, index_));
    });
}

void ReadPanel::OnKeyDown(wxKeyEvent& event) {
    int code = event.GetKeyCode();
    bool plain = event.GetModifiers() == wxMOD_NONE;
    // Left and Right turn pages, but move the caret while text is selected (to change the
    // selection, or to end it). The text control would take them before any character event.
    if (plain && (code == WXK_LEFT || code == WXK_RIGHT) && !body_->HasSelection() && delegate) {
        pv::read::KeyPress key;
        key.code = code == WXK_LEFT ? pv::read::KEY_LEFT : pv::read::KEY_RIGHT;
        delegate->ProcessKeyCommand(key, code_, index_);
        return;
    }
    // F3 finds the next occurrence of the last find, Shift+F3 the previous one.
    if (code == WXK_F3 && (event.GetModifiers() & ~wxMOD_SHIFT) == 0 && delegate) {
        delegate->FindNext(code_, index_, S(body_->GetValue()), event.ShiftDown() ? UP : DOWN);
        return;
    }
    event.Skip();
}

void ReadPanel::OnKey(wxKeyEvent& event) {
    // Arrows are handled where they are pressed (OnKeyDown); one that comes here as a character
    // has moved the caret inside a selection.
    if (event.GetKeyCode() == WXK_LEFT || event.GetKeyCode() == WXK_RIGHT) {
        event.Skip();
        return;
    }
    pv::read::KeyPress key;
    key.code = event.GetUnicodeKey() != WXK_NONE ? int(event.GetUnicodeKey()) : event.GetKeyCode();
    key.control = event.ControlDown() || event.CmdDown();
    key.alt = event.AltDown();
    key.shift = event.ShiftDown();
    Presenter* presenter = delegate;
    // The control's own keys (selection, copy) keep working.
    event.Skip();
    if (presenter) presenter->ProcessKeyCommand(key, code_, index_);
}

std::pair<long, long> ReadPanel::WordAround(long offset) const {
    auto [start, end] = pv::read::WordAt(text_, int(offset));
    return {start, end};
}

// The positions index text_, the copy SetBody keeps, so the result fits the control only while its
// content is the text last set there.
std::pair<long, long> ReadPanel::WholeClusters(long start, long end) const {
    auto [from, to] = pv::read::ExtendToClusters(text_, int(start), int(end));
    return {from, to};
}

void ReadPanel::SelectWordAt(long position) {
    auto [start, end] = pv::read::WordAt(text_, int(position));
    if (end <= start) return;
    LayOutBody();
    body_->SetFocus();
    body_->SetSelection(start, end);
    if (delegate) delegate->HandleTextSelection(S(body_->GetStringSelection()), code_, index_);
}

void ReadPanel::ShowFindDialog(const std::string& text, int direction) {
    if (!findDialog_) {
        findDialog_ = new read::FindDialog(
            this,
            [this](const std::string& what, int towards) {
                if (delegate) delegate->DoFind(code_, index_, what, S(body_->GetValue()), towards);
            },
            [this] { body_->SetFocus(); });
    }
    findDialog_->Open(text, direction);
}

std::vector<wxWindow*> ReadPanel::TabControls() const {
    std::vector<wxWindow*> controls = {body_};
    if (closeButton_) controls.push_back(closeButton_);
    if (slider_) controls.push_back(slider_);
    for (wxWindow* b : {markButton, markButton2, markButton3, markButton4, markButton5, unmarkButton, saveMarksButton,
                        clearMarksButton, toggleNoteButton, headerButton})
        controls.push_back(b);
    if (notePanel_) {
        controls.push_back(notePanel_->noteTextCtrl);
        for (wxWindow* b : notePanel_->Buttons()) controls.push_back(b);
    }
    return controls;
}

void ReadPanel::OnContextMenu(wxWindow* control, wxMouseEvent& event) {
    if (!delegate) return;
    // The menu's commands (the script of the page among them) act on the panel clicked in, also
    // where the click took no keyboard focus.
    delegate->SetFocus(true, code_, index_);
    ShowTextContextMenu(control, event.GetPosition().x, event.GetPosition().y, *delegate);
}

void ReadPanel::SetContentFont(const wxFont& font) {
    body_->SetFont(font);
    wxRichTextAttr attr;
    attr.SetTextColour(LoadThemeForegroundColour(user_.configDir, READ));
    attr.SetBackgroundColour(LoadThemeBackgroundColour(user_.configDir, READ));
    attr.SetFont(font);
    body_->SetBackgroundColour(LoadThemeBackgroundColour(user_.configDir, READ));
    body_->SetBasicStyle(attr);
    body_->SetDefaultStyle(attr);
    StyleBody(0, body_->GetLastPosition(), attr);
}

void ReadPanel::StyleBody(long start, long end, const wxRichTextAttr& attr) {
    if (end <= start) return;
    // Straight into the buffer: with undo, every call would lay its paragraphs out and paint them
    // at once (a page of a hundred hits, a hundred layouts); the page is laid out once, deferred.
    // (SetStyleEx takes the range as [start, end), like SetStyle's two positions.)
    body_->SetStyleEx(wxRichTextRange(start, end), attr, wxRICHTEXT_SETSTYLE_NONE);
    DeferLayout();
}

// Freezes the body and queues one LayOutBody, however many changes follow before it runs. The flag
// keeps Freeze and Thaw in pairs: wxWidgets counts freezes, so a second Freeze with a single Thaw
// would leave the body unpainted. SetBody followed by two StyleBody calls thus gives one freeze,
// one layout and one thaw.
void ReadPanel::DeferLayout() {
    if (layoutPending_) return;
    layoutPending_ = true;
    // Frozen, the control neither lays out nor paints until the page is complete.
    body_->Freeze();
    CallAfter([this] { LayOutBody(); });
}

// Runs from the queued call, or earlier from SelectWordAt. After an early run the queued call
// finds the flag cleared and returns, so Thaw is not called without a matching Freeze.
void ReadPanel::LayOutBody() {
    if (!layoutPending_) return;
    layoutPending_ = false;
    // Laid out once, still frozen: the thaw then finds the buffer clean and does not lay it out
    // again (every paragraph of a long page costs the toolkit a round trip to the display).
    body_->GetBuffer().Invalidate(wxRICHTEXT_ALL);
    body_->LayoutContent();
    body_->Thaw();
    body_->Refresh();
}

// The layout is deferred first, so that SetValue already works on a frozen control. The copy in
// text_ has to change together with the control's content, or selections would be widened by the
// clusters of the previous page.
void ReadPanel::SetBody(const std::string& text, bool focus) {
    DeferLayout();
    text_ = ToU32(text);
    body_->SetValue(U(text));
    if (focus) body_->SetFocus();
}

void ReadPanel::SetTitles(const std::string& title, const std::string& subtitle) {
    titleHtml = pv::read::TitleHtml(title, subtitle, smallScreen_, ThemeOf(user_.configDir, READ));
    title_->SetPage(U(titleHtml));
    FitTitle();
}

void ReadPanel::FitTitle() {
    // A narrow panel (a compare panel, half the window) wraps a long title line: the label grows
    // to show it whole instead of hiding its second line.
    const int lines = smallScreen_ ? 29 : 58;
    const wxHtmlContainerCell* cell = title_->GetInternalRepresentation();
    const int wanted = std::max(lines, cell ? cell->GetHeight() + 2 : lines);
    if (title_->GetMinSize().y == wanted) return;
    title_->SetMinSize(wxSize(10, wanted));
    title_->SetSize(-1, wanted);
    Layout();
}

void ReadPanel::SetPageNumber(std::optional<int> number) {
    pageHtml = pv::read::PageLabelHtml(number, ThemeOf(user_.configDir, READ));
    pageLabel_->SetPage(U(pageHtml));
}

void ReadPanel::SetItemNumber(const std::vector<int>& items) {
    itemHtml = pv::read::ItemLabelHtml(items, ThemeOf(user_.configDir, READ));
    itemLabel_->SetPage(U(itemHtml));
}

// The title's visibility decides for the labels and the close button too, so the group ends up in
// one state even if its parts differed before.
void ReadPanel::ToggleTitles() {
    bool show = !title_->IsShown();
    title_->Show(show);
    pageLabel_->Show(show);
    itemLabel_->Show(show);
    if (closeButton_) closeButton_->Show(show);
    Layout();
}

void ReadPanel::ToggleSlider() {
    if (!slider_) return;
    slider_->Show(!slider_->IsShown());
    Layout();
}

void ReadPanel::ToggleNotePanel() {
    bool show = !notePanel_->IsShown();
    notePanel_->Show(show);
    SaveNoteStatus(user_.configDir, show);
    Layout();
}

// --- references ----------------------------------------------------------------------------------

ReferencesWindow::ReferencesWindow(wxWindow* parent, Presenter* delegate)
    : wxHtmlWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(-1, 40)), delegate(delegate) {
    SetMinSize(wxSize(10, 40));
    DrawLinksWithoutUnderline(this);
    chooseEdition = [this]() -> std::optional<int> {
        wxArrayString choices;
        for (const auto& name :
             MarkStandIns(Cat().visibleCompareChoices, [](int at) { return Cat().CodeOfComparePosition(at); }))
            choices.Add(U(name));
        wxSingleChoiceDialog dialog(this, U(TIPITAKA_LABEL), U(COMPARE_TITLE), choices);
        dialog.SetSize(250, 280);
        dialog.Centre();
        if (dialog.ShowModal() != wxID_OK) return std::nullopt;
        return dialog.GetSelection();
    };
}

void ReferencesWindow::OnLinkClicked(const wxHtmlLinkInfo& link) {
    auto position = chooseEdition ? chooseEdition() : std::nullopt;
    if (!position) return;
    auto target = pv::read::ParseReference(S(link.GetHref()));
    std::string code = Cat().CodeOfComparePosition(*position);
    if (target && delegate && !code.empty()) delegate->OnLinkToReference(code, target->volume, target->item);
}

ReadWithReferencesPanel::ReadWithReferencesPanel(wxWindow* parent, const std::optional<std::string>& code, int index,
                                                 const wxFont& font, Presenter* delegate, bool smallScreen,
                                                 const UserDataPaths& user)
    : ReadPanel(parent, code, index, font, delegate, smallScreen, user) {
    references_ = new ReferencesWindow(this, delegate);
    AddUnderBody(references_);
    references_->Hide();
    SetContentFont(Body()->GetFont());
}

// The same face is given for normal and fixed-width text, so the links match the page whichever
// the HTML uses.
void ReadWithReferencesPanel::SetContentFont(const wxFont& font) {
    ReadPanel::SetContentFont(font);
    if (references_) references_->SetStandardFonts(font.GetPointSize(), font.GetFaceName(), font.GetFaceName());
}

void ReadWithReferencesPanel::SetBody(const std::string& text, bool focus) {
    ReadPanel::SetBody(text, focus);
    auto found = pv::read::FindReferences(text);
    const ThemeColours theme = ThemeOf(User().configDir, READ);
    if (found.empty()) {
        references_->html = "<html>" + BodyTag(theme) + "</body></html>";
        references_->SetPage(U(references_->html));
        references_->Hide();
    } else {
        references_->html = pv::read::ReferencesHtml(found, theme);
        references_->SetPage(U(references_->html));
        references_->Show();
    }
    Layout();
}

}  // namespace pv::ui::read
