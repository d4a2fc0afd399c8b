// The commentaries of the full corpus: the root paragraphs of each Nikāya reach their commentary
// and sub-commentary; skipped where the corpus is not on the machine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include <SQLiteCpp/SQLiteCpp.h>

#include "commentary_check.h"
#include "commentary_sources.h"
#include "corpus.h"

namespace pv::data {
namespace {

TEST(FullCommentaries, RootParagraphsOfEachNikayaReachTheirCommentary) {
    std::filesystem::path corpusDir = POTHIVAN_CORPUS_DIR;
    if (!std::filesystem::is_directory(corpusDir / COMMENTARY_SOURCE))
        GTEST_SKIP() << "no commentaries at " << corpusDir;
    auto converted = ConvertCommentaries(corpusDir / COMMENTARY_SOURCE, ReadCorpus(corpusDir));
    ASSERT_EQ(converted.editions.size(), 4u);
    for (const auto& edition : converted.editions) {
        // One volume per book: 50 commentaries (the Jātaka's missing), 47 sub-commentaries.
        EXPECT_EQ(edition.volumes.size(), edition.code.starts_with("attha") ? 50u : 47u) << edition.code;
    }
    // Per Nikāya and kind: (reached, root items), and no book of theirs that reaches nothing.
    std::map<std::string, std::pair<int, int>> shares;
    for (const auto& share : converted.shares) {
        std::string group = share.book.substr(0, 1) + share.book.back();
        // The root books of the four Nikāyas in the pivot (its volume 24 holds no page of a11m).
        if (std::string("dmsa").find(group[0]) == std::string::npos || share.rootItems == 0) continue;
        shares[group].first += share.reached;
        shares[group].second += share.rootItems;
        // Each reaches its root (a11a explains only the first 17 of its root's 561 items).
        EXPECT_GT(share.reached, 0) << share.book << ": " << share.reached << " of " << share.rootItems;
    }
    // The shares the sources allow: a commentary passes over the paragraphs it has nothing to say on.
    const std::map<std::string, double> least = {{"da", 0.8}, {"ma", 0.7},  {"sa", 0.75}, {"aa", 0.45},
                                                 {"dt", 0.7}, {"mt", 0.65}, {"st", 0.7},  {"at", 0.4}};
    for (const auto& [group, share] : least) {
        auto [reached, items] = shares[group];
        ASSERT_GT(items, 0) << group;
        EXPECT_GE(double(reached) / items, share) << group << ": " << reached << " of " << items;
    }
}

// The data folder prepared from the corpus reports what each commentary volume reaches.
TEST(FullCommentaries, TheDataFolderReportsTheirReach) {
    const char* prepared = std::getenv("POTHIVAN_FULL_DATA_DIR");
    if (!prepared || !*prepared || !std::filesystem::exists(std::filesystem::path(prepared) / "attha.sqlite"))
        GTEST_SKIP() << "no full data set with the commentaries";
    std::map<std::string, int> volumes, reaching;
    for (const auto& reach : CommentaryReaches(prepared)) {
        ++volumes[reach.code];
        if (reach.reached > 0) ++reaching[reach.code];
        EXPECT_LE(reach.reached, reach.rootItems) << ReachLine(reach);
    }
    EXPECT_EQ(volumes,
              (std::map<std::string, int>{{"attha", 50}, {"attharoman", 50}, {"tika", 47}, {"tikaroman", 47}}));
    // The books that explain a root book of the pivot reach it; the manuals of the Vinaya and the
    // Visuddhimagga's commentary explain none.
    EXPECT_GE(reaching["attha"], 45);
    EXPECT_GE(reaching["tika"], 33);
}

// The Dīgha's and the Majjhima's segments reach their English: every sutta is in the English
// edition, nearly every segment with its translation (the translator leaves some repetitions
// empty), each on a page of the volume of its Nikāya.
TEST(FullTranslations, DighaAndMajjhimaSegmentsReachTheirEnglish) {
    const char* prepared = std::getenv("POTHIVAN_FULL_DATA_DIR");
    if (!prepared || !*prepared || !std::filesystem::exists(std::filesystem::path(prepared) / "english.sqlite"))
        GTEST_SKIP() << "no full data set with the translations";
    SQLite::Database db((std::filesystem::path(prepared) / "english.sqlite").string(), SQLite::OPEN_READONLY);
    struct Case {
        const char* nikaya;
        int suttas, firstVolume, lastVolume;
    };
    for (const Case& c : {Case{"dn", 34, 9, 11}, Case{"mn", 152, 12, 14}}) {
        SQLite::Statement counts(db,
                                 "SELECT COUNT(*), SUM(text != ''), COUNT(DISTINCT substr(id, 1, instr(id, ':') - 1)), "
                                 "MIN(volume), MAX(volume) FROM segment WHERE id GLOB ? || '[0-9]*'");
        counts.bind(1, c.nikaya);
        ASSERT_TRUE(counts.executeStep());
        int segments = counts.getColumn(0).getInt(), translated = counts.getColumn(1).getInt();
        EXPECT_EQ(counts.getColumn(2).getInt(), c.suttas) << c.nikaya;
        EXPECT_GT(segments, 10000) << c.nikaya;
        EXPECT_GE(double(translated) / segments, 0.8) << c.nikaya << ": " << translated << " of " << segments;
        EXPECT_EQ(counts.getColumn(3).getInt(), c.firstVolume) << c.nikaya;
        EXPECT_EQ(counts.getColumn(4).getInt(), c.lastVolume) << c.nikaya;
    }
}

}  // namespace
}  // namespace pv::data
