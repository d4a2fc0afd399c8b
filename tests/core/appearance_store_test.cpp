/*
 * Checks that small settings files come back as they were saved, and that a missing, damaged or
 * impossible value turns into a usable default or into no value, never into an error at start.
 * Each test of the fixture has its own temporary data folder and follows the same path: save
 * through the store, look at the exact text on disk, and load it again. To reach values that a
 * save would not produce, the tests write the file by hand and then load it. The last two tests
 * cover the atomic write, which must leave either the whole new content or the old file.
 */
#include <gtest/gtest.h>

#include "core/catalogue/catalogue.h"
#include "core/userdata/appearance_store.h"
#include "core/userdata/session_store.h"
#include "core/userdata/user_data_paths.h"
#include "core/utils/file_io.h"
#include "test_support.h"

namespace pv {
namespace {

using test::ReadText;
using test::TempDir;
using test::WriteText;

class AppearanceStore : public testing::Test {
protected:
    // dir_ must be declared before user_, whose paths are built from it.
    TempDir dir_;
    const UserDataPaths user_ = UserDataPaths::In(dir_ / "data", dir_ / "log");
};

TEST_F(AppearanceStore, ThemesAreStoredPerWindowKind) {
    EXPECT_FALSE(std::filesystem::exists(user_.configDir));
    // A theme can be asked for before anything was saved: no file, and not even a folder, reads as
    // theme 0.
    EXPECT_EQ(LoadTheme(user_.configDir, "search"), 0);
    std::filesystem::create_directories(user_.root);
    SaveTheme(user_.configDir, 1, "search");
    EXPECT_EQ(ReadText(user_.configDir / "search_theme.cfg"), "1");
    EXPECT_EQ(LoadTheme(user_.configDir, "search"), 1);
    // Each kind of window has a file of its own, so "read" is still at 0 after "search" was set to
    // 1.
    EXPECT_EQ(LoadTheme(user_.configDir, "read"), 0);
    EXPECT_EQ(LoadThemeForegroundHex(user_.configDir, "search"), "#5E4933");
    EXPECT_EQ(LoadThemeBackgroundHex(user_.configDir, "search"), "#F9EFD8");
    EXPECT_EQ(LoadThemeBackgroundHex(user_.configDir, "read"), "#FFFFFF");
    WriteText(user_.configDir / "read_theme.cfg", " 1 ");
    // Spaces around the number are ignored, as an editor may leave them there.
    EXPECT_EQ(LoadTheme(user_.configDir, "read"), 1);
    WriteText(user_.configDir / "read_theme.cfg", "7");
    EXPECT_EQ(LoadThemeForegroundHex(user_.configDir, "read"), "#000000");  // other indices look like theme 0
    WriteText(user_.configDir / "read_theme.cfg", "brown");
    // Text that is no number also falls back to theme 0.
    EXPECT_EQ(LoadTheme(user_.configDir, "read"), 0);
}

TEST_F(AppearanceStore, FontsPerEditionAndMalformedLines) {
    std::filesystem::create_directories(user_.root);
    FontSpec font{"Loma", 70, 90, 92, 30};
    SaveFontSpec(font, user_.readFont, "thai");
    // The edition code is appended to the file name. An edition without its own file has no stored
    // font, and the font of another edition is not used in its place.
    EXPECT_EQ(ReadText(user_.configDir / "font_read.cfg.thai"), "Loma,70,90,92,30");
    EXPECT_EQ(LoadFontSpec(user_.readFont, "thai"), font);
    EXPECT_FALSE(LoadFontSpec(user_.readFont, "pali"));
    EXPECT_FALSE(LoadFontSpec(user_.searchFont));

    SaveFontSpec({"Face, With Comma", 70, 90, 90, 12}, user_.searchFont);
    // The fields are split at commas without any quoting, so a face name with a comma gives six
    // fields instead of five, and the line is not accepted.
    EXPECT_FALSE(LoadFontSpec(user_.searchFont));  // six fields

    WriteText(user_.searchFont, " Sans ,70,90,90,16\n");  // face untrimmed, numbers trimmed
    ASSERT_TRUE(LoadFontSpec(user_.searchFont));
    EXPECT_EQ(LoadFontSpec(user_.searchFont)->face, " Sans ");
    EXPECT_EQ(LoadFontSpec(user_.searchFont)->pointSize, 16);
    // Values the toolkit would refuse (an assertion at start, then pages without text) read as
    // no stored font, so the default font is used.
    for (const char* line :
         {"Sans,x,90,90,16", "Sans,70,90,90,99999999", "Sans,70,90,90,0", "Sans,70,90,-1,16", "Sans,70,90,3,16",
          "Sans,70,90,450,16", "Sans,70,90,1100,16", "Sans,70,91,400,16", "Sans,0,90,400,16", "Sans,70,90,90,-12"}) {
        WriteText(user_.searchFont, line);
        EXPECT_FALSE(LoadFontSpec(user_.searchFont)) << line;
    }
    // The fourth number may be an old value such as 92 or a round hundred such as 100 or 700,
    // while 3, 450 and 1100 were refused above. Sizes of 4 and 200 still pass.
    for (const char* line : {"Sans,70,90,92,16", "Sans,76,94,700,200", "Sans,74,93,100,4"}) {
        WriteText(user_.searchFont, line);
        EXPECT_TRUE(LoadFontSpec(user_.searchFont)) << line;
    }
}

TEST_F(AppearanceStore, WindowRectangleResetRules) {
    std::filesystem::create_directories(user_.root);
    const Size display{1280, 800};
    // The reset rectangle is half the display, centred: 640 by 400 on 1280 by 800, so x is (1280 -
    // 640) / 2 = 320 and y is (800 - 400) / 2 = 200.
    const Rect reset{320, 200, 640, 400};
    struct Case {
        Rect saved;
        Size savedDisplay;
        std::optional<Rect> expected;
    };
    // A window that is partly outside is moved by the least that brings it back: at x = 1260 with
    // width 800 it goes to 1280 - 800 = 480, and at y = 780 with height 600 to 800 - 600 = 200. A
    // useless size or another display gives the reset rectangle instead.
    const Case cases[] = {
        {{100, 60, 800, 600}, display, Rect{100, 60, 800, 600}},
        {{100, 60, 800, 600}, {1920, 1080}, reset},  // another display, even if it fits
        // Partly off the display: moved onto it, at the saved size.
        {{-4, 60, 800, 600}, display, Rect{0, 60, 800, 600}},      // maximised: left edge negative
        {{0, 10, 800, 600}, display, Rect{0, 10, 800, 600}},       // top edge above 25
        {{1260, 60, 800, 600}, display, Rect{480, 60, 800, 600}},  // x + 25 beyond the display
        {{100, 780, 800, 600}, display, Rect{100, 200, 800, 600}},
        {{128, 26, 1024, 748}, display, Rect{128, 26, 1024, 748}},
        // Absurd sizes: a collapsed window or one far larger than the display.
        {{100, 60, 0, 600}, display, reset},
        {{100, 60, 800, -5}, display, reset},
        {{100, 60, 200, 150}, display, reset},
        {{100, 60, 100000, 600}, display, reset},
        {{100, 60, 800, 100000}, display, reset},
        {{100, 60, 800, 1000000000}, display, reset},
        {{100, 60, 1180, 740}, display, Rect{100, 60, 1180, 740}},  // exactly up to the edges
    };
    for (const auto& c : cases) {
        SaveWindowRect(c.saved, c.savedDisplay, user_.searchRect);
        EXPECT_EQ(LoadWindowRect(user_.searchRect, display), c.expected) << c.saved.x << "," << c.saved.y;
    }
    // On a small display the reset rectangle still has the usable minimum size.
    SaveWindowRect({10, 30, 50, 50}, {800, 600}, user_.searchRect);
    // Half of 800 by 600 would be 400 by 300, below the minimum of 640 by 400. The minimum is used
    // and centred, which gives x = 80 and y = 100.
    EXPECT_EQ(LoadWindowRect(user_.searchRect, {800, 600}), (Rect{80, 100, 640, 400}));
    SaveWindowRect({10, 30, 50, 50}, {600, 300}, user_.searchRect);
    // Here even the minimum is larger than the display, so the rectangle is cut to the display
    // itself.
    EXPECT_EQ(LoadWindowRect(user_.searchRect, {600, 300}), (Rect{0, 0, 600, 300}));
    SaveWindowRect({1, 30, 3, 4}, {5, 6}, user_.searchRect);
    EXPECT_EQ(ReadText(user_.searchRect), "[[1, 30, 3, 4], [5, 6]]");

    // A file that cannot be understood gives no rectangle at all, which is different from the
    // reset rectangle for a readable file with bad values.
    for (const char* bad :
         {"not json", "[[1, 2, 3], [1280, 800]]", "[[1, 2, 3, 4]]", "[[1, 2, \"3\", 4], [1280, 800]]", "{}"}) {
        WriteText(user_.searchRect, bad);
        EXPECT_FALSE(LoadWindowRect(user_.searchRect, display)) << bad;
    }
    WriteText(user_.searchRect, "[[1e20, -1e300, 1e20, 5e99], [1280, 800]]");  // beyond any int
    // These are valid JSON numbers, so the answer is the reset rectangle. Converting such a double
    // to int is undefined in C++, so the range has to be checked before the conversion.
    EXPECT_EQ(LoadWindowRect(user_.searchRect, display), reset);
    std::filesystem::remove(user_.searchRect);
    EXPECT_FALSE(LoadWindowRect(user_.searchRect, display));
}

TEST_F(AppearanceStore, NotePanelFlag) {
    // The panel is shown until the user hides it: no file means true. Once there is a file, "1"
    // counts as shown, and other text such as "yes" does not.
    EXPECT_TRUE(LoadNoteStatus(user_.configDir));
    std::filesystem::create_directories(user_.root);
    SaveNoteStatus(user_.configDir, false);
    EXPECT_EQ(ReadText(user_.noteStatusFile), "0");
    EXPECT_FALSE(LoadNoteStatus(user_.configDir));
    WriteText(user_.noteStatusFile, "1\n");
    EXPECT_TRUE(LoadNoteStatus(user_.configDir));
    WriteText(user_.noteStatusFile, "yes");
    EXPECT_FALSE(LoadNoteStatus(user_.configDir));
}

TEST(SessionStore, EditionAndTabsComeBackAndDamageGivesNothing) {
    test::TempDir dir;
    auto file = SessionFile(dir / "config");
    EXPECT_EQ(LoadSession(file), Session{});
    // The order of the tabs is part of the comparison, and so are page 0 and two tabs on the same
    // volume.
    Session session{"pali", {{"thai", 3, 12}, {"pali", 1, 0}, {"thai", 3, 40}}};
    SaveSession(file, session);
    EXPECT_EQ(LoadSession(file), session);
    // Unknown editions and impossible places are left out; the rest comes back.
    WriteText(file, R"({"edition":"nosuch","tabs":[{"code":"thai","volume":2,"page":5},)"
                    R"({"code":"../x","volume":1,"page":1},{"code":"pali","volume":0,"page":3},)"
                    R"({"code":"pali","volume":"1","page":3},7]})");
    // One tab of five is left: "../x" is no edition, volume 0 does not exist, a volume in quotes
    // is not a number, and 7 is no tab. The unknown edition is dropped without losing the good
    // tab.
    EXPECT_EQ(LoadSession(file), (Session{"", {{"thai", 2, 5}}}));
    for (const char* damaged : {"", "not json", "[1,2]", "{\"tabs\": {}}", "{\"edition\": 5}"}) {
        WriteText(file, damaged);
        EXPECT_TRUE(LoadSession(file).tabs.empty()) << damaged;
    }
    std::string many = R"({"tabs":[)";
    for (int i = 0; i < 30; ++i) many += std::string(i ? "," : "") + R"({"code":"thai","volume":1,"page":1})";
    WriteText(file, many + "]}");
    // Thirty tabs were written, and the load stops at the limit. The tabs are identical, so the
    // count also shows that equal tabs are not merged.
    EXPECT_EQ(LoadSession(file).tabs.size(), MAX_RESTORED_TABS);
}

TEST(FileIo, AtomicWriteReplacesWholeContentAndLeavesNoTemporary) {
    TempDir dir;
    auto file = dir / "settings.cfg";
    // The old content is longer than the new one, so writing over it in place would leave its tail
    // behind.
    WriteFileAtomically(file, "a much longer old content");
    WriteFileAtomically(file, "new");
    EXPECT_EQ(ReadText(file), "new");
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.cfg.tmp"));
}

TEST(FileIo, FailedWriteKeepsTheOldFile) {
    TempDir dir;
    auto file = dir / "settings.cfg";
    WriteFileAtomically(file, "old");
    // The temporary file cannot be created where a folder of its name stands.
    std::filesystem::create_directory(dir / "settings.cfg.tmp");
    // The temporary file stands beside the target under the same name with ".tmp" added. Failing
    // to create it must throw before the target is touched.
    EXPECT_THROW(WriteFileAtomically(file, "new"), std::runtime_error);
    EXPECT_EQ(ReadText(file), "old");
}

}  // namespace
}  // namespace pv
