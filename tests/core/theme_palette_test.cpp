// The themes' colours: the dark theme's text roles, hits and marks against the grounds they are
// drawn on (the web accessibility guidelines' AA level, 4.5:1), and the desktop-following choice.
#include <gtest/gtest.h>

#include "core/backup/phone_import.h"
#include "core/catalogue/editions.h"
#include "core/userdata/appearance_store.h"
#include "core/userdata/theme_palette.h"
#include "test_support.h"

namespace pv {
namespace {

// The ratio is (lighter + 0.05) / (darker + 0.05) over relative luminance, so white and black give
// 1.05 / 0.05 = 21 in either order. Pure red has luminance 0.2126 and gives 1.05 / 0.2626, about
// 4.0, against white.
TEST(ThemePalette, ContrastRatiosOfKnownPairs) {
    struct Case {
        const char* first;
        const char* second;
        double ratio;
    };
    // Names such as "black" and either letter case are accepted. Text that is no colour gives 0,
    // below the smallest real ratio of 1, so a mistyped colour fails any contrast threshold
    // instead of passing unnoticed.
    const Case cases[] = {
        {"#000000", "#FFFFFF", 21.0}, {"#ffffff", "#000000", 21.0}, {"#777777", "#777777", 1.0},
        {"#767676", "#FFFFFF", 4.54}, {"black", "white", 21.0},     {"#FF0000", "#FFFFFF", 4.0},
        {"#12345", "#FFFFFF", 0.0},   {"#GG0000", "#FFFFFF", 0.0},  {"nocolour", "#FFFFFF", 0.0},
    };
    for (const auto& c : cases) EXPECT_NEAR(ContrastRatio(c.first, c.second), c.ratio, 0.01) << c.first;
}

TEST(ThemePalette, DarkThemeTextMeetsAaOnItsGrounds) {
    const ThemeColours dark = ThemePalette(DARK_THEME);
    EXPECT_TRUE(dark.dark);
    // Together with the next bound this keeps body text above (0.6 + 0.05) / (0.05 + 0.05) =
    // 6.5:1, well over the 4.5 asked of the other roles.
    EXPECT_LT(RelativeLuminance(*ParseColour(dark.background)), 0.05);  // a dark ground
    EXPECT_GT(RelativeLuminance(*ParseColour(dark.foreground)), 0.6);   // light text
    struct Role {
        const char* name;
        std::string text, ground;
    };
    // Pairs are listed by where the text is drawn, so a colour used on several grounds appears
    // once for each: the hit colour has to read on the page and on the lighter or darker ground of
    // the commentary paragraph. A new role or ground needs its own row here to be covered.
    const Role roles[] = {
        {"body", dark.foreground, dark.background},
        {"hit", dark.hit, dark.background},
        {"entry", dark.entry, dark.background},
        {"muted", dark.muted, dark.background},
        {"label", dark.label, dark.background},
        {"caption", dark.caption, dark.background},
        {"current", dark.current, dark.background},
        {"title", dark.title, dark.background},
        {"heading", dark.heading, dark.background},
        {"remark", dark.remark, dark.background},
        {"footer", dark.footer, dark.background},
        {"visited", dark.visited, dark.background},
        {"selected", dark.selectedText, dark.selectedGround},
        {"read", dark.muted, dark.readGround},
        {"pop-up", dark.foreground, dark.popup},
        {"chrome", dark.foreground, dark.chrome},
        {"commentary paragraph", dark.foreground, dark.paragraphGround},
        {"hit in the commentary paragraph", dark.hit, dark.paragraphGround},
        {"footer in the commentary paragraph", dark.footer, dark.paragraphGround},
        {"remark in the commentary paragraph", dark.remark, dark.paragraphGround},
    };
    for (const auto& r : roles) {
        EXPECT_GE(ContrastRatio(r.text, r.ground), 4.5) << r.name << ": " << r.text << " on " << r.ground;
        // An unreadable colour has already failed above with ratio 0; this tells a malformed value
        // from one with too little contrast.
        EXPECT_TRUE(ParseColour(r.text) && ParseColour(r.ground)) << r.name;
    }
    // The commentary paragraph stands out from the rest of the page.
    EXPECT_GE(ContrastRatio(dark.paragraphGround, dark.background), 1.2);
}

// A mark has to meet two opposing demands on a dark page: dark enough for the light text on it,
// yet distinct from the page around it. MarkGround adapts the stored colour to the theme, and
// TextOnGround then picks the text for the result.
TEST(ThemePalette, MarksStayVisibleAndTheirTextLegible) {
    const ThemeColours dark = ThemePalette(DARK_THEME);
    std::vector<std::string> marks(MARK_COLOURS.begin(), MARK_COLOURS.end());
    // Highlights imported from a phone bring their own palette, so those colours go through the
    // same checks as the program's own marks.
    for (const char* phone : backup::DEFAULT_IOS_HIGHLIGHT_PALETTE) marks.push_back(phone);
    for (const auto& mark : marks) {
        const std::string ground = MarkGround(mark, dark);
        ASSERT_TRUE(ParseColour(ground)) << mark;
        // The text on the mark, and the mark against the page around it.
        EXPECT_GE(ContrastRatio(TextOnGround(ground, dark.foreground), ground), 4.5) << mark << " as " << ground;
        EXPECT_EQ(TextOnGround(ground, dark.foreground), dark.foreground) << mark;  // no black islands
        EXPECT_GE(ContrastRatio(ground, dark.background), 1.2) << mark << " as " << ground;
    }
    // The program's own marks must stand out more strongly, at 1.9, than the 1.2 asked of the
    // combined list above.
    for (const char* mark : MARK_COLOURS)
        EXPECT_GE(ContrastRatio(MarkGround(mark, dark), dark.background), 1.9) << mark;
    // The light themes paint marks in their own colours, as before.
    for (int theme : {WHITE_THEME, LIGHT_BROWN_THEME})
        for (const char* mark : MARK_COLOURS) EXPECT_EQ(MarkGround(mark, ThemePalette(theme)), mark);
    // Text that would not read on a ground gives way to black or white.
    EXPECT_EQ(TextOnGround("#FFFF00", "#E4E4E4"), "#000000");
    // Both greys are dark and too close to each other, so white is taken; for the light yellow
    // ground above it is black.
    EXPECT_EQ(TextOnGround("#202020", "#303030"), "#FFFFFF");
    // With a ground that can't be read there is nothing to measure, and the preferred text colour
    // comes back unchanged.
    EXPECT_EQ(TextOnGround("not a colour", "#303030"), "#303030");
}

// LegibleOn changes the text colour to suit a fixed ground, the reverse of MarkGround, which
// adapts the ground. A colour that already reads well must come back exactly as given, so that
// users keep the colour they chose wherever possible.
TEST(ThemePalette, BasketColoursAreMadeLegibleOnTheDarkGround) {
    const ThemeColours dark = ThemePalette(DARK_THEME);
    for (const char* colour : SECTION_COLOURS) {
        const std::string shown = LegibleOn(colour, dark.background);
        EXPECT_GE(ContrastRatio(shown, dark.background), 4.5) << colour << " as " << shown;
    }
    EXPECT_EQ(LegibleOn("#E4E4E4", dark.background), "#E4E4E4");  // legible already: unchanged
    // Yellow on white has a ratio of only about 1.07, so it has to be changed; the result is still
    // in # notation.
    EXPECT_EQ(LegibleOn("#FFFF00", "#FFFFFF").front(), '#');
    EXPECT_GE(ContrastRatio(LegibleOn("#FFFF00", "#FFFFFF"), "#FFFFFF"), 4.5);  // darkened on white
}

TEST(ThemePalette, DesktopChoiceFollowsTheDesktopAndOthersStay) {
    struct Case {
        int stored;
        bool desktopDark;
        int shown;
    };
    // Only DESKTOP_THEME looks at the desktop preference. An unknown stored number such as 7
    // passes through unchanged instead of being replaced by a default.
    const Case cases[] = {
        {WHITE_THEME, true, WHITE_THEME},    {LIGHT_BROWN_THEME, true, LIGHT_BROWN_THEME},
        {DARK_THEME, false, DARK_THEME},     {DESKTOP_THEME, true, DARK_THEME},
        {DESKTOP_THEME, false, WHITE_THEME}, {7, true, 7},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolveTheme(c.stored, c.desktopDark), c.shown) << c.stored;

    // The steps below build on one another: each save changes the settings that the later checks
    // read.
    test::TempDir dir;
    const UserDataPaths user = UserDataPaths::In(dir / "data", dir / "log");
    std::filesystem::create_directories(user.root);
    // Nothing chosen: today's white pages, whatever the desktop prefers, and the light system
    // appearance kept.
    EXPECT_FALSE(AnyThemeFollowsDesktop(user.configDir));
    EXPECT_EQ(LoadThemeColours(user.configDir, "read", true).background, "#FFFFFF");
    SaveTheme(user.configDir, DESKTOP_THEME, "read");
    EXPECT_EQ(LoadTheme(user.configDir, "read"), DESKTOP_THEME);
    EXPECT_TRUE(AnyThemeFollowsDesktop(user.configDir));
    EXPECT_EQ(LoadThemeColours(user.configDir, "read", true).background, ThemePalette(DARK_THEME).background);
    EXPECT_EQ(LoadThemeColours(user.configDir, "read", false).background, "#FFFFFF");
    SaveTheme(user.configDir, DARK_THEME, "read");
    EXPECT_TRUE(LoadThemeColours(user.configDir, "read", false).dark);
    EXPECT_FALSE(AnyThemeFollowsDesktop(user.configDir));  // dark, but chosen as such
    // The reading view is still set to the dark theme here, so a single view that follows the
    // desktop is enough for the answer to be true.
    SaveTheme(user.configDir, DESKTOP_THEME, "search");
    EXPECT_TRUE(AnyThemeFollowsDesktop(user.configDir));
}

// The link colour comes from the theme's current colour, which is why the white theme yields the
// name "blue" rather than a # value.
TEST(ThemePalette, BodyTagCarriesGroundTextAndLinkColours) {
    EXPECT_EQ(BodyTag(ThemePalette(WHITE_THEME)), "<body bgcolor=\"#FFFFFF\" text=\"#000000\" link=\"blue\">");
    const ThemeColours dark = ThemePalette(DARK_THEME);
    EXPECT_EQ(BodyTag(dark), "<body bgcolor=\"" + dark.background + "\" text=\"" + dark.foreground + "\" link=\"" +
                                 dark.current + "\">");
}

}  // namespace
}  // namespace pv
