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
    searchCtrl = new MySearchCtrl(this, user.searchLog);
    // Two fallbacks: an unusable font gives way to the default one, and if that is unusable too,
    // Tahoma is asked for by name.
    wxFont boxFont = font.IsOk() ? font : DefaultFont();
    boxFont.SetPointSize(16);
    searchCtrl->SetFont(
        boxFont.IsOk() ? boxFont
                       : wxFont(16, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Tahoma"));
    buddhawajOnly = new wxCheckBox(this, wxID_ANY, U(BUDDHAWAJ_ONLY));
    // The box starts disabled until an edition with the option is chosen. It must exist before
    // this call, which reads its state; being new and unticked, it leaves no tick to bring back
    // later.
    EnableBuddhawaj(false);
    looseMatch = new wxCheckBox(this, wxID_ANY, U(LOOSE_MATCH));
    looseMatch->SetToolTip(U(LOOSE_MATCH_TIP));
    // Editions whose translation this data set holds only as a stand-in are marked, and the
    // choice's tool tip says what the mark means.
    bool standIns = false;
    wxArrayString langs;
    // Names are marked by their position in visibleLangs, and that position is also the row in the
    // choice. The two orders must stay the same, or marks and codes would belong to other
    // editions.
    for (const auto& name : MarkStandIns(
             Cat().visibleLangs, [](int position) { return Cat().CodeOfLangPosition(position); }, &standIns))
        langs.Add(U(name));
    auto* langBox = new wxStaticBoxSizer(wxVERTICAL, this, U(CHOOSE_LABEL));
    // Taking langs[0] needs at least one visible edition. The control's parent is the static box,
    // as wxWidgets advises for windows laid out inside one.
    languagesComboBox = new wxComboBox(langBox->GetStaticBox(), wxID_ANY, langs[0], wxDefaultPosition, wxDefaultSize,
                                       langs, wxCB_READONLY);
    languagesComboBox->SetSelection(0);
    if (standIns) languagesComboBox->SetToolTip(U(STAND_IN_TIP));
    langBox->Add(languagesComboBox, 1, wxEXPAND);
    wxString volumeChoices[] = {T("All"), T("Custom")};
    volumesRadio = new wxRadioBox(this, wxID_ANY, T("Choose volumes"), wxDefaultPosition, wxDefaultSize, 2,
                                  volumeChoices, 2, wxRA_SPECIFY_COLS);
    searchButton = new wxButton(this, wxID_ANY, T("Search"), wxDefaultPosition, wxSize(65, 35));
    searchButton->SetBitmap(Image(SEARCH_IMAGE, 16));

    auto* special = new wxStaticBoxSizer(wxHORIZONTAL, this, T("Special characters"));
    nikhahitButton = ImageButton(special->GetStaticBox(), NIKHAHIT_IMAGE, 16);
    thothanButton = ImageButton(special->GetStaticBox(), THOTHAN_IMAGE, 16);
    yoyingButton = ImageButton(special->GetStaticBox(), YOYING_IMAGE, 16);
    for (wxBitmapButton* b : {nikhahitButton, thothanButton, yoyingButton}) {
        MarkGlyphButton(b);
        special->Add(b, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 2);
    }
    // The box's frame is drawn inside the box's edge, where its first and last buttons would lie.
    special->AddSpacer(4);
    // One button for each letter, in the order of RomanLetters(), so the same index finds a letter
    // there and its button in romanButtons. They share the box with the three buttons above, and
    // ShowRomanLetters shows one set or the other.
    for (const auto& letter : RomanLetters()) {
        auto* button = new wxBitmapButton(special->GetStaticBox(), wxID_ANY, LetterImage(letter, 16, *wxBLACK),
                                          wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT | wxBORDER_NONE);
        MarkFocus(button);
        MarkGlyphButton(button);
        button->SetToolTip(U(INSERT_LETTER_TIP + letter));
        // Hidden from the start, so the box opens with the three buttons above and the sizer keeps
        // no room for these.
        button->Hide();
        romanButtons.push_back(button);
        special->Add(button, 0, wxALIGN_CENTER_VERTICAL);
    }
    special->AddSpacer(4);
    special_ = special;
    // The box is as wide as its title: the three small buttons alone would clip it.
    special->SetMinSize(wxSize(special->GetStaticBox()->GetTextExtent(T("Special characters")).x + 24, -1));
    fontsButton = ImageButton(this, FONTS_IMAGE, 40, "Change font");
    MarkGlyphButton(fontsButton);
    backwardButton = PageTurnButton(this, LEFT_IMAGE);
    forwardButton = PageTurnButton(this, RIGHT_IMAGE);
    // There is no other result page to turn to before a search has run.
    backwardButton->Disable();
    forwardButton->Disable();
    backwardButton->SetToolTip(U(PREVIOUS_RESULTS_TIP));
    forwardButton->SetToolTip(U(NEXT_RESULTS_TIP));
    importButton = ImageButton(this, IMPORT_IMAGE, 32, "Import data");
    exportButton = ImageButton(this, EXPORT_IMAGE, 32, "Export data");
    accountButton = ImageButton(this, ACCOUNT_IMAGE, 32, ACCOUNT_TIP, false);
    settingButton = ImageButton(this, SETTING_IMAGE, 32, DATA_FOLDER_TIP, false);
    readButton = ImageButton(this, READ_IMAGE, 32);
    aboutButton = ImageButton(this, ABOUT_IMAGE, 32, "About Pothivan");
    checkBox = new wxCheckBox(this, wxID_ANY, U(NEW_WINDOW_EACH_TIME));
    starButton = ImageButton(this, STAR_IMAGE, 32, BOOKMARKS_TIP, false);
    notesButton = ImageButton(this, NOTES_IMAGE, 32, FIND_NOTES_TITLE, false);
    paliDictButton = ImageButton(this, PALI_DICT_IMAGE, 32, PALI_THAI_DICT_TIP, false);
    thaiDictButton = ImageButton(this, THAI_DICT_IMAGE, 32, THAI_DICT_NAME, false);
    // The tip names what the installed word list holds, as its window's title does (read when
    // the pointer first comes over the button, not at start).
    thaiDictButton->Bind(wxEVT_ENTER_WINDOW, [this, named = false](wxMouseEvent& e) mutable {
        // Skipping lets the button still do its own drawing when the pointer comes over it.
        e.Skip();
        if (named) return;
        // Set before the dictionary is opened, so it is opened at most once here, even when it has
        // no title. In that case the button keeps the tip it was made with.
        named = true;
        if (auto title = pv::dict::Dictionary::OpenInstalled(pv::dict::Kind::Thai)->Title(); title && !title->empty())
            thaiDictButton->SetToolTip(U(*title));
    });
    englishDictButton = ImageButton(this, ENGLISH_DICT_IMAGE, 32, PALI_ENGLISH_DICT_TIP, false);
    searchAndCompareButton = ImageButton(this, SEARCH_AND_COMPARE_IMAGE, 32, SEARCH_AND_COMPARE_TITLE, false);
    auto* themeBox = new wxStaticBoxSizer(wxVERTICAL, this, U(BACKGROUND_LABEL));
    wxArrayString themes;
    // The row number is used as the theme number when the saved theme is selected below, so the
    // rows must stay in the order of the theme constants.
    themes.Add(U(THEME_WHITE));
    themes.Add(U(THEME_LIGHT_BROWN));
    themes.Add(U(THEME_DARK));
    themes.Add(U(THEME_DESKTOP));
    themeComboBox = new wxComboBox(themeBox->GetStaticBox(), wxID_ANY, themes[0], wxDefaultPosition, wxDefaultSize,
                                   themes, wxCB_READONLY);
    const int theme = LoadTheme(user.configDir, SEARCH);
    // A saved number outside the list, such as -1 or 4 with these four rows, falls back to the
    // white theme.
    themeComboBox->SetSelection(theme >= 0 && theme < int(themes.size()) ? theme : WHITE_THEME);
    themeBox->Add(themeComboBox, 1, wxEXPAND);

    auto* upper = new wxBoxSizer(wxHORIZONTAL);
#ifdef __WXOSX__
    // On macOS the box is hidden and left out of the row. Its buttons are still created, so the
    // members pointing to them are valid on every platform.
    special->GetStaticBox()->Hide();
#else
    upper->Add(special, 0, wxALIGN_CENTER_VERTICAL);
#endif
    upper->Add(fontsButton, 0, wxALIGN_CENTER_VERTICAL);
    upper->AddSpacer(5);
    // The only item of this row with a proportion: it takes up all the width the others leave, and
    // gives way first when the window narrows.
    upper->Add(searchCtrl, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 3);
    upper->Add(buddhawajOnly, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    upper->Add(looseMatch, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    upper->Add(searchButton, 0, wxALIGN_CENTER_VERTICAL);
    upper->Add(volumesRadio, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
    upper->Add(aboutButton, 0, wxALIGN_CENTER_VERTICAL);

    auto* lower = new wxBoxSizer(wxHORIZONTAL);
    // The picture buttons differ in height from the boxes beside them, so they are lined up along
    // the bottom edge of the row.
    auto bottom = [&](wxWindow* w) { lower->Add(w, 0, wxALIGN_BOTTOM); };
    lower->Add(langBox, 0, wxEXPAND);
    lower->AddSpacer(5);
    lower->Add(readButton, 0, wxALIGN_BOTTOM);
    lower->AddSpacer(5);
    lower->Add(checkBox, 0, wxALIGN_CENTER_VERTICAL);
    lower->AddSpacer(10);
    bottom(backwardButton);
    bottom(forwardButton);
    lower->AddSpacer(10);
    bottom(starButton);
    bottom(notesButton);
    lower->AddSpacer(10);
    bottom(exportButton);
    bottom(importButton);
    bottom(accountButton);
    bottom(settingButton);
    lower->AddSpacer(10);
    bottom(paliDictButton);
    bottom(thaiDictButton);
    bottom(englishDictButton);
    lower->AddSpacer(10);
    bottom(searchAndCompareButton);
    lower->AddSpacer(10);
    lower->Add(themeBox, 0, wxEXPAND);

    auto* rows = new wxBoxSizer(wxVERTICAL);
    // Height beyond what the rows need goes to the upper one; the lower row keeps its own.
    rows->Add(upper, 1, wxEXPAND);
    rows->Add(lower, 0, wxEXPAND);
    // From here the panel owns the sizers nested in rows and lays them out whenever its size
    // changes.
    SetSizer(rows);
}

const std::vector<std::string>& SearchToolPanel::RomanLetters() {
    // Built on the first call and kept until the program ends, so the reference returned stays
    // valid. A letter added here gets its button and tool tip from the constructor's loop.
    static const std::vector<std::string> LETTERS = {"ā", "ī", "ū", "ṅ", "ñ", "ṭ", "ḍ", "ṇ", "ḷ", "ṃ"};
    return LETTERS;
}

void SearchToolPanel::ShowRomanLetters(bool roman) {
    // Choosing another edition of the same script changes nothing, and returning here spares a new
    // layout and its flicker.
    if (roman == showsRoman_) return;
    showsRoman_ = roman;
    for (wxWindow* b : {static_cast<wxWindow*>(nikhahitButton), static_cast<wxWindow*>(thothanButton),
                        static_cast<wxWindow*>(yoyingButton)})
        b->Show(!roman);
    for (wxButton* b : romanButtons) b->Show(roman);
    // Showing and hiding does not move the neighbours by itself. The panel is laid out first, then
    // its parent, because the width or height the panel needs may have changed with the buttons.
    Layout();
    if (GetParent()) GetParent()->Layout();
}

void SearchToolPanel::EnableBuddhawaj(bool enable) {
    // Disabled, the box shows no tick (what it shows holds for the search that will run); its
    // tick comes back with the next edition that has the option.
    if (!enable && buddhawajOnly->IsEnabled()) {
        // The tick is saved only on the step from enabled to disabled. With the box ticked, a
        // first call with false stores true and clears the box; a second call with false skips
        // this branch, where it would otherwise store the cleared value and lose the tick.
        buddhawajTick_ = buddhawajOnly->GetValue();
        buddhawajOnly->SetValue(false);
    } else if (enable && !buddhawajOnly->IsEnabled()) {
        // Likewise only on the step from disabled to enabled: a call with true while the box is
        // already enabled leaves the user's present tick alone. SetValue sends no checkbox event,
        // so no handler takes this for a click.
        buddhawajOnly->SetValue(buddhawajTick_);
    }
    // Done after the branches above, since both ask IsEnabled for the state before this call.
    buddhawajOnly->Enable(enable);
    buddhawajOnly->SetToolTip(U(enable ? BUDDHAWAJ_ONLY_TIP : BUDDHAWAJ_UNAVAILABLE_TIP));
}

}  // namespace pv::ui::search
