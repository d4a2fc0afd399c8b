#include "ui/dict/dict_window.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/fontdata.h>
#include <wx/fontdlg.h>
#include <wx/icon.h>
#include <wx/panel.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/constants.h"
#include "core/userdata/appearance_store.h"
#include "core/utils/utf8.h"
#include "ui/dict/dict_texts.h"
#include "ui/dict/dpd_tab.h"
#include "ui/texts.h"
#include "ui/widgets/appearance.h"
#include "ui/widgets/images.h"
#include "ui/widgets/keyboard.h"
#include "ui/widgets/simple_font_dialog.h"

namespace pv::ui::dict {

namespace {

const wxColour BACKGROUND("#EEEEEE");
// Sizes in pixels: SASH is the starting width of the list pane, WORD_COLUMN the width of its
// column, and OFFSET the cascade step between the windows of different dictionaries.
constexpr int WIDTH = 705, HEIGHT = 400, SASH = 200, WORD_COLUMN = 250, OFFSET = 40;

// A plain font of the face at the size, when the face can be set.
std::optional<wxFont> FaceAt(const char* face, int size) {
    wxFont font(size, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    if (!font.SetFaceName(U(face)) || !font.IsOk()) return std::nullopt;
    return font;
}

wxFont DefaultAt(int size) { return wxFont(size, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL); }

}  // namespace

// Creates no controls: a virtual call made from here would reach only this class's version, so
// that work waits for Setup.
DictWindow::DictWindow(wxWindow* parent, std::unique_ptr<pv::dict::Dictionary> dictionary, std::function<void()> gone)
    : wxFrame(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(WIDTH, HEIGHT),
              wxDEFAULT_FRAME_STYLE | wxSTAY_ON_TOP),
      dictionary_(std::move(dictionary)),
      gone_(std::move(gone)) {}

DictWindow::~DictWindow() { Forget(); }

// Reports once that the window is gone. The callback is moved out and cleared before it runs, so a
// later call finds nothing to do: closing calls this, and the destructor then calls it again
// without effect.
void DictWindow::Forget() {
    if (!gone_) return;
    auto gone = std::move(gone_);
    gone_ = nullptr;
    gone();
}

void DictWindow::Setup() {
    // The light themes keep the window's own grey; the dark one its ground around dark fields.
    const wxColour ground = theme_.dark ? wxColour(U(theme_.chrome)) : BACKGROUND;
    SetBackgroundColour(ground);
    // Escape closes the window, as it closes the program's dialogs.
    CloseOnEscape(this);
    wxIcon icon;
    if (icon.LoadFile(U((Cat().resourcesDir / DICT_ICON).string()), wxBITMAP_TYPE_ICO)) SetIcon(icon);

    auto* panel = new wxPanel(this);
    panel->SetBackgroundColour(ground);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(panel, wxID_ANY, U(DICT_SEARCH_LABEL)), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    searchBox = new wxTextCtrl(panel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER);
    row->Add(searchBox, 1, wxEXPAND | wxALL, 5);
    fontsButton =
        new wxBitmapButton(panel, wxID_ANY, ResourceImage(FONTS_IMAGE, 24), wxDefaultPosition, wxSize(30, 30));
    fontsButton->SetToolTip(U(CHANGE_FONT_TIP));
    row->Add(fontsButton, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    sizer->Add(row, 0, wxEXPAND);
    SetupAdditionalToolbar(sizer);

    splitter = new wxSplitterWindow(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D | wxSP_LIVE_UPDATE);
    splitter->SetMinimumPaneSize(50);
    wordList = new wxListCtrl(splitter, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL);
    wordList->InsertColumn(0, U(WORDS_HEADING), wxLIST_FORMAT_LEFT, WORD_COLUMN);
    auto* right = new wxPanel(splitter);
    right->SetBackgroundColour(ground);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, right, U(TRANSLATION_HEADING));
    contentBox = new wxRichTextCtrl(box->GetStaticBox(), wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                    wxRE_MULTILINE | wxBORDER_NONE);
    box->Add(contentBox, 1, wxEXPAND | wxALL, 2);
    right->SetSizer(box);
    splitter->SplitVertically(wordList, right, SASH);
    sizer->Add(splitter, 1, wxEXPAND | wxALL, 5);
    panel->SetSizer(sizer);

    searchBox->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnTextEntered(); });
    // Enter asks for the word: the first listed entry is shown at once.
    searchBox->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) {
        OnTextEntered();
        ShowFirstEntry();
    });
    fontsButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnFontsButtonClicked(); });
    wordList->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) { OnSelectWord(e.GetIndex()); });
    wordList->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnDoubleClick(); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        Forget();
        Destroy();
    });

    SetupFont();
    if (theme_.dark) {
        const wxColour text(U(theme_.foreground)), page(U(theme_.background));
        for (wxWindow* field : std::initializer_list<wxWindow*>{searchBox, wordList, contentBox}) {
            field->SetBackgroundColour(page);
            field->SetForegroundColour(text);
        }
        for (wxWindow* label : panel->GetChildren())
            if (dynamic_cast<wxStaticText*>(label)) label->SetForegroundColour(text);
        box->GetStaticBox()->SetForegroundColour(text);
        // The list's header is the toolkit's, drawn light whatever its colours: a bright strip
        // over a dark list. The words need no heading.
        wordList->SetSingleStyle(wxLC_NO_HEADER);
        wxRichTextAttr attr;
        attr.SetTextColour(text);
        attr.SetBackgroundColour(page);
        contentBox->SetBasicStyle(attr);
    }
    // A dictionary that cannot be used says why from the start.
    if (!dictionary_->Problem().empty()) SetContent(dictionary_->Problem());
    Centre();
    // The three windows open side by side in a cascade, not one exactly over another.
    const int step = OFFSET * static_cast<int>(dictionary_->GetKind());
    wxRect placed(GetPosition() + wxPoint(step, step), GetSize());
    // On a small screen the cascade stays on it, the title bar (not yet known) allowed for.
    constexpr int DECORATION = 32;
    const int display = wxDisplay::GetFromWindow(GetParent() ? GetParent() : this);
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
    if (placed.GetBottom() + DECORATION > area.GetBottom())
        placed.y = std::max(area.y, area.GetBottom() - DECORATION - placed.height);
    if (placed.GetRight() > area.GetRight()) placed.x = std::max(area.x, area.GetRight() - placed.width);
    Move(placed.GetPosition());
}

