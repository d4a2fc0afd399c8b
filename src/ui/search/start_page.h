// The page the results area shows before any search: example searches that run when clicked, how
// to search, the reading places open when the program last closed (each opens when clicked),
// and the editions of the data set with what each holds. Plain HTML of the theme's colours; its
// links are read back by ParseStartLink.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/search/edition_holdings.h"
#include "core/userdata/session_store.h"
#include "core/userdata/theme_palette.h"

namespace pv::ui::search {

// The script and language the example searches are written in: the chosen edition's.
enum class ExampleScript { ThaiScriptPali, RomanPali, Thai, English };
ExampleScript ExampleScriptOf(const pv::search::EditionHoldings& edition);
// The three example searches of a script.
std::vector<std::string> ExampleSearches(ExampleScript script);

// "start-search:<keywords>" runs a search; "start-read:<code>_<volume>_<page>" opens a page.
std::string StartSearchLink(const std::string& keywords);
std::string StartReadLink(const OpenReadingTab& place);
struct StartLink {
    std::optional<std::string> keywords;  // a search to run
    std::optional<OpenReadingTab> place;  // or a page to open
};
// Nothing for a link that is neither (result links, damaged ones).
std::optional<StartLink> ParseStartLink(const std::string& link);

// The most places listed (the session keeps more).
inline constexpr std::size_t MAX_START_PLACES = 6;

// The page: `places` whose edition the data set holds are listed, at most MAX_START_PLACES of
// them, each once.
std::string StartPageHtml(const ThemeColours& theme, const std::vector<pv::search::EditionHoldings>& editions,
                          const std::vector<OpenReadingTab>& places, ExampleScript script);

}  // namespace pv::ui::search
