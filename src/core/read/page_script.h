// A Pali page shown in the other script: the page's text through the one converter, with every
// place drawn over it (formatting, keyword hits, item marks, the user's marks) moved to the same
// letters of the converted text. What is stored stays in the edition's own script: places made on
// the shown text go back through the same map.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/annotations/marks.h"
#include "core/read/page_assembly.h"
#include "core/utils/pali_script.h"

namespace pv::read {

enum class Script { Thai, Roman };

// The script an edition's pages are written in; none for an edition whose text is not Pali (a
// translation, or a code without an edition), which has no other script to show. A translation
// the data set holds as a stand-in (its passages' Pali in Thai script) is Thai-script Pali.
std::optional<Script> PaliScriptOf(std::string_view code);
inline Script OtherScript(Script script) { return script == Script::Thai ? Script::Roman : Script::Thai; }
// "thai" or "roman"; none for another name.
std::optional<Script> ParseScript(std::string_view name);

// A Pali text in `to`, written in `from` (the same text when they are the same).
std::string InScript(std::string_view text, Script from, Script to, ScriptMap* map = nullptr);

// A formatter string with each token's range moved through `map`.
std::string MapFormatter(const std::string& formatter, const ScriptMap& map);

// Mark steps moved through the map: to the shown text, or back to the stored one.
annotations::MarkSteps MarksToShown(const annotations::MarkSteps& steps, const ScriptMap& map);
annotations::MarkSteps MarksToStored(const annotations::MarkSteps& steps, const ScriptMap& map);

// The page as shown in `to` (the page of an edition written in `from`): its text, formatting,
// hits, item marks and marks moved to the converted text, and the name of its sutta converted too.
// Titles stay as the edition names them.
// Returns the map of the page text.
ScriptMap ShowPageInScript(AssembledPage& page, Script from, Script to);

}  // namespace pv::read