void DictWindow::ShowFirstEntry() {
    if (words_.empty()) return;
    wordList->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                           wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    wordList->EnsureVisible(0);
    OnSelectWord(0);
}

void DictWindow::SetupAdditionalToolbar(wxBoxSizer*) {}

void DictWindow::SetupThaiFonts() {
    std::optional<wxFont> box = FaceAt(FONT_FACE, 22);
    if (!box) box = FaceAt(SHIPPED_THAI_FACE, 22);
    if (box) {
        searchBox->SetHint(wxEmptyString);
        searchBox->SetFont(*box);
    } else {
        searchBox->SetFont(DefaultAt(20));
        searchBox->SetHint(U(INSTALL_FONT));
    }
    // Without a saved dictionary font the Pali letter forms of the head words still need a face
    // that draws them: the shipped one where it can be set, at the size of the default font. The
    // word list and the entry share the font, so neither dwarfs the other.
    wxFont font = DefaultFont();
    if (auto stored = LoadFontSpec(fontFile_))
        font = ToWxFont(*stored);
    else
        font = FaceAt(SHIPPED_THAI_FACE, font.GetPointSize()).value_or(font);
    contentBox->SetFont(font);
    wordList->SetFont(font);
    searchBox->ChangeValue(wxEmptyString);
    OnTextEntered();
}

void DictWindow::SetWindowTitle(const std::string& title) {
    // The database's own title names what it holds, over the general one of its kind.
    auto own = dictionary_ ? dictionary_->Title() : std::nullopt;
    SetTitle(U(own ? *own : title));
}

void DictWindow::SetInput(const std::string& text) {
    searchBox->ChangeValue(U(text));
    searchBox->SetInsertionPointEnd();
    OnTextEntered();
    // A word handed over (a selection, a double-clicked line) shows its entry at once.
    ShowFirstEntry();
}

std::string DictWindow::Input() const { return S(searchBox->GetValue()); }

void DictWindow::ShowAndRaise() {
    if (IsIconized()) Iconize(false);
    if (IsShown()) {
        Raise();
        searchBox->SetFocus();
        return;
    }
    // Typing goes to the search box at once: focused once the window is up.
    FocusWhenShown(this, searchBox);
    Show();
}

void DictWindow::CloseWindow() {
    Forget();
    Destroy();
}

void DictWindow::SetContent(const std::string& text) { contentBox->SetValue(U(text)); }

std::string DictWindow::Content() const { return S(contentBox->GetValue()); }

void DictWindow::OnTextEntered() {
    words_.clear();
    chosen_ = -1;
    wordList->DeleteAllItems();
    pv::dict::Lookup found;
    try {
        found = dictionary_->LookUp(Input());
    } catch (const std::exception& e) {
        SetContent(e.what());
        return;
    }
    words_ = std::move(found.words);
    for (std::size_t i = 0; i < words_.size(); ++i) wordList->InsertItem(long(i), U(pv::dict::ListText(words_[i])));
    if (found.content) SetContent(*found.content);
}

