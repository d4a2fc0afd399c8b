// The dictionary windows: a search box, the list of head words that begin with its text and the
// entry of the chosen word. `DictWindow` holds what the three share; `PaliDictWindow`,
// `ThaiDictWindow` and `EnglishDictWindow` set their fonts and extra controls. The look-ups
// themselves are the core's (dict/dictionary.h).
#pragma once

#include <filesystem>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <wx/bmpbuttn.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>

#include "core/dict/dictionary.h"
#include "core/userdata/theme_palette.h"
#include "ui/dict/dict_texts.h"
#include "ui/dict/dict_windows.h"

namespace pv::ui::dict {

class DpdTab;

class DictWindow : public wxFrame, public DictWindowRole {
public:
    static constexpr const char* FONT_FACE = "TF Chiangsaen";

    ~DictWindow() override;

    // DictWindowRole.
    void SetWindowTitle(const std::string& title) override;
    void SetInput(const std::string& text) override;
    std::string Input() const override;
    void ShowAndRaise() override;
    void CloseWindow() override;

    // Replaces the entry text.
    void SetContent(const std::string& text);
    std::string Content() const;
    // The listed head words, in list order.
    const std::vector<pv::dict::HeadWord>& Words() const { return words_; }
    pv::dict::Dictionary& Dictionary() const { return *dictionary_; }

    // The chooser of the font button; tests answer it (none: cancelled).
    std::function<std::optional<wxFont>(const wxFont& initial)> answerFont;

    wxTextCtrl* searchBox = nullptr;
    wxBitmapButton* fontsButton = nullptr;
    wxListCtrl* wordList = nullptr;
    wxRichTextCtrl* contentBox = nullptr;
    wxSplitterWindow* splitter = nullptr;

protected:
    DictWindow(wxWindow* parent, std::unique_ptr<pv::dict::Dictionary> dictionary, std::function<void()> gone);
    // Builds the controls and binds them; called once the subclass exists.
    void Setup();

    // The look-up on typing: lists the head words that begin with the search box's text.
    virtual void OnTextEntered();
    // Extra controls under the search row (none here).
    virtual void SetupAdditionalToolbar(wxBoxSizer* sizer);
    virtual void SetupFont() = 0;
    // A listed word chosen: its entry is shown.
    virtual void OnSelectWord(long line);
    // Selects the first listed word and shows its entry (nothing when the list is empty).
    void ShowFirstEntry();
    void OnDoubleClick();
    void OnFontsButtonClicked();

    // The search box font of the Pali–Thai and Thai windows: FONT_FACE, else the shipped Thai face,
    // at 22 points; else a 20-point default font and the install message. The entry box and the
    // word list get the saved dictionary font.
    void SetupThaiFonts();

private:
    friend DictWindowRole* CreateDictWindow(wxWindow*, Kind, std::function<void()>, std::filesystem::path,
                                            ThemeColours);
    void Forget();

    std::unique_ptr<pv::dict::Dictionary> dictionary_;
    std::function<void()> gone_;
    std::filesystem::path fontFile_;  // the user's dictionary font
    ThemeColours theme_;              // of the window that opened it
    std::vector<pv::dict::HeadWord> words_;
    long chosen_ = -1;
};

class PaliDictWindow : public DictWindow {
public:
    PaliDictWindow(wxWindow* parent, std::function<void()> gone);

protected:
    void SetupFont() override { SetupThaiFonts(); }
};

class ThaiDictWindow : public DictWindow {
public:
    ThaiDictWindow(wxWindow* parent, std::function<void()> gone);

protected:
    void SetupFont() override { SetupThaiFonts(); }
};

class EnglishDictWindow : public DictWindow {
public:
    static constexpr const char* LETTERS = "āīūṅṃñṭḍṇḷ";
    EnglishDictWindow(wxWindow* parent, std::function<void()> gone);
    // The letter buttons, in the order of LETTERS.
    std::vector<wxButton*> letterButtons;
    // The "DPD" tab beside the entry: what the word look-up says of the search text
    // (dict/dpd_tab.h).
    DpdTab* dpd = nullptr;

protected:
    void SetupAdditionalToolbar(wxBoxSizer* sizer) override;
    void SetupFont() override;
    void OnTextEntered() override;
};

// A dictionary window of the kind, set up, with `parent` (the presenter's view) as parent; `gone`
// is called once when it closes or is destroyed. Its font is kept in fontFile; it wears `theme`
// (the opening window's).
DictWindowRole* CreateDictWindow(wxWindow* parent, Kind kind, std::function<void()> gone,
                                 std::filesystem::path fontFile, ThemeColours theme = ThemePalette(WHITE_THEME));

}  // namespace pv::ui::dict
