// What the word look-up answers, as the word pop-up and the DPD tab of the Pali-English window
// show it, and the one look-up both use.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/dict/word_lookup.h"
#include "core/userdata/theme_palette.h"
#include "ui/dict/dict_texts.h"

namespace pv::ui::dict {

// The HTML body of a look-up's answer for a word: each definition, or why there is none.
std::string DefinitionsHtml(const std::string& word, const std::vector<pv::dict::WordDefinition>& found,
                            const std::string& problem, const ThemeColours& theme = ThemePalette(WHITE_THEME));

// The look-up the pop-ups and the DPD tab share, opened on first use (UI thread only).
pv::dict::WordLookup& SharedWordLookup();
// Replaces it (tests: a small database of their own).
void UseWordLookup(std::unique_ptr<pv::dict::WordLookup> lookup);

}  // namespace pv::ui::dict