void DictWindow::OnSelectWord(long line) {
    // The row is remembered even when it is out of range, which is why OnDoubleClick checks it
    // again.
    chosen_ = line;
    if (line < 0 || std::size_t(line) >= words_.size()) return;
    try {
        if (auto entry = dictionary_->EntryOf(words_[std::size_t(line)])) SetContent(*entry);
    } catch (const std::exception& e) {
        SetContent(e.what());
    }
}

void DictWindow::OnDoubleClick() {
    if (chosen_ < 0 || std::size_t(chosen_) >= words_.size()) return;
    // Must be a copy: SetInput runs a new lookup that clears words_, and a reference into it would
    // dangle.
    std::string head = words_[std::size_t(chosen_)].head;
    SetInput(head);
}

void DictWindow::OnFontsButtonClicked() {
    Hide();
    wxFontData data;
    data.EnableEffects(false);
    data.SetInitialFont(LoadFont(fontFile_));
    std::optional<wxFont> chosen;
    if (answerFont) {
        chosen = answerFont(data.GetInitialFont());
    } else {
#ifdef __WXOSX__
        SimpleFontDialog dialog(GetParent(), data);
#else
        wxFontDialog dialog(GetParent(), data);
#endif
        if (dialog.ShowModal() == wxID_OK) chosen = dialog.GetFontData().GetChosenFont();
    }
    if (chosen && chosen->IsOk()) {
        SaveFont(*chosen, fontFile_);
        SetupFont();
    }
    Show();
}

PaliDictWindow::PaliDictWindow(wxWindow* parent, std::function<void()> gone)
    : DictWindow(parent, pv::dict::Dictionary::OpenInstalled(Kind::PaliThai), std::move(gone)) {}

ThaiDictWindow::ThaiDictWindow(wxWindow* parent, std::function<void()> gone)
    : DictWindow(parent, pv::dict::Dictionary::OpenInstalled(Kind::Thai), std::move(gone)) {}

EnglishDictWindow::EnglishDictWindow(wxWindow* parent, std::function<void()> gone)
    : DictWindow(parent, pv::dict::Dictionary::OpenInstalled(Kind::PaliEnglish), std::move(gone)) {}

void EnglishDictWindow::SetupAdditionalToolbar(wxBoxSizer* sizer) {
    wxWindow* panel = searchBox->GetParent();
    auto* letters = new wxGridSizer(1, 10, 0, 2);
    wxFont font = DefaultAt(18);
    for (char32_t letter : ToU32(LETTERS)) {
        wxString text = U(ToUtf8(std::u32string(1, letter)));
        auto* button = new wxButton(panel, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        button->SetFont(font);
        button->Bind(wxEVT_BUTTON, [this, text](wxCommandEvent&) {
            searchBox->AppendText(text);
            // Focus first: the toolkit selects the whole text of an entry that gains the focus.
            searchBox->SetFocus();
            searchBox->SetInsertionPointEnd();
        });
        letters->Add(button, 1, wxEXPAND);
        letterButtons.push_back(button);
    }
    sizer->Add(letters, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
}

void EnglishDictWindow::OnTextEntered() {
    DictWindow::OnTextEntered();
    if (dpd) dpd->ShowWord(Input(), Words().empty());
}

void EnglishDictWindow::SetupFont() {
    searchBox->SetFont(DefaultAt(16));
    contentBox->SetFont(DefaultAt(16));
    wordList->SetFont(DefaultAt(14));
}

DictWindowRole* CreateDictWindow(wxWindow* parent, Kind kind, std::function<void()> gone,
                                 std::filesystem::path fontFile, ThemeColours theme) {
    DictWindow* window = nullptr;
    switch (kind) {
    case Kind::PaliThai:
        window = new PaliDictWindow(parent, std::move(gone));
        break;
    case Kind::Thai:
        window = new ThaiDictWindow(parent, std::move(gone));
        break;
    case Kind::PaliEnglish:
        window = new EnglishDictWindow(parent, std::move(gone));
        break;
    }
    if (window) {
        window->fontFile_ = std::move(fontFile);
        window->theme_ = std::move(theme);
        window->Setup();
    }
    if (kind == Kind::PaliEnglish) {
        auto* english = static_cast<EnglishDictWindow*>(window);
        english->dpd = AddDpdTab(english->splitter, english->theme_);
        english->dpd->ShowWord(english->Input(), english->Words().empty());
    }
    return window;
}

}  // namespace pv::ui::dict
