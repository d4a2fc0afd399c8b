/*
 * Checks the recent-search list through its file: loading trims and caps it, appending and saving
 * work on what was loaded, and undecodable text clears both list and file.
 */
#include <gtest/gtest.h>

#include "core/userdata/latest_searches.h"
#include "test_support.h"

namespace pv {
namespace {

TEST(LatestSearches, LoadKeepsTheLast20AndAppendKeepsPlaces) {
    test::TempDir dir;
    std::string text;
    // Padding and blank lines test the clean-up: 25 terms remain, and the cap of 20 drops term1 to
    // term5.
    for (int i = 1; i <= 25; ++i) text += "  term" + std::to_string(i) + "  \n\n";
    test::WriteText(dir / "config" / "history.log", text);
    LatestSearches list;
    list.Load(dir / "config" / "history.log");
    ASSERT_EQ(list.Items().size(), 20u);
    EXPECT_EQ(list.Items().front(), "term6");
    EXPECT_EQ(list.Items().back(), "term25");
    list.Append(" term10 ");  // known: keeps its place
    EXPECT_EQ(list.Items().back(), "term25");
    // This would be the 21st item, so term6 is dropped from the front.
    list.Append("ธรรม");  // new: at the end, the oldest goes
    EXPECT_EQ(list.Items().back(), "ธรรม");
    EXPECT_EQ(list.Items().front(), "term7");
    // Blank after trimming, so nothing is added and nothing pushed out.
    list.Append("   ");
    EXPECT_EQ(list.Items().size(), 20u);
    list.Save(dir / "other" / "history.log");
    EXPECT_TRUE(test::ReadText(dir / "other" / "history.log").ends_with("term25\nธรรม\n"));
}

TEST(LatestSearches, AFileThatIsNotUtf8IsEmptied) {
    test::TempDir dir;
    // The bytes FF and FE never occur in UTF-8; the valid first line is lost with them.
    test::WriteText(dir / "history.log", "ok\n\xff\xfe broken\n");
    LatestSearches list;
    list.Load(dir / "history.log");
    EXPECT_TRUE(list.Items().empty());
    // Still counts as loaded, unlike the missing file below.
    EXPECT_TRUE(list.Loaded());
    EXPECT_EQ(test::ReadText(dir / "history.log"), "");
    LatestSearches none;
    none.Load(dir / "missing.log");
    EXPECT_FALSE(none.Loaded());
    EXPECT_TRUE(IsValidUtf8("ธรรม abc"));
    EXPECT_FALSE(IsValidUtf8("\xe0\xb8"));  // cut in the middle of a character
}

}  // namespace
}  // namespace pv
