// The tool panel above the results.
#include "ui/search/view.h"

#include <wx/fontdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/i18n.h"
#include "core/dict/dictionary.h"
#include "core/userdata/appearance_store.h"
#include "core/utils/thai_text.h"
#include "ui/search/presenter.h"
#include "ui/search/search_texts.h"
#include "ui/search/view_helpers.h"
#include "ui/texts.h"
#include "ui/widgets/appearance.h"
#include "ui/widgets/focus_mark.h"
#include "ui/widgets/images.h"
#include "ui/widgets/stand_in_marks.h"

namespace pv::ui::search {

using namespace detail;

// SearchToolPanel ----------------------------------------------------------------------------

SearchToolPanel::SearchToolPanel(wxWindow* parent, const wxFont& font, const UserDataPaths& user) : wxPanel(parent) {
    SearchCtrl = new MySearchCtrl(this, user.searchLog);
    wxFont boxFont = font.IsOk() ? font : DefaultFont();
    boxFont.SetPointSize(16);
    SearchCtrl->SetFont(
        boxFont.IsOk() ? boxFont
                       : wxFont(16, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Tahoma"));
    BuddhawajOnly = new wxCheckBox(this, wxID_ANY, U(BUDDHAWAJ_ONLY));
    EnableBuddhawaj(false);
    // Editions whose translation this data set holds only as a stand-in are marked, and the
    // choice's tool tip says what the mark means.
    bool standIns = false;
    wxArrayString langs;
    for (const auto& name : MarkStandIns(
             Cat().VISIBLE_LANGS, [](int position) { return Cat().CodeOfLangPosition(position); }, &standIns))
        langs.Add(U(name));
    auto* langBox = new wxStaticBoxSizer(wxVERTICAL, this, U(CHOOSE_LABEL));
    LanguagesComboBox = new wxComboBox(langBox->GetStaticBox(), wxID_ANY, langs[0], wxDefaultPosition, wxDefaultSize,
                                       langs, wxCB_READONLY);
    LanguagesComboBox->SetSelection(0);
    if (standIns) LanguagesComboBox->SetToolTip(U(STAND_IN_TIP));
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
    // The box's frame is drawn inside the box's edge, where its first and last buttons would lie.
    special->AddSpacer(4);
    for (const auto& letter : RomanLetters()) {
        auto* button = new wxBitmapButton(special->GetStaticBox(), wxID_ANY, LetterImage(letter, 16, *wxBLACK),
                                          wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT | wxBORDER_NONE);
        MarkFocus(button);
        button->SetToolTip(U(INSERT_LETTER_TIP + letter));
        button->Hide();
        RomanButtons.push_back(button);
        special->Add(button, 0, wxALIGN_CENTER_VERTICAL);
    }
    special->AddSpacer(4);
    special_ = special;
    // The box is as wide as its title: the three small buttons alone would clip it.
    special->SetMinSize(wxSize(special->GetStaticBox()->GetTextExtent(T("Special characters")).x + 24, -1));
    FontsButton = ImageButton(this, FONTS_IMAGE, 40, "Change font");
    BackwardButton = PageTurnButton(this, LEFT_IMAGE);
    ForwardButton = PageTurnButton(this, RIGHT_IMAGE);
    BackwardButton->Disable();
    ForwardButton->Disable();
    BackwardButton->SetToolTip(U(PREVIOUS_RESULTS_TIP));
    ForwardButton->SetToolTip(U(NEXT_RESULTS_TIP));
    ImportButton = ImageButton(this, IMPORT_IMAGE, 32, "Import data");
    ExportButton = ImageButton(this, EXPORT_IMAGE, 32, "Export data");
    AccountButton = ImageButton(this, ACCOUNT_IMAGE, 32, ACCOUNT_TIP, false);
    SettingButton = ImageButton(this, SETTING_IMAGE, 32, DATA_FOLDER_TIP, false);
    ReadButton = ImageButton(this, READ_IMAGE, 32);
    AboutButton = ImageButton(this, ABOUT_IMAGE, 32, "About Pothivan");
    CheckBox = new wxCheckBox(this, wxID_ANY, U(NEW_WINDOW_EACH_TIME));
    StarButton = ImageButton(this, STAR_IMAGE, 32, BOOKMARKS_TIP, false);
    NotesButton = ImageButton(this, NOTES_IMAGE, 32, FIND_NOTES_TITLE, false);
    PaliDictButton = ImageButton(this, PALI_DICT_IMAGE, 32, PALI_THAI_DICT_TIP, false);
    ThaiDictButton = ImageButton(this, THAI_DICT_IMAGE, 32, THAI_DICT_NAME, false);
    // The tip names what the installed word list holds, as its window's title does (read when
    // the pointer first comes over the button, not at start).
    ThaiDictButton->Bind(wxEVT_ENTER_WINDOW, [this, named = false](wxMouseEvent& e) mutable {
        e.Skip();
        if (named) return;
        named = true;
        if (auto title = pv::dict::Dictionary::OpenInstalled(pv::dict::Kind::Thai)->Title(); title && !title->empty())
            ThaiDictButton->SetToolTip(U(*title));
    });
    EnglishDictButton = ImageButton(this, ENGLISH_DICT_IMAGE, 32, PALI_ENGLISH_DICT_TIP, false);
    SearchAndCompareButton = ImageButton(this, SEARCH_AND_COMPARE_IMAGE, 32, SEARCH_AND_COMPARE_TITLE, false);
    auto* themeBox = new wxStaticBoxSizer(wxVERTICAL, this, U(BACKGROUND_LABEL));
    wxArrayString themes;
    themes.Add(U(THEME_WHITE));
    themes.Add(U(THEME_LIGHT_BROWN));
    ThemeComboBox = new wxComboBox(themeBox->GetStaticBox(), wxID_ANY, themes[0], wxDefaultPosition, wxDefaultSize,
                                   themes, wxCB_READONLY);
    ThemeComboBox->SetSelection(LoadTheme(user.configDir, SEARCH) == 1 ? 1 : 0);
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

const std::vector<std::string>& SearchToolPanel::RomanLetters() {
    static const std::vector<std::string> LETTERS = {"ā", "ī", "ū", "ṅ", "ñ", "ṭ", "ḍ", "ṇ", "ḷ", "ṃ"};
    return LETTERS;
}

void SearchToolPanel::ShowRomanLetters(bool roman) {
    if (roman == showsRoman_) return;
    showsRoman_ = roman;
    for (wxWindow* b : {static_cast<wxWindow*>(NikhahitButton), static_cast<wxWindow*>(ThothanButton),
                        static_cast<wxWindow*>(YoyingButton)})
        b->Show(!roman);
    for (wxButton* b : RomanButtons) b->Show(roman);
    Layout();
    if (GetParent()) GetParent()->Layout();
}

void SearchToolPanel::EnableBuddhawaj(bool enable) {
    // Disabled, the box shows no tick (what it shows holds for the search that will run); its
    // tick comes back with the next edition that has the option.
    if (!enable && BuddhawajOnly->IsEnabled()) {
        buddhawajTick_ = BuddhawajOnly->GetValue();
        BuddhawajOnly->SetValue(false);
    } else if (enable && !BuddhawajOnly->IsEnabled()) {
        BuddhawajOnly->SetValue(buddhawajTick_);
    }
    BuddhawajOnly->Enable(enable);
    BuddhawajOnly->SetToolTip(U(enable ? BUDDHAWAJ_ONLY_TIP : BUDDHAWAJ_UNAVAILABLE_TIP));
    BuddhawajOnly->SetForegroundColour(enable ? wxNullColour : wxColour(150, 150, 150));
}

}  // namespace pv::ui::search
