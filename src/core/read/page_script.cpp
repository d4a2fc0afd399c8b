/*
 * Converts Pali page text between Thai and Roman letters and moves the ranges drawn over the text
 * along with it. The ScriptMap filled while the content is converted carries the offsets: ToResult
 * leads from the stored text to the shown text, ToSource leads back. ShowPageInScript therefore
 * converts the content first, since the formatter, hits, item marks and marks are then moved
 * through that map.
 */
#include "core/read/page_script.h"

#include <algorithm>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/editions.h"
#include "core/read/page_markup.h"
#include "core/utils/utf8.h"

namespace pv::read {

std::optional<Script> PaliScriptOf(std::string_view code) {
    const Edition* edition = FindEdition(code);
    // A translation that this data set holds in the Pali of its passages reads as that Pali.
    if (!edition || !HoldsPali(*edition)) return std::nullopt;
    return edition->romanScript ? Script::Roman : Script::Thai;
}

std::optional<Script> ParseScript(std::string_view name) {
    if (name == "thai") return Script::Thai;
    if (name == "roman") return Script::Roman;
    return std::nullopt;
}

std::string InScript(std::string_view text, Script from, Script to, ScriptMap* map) {
    if (from != to) return to == Script::Roman ? ThaiToRoman(text, map) : RomanToThai(text, map);
    // A caller uses the map without asking whether the scripts differed, so equal scripts still
    // fill one that changes nothing: a text of 3 characters gets the units 0-0, 1-1 and 2-2 and is
    // finished at 3, 3. The length is counted in code points, not UTF-8 bytes, because page
    // offsets are.
    if (map) {
        // Every letter stays where it is.
        const int length = int(ToU32(text).size());
        *map = ScriptMap();
        for (int i = 0; i < length; ++i) map->AddUnit(i, i);
        map->Finish(length, length);
    }
    return std::string(text);
}

std::string MapFormatter(const std::string& formatter, const ScriptMap& map) {
    std::string out;
    for (const auto& token : ParseFormatter(formatter)) {
        auto [start, end] = map.ToResult(token.start, token.end);
        if (!out.empty()) out += ' ';
        out += token.tag + "|" + std::to_string(start) + "|" + std::to_string(end);
    }
    return out;
}

namespace {
// The steps are taken by value, so the caller's list keeps its own offsets.
annotations::MarkSteps MapMarks(annotations::MarkSteps steps, const ScriptMap& map, bool toShown) {
    for (auto& step : steps)
        std::tie(step.start, step.end) =
            toShown ? map.ToResult(step.start, step.end) : map.ToSource(step.start, step.end);
    return steps;
}
}  // namespace

annotations::MarkSteps MarksToShown(const annotations::MarkSteps& steps, const ScriptMap& map) {
    return MapMarks(steps, map, true);
}

annotations::MarkSteps MarksToStored(const annotations::MarkSteps& steps, const ScriptMap& map) {
    return MapMarks(steps, map, false);
}

ScriptMap ShowPageInScript(AssembledPage& page, Script from, Script to) {
    ScriptMap map;
    page.content = InScript(page.content, from, to, &map);
    // Converted without a map, because the map must go on describing the content alone.
    page.unit = InScript(page.unit, from, to);
    // A Roman-script edition's title and book are Pali ("Vinayapiṭake", "pārājikapāḷi"); a
    // Thai-script edition's hold Thai words too, which the converter would garble.
    if (from == Script::Roman) {
        page.title = InScript(page.title, from, to);
        page.subtitle = InScript(page.subtitle, from, to);
    }
    page.formatter = MapFormatter(page.formatter, map);
    for (auto& hit : page.hits) {
        // The map works on a start and an end, while a hit keeps a length: a hit at 10 of length 4
        // goes in as 10 and 14, and if 12 and 17 come back its length becomes 5.
        auto [start, end] = map.ToResult(hit.start, hit.start + hit.length);
        hit.start = start;
        hit.length = end - start;
    }
    for (auto& mark : page.itemMarks) mark = map.ToResult(mark.first, mark.second);
    page.marks = MarksToShown(page.marks, map);
    return map;
}

}  // namespace pv::read
