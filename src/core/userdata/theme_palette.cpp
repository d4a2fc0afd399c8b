/*
 * Supplies the theme palettes and the colour arithmetic that keeps text readable on them.
 * ParseColour turns a name or hex text into channels, RelativeLuminance and ContrastRatio measure
 * them, and MarkGround, TextOnGround and LegibleOn pick colours by those measures. Nothing here
 * keeps state. A stored index goes through ResolveTheme before ThemePalette, which does not know
 * the desktop's preference.
 */
#include "core/userdata/theme_palette.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace pv {

namespace {
// dark and markStrength stay at their defaults, false and 1.0, so MarkGround returns mark colours
// unchanged in this theme and in the light brown one built on it.
ThemeColours WhitePalette() {
    ThemeColours c;
    c.foreground = "#000000";
    c.background = "#FFFFFF";
    c.hit = "purple";
    c.entry = "black";
    c.muted = "grey";
    c.label = "red";
    c.caption = "brown";
    c.current = "blue";
    c.selectedText = "white";
    c.selectedGround = "#4688DF";
    c.readGround = "#00FF00";
    c.title = "#378000";
    c.heading = "#888888";
    c.remark = "#919394";
    c.footer = "#3CBF3F";
    c.chrome = "#EDEDED";
    c.popup = "#FFFDF5";
    c.visited = "#BFBFBF";
    c.paragraphGround = "#FFE9A8";
    return c;
}

ThemeColours LightBrownPalette() {
    ThemeColours c = WhitePalette();
    c.foreground = "#5E4933";
    c.background = "#F9EFD8";
    return c;
}

// Every role at least 4.5:1 against the ground it is drawn on (the headless test checks it).
ThemeColours DarkPalette() {
    ThemeColours c;
    c.foreground = "#E4E4E4";
    c.background = "#1E1F22";
    c.hit = "#E2A8FF";
    c.entry = "#F0F0F0";
    c.muted = "#A9ADB3";
    c.label = "#FF8F85";
    c.caption = "#E8B68A";
    c.current = "#8AB8FF";
    c.selectedText = "#FFFFFF";
    c.selectedGround = "#2D5A9E";
    c.readGround = "#214421";
    c.title = "#93D46C";
    c.heading = "#A9ADB3";
    c.remark = "#9EA2A8";
    c.footer = "#74D877";
    c.chrome = "#2B2D31";
    c.popup = "#26282C";
    c.visited = "#8C9199";
    // A warm tint of the ground, as the cream one of the light themes, dark enough for light text.
    c.paragraphGround = "#3D331A";
    c.markStrength = 0.32;
    c.dark = true;
    return c;
}

// Undoes the sRGB curve for one channel of 0 to 255, giving 0 to 1. Values up to 10 take the
// linear branch (10 / 255 is about 0.039), and 11 and above take the power branch.
double Channel(int value) {
    double v = value / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
}  // namespace

ThemeColours ThemePalette(int theme) {
    if (theme == LIGHT_BROWN_THEME) return LightBrownPalette();
    if (theme == DARK_THEME) return DarkPalette();
    return WhitePalette();
}

int ResolveTheme(int stored, bool desktopPrefersDark) {
    if (stored != DESKTOP_THEME) return stored;
    return desktopPrefersDark ? DARK_THEME : WHITE_THEME;
}

// Names match only in lower case, while hex digits may be in either case.
std::optional<Rgb> ParseColour(const std::string& hex) {
    // The toolkit's values of the names (its colour database), so a ratio is that of what is shown.
    static const std::pair<const char*, Rgb> NAMES[] = {
        {"black", {0, 0, 0}},      {"white", {255, 255, 255}}, {"grey", {192, 192, 192}}, {"red", {255, 0, 0}},
        {"yellow", {255, 255, 0}}, {"blue", {0, 0, 255}},      {"purple", {176, 0, 255}}, {"brown", {165, 42, 42}},
    };
    for (const auto& [name, rgb] : NAMES)
        if (hex == name) return rgb;
    if (hex.size() != 7 || hex[0] != '#') return std::nullopt;
    // Checked before std::stoi, which would accept a sign or a space and stop quietly at the first
    // bad digit. The unsigned char parameter matters because std::isxdigit is undefined for
    // negative values.
    if (!std::all_of(hex.begin() + 1, hex.end(), [](unsigned char ch) { return std::isxdigit(ch); }))
        return std::nullopt;
    auto channel = [&hex](std::size_t at) { return std::stoi(hex.substr(at, 2), nullptr, 16); };
    return Rgb{channel(1), channel(3), channel(5)};
}

std::string FormatHexColour(const Rgb& colour) {
    // Room for "#", six digits and the closing null; the masks below hold each channel to two
    // digits.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.red & 0xFF, colour.green & 0xFF, colour.blue & 0xFF);
    return text;
}

double RelativeLuminance(const Rgb& colour) {
    return 0.2126 * Channel(colour.red) + 0.7152 * Channel(colour.green) + 0.0722 * Channel(colour.blue);
}

// The lighter colour goes on top, so the order of the arguments does not matter. Black and white
// give 1.05 / 0.05 = 21. The 0 for an unreadable colour fails any minimum a caller compares it
// with.
double ContrastRatio(const std::string& first, const std::string& second) {
    auto a = ParseColour(first), b = ParseColour(second);
    if (!a || !b) return 0;
    double la = RelativeLuminance(*a), lb = RelativeLuminance(*b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string MarkGround(const std::string& markColour, const ThemeColours& theme) {
    auto mark = ParseColour(markColour);
    auto ground = ParseColour(theme.background);
    // At full strength the text is returned as it came, so a name such as "yellow" stays a name.
    if (!mark || !ground || theme.markStrength >= 1.0) return markColour;
    double s = std::clamp(theme.markStrength, 0.0, 1.0);
    // A weighted mean for each channel. Yellow on the dark ground #1E1F22 at 0.32 gives red 255 *
    // 0.32 + 30 * 0.68 = 102, and the whole colour is #666717.
    auto mix = [s](int m, int g) { return int(std::lround(m * s + g * (1.0 - s))); };
    return FormatHexColour(
        {mix(mark->red, ground->red), mix(mark->green, ground->green), mix(mark->blue, ground->blue)});
}

std::string TextOnGround(const std::string& ground, const std::string& preferred) {
    // An unreadable ground keeps the preferred colour, but an unreadable preferred colour has
    // ratio 0 and is replaced by black or white.
    if (!ParseColour(ground) || ContrastRatio(preferred, ground) >= 4.5) return preferred;
    return ContrastRatio("#000000", ground) >= ContrastRatio("#FFFFFF", ground) ? "#000000" : "#FFFFFF";
}

std::string LegibleOn(const std::string& colour, const std::string& ground) {
    auto c = ParseColour(colour), g = ParseColour(ground);
    if (!c || !g) return colour;
    if (ContrastRatio(FormatHexColour(*c), ground) >= 4.5) return colour;
    const int target = RelativeLuminance(*g) < 0.5 ? 255 : 0;
    // Moves towards the target in steps of 5 percent and stops at the first that reaches 4.5, to
    // stay close to the original colour. For "grey" (192) on white, step 7 gives 125, still too
    // light, and step 8 gives 115, so the result is #737373.
    for (int step = 1; step <= 20; ++step) {
        double s = step / 20.0;
        auto mix = [s, target](int v) { return int(std::lround(v + (target - v) * s)); };
        std::string mixed = FormatHexColour({mix(c->red), mix(c->green), mix(c->blue)});
        if (ContrastRatio(mixed, ground) >= 4.5) return mixed;
    }
    // Step 20 is already the pure target, so this is reached only when even that stays below 4.5.
    return target ? "#FFFFFF" : "#000000";
}

std::string BodyTag(const ThemeColours& theme) {
    return "<body bgcolor=\"" + theme.background + "\" text=\"" + theme.foreground + "\" link=\"" + theme.current +
           "\">";
}

}  // namespace pv
