/*
 * Checks what the catalogue loaded by test::UseCatalogue offers: the visible editions, their
 * positions, and the paths and service addresses derived from its settings. What is offered
 * depends on build.toml and on the databases present in the data folder, so tests write those
 * files before the call. Positions index the visible lists, which close up when an edition is left
 * out, while codes stay the same, so tests convert in both directions. The last two tests cover
 * the message texts that Tr looks up.
 */
#include <gtest/gtest.h>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/i18n.h"
#include "test_support.h"

namespace pv {
namespace {

using test::TempDir;
using test::WriteText;

// The editions built from a source of their own are offered when the data set holds them.
void WriteOwnSourceDatabases(const std::filesystem::path& root) {
    // The files are empty because an edition is offered as soon as its file exists.
    for (const auto& edition : Editions())
        if (edition.FromOwnSource()) WriteText(root / RESOURCES_DIR_NAME / edition.layout.file, "");
}

TEST(Catalogue, DefaultFeaturesShowEveryEditionInOrder) {
    TempDir dir;
    // Without these files the list would end at position 12, and the checks on positions 13 to 18
    // would fail.
    WriteOwnSourceDatabases(dir.Path());
    const auto& cat = test::UseCatalogue(dir.Path());
    EXPECT_FALSE(cat.isStoreBuild);
    EXPECT_TRUE(cat.disabledCodes.empty());
    EXPECT_EQ(cat.visibleLangs, LANGS);
    EXPECT_EQ(cat.visibleCompareChoices, COMPARE_CHOICES);
    // Position 12 holds index 7 in LANGS_ORDER, and CODES[7] is "romanct".
    EXPECT_EQ(cat.CodeOfLangPosition(12), "romanct");
    EXPECT_EQ(cat.LangPositionOfCode("palinew"), 2);
    EXPECT_EQ(cat.CodeOfLangPosition(3), "thaidv");
    EXPECT_EQ(cat.CodeOfComparePosition(9), "romanct");
    EXPECT_EQ(cat.ComparePositionOfCode("thaipb"), -1);  // never a comparison target
    EXPECT_EQ(cat.CodeOfLangPosition(13), "attha");
    EXPECT_EQ(cat.CodeOfLangPosition(16), "tikaroman");
    EXPECT_EQ(cat.CodeOfLangPosition(18), "patimokkha");
    // One past the last of the nineteen editions: the answer is an empty string, as an unknown
    // code gives -1 in the other direction.
    EXPECT_EQ(cat.CodeOfLangPosition(19), "");
    EXPECT_EQ(cat.ComparePositionOfCode("attha"), -1);  // read beside the root, never compared
    // LANGS follows the display order, not that of CODES: "Roman Script" is entry 12 here, while
    // its code has index 7.
    EXPECT_EQ(LANGS[0], "ไทย (ฉบับหลวง)");
    EXPECT_EQ(LANGS[12], "Roman Script");
    EXPECT_EQ(LANGS[13], "อรรถกถา (อักษรไทย)");
    EXPECT_EQ(LANGS[17], "คำแปลภาษาอังกฤษ");
}

// A data set built without the commentaries and translations offers the editions it holds, at
// the positions they always had; the one source it holds brings its editions back.
TEST(Catalogue, EditionsOfAMissingSourceAreNotOffered) {
    TempDir dir;
    const auto& cat = test::UseCatalogue(dir.Path());
    EXPECT_EQ(cat.visibleLangs, std::vector<std::string>(LANGS.begin(), LANGS.begin() + 13));
    // The comparison list stays whole because COMPARE_ORDER uses no index above 12.
    EXPECT_EQ(cat.visibleCompareChoices, COMPARE_CHOICES);
    EXPECT_EQ(cat.CodeOfLangPosition(12), "romanct");
    EXPECT_EQ(cat.CodeOfLangPosition(13), "");
    EXPECT_EQ(cat.LangPositionOfCode("attha"), -1);
    EXPECT_TRUE(cat.IsCodeEnabled("attha"));  // its bookmarks stay readable and writable

    TempDir withEnglish;
    WriteText(withEnglish / RESOURCES_DIR_NAME / "english.sqlite", "");
    const auto& other = test::UseCatalogue(withEnglish.Path());
    // With every source present English is at position 17. Here the four editions before it are
    // missing, so it moves up to 13.
    EXPECT_EQ(other.CodeOfLangPosition(13), "english");
    EXPECT_EQ(other.LangPositionOfCode("attha"), -1);
}

// The order of the stored bookmark tables and the indexes into CODES that the choices use are
// those of the first release, whatever the order of the edition table.
TEST(Catalogue, CodesKeepTheirFirstOrder) {
    // New codes belong at the end: one inserted earlier would shift the indexes held in the two
    // order lists below.
    EXPECT_EQ(CODES, (std::vector<std::string>{"thai", "pali", "thaidv", "thaimm", "thaimc", "thaipb", "thaibt",
                                               "romanct", "palimc", "thaims", "thaivn", "palinew", "thaimc2", "attha",
                                               "attharoman", "tika", "tikaroman", "english", "patimokkha"}));
    // Each value is an index into CODES, listed by display position: the 11 in third place puts
    // "palinew" right after "pali".
    EXPECT_EQ(LANGS_ORDER, (std::vector<int>{0, 1, 11, 2, 3, 4, 12, 9, 8, 5, 6, 10, 7, 13, 14, 15, 16, 17, 18}));
    // Indexes 5, 6 and 10 (thaipb, thaibt and thaivn) are left out along with everything from 13
    // up, so these have no comparison position.
    EXPECT_EQ(COMPARE_ORDER, (std::vector<int>{0, 1, 11, 2, 3, 4, 12, 9, 8, 7}));
}

TEST(Catalogue, WithoutThaidvTheVisibleListsCloseUp) {
    TempDir dir;
    WriteText(dir / "build.toml", "[features]\ninclude_thaidv = false\nstore_build = true\n");
    const auto& cat = test::UseCatalogue(dir.Path());
    EXPECT_TRUE(cat.isStoreBuild);
    EXPECT_FALSE(cat.IsCodeEnabled("thaidv"));
    EXPECT_TRUE(cat.IsCodeEnabled("thai"));
    // Thirteen editions need no source of their own, and one of them is switched off.
    ASSERT_EQ(cat.visibleLangs.size(), 12u);
    EXPECT_EQ(std::count(cat.visibleLangs.begin(), cat.visibleLangs.end(), "พุทธวจนปิฎก ๓๓ เล่ม"), 0);
    EXPECT_EQ(cat.visibleLangs[3], "ไทย (มหามกุฏฯ)");
    // "thaimm" is normally at position 4 and takes the place of "thaidv" in both lists.
    EXPECT_EQ(cat.CodeOfLangPosition(3), "thaimm");
    EXPECT_EQ(cat.CodeOfComparePosition(3), "thaimm");
    EXPECT_EQ(cat.visibleCompareChoices.size(), 9u);
    EXPECT_EQ(cat.LangPositionOfCode("thaidv"), -1);
}

TEST(Catalogue, UnreadableBuildFileGivesDefaults) {
    // Three ways to fail: text that doesn't parse, a file without the features table, and a string
    // where a boolean is expected. The last one must not count as false, or "thaidv" would be
    // disabled.
    for (const char* text : {"this is = = not toml [", "[other]\nx = 1\n", "[features]\ninclude_thaidv = \"no\"\n"}) {
        TempDir dir;
        WriteText(dir / "build.toml", text);
        const auto& cat = test::UseCatalogue(dir.Path());
        EXPECT_FALSE(cat.isStoreBuild) << text;
        EXPECT_TRUE(cat.disabledCodes.empty()) << text;
    }
}

TEST(Catalogue, ServiceHostsAreSettings) {
    TempDir dir;
    // Only the account host is set, so both account addresses are built from it while the other
    // services keep their defaults.
    WriteText(dir / "build.toml", "[services]\naccount_host = \"acc.example\"\n");
    const auto& cat = test::UseCatalogue(dir.Path());
    EXPECT_EQ(cat.accountBaseUrl, "https://acc.example");
    EXPECT_EQ(cat.accountSignupUrl, "https://acc.example/signup/");
    EXPECT_EQ(cat.patchIndexUrl, "https://download.pothivan.org/data/pothivan/pc/patches/patches.toml");
    EXPECT_EQ(cat.paliPdfUrlPattern, "http://scans.pothivan.org/?volume=%d&start=%d&end=%d");
}

TEST(Catalogue, PathsLiveInTheUserDataAndLogFolders) {
    TempDir dir;
    const auto& cat = test::UseCatalogue(dir.Path());
    const UserDataPaths user = UserDataPaths::In(dir / "data", dir / "log");
    EXPECT_EQ(user.historyDb, dir / "data" / "data.sqlite");
    EXPECT_EQ(user.searchRect, dir / "data" / "config" / "rect_search.cfg");
    // Despite its name this log sits with the settings under the data folder. Only the error log
    // uses the second root.
    EXPECT_EQ(user.searchLog, dir / "data" / "config" / "history.log");
    EXPECT_EQ(user.errorLog, dir / "log" / "error.log");
    EXPECT_EQ(cat.resourcesDir, dir / "resources");
}

TEST(Catalogue, ResolveDbPrefersThePatchedCopyButNeverForThaimc2) {
    TempDir dir;
    const auto& cat = test::UseCatalogue(dir.Path());
    const auto copies = test::UserPaths().userDbDir;
    auto shipped = cat.resourcesDir / "thai.sqlite";
    // No copy exists yet, so the path comes back unchanged.
    EXPECT_EQ(cat.ResolveDb(shipped), shipped);
    WriteText(copies / "thai.sqlite", "x");
    WriteText(copies / "thaimc2.sqlite", "x");
    // The copy was written after the catalogue was loaded, so the check for it takes place at each
    // call.
    EXPECT_EQ(cat.ResolveDb(shipped), copies / "thai.sqlite");
    EXPECT_EQ(cat.DatabasePath("thai.sqlite"), copies / "thai.sqlite");
    // A copy of this one was written too, so the shipped path shows the exception at work and not
    // a missing copy.
    EXPECT_EQ(cat.DatabasePath("thaimc2.sqlite"), cat.resourcesDir / "thaimc2.sqlite");
}

TEST(Catalogue, MissingResourceTableNamesTheFile) {
    TempDir dir;
    // Uses try and catch instead of EXPECT_THROW because the message has to be inspected as well.
    try {
        // The second argument makes missing resource tables an error. Other tests leave it out and
        // load equally bare folders.
        test::UseCatalogue(dir.Path(), true);
        FAIL() << "expected a ResourceError";
    } catch (const ResourceError& e) {
        EXPECT_NE(std::string(e.what()).find("book_name"), std::string::npos) << e.what();
    }
}

// A search that finds nothing says so in Thai, in every edition offered.
TEST(MessageCatalogue, EveryOfferedEditionSaysInThaiThatNothingWasFound) {
    // Reads the real texts beside the test executable. If they can't be loaded the test stops
    // here, since Tr would hand back ids and each edition would fail.
    ASSERT_TRUE(SetUpMessageCatalogue(ExecutableDir() / RESOURCES_DIR_NAME));
    for (const auto& edition : Editions()) {
        if (!edition.Offered()) continue;
        SCOPED_TRACE(edition.Code());
        ASSERT_NE(edition.notFoundText, nullptr);
        const std::string text = Tr(edition.notFoundText);
        EXPECT_TRUE(text.starts_with("ไม่พบ")) << text;
        // The placeholder has to survive translation, because it marks where a value is filled in.
        EXPECT_NE(text.find("%s"), std::string::npos) << text;
    }
}

TEST(MessageCatalogue, MissingCatalogueShowsIds) {
    TempDir dir;
    EXPECT_FALSE(SetUpMessageCatalogue(dir.Path()));
    // An id without a text is returned as it is. If the test above ran in the same process, this
    // also shows that its texts are no longer in use.
    EXPECT_EQ(Tr("AppName"), "AppName");
}

}  // namespace
}  // namespace pv
