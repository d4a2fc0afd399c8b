#include "search/view.h"

#include <cstdio>
#include <cstdlib>

#include <wx/fontdlg.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "appearance.h"
#include "catalogue/catalogue.h"
#include "catalogue/i18n.h"
#include "dialogs/bookmark_dialogs.h"
#include "dialogs/user_data_dir_dialog.h"
#include "dialogs/annotation_dialogs.h"
#include "run/parent_frame.h"
#include "search/presenter.h"
#include "updates/dialogs.h"
#include "utils/appearance_store.h"
#include "utils/thai_text.h"

namespace pv::ui::search {

namespace {
wxString U(const std::string& s) { return wxString::FromUTF8(s); }
wxString T(const char* id) { return U(Tr(id)); }

wxBitmap Image(const char* file, int size = 0) {
    wxImage image;
    if (!image.LoadFile(U((Cat().RESOURCES_DIR / file).string()))) return wxBitmap(size ? size : 16, size ? size : 16);
    if (size) image = image.Scale(size, size, wxIMAGE_QUALITY_HIGH);
    return wxBitmap(image);
}

wxBitmapButton* ImageButton(wxWindow* parent, const char* file, int size, const char* tip = nullptr,
                            bool translate = true) {
    auto* button = new wxBitmapButton(parent, wxID_ANY, Image(file, size), wxDefaultPosition, wxDefaultSize,
                                      wxBU_EXACTFIT | wxBORDER_NONE);
    if (tip) button->SetToolTip(translate ? T(tip) : U(tip));
    return button;
}

// The result view's standard faces and sizes from one font.
void SetResultFonts(wxHtmlWindow* html, const wxFont& font) {
    if (!font.IsOk()) return;
    html->SetStandardFonts(font.GetPointSize(), font.GetFaceName());
}

ParentFrame* Frame(wxAuiMDIChildFrame* child) { return dynamic_cast<ParentFrame*>(child->GetMDIParentFrame()); }
}  // namespace

// MySearchCtrl -------------------------------------------------------------------------------

MySearchCtrl::MySearchCtrl(wxWindow* parent, const std::filesystem::path& file)
    : wxSearchCtrl(parent, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER), file_(file) {
    ShowSearchButton(true);
    LoadSearches();
}

void MySearchCtrl::LoadSearches() {
    searches_.Load(file_);
    if (searches_.Loaded()) SetMenu(MakeMenu());
}

void MySearchCtrl::SaveSearches() { searches_.Save(file_); }

void MySearchCtrl::AppendSearch(const std::string& text) {
    searches_.Append(text);
    SetMenu(MakeMenu());
}

wxMenu* MySearchCtrl::MakeMenu() {
    auto* menu = new wxMenu();
    [[maybe_unused]] wxFont font(13, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, U(DEFAULT_FONT));
    auto* title = new wxMenuItem(menu, wxID_ANY, T("Latest search"));
#ifdef __WXMSW__  // menu fonts can be set only where menu items are drawn by the program
    title->SetFont(font);
#endif
    menu->Append(title);
    const auto& items = searches_.Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto* entry = new wxMenuItem(menu, wxID_ANY, wxString::Format("%zu. %s", i + 1, U(items[i])));
#ifdef __WXMSW__
        entry->SetFont(font);
#endif
        menu->Append(entry);
        std::string text = items[i];
        menu->Bind(wxEVT_MENU, [this, text](wxCommandEvent&) {
            SetValue(U(text));
            if (OnChooseLatest) OnChooseLatest(text);
        }, entry->GetId());
    }
    return menu;
}

// ResultsWindow ------------------------------------------------------------------------------

ResultsWindow::ResultsWindow(wxWindow* parent) : wxHtmlWindow(parent, wxID_ANY) {}

