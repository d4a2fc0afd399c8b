// The word pop-up of a reading panel: a click on a word of the page (or the pointer resting on
// it, by setting) shows beside it what the word is: for each definition its lemma, part of
// speech, construction and meaning. The pop-up never takes the keyboard from the page; Escape,
// any other key, or a click elsewhere closes it.
#pragma once

#include <filesystem>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <wx/event.h>
#include <wx/popupwin.h>
#include <wx/timer.h>

#include "core/dict/word_lookup.h"
#include "core/userdata/theme_palette.h"

class wxHtmlWindow;
class wxRichTextCtrl;

namespace pv::ui::read {

// The window's name, for finding it (tests).
inline constexpr const char* WORD_POPUP_NAME = "pothivan-word-popup";

// The pop-up's page: the definitions, the credit and the choice of click or hover.
std::string WordPopupHtml(const std::string& word, const std::vector<pv::dict::WordDefinition>& found,
                          const std::string& problem, bool hover, const ThemeColours& theme);

// The word under a position of a text: the run of Pali letters (Thai script or Roman, with
// quote marks joined to them) around `at`, as [begin, end); begin == end when none.
std::pair<long, long> WordAround(const std::u32string& text, long at);

class WordPopup : public wxPopupWindow {
public:
    // The pop-up keeps its open-on-click or on-hover setting in configDir.
    WordPopup(wxWindow* parent, std::filesystem::path configDir);
    // Shows the look-up of `word` with its top left at `screen` (moved to stay on the screen;
    // above the word when there is no room below: `lineHeight` is the word's line).
    // `within`: the screen area the pop-up keeps to (the page it is shown over), so that it covers
    // neither the window's toolbar nor its status bar; the display when empty.
    void ShowWord(const std::string& word, const wxPoint& screen, int lineHeight, const wxRect& within = {});
    void Close();
    // What the pop-up shows (tests).
    const std::string& Html() const { return html_; }

private:
    void Render();
    wxHtmlWindow* view_;
    std::filesystem::path configDir_;
    std::string word_, problem_, html_;
    std::vector<pv::dict::WordDefinition> found_;
};

// Binds the pop-up to a panel's body; lives as long as the body.
void AttachWordPopup(wxRichTextCtrl* body, const std::filesystem::path& configDir);

}  // namespace pv::ui::read
