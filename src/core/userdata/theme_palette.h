// The colours of a theme, for every place that paints text: the reading panels, the result pages,
// the dictionaries and the word pop-up. The light themes keep the colours the pages were written
// with; the dark theme gives each role a counterpart that stays legible on its dark ground.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace pv {

// Stored theme indices (the order of the theme choice).
inline constexpr int WHITE_THEME = 0;
inline constexpr int LIGHT_BROWN_THEME = 1;
inline constexpr int DARK_THEME = 2;
// Dark when the desktop prefers dark, white otherwise.
inline constexpr int DESKTOP_THEME = 3;

struct ThemeColours {
    std::string foreground;                    // body text, "#RRGGBB", upper case
    std::string background;                    // ground of the pages
    std::string hit;                           // the searched words on a page and in result excerpts
    std::string entry;                         // a result's volume and page line
    std::string muted;                         // secondary lines: forms not found, licence lines, visited page numbers
    std::string label;                         // "(read)" / "(skimmed)" beside a result
    std::string caption;                       // the result page's headline
    std::string current;                       // the result page shown, the page label of a reading panel
    std::string selectedText, selectedGround;  // the result last opened
    std::string readGround;                    // results already read or skimmed (muted text on it)
    std::string title;                         // the title line of a reading panel
    std::string heading;                       // small headings inside a page
    std::string remark;                        // editors' remarks inside a page
    std::string footer;                        // item numbers and footnote marks
    std::string chrome;                        // the ground around the panels and tool bars
    std::string popup;                         // the word pop-up's ground
    std::string visited;                       // result page numbers already seen
    std::string paragraphGround;               // the paragraph a commentary panel opens at
    bool dark = false;                         // light text on a dark ground
    // How much of a mark's own colour is laid over the ground: marks are chosen as light tints,
    // which a dark ground would turn into glaring patches under light text.
    double markStrength = 1.0;
};

// The colours of the reading panel's five mark buttons, as stored with the marks.
inline constexpr std::array<const char*, 5> MARK_COLOURS = {"yellow", "#99CCFF", "#99FFFF", "#99FFCC", "#FF9999"};

// Theme index -> palette: WHITE_THEME, LIGHT_BROWN_THEME and DARK_THEME have their own, every other
// index (DESKTOP_THEME included: resolve it first) gives the white one.
ThemeColours ThemePalette(int theme);
// The theme a stored index shows: DESKTOP_THEME follows the desktop, others are themselves.
int ResolveTheme(int stored, bool desktopPrefersDark);

// "#RRGGBB" (either case), or one of the few colour names the pages and marks use (black, white,
// grey, red, yellow, blue, purple, brown), as its three channels; nothing for anything else.
struct Rgb {
    int red = 0, green = 0, blue = 0;
};
std::optional<Rgb> ParseColour(const std::string& colour);
std::string FormatHexColour(const Rgb& colour);
// Relative luminance and contrast ratio of two colours as the web accessibility guidelines define
// them (1 .. 21); 0 when either does not parse.
double RelativeLuminance(const Rgb& colour);
double ContrastRatio(const std::string& first, const std::string& second);
// The ground a mark of `markColour` is painted on in the theme (the mark's colour laid over the
// theme's ground at its markStrength), and the text colour on it: the theme's foreground when it
// reads well there (4.5:1), else black or white, whichever contrasts more.
std::string MarkGround(const std::string& markColour, const ThemeColours& theme);
std::string TextOnGround(const std::string& ground, const std::string& preferred);
// `colour` itself when it reads on `ground` at 4.5:1, else the nearest colour of its hue that does
// (mixed towards white on a dark ground, towards black on a light one): the edition table's basket
// colours were chosen for white pages.
std::string LegibleOn(const std::string& colour, const std::string& ground);
// The opening body tag of a page in the theme: its ground, text and link colours.
std::string BodyTag(const ThemeColours& theme);

}  // namespace pv
