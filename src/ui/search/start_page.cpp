/*
 * Builds the start page as one HTML string and reads its links back. StartSearchLink and
 * StartReadLink write the hrefs that StartPageHtml puts in the page, and ParseStartLink turns a
 * clicked one back into keywords or a reading place, so the two directions must change together.
 * The example searches follow from the edition: ExampleScriptOf picks a script and ExampleSearches
 * gives its texts. The functions keep no state; theme, editions and places come in as arguments.
 */
#include "ui/search/start_page.h"

#include <algorithm>
#include <charconv>

#include "core/search/highlighter.h"
#include "core/utils/thai_text.h"
#include "ui/search/search_texts.h"
#include "ui/widgets/widgets_texts.h"

namespace pv::ui::search {

namespace {
// The two prefixes must stay distinct from each other and from the "p:" of result links, as the
// prefix alone decides how a link is read.
constexpr std::string_view SEARCH_PREFIX = "start-search:";
constexpr std::string_view READ_PREFIX = "start-read:";

std::optional<int> PositiveNumber(std::string_view text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: "12" gives 12, while "", "12a", "0", "-3" and a number
    // too big for an int give nothing.
    if (ec != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
    return value;
}

std::string Escape(const std::string& text) { return pv::search::EscapeHtml(text); }

std::string Heading(const ThemeColours& theme, const char* text) {
    return "<p><font size=\"4\" color=\"" + theme.caption + "\"><b>" + Escape(text) + "</b></font></p>";
}

std::string Link(const std::string& href, const std::string& text, const ThemeColours& theme) {
    // Both href and text are escaped here, so callers pass them raw; escaping them beforehand
    // would show the entities to the reader.
    return "<a href=\"" + Escape(href) + "\"><font color=\"" + theme.current + "\">" + Escape(text) + "</font></a>";
}

// The result pages' secondary colour, made legible: the light themes' grey is too pale for text
// that tells a newcomer what to do.
std::string Muted(const ThemeColours& theme, const std::string& text) {
    // Unlike Link and Heading, this puts the text in as it stands, so callers escape it first.
    return "<font color=\"" + LegibleOn(theme.muted, theme.background) + "\">" + text + "</font>";
}
}  // namespace

ExampleScript ExampleScriptOf(const pv::search::EditionHoldings& edition) {
    if (edition.romanScript) return ExampleScript::RomanPali;
    if (edition.english) return ExampleScript::English;
    return edition.paliText || edition.standIn ? ExampleScript::ThaiScriptPali : ExampleScript::Thai;
}

std::vector<std::string> ExampleSearches(ExampleScript script) {
    switch (script) {
    case ExampleScript::RomanPali:
        return {std::begin(ROMAN_PALI_EXAMPLES), std::end(ROMAN_PALI_EXAMPLES)};
    case ExampleScript::ThaiScriptPali:
        return {std::begin(THAI_SCRIPT_PALI_EXAMPLES), std::end(THAI_SCRIPT_PALI_EXAMPLES)};
    case ExampleScript::English:
        return {std::begin(ENGLISH_EXAMPLES), std::end(ENGLISH_EXAMPLES)};
    case ExampleScript::Thai:
        // Thai shares the return after the switch, which also gives every path a value.
        break;
    }
    return {std::begin(THAI_EXAMPLES), std::end(THAI_EXAMPLES)};
}

std::string StartSearchLink(const std::string& keywords) { return std::string(SEARCH_PREFIX) + keywords; }

std::string StartReadLink(const OpenReadingTab& place) {
    // Code "abc", volume 3, page 120 gives "start-read:abc_3_120".
    return std::string(READ_PREFIX) + place.code + "_" + std::to_string(place.volume) + "_" +
           std::to_string(place.page);
}

std::optional<StartLink> ParseStartLink(const std::string& link) {
    const std::string_view text = link;
    if (text.starts_with(SEARCH_PREFIX)) {
        std::string keywords(text.substr(SEARCH_PREFIX.size()));
        // Empty keywords or spaces alone are no search.
        if (keywords.find_first_not_of(' ') == std::string::npos) return std::nullopt;
        return StartLink{.keywords = keywords, .place = std::nullopt};
    }
    if (!text.starts_with(READ_PREFIX)) return std::nullopt;
    const std::string_view fields = text.substr(READ_PREFIX.size());
    // The fields are split from the right, so the code may hold underscores itself: "a_b_3_120"
    // gives code "a_b", volume 3, page 120.
    const auto second = fields.rfind('_');
    // A separator at position 0 leaves no room for code and volume, and second - 1 below would
    // wrap around to the largest value.
    if (second == std::string_view::npos || second == 0) return std::nullopt;
    const auto first = fields.rfind('_', second - 1);
    if (first == std::string_view::npos || first == 0) return std::nullopt;
    auto volume = PositiveNumber(fields.substr(first + 1, second - first - 1));
    auto page = PositiveNumber(fields.substr(second + 1));
    if (!volume || !page) return std::nullopt;
    return StartLink{.keywords = std::nullopt,
                     .place = OpenReadingTab{std::string(fields.substr(0, first)), *volume, *page}};
}

std::string StartPageHtml(const ThemeColours& theme, const std::vector<pv::search::EditionHoldings>& editions,
                          const std::vector<OpenReadingTab>& places, ExampleScript script) {
    std::string html = "<html>" + BodyTag(theme) + "<font size=\"5\" color=\"" + theme.title + "\"><b>" +
                       Escape(START_TITLE) + "</b></font>";

    html += Heading(theme, START_EXAMPLES_HEADING) + "<ul>";
    const std::vector<std::string> examples = ExampleSearches(script);
    const char* explanations[] = {EXAMPLE_ONE_WORD, EXAMPLE_ALL_WORDS, EXAMPLE_EITHER_WORD};
    // Explanations pair with examples by position, so each script's list must keep the order one
    // word, both words, either word. The remainder keeps the index within the array if a list
    // grows longer.
    for (std::size_t i = 0; i < examples.size(); ++i)
        html += "<li><b>" + Link(StartSearchLink(examples[i]), examples[i], theme) + "</b> " +
                Muted(theme, Escape(explanations[i % std::size(explanations)])) + "</li>";
    html += "</ul>";

    html += Heading(theme, START_HOW_HEADING) + "<p>" + Escape(START_HOW_TEXT) + "</p>";

    html += Heading(theme, START_PLACES_HEADING);
    std::vector<OpenReadingTab> listed;
    for (const auto& place : places) {
        // The limit counts places accepted, not places looked at, so repeats and places of absent
        // editions use up none of it. The order given is kept.
        if (listed.size() == MAX_START_PLACES) break;
        if (std::find(listed.begin(), listed.end(), place) != listed.end()) continue;
        if (std::none_of(editions.begin(), editions.end(), [&](const auto& e) { return e.code == place.code; }))
            continue;  // its edition is not in this data set: nothing to open
        listed.push_back(place);
    }
    if (listed.empty()) {
        html += "<p>" + Muted(theme, Escape(START_NO_PLACES)) + "</p>";
    } else {
        html += "<ul>";
        for (const auto& place : listed) {
            auto edition =
                std::find_if(editions.begin(), editions.end(), [&](const auto& e) { return e.code == place.code; });
            // The search for the edition cannot come back empty, because only places with a known
            // edition entered the list. The text stays unescaped, as Link does that.
            const std::string text = edition->name + " " + START_VOLUME + " " + ArabicToThai(place.volume) + " " +
                                     START_PAGE + " " + ArabicToThai(place.page);
            html += "<li>" + Link(StartReadLink(place), text, theme) + "</li>";
        }
        html += "</ul>";
    }

    html += Heading(theme, START_EDITIONS_HEADING) + "<ul>";
    bool standIns = false;
    for (const auto& e : editions) {
        const bool pali = e.paliText || e.standIn;
        html += "<li><b>" + Escape(e.name) + (e.standIn ? Escape(STAND_IN_MARK) : "") +
                "</b>: " + ArabicToThai(e.volumes) + " " + Escape(START_VOLUMES_UNIT) + ", " +
                Escape(e.romanScript ? SCRIPT_ROMAN : SCRIPT_THAI) + ", " +
                Escape(pali ? LANGUAGE_PALI : LANGUAGE_THAI);
        if (e.standIn) html += " " + Muted(theme, "(" + Escape(STAND_IN_NOTE) + ")");
        html += "</li>";
        standIns = standIns || e.standIn;
    }
    html += "</ul>";
    // The note explaining the mark appears once below the list, however many editions carry it.
    if (standIns) html += "<p>" + Muted(theme, Escape(STAND_IN_TIP)) + "</p>";
    return html + "</body></html>";
}

}  // namespace pv::ui::search