void ResultsWindow::OnLinkClicked(const wxHtmlLinkInfo& link) {
    if (!Delegate) return;
    std::string target = link.GetHref().utf8_string();
    auto colon = target.find(':');
    if (colon == std::string::npos) return;
    std::string command = target.substr(0, colon);
    std::vector<std::string> fields;
    std::string body = target.substr(colon + 1);
    for (std::size_t start = 0;;) {
        auto at = body.find('_', start);
        fields.push_back(body.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    auto number = [](const std::string& s) {
        try {
            return std::stoi(ThaiToArabic(s));
        } catch (const std::exception&) {
            return 0;
        }
    };
    int x = 0, y = 0;
    GetViewStart(&x, &y);
    if (command == "n" && fields.size() == 3) {
        Delegate->ShowResults(number(fields[0]));
    } else if (command == "p" && fields.size() == 7) {
        Delegate->SaveScrollPosition(y);
        Delegate->Read(fields[2], number(fields[0]), number(fields[1]), number(fields[6]));
    } else if (command == "note" && fields.size() == 4) {
        Delegate->SaveScrollPosition(y);
        Delegate->TakeNote(fields[3], number(fields[1]), number(fields[2]), number(fields[0]));
    }
}

// VolumesDialog ------------------------------------------------------------------------------

VolumesDialog::VolumesDialog(wxWindow* parent, const std::vector<std::string>& names,
                             const std::vector<int>& boundaries, const std::vector<int>& ticked)
    : wxDialog(parent, wxID_ANY, T("Please select volumes")), boundaries_(boundaries) {
    wxArrayString choices;
    for (const auto& n : names) choices.Add(U(n));
    list_ = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxSize(-1, 600), choices);
    for (int v : ticked)
        if (v >= 0 && v < int(names.size())) list_->Check(unsigned(v));
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    auto add = [&](const char* id, std::function<void()> action, int winId = wxID_ANY) {
        auto* b = new wxButton(this, winId, T(id));
        buttons->Add(b, 0, wxEXPAND | wxALL, 2);
        if (action) b->Bind(wxEVT_BUTTON, [action](wxCommandEvent&) { action(); });
        return b;
    };
    int b0 = boundaries.size() > 0 ? boundaries[0] : 0, b1 = boundaries.size() > 1 ? boundaries[1] : 0,
        b2 = boundaries.size() > 2 ? boundaries[2] : int(names.size());
    add("Section 1", [this, b0] { TickRange(0, b0); });
    add("Section 2", [this, b0, b1] { TickRange(b0, b1); });
    add("Section 3", [this, b1, b2] { TickRange(b1, b2); });
    buttons->AddSpacer(30);
    add("Select all", [this, b2] { TickRange(0, b2); });
    add("Clear", [this, b2] {
        for (int i = 0; i < b2 && i < int(list_->GetCount()); ++i) list_->Check(unsigned(i), false);
        UpdateOk();
    });
    buttons->AddStretchSpacer();
    ok_ = add("OK", nullptr, wxID_OK);
    ok_->SetDefault();
    add("Cancel", nullptr, wxID_CANCEL);
    list_->Bind(wxEVT_CHECKLISTBOX, [this](wxCommandEvent&) { UpdateOk(); });
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(buttons, 0, wxEXPAND | wxALL, 5);
    row->Add(list_, 1, wxEXPAND | wxALL, 5);
    SetSizerAndFit(row);
    UpdateOk();
    CentreOnParent();
}

void VolumesDialog::TickRange(int from, int to) {
    for (int i = std::max(0, from); i < to && i < int(list_->GetCount()); ++i) list_->Check(unsigned(i));
    UpdateOk();
}

void VolumesDialog::UpdateOk() { ok_->Enable(!GetCheckedVolumes().empty()); }

std::vector<int> VolumesDialog::GetCheckedVolumes() const {
    std::vector<int> out;
    for (unsigned i = 0; i < list_->GetCount(); ++i)
        if (list_->IsChecked(i)) out.push_back(int(i));
    return out;
}

// SearchToolPanel ----------------------------------------------------------------------------

SearchToolPanel::SearchToolPanel(wxWindow* parent, const wxFont& font) : wxPanel(parent) {
    SearchCtrl = new MySearchCtrl(this, Cat().LOG_FILE);
    wxFont boxFont = font.IsOk() ? font : DefaultFont();
    boxFont.SetPointSize(16);
    SearchCtrl->SetFont(boxFont.IsOk() ? boxFont : wxFont(16, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL,
                                                          wxFONTWEIGHT_NORMAL, false, "Tahoma"));
    BuddhawajOnly = new wxCheckBox(this, wxID_ANY, U("เฉพาะพุทธวจน"));
    BuddhawajOnly->Disable();
    wxArrayString langs;
    for (const auto& name : Cat().VISIBLE_LANGS) langs.Add(U(name));
    auto* langBox = new wxStaticBoxSizer(wxVERTICAL, this, U("เลือก"));
    LanguagesComboBox = new wxComboBox(langBox->GetStaticBox(), wxID_ANY, langs[0], wxDefaultPosition,
                                       wxDefaultSize, langs, wxCB_READONLY);
    LanguagesComboBox->SetSelection(0);
    langBox->Add(LanguagesComboBox, 1, wxEXPAND);
    wxString volumeChoices[] = {T("All"), T("Custom")};
    VolumesRadio = new wxRadioBox(this, wxID_ANY, T("Choose volumes"), wxDefaultPosition, wxDefaultSize, 2,
                                  volumeChoices, 2, wxRA_SPECIFY_COLS);
    SearchButton = new wxButton(this, wxID_ANY, T("Search"), wxDefaultPosition, wxSize(65, 35));
    SearchButton->SetBitmap(Image(SEARCH_IMAGE, 16));

    auto* special = new wxStaticBoxSizer(wxHORIZONTAL, this, T("Special characters"));
    NikhahitButton = ImageButton(special->GetStaticBox(), NIKHAHIT_IMAGE, 16);
    ThothanButton = ImageButton(special->GetStaticBox(), THOTHAN_IMAGE, 16);
    YoyingButton = ImageButton(special->GetStaticBox(), YOYING_IMAGE, 16);
    for (wxWindow* b : {NikhahitButton, ThothanButton, YoyingButton})
        special->Add(b, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 2);
    // The box is as wide as its title: the three small buttons alone would clip it.
    special->SetMinSize(wxSize(special->GetStaticBox()->GetTextExtent(T("Special characters")).x + 24, -1));
    FontsButton = ImageButton(this, FONTS_IMAGE, 40, "Change font");
    BackwardButton = ImageButton(this, LEFT_IMAGE, 32);
    ForwardButton = ImageButton(this, RIGHT_IMAGE, 32);
    BackwardButton->Disable();
    ForwardButton->Disable();
    ImportButton = ImageButton(this, IMPORT_IMAGE, 32, "Import data");
    ExportButton = ImageButton(this, EXPORT_IMAGE, 32, "Export data");
    AccountButton = ImageButton(this, ACCOUNT_IMAGE, 32, "บัญชี / ซิงก์คลาวด์", false);
    SettingButton = ImageButton(this, SETTING_IMAGE, 32, "ตั้งค่าตำแหน่งเก็บข้อมูล", false);
    ReadButton = ImageButton(this, READ_IMAGE, 32);
    AboutButton = ImageButton(this, ABOUT_IMAGE, 32, "About Pothivan");
    CheckBox = new wxCheckBox(this, wxID_ANY, U("เปิดหน้าใหม่ทุกครั้ง"));
    StarButton = ImageButton(this, STAR_IMAGE, 32, "ที่คั่นหน้า", false);
    NotesButton = ImageButton(this, NOTES_IMAGE, 32, "ค้นหาบันทึกข้อความเพิ่มเติม", false);
    PaliDictButton = ImageButton(this, PALI_DICT_IMAGE, 32, "พจนานุกรมบาลี-ไทย", false);
    ThaiDictButton = ImageButton(this, THAI_DICT_IMAGE, 32, "พจนานุกรม ภาษาไทย ฉบับราชบัณฑิตยสถาน", false);
    EnglishDictButton = ImageButton(this, ENGLISH_DICT_IMAGE, 32, "พจนานุกรมบาลี-อังกฤษ", false);
    SearchAndCompareButton = ImageButton(this, SEARCH_AND_COMPARE_IMAGE, 32, "ค้นหาพร้อมจับคู่เลขข้อ", false);
    auto* themeBox = new wxStaticBoxSizer(wxVERTICAL, this, U("สีพื้นหลัง"));
    wxArrayString themes;
    themes.Add(U("ขาว"));
    themes.Add(U("น้ำตาลอ่อน"));
    ThemeComboBox = new wxComboBox(themeBox->GetStaticBox(), wxID_ANY, themes[0], wxDefaultPosition,
                                   wxDefaultSize, themes, wxCB_READONLY);
    ThemeComboBox->SetSelection(LoadTheme(SEARCH) == 1 ? 1 : 0);
    themeBox->Add(ThemeComboBox, 1, wxEXPAND);

    auto* upper = new wxBoxSizer(wxHORIZONTAL);
#ifdef __WXOSX__
    special->GetStaticBox()->Hide();
#else
    upper->Add(special, 0, wxALIGN_CENTER_VERTICAL);
#endif
    upper->Add(FontsButton, 0, wxALIGN_CENTER_VERTICAL);
    upper->AddSpacer(5);
    upper->Add(SearchCtrl, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 3);
    upper->Add(BuddhawajOnly, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    upper->Add(SearchButton, 0, wxALIGN_CENTER_VERTICAL);
    upper->Add(VolumesRadio, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
    upper->Add(AboutButton, 0, wxALIGN_CENTER_VERTICAL);

    auto* lower = new wxBoxSizer(wxHORIZONTAL);
    auto bottom = [&](wxWindow* w) { lower->Add(w, 0, wxALIGN_BOTTOM); };
    lower->Add(langBox, 0, wxEXPAND);
    lower->AddSpacer(5);
    lower->Add(ReadButton, 0, wxALIGN_BOTTOM);
    lower->AddSpacer(5);
    lower->Add(CheckBox, 0, wxALIGN_CENTER_VERTICAL);
    lower->AddSpacer(10);
    bottom(BackwardButton);
    bottom(ForwardButton);
    lower->AddSpacer(10);
    bottom(StarButton);
    bottom(NotesButton);
    lower->AddSpacer(10);
    bottom(ExportButton);
    bottom(ImportButton);
    bottom(AccountButton);
    bottom(SettingButton);
    lower->AddSpacer(10);
    bottom(PaliDictButton);
    bottom(ThaiDictButton);
    bottom(EnglishDictButton);
    lower->AddSpacer(10);
    bottom(SearchAndCompareButton);
    lower->AddSpacer(10);
    lower->Add(themeBox, 0, wxEXPAND);

    auto* rows = new wxBoxSizer(wxVERTICAL);
    rows->Add(upper, 1, wxEXPAND);
    rows->Add(lower, 0, wxEXPAND);
    SetSizer(rows);
}

// View ---------------------------------------------------------------------------------------

View::View(wxAuiMDIParentFrame* parent) : AuiBaseFrame(parent, T("Search")) {
    SetBackgroundColour(wxColour(237, 237, 237));
    Results = new ResultsWindow(this);
    Results->SetPage(U("<html><body bgcolor=\"" + LoadThemeBackgroundHex(SEARCH) + "\"></body></html>"));
    Font = LoadFont(Cat().SEARCH_FONT);
    if (Font.IsOk()) SetResultFonts(Results, Font);
    TopBar = new SearchToolPanel(this, Font);
    SetCenterPane(Results);
    AddPane(TopBar, wxAuiPaneInfo()
                        .Top()
                        .CloseButton(false)
                        .Resizable(false)
                        .CaptionVisible(false)
                        .FloatingSize(720, 125)
                        .MinSize(720, 125));
    AddPane(MakeHistoryPane(), wxAuiPaneInfo().Right().CloseButton(false).CaptionVisible(false).BestSize(200, -1));
    pv::ui::ApplyTheme(this, SEARCH);
    // Handlers bound later run first: this one can refuse before the base releases its manager.
    Bind(wxEVT_CLOSE_WINDOW, &View::OnClose, this);
}

wxPanel* View::MakeHistoryPane() {
    auto* panel = new wxPanel(this);
    panel->SetBackgroundColour(*wxWHITE);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, panel, T("History"));
    wxString sorting[] = {T("Alphabet"), T("Creation")};
    SortingRadioBox = new wxRadioBox(box->GetStaticBox(), wxID_ANY, T("Sorting"), wxDefaultPosition,
                                     wxDefaultSize, 2, sorting, 2, wxRA_SPECIFY_COLS);
    HistoryList = new wxListBox(box->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                wxLB_SINGLE | wxLB_NEEDED_SB);
#ifdef __WXMSW__
    if (Font.IsOk()) HistoryList->SetFont(Font);
#endif
    FilterCtrl = new wxSearchCtrl(box->GetStaticBox(), wxID_ANY, "", wxDefaultPosition, wxDefaultSize,
                                  wxTE_PROCESS_ENTER);
#ifdef __WXOSX__
    FilterCtrl->SetFont(wxFont(14, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Tahoma"));
#endif
    DeleteButton = new wxBitmapButton(box->GetStaticBox(), wxID_ANY, Image(FILE_DELETE_IMAGE, 18));
    DeleteButton->Disable();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(FilterCtrl, 1, wxALIGN_CENTER_VERTICAL);
    row->AddSpacer(5);
    row->Add(DeleteButton, 0, wxALIGN_CENTER_VERTICAL);
    box->Add(SortingRadioBox, 0, wxALIGN_CENTER | wxBOTTOM, 5);
    box->Add(HistoryList, 1, wxEXPAND);
    box->Add(row, 0, wxEXPAND | wxTOP, 5);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(box, 1, wxEXPAND | wxALL, 3);
    panel->SetSizer(sizer);
    return panel;
}

void View::SetDelegate(Presenter* presenter) { Results->Delegate = presenter; }

void View::OnClose(wxCloseEvent& event) {
    if (!closeAllowed_ && event.CanVeto()) {
        event.Veto();
        return;
    }
    event.Skip();
}

void View::DisableSearchControls() {
    for (wxWindow* w : {static_cast<wxWindow*>(TopBar->SearchButton), static_cast<wxWindow*>(TopBar->ForwardButton),
                        static_cast<wxWindow*>(TopBar->BackwardButton)}) {
        w->Disable();
        w->Refresh();
    }
}

void View::EnableSearchControls() {
    for (wxWindow* w : {static_cast<wxWindow*>(TopBar->SearchButton), static_cast<wxWindow*>(TopBar->ForwardButton),
                        static_cast<wxWindow*>(TopBar->BackwardButton)}) {
        w->Enable();
        w->Refresh();
    }
}

void View::DisableHistoryControls() {
    for (wxWindow* w : {static_cast<wxWindow*>(HistoryList), static_cast<wxWindow*>(FilterCtrl),
                        static_cast<wxWindow*>(SortingRadioBox), static_cast<wxWindow*>(DeleteButton)}) {
        w->Disable();
        w->Refresh();
    }
}

void View::EnableHistoryControls() {
    for (wxWindow* w : {static_cast<wxWindow*>(HistoryList), static_cast<wxWindow*>(FilterCtrl),
                        static_cast<wxWindow*>(SortingRadioBox)}) {
        w->Enable();
        w->Refresh();
    }
    DeleteButton->Enable(HistoryList->GetSelection() != wxNOT_FOUND);
}

void View::EnableBackward(bool enable) { TopBar->BackwardButton->Enable(enable); }
void View::EnableForward(bool enable) { TopBar->ForwardButton->Enable(enable); }
void View::SetPage(const std::string& html) {
    LastPage = html;
    Results->SetPage(U(html));
}

void View::SetProgress(int percent) {
    if (auto* frame = Frame(this)) frame->ProgressBar()->SetValue(std::clamp(percent, 0, 100));
}

void View::SetStatusText(const std::string& text, int field) {
    if (auto* frame = Frame(this)) frame->StatusBar()->SetStatusText(U(text), field);
}

int View::ScrollPosition() const {
    int x = 0, y = 0;
    Results->GetViewStart(&x, &y);
    return y;
}

void View::ScrollTo(int position) { Results->Scroll(0, position); }

void View::SetHistoryListItems(const std::vector<std::string>& items) {
    wxArrayString lines;
    for (const auto& item : items) lines.Add(U(item));
    HistoryList->Set(lines);
    DeleteButton->Disable();
}

int View::SelectedHistoryLine() const {
    int line = HistoryList->GetSelection();
    return line == wxNOT_FOUND ? -1 : line;
}

void View::SelectHistoryLine(int line) {
    HistoryList->SetSelection(line);
    HistoryList->EnsureVisible(line);
    DeleteButton->Enable();
}

int View::SortingSelection() const { return SortingRadioBox->GetSelection(); }
std::string View::FilterText() const { return FilterCtrl->GetValue().utf8_string(); }
std::string View::SearchText() const { return TopBar->SearchCtrl->GetValue().utf8_string(); }
void View::SetSearchText(const std::string& text) { TopBar->SearchCtrl->ChangeValue(U(text)); }

void View::InsertSearchText(const std::string& text) {
    auto* box = TopBar->SearchCtrl;
    long at = box->GetInsertionPoint();
    box->WriteText(U(text));
    box->SetFocus();
    box->SetInsertionPoint(at + long(U(text).length()));
}

void View::FocusSearch() { TopBar->SearchCtrl->SetFocus(); }
void View::AddLatestSearch(const std::string& text) { TopBar->SearchCtrl->AppendSearch(text); }
void View::SaveSearches() { TopBar->SearchCtrl->SaveSearches(); }
int View::LanguageSelection() const { return TopBar->LanguagesComboBox->GetSelection(); }
void View::SetLanguageSelection(int position) { TopBar->LanguagesComboBox->SetSelection(position); }
void View::EnableVolumesRadio(bool enable) { TopBar->VolumesRadio->Enable(enable); }
void View::SetVolumesRadio(int index) { TopBar->VolumesRadio->SetSelection(index); }
void View::EnableBuddhawaj(bool enable) { TopBar->BuddhawajOnly->Enable(enable); }
bool View::BuddhawajTicked() const { return TopBar->BuddhawajOnly->IsChecked(); }
bool View::BuddhawajEnabled() const { return TopBar->BuddhawajOnly->IsEnabled(); }

void View::ShowVolumesDialog(const std::vector<std::string>& names, const std::vector<int>& boundaries,
                             const std::vector<int>& ticked, std::function<void(bool, std::vector<int>)> done) {
    VolumesDialog dialog(this, names, boundaries, ticked);
    bool ok = dialog.ShowModal() == wxID_OK;
    done(ok, dialog.GetCheckedVolumes());
}

std::optional<FontSpec> View::ChooseFont(const FontSpec& current) {
    wxFontData data;
    data.EnableEffects(false);
    data.SetInitialFont(ToWxFont(current));
    wxFontDialog dialog(this, data);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    wxFont chosen = dialog.GetFontData().GetChosenFont();
    if (!chosen.IsOk()) return std::nullopt;
    return ToFontSpec(chosen);
}

void View::ApplySearchFont(const FontSpec& chosen) {
    Font = ToWxFont(chosen);
#ifndef __WXOSX__
    wxFont box = Font;
    box.SetPointSize(16);
    TopBar->SearchCtrl->SetFont(box);
#endif
    SetResultFonts(Results, Font);
}

void View::ApplyTheme() { pv::ui::ApplyTheme(this, SEARCH); }

void View::BringToFront() {
    if (auto* top = wxGetTopLevelParent(this)) {
        if (auto* frame = dynamic_cast<wxTopLevelWindow*>(top); frame && frame->IsIconized()) frame->Iconize(false);
        top->Raise();
    }
    Activate();
}

void View::Start() { Activate(); }

UpdateChoice View::ShowUpdateDialog(const std::string& installed, const std::string& latest) {
    updates::UpdateDialog dialog(wxGetTopLevelParent(this), installed, latest);
    int answer = dialog.ShowModal();
    if (answer == wxID_OK) return UpdateChoice::Download;
    if (answer == wxID_NO) return UpdateChoice::Skip;
    return UpdateChoice::RemindLater;
}

void View::OpenInBrowser(const std::string& url) {
    wxLaunchDefaultBrowser(wxString::FromUTF8(url), wxBROWSER_NEW_WINDOW);
}

void View::ShowAboutDialog() { updates::ShowAboutDialog(wxGetTopLevelParent(this)); }

void View::ShowBookmarkPopup(int x, int y) {
    Presenter* presenter = Results->Delegate;
    if (!presenter) return;
    bookmarkMenu_ = std::make_unique<wxMenu>();
    wxMenuItem* manage = bookmarkMenu_->Append(wxID_ANY, wxString::FromUTF8("จัดการคั่นหน้า"));
    std::string code = presenter->Code();
    bookmarkMenu_->Bind(wxEVT_MENU, [this, code](wxCommandEvent&) {
        BookmarkManagerDialog dialog(wxGetTopLevelParent(this), code);
        dialog.ShowModal();
    }, manage->GetId());
    bookmarkMenu_->AppendSeparator();
    presenter->LoadBookmarks(bookmarkMenu_.get());
    if (PopupHook) return PopupHook(*bookmarkMenu_);
    TopBar->PopupMenu(bookmarkMenu_.get(), x, y);
}

std::optional<std::string> View::GetBookmarkMenuItem(int id) const {
    wxMenuItem* item = bookmarkMenu_ ? bookmarkMenu_->FindItem(id) : nullptr;
    if (!item) return std::nullopt;
    return item->GetItemLabelText().utf8_string();
}

std::optional<SearchViewRole::UserDataDirChoice> View::AskUserDataDir(const std::string& current) {
    DialogTexts texts{{"path", current}};
    DialogValues values{{"copy", 0}};
    SettingUserDataDirDialog dialog(wxGetTopLevelParent(this), texts, values);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return UserDataDirChoice{texts["path"], values["copy"] != 0};
}

void View::ShowMessage(const std::string& message, const std::string& caption, bool error) {
    wxMessageBox(wxString::FromUTF8(message), wxString::FromUTF8(caption),
                 wxOK | (error ? wxICON_ERROR : wxICON_INFORMATION), wxGetTopLevelParent(this));
}

void View::QuitApplication() {
    // At once: the main window's closing steps would store state into the old directory.
    std::fflush(nullptr);
    std::_Exit(0);
}

std::optional<std::pair<std::string, int>> View::ShowNoteDialog(const std::string& text, int state) {
    NoteDialog dialog(this, text, state);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return std::make_pair(dialog.GetNote(), dialog.GetState());
}

std::optional<read::ChosenPage> View::ShowNoteManager() {
    NoteManagerDialog dialog(this, std::nullopt);
    if (dialog.ShowModal() != wxID_OK) return std::nullopt;
    return dialog.Result;
}

// Interactor ---------------------------------------------------------------------------------

void Interactor::Install(Presenter& p, View& view) {
    SearchToolPanel* bar = view.TopBar;
    auto button = [](wxWindow* w, std::function<void()> action) {
        w->Bind(wxEVT_BUTTON, [action](wxCommandEvent&) { action(); });
    };
    // Enter and the box's own button run the search and an accepted search joins the latest
    // searches; the tool panel's search button only runs it.
    auto search = [&p, &view] {
        std::string text = view.SearchText();
        if (p.Search(text)) view.AddLatestSearch(text);
    };
    button(bar->SearchButton, [&p, &view] { p.Search(view.SearchText()); });
    bar->SearchCtrl->Bind(wxEVT_TEXT_ENTER, [search](wxCommandEvent&) { search(); });
    bar->SearchCtrl->Bind(wxEVT_SEARCHCTRL_SEARCH_BTN, [search](wxCommandEvent&) { search(); });
    bar->SearchCtrl->OnChooseLatest = [&p](const std::string& text) { p.Search(text); };
    bar->SearchCtrl->Bind(wxEVT_TEXT, [&p, &view](wxCommandEvent&) { p.ShowInputText(view.SearchText()); });
    bar->LanguagesComboBox->Bind(wxEVT_COMBOBOX, [&p](wxCommandEvent& e) { p.SelectLanguage(e.GetSelection()); });
    bar->ThemeComboBox->Bind(wxEVT_COMBOBOX, [&p](wxCommandEvent& e) { p.SelectTheme(e.GetSelection()); });
    button(bar->ForwardButton, [&p] { p.NextPagination(); });
    button(bar->BackwardButton, [&p] { p.PreviousPagination(); });
    button(bar->ReadButton, [&p] { p.OpenBook(); });
    button(bar->FontsButton, [&p] { p.ShowFontDialog(); });
    button(bar->AboutButton, [&p] { p.ShowAboutDialog(); });
    button(bar->ExportButton, [&p] { p.NotAvailable(Tr("Export data")); });
    button(bar->ImportButton, [&p] { p.NotAvailable(Tr("Import data")); });
    button(bar->AccountButton, [&p] { p.OpenAccount(); });
    button(bar->SettingButton, [&p] { p.SetUserDataDir(); });
    button(bar->StarButton, [&p, bar] {
        wxPoint at = bar->ScreenToClient(bar->StarButton->GetScreenPosition());
        p.ShowBookmarkPopup(at.x, at.y + bar->StarButton->GetSize().y + 5);
    });
    button(bar->NotesButton, [&p] { p.ShowNotesManager(); });
    button(bar->PaliDictButton, [&p] { p.NotAvailable("พจนานุกรมบาลี-ไทย"); });
    button(bar->ThaiDictButton, [&p] { p.NotAvailable("พจนานุกรม ภาษาไทย ฉบับราชบัณฑิตยสถาน"); });
    button(bar->EnglishDictButton, [&p] { p.NotAvailable("พจนานุกรมบาลี-อังกฤษ"); });
    button(bar->SearchAndCompareButton, [&p] { p.NotAvailable("ค้นหาพร้อมจับคู่เลขข้อ"); });
    button(bar->NikhahitButton, [&p] { p.InputSpecialCharacter(NIKHAHIT_CHAR); });
    button(bar->ThothanButton, [&p] { p.InputSpecialCharacter(THOTHAN_CHAR); });
    button(bar->YoyingButton, [&p] { p.InputSpecialCharacter(YOYING_CHAR); });
    bar->VolumesRadio->Bind(wxEVT_RADIOBOX, [&p](wxCommandEvent& e) { p.SelectVolumes(e.GetSelection()); });
    bar->CheckBox->Bind(wxEVT_CHECKBOX, [&p](wxCommandEvent& e) { p.SetOpenNewWindow(e.IsChecked()); });
    view.SortingRadioBox->Bind(wxEVT_RADIOBOX, [&p](wxCommandEvent& e) { p.SortHistoryList(e.GetSelection()); });
    auto filter = [&p, &view](wxCommandEvent&) { p.FilterHistoryList(view.FilterText()); };
    view.FilterCtrl->Bind(wxEVT_TEXT, filter);
    view.FilterCtrl->Bind(wxEVT_TEXT_ENTER, filter);
    button(view.DeleteButton, [&p] { p.DeleteSelectedHistoryItem(); });
    view.HistoryList->Bind(wxEVT_LISTBOX, [&p, &view](wxCommandEvent& e) {
        view.DeleteButton->Enable(e.GetSelection() != wxNOT_FOUND);
        if (e.GetSelection() != wxNOT_FOUND) p.ReloadHistory(e.GetSelection());
    });
}

std::unique_ptr<SearchWindowRole> CreateSearchWindow(ParentFrame& frame) {
    auto* view = new View(&frame);
    auto presenter = std::make_unique<Presenter>(frame, *view);
    view->SetDelegate(presenter.get());
    Interactor::Install(*presenter, *view);
    // The main window is never narrower than the tool panel (or the display): a narrower one
    // clipped the panel's controls and had GTK allocate them negative sizes.
    wxSize display = PrimaryDisplaySize();
    wxSize client = frame.GetClientSize();
    wxSize minimum(std::min(view->TopBar->GetBestSize().x + 8, display.x), std::min(MIN_WINDOW_HEIGHT, display.y));
    frame.SetMinClientSize(minimum);
    if (client.x < minimum.x || client.y < minimum.y) {
        frame.SetClientSize(std::max(client.x, minimum.x), std::max(client.y, minimum.y));
        wxRect r = frame.GetRect();  // the larger window still lies on the display
        frame.Move(std::max(0, std::min(r.x, display.x - r.width)), std::max(0, std::min(r.y, display.y - r.height)));
    }
    return presenter;
}

}  // namespace pv::ui::search
