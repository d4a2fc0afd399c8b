// What a reading panel draws over a page: formatter styles, keyword hits and their sizes, item
// marks, references, labels and the small parsers of the jump fields.
#include <gtest/gtest.h>

#include "core/catalogue/i18n.h"
#include "core/read/page_markup.h"
#include "core/read/references.h"
#include "core/utils/utf8.h"

namespace pv::read {
namespace {

TEST(PageMarkup, FormatterTokensAndTheirStyles) {
    auto tokens = ParseFormatter(" eh1|5|10 bad h1|0|3 s3|17|21 x|a|2 zz|1|4");
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[0].tag, "eh1");
    EXPECT_EQ(tokens[2].start, 17);

    struct Case {
        std::string tag;
        int size;
        std::string colour;
        int start, end;
    };
    const Case cases[] = {
        {"s3", 16, "#3CBF3F", 17, 20},  {"p3", 16, "#3CBF3F", 17, 20},  {"h2", 20, "blue", 17, 21},
        {"eh1", 24, "#5E4933", 17, 21}, {"eh2", 17, "#888888", 17, 21}, {"eh3", 15, "#888888", 17, 21},
        {"er", 14, "#919394", 17, 21},  {"fn", 16, "#3CBF3F", 17, 21},
    };
    for (const auto& c : cases) {
        auto style = StyleOfToken({c.tag, 17, 21}, 20, ThemePalette(LIGHT_BROWN_THEME));
        ASSERT_TRUE(style) << c.tag;
        EXPECT_EQ(style->pointSize, c.size) << c.tag;
        EXPECT_EQ(style->colour, c.colour) << c.tag;
        EXPECT_EQ(style->start, c.start) << c.tag;
        EXPECT_EQ(style->end, c.end) << c.tag;
    }
    EXPECT_FALSE(StyleOfToken({"zz", 1, 4}, 20, ThemePalette(WHITE_THEME)));
    // The dark theme draws every styled run in its own colours, none in a light theme's.
    const ThemeColours dark = ThemePalette(DARK_THEME);
    for (const auto& c : cases) {
        auto style = StyleOfToken({c.tag, 17, 21}, 20, dark);
        ASSERT_TRUE(style) << c.tag;
        EXPECT_EQ(style->pointSize, c.size) << c.tag;
        EXPECT_NE(style->colour, c.colour) << c.tag;
        EXPECT_GE(ContrastRatio(style->colour, dark.background), 4.5) << c.tag << " " << style->colour;
    }
}

TEST(PageMarkup, KeywordHitsTheirSizesAndTheBuddhasWords) {
    // "กาม" inside an eh1 range, "ราคะ" outside every range, "โทสะ" in a footnote.
    std::u32string text = U"xกามx ราคะ โทสะ กามกาม";
    auto tokens = ParseFormatter("eh1|0|5 fn|11|15");
    auto hits = FindKeywordHits(text, "กาม+ราคะ|โทสะ", tokens, 20, false, nullptr);
    ASSERT_EQ(hits.size(), 5u);
    EXPECT_EQ(hits[0].start, 1);
    EXPECT_EQ(hits[0].pointSize, 24);  // whole part of 1.2 x 20
    EXPECT_EQ(hits[1].start, 16);
    EXPECT_EQ(hits[1].pointSize, 20);
    EXPECT_EQ(hits[2].start, 19);  // the second of two hits side by side
    EXPECT_EQ(hits[3].start, 6);
    EXPECT_EQ(hits[3].pointSize, 20);
    EXPECT_EQ(hits[4].pointSize, 16);  // whole part of 0.8 x 20

    auto buddhawaj = FindKeywordHits(text, "กาม+ราคะ|โทสะ", tokens, 20, true, nullptr);
    ASSERT_EQ(buddhawaj.size(), 1u);
    EXPECT_EQ(buddhawaj[0].start, 1);

    // Overlapping hits count; the term is looked up in its converted form with its own length.
    auto overlapping = FindKeywordHits(U"aaaa", "aa", {}, 10, false, nullptr);
    EXPECT_EQ(overlapping.size(), 3u);
    auto converted = FindKeywordHits(U"xBy", "b", {}, 10, false, [](const std::string&) { return std::string("B"); });
    ASSERT_EQ(converted.size(), 1u);
    EXPECT_EQ(converted[0].start, 1);
    // A hit takes in the marks of its last letter: ธมฺม in ธมฺมํ is styled with the nikkhahit.
    auto whole = FindKeywordHits(U"ธมฺมํ ธมฺม", "ธมฺม", {}, 10, false, nullptr);
    ASSERT_EQ(whole.size(), 2u);
    EXPECT_EQ(whole[0].length, 5);
    EXPECT_EQ(whole[1].length, 4);
    EXPECT_TRUE(FindKeywordHits(U"", "a", {}, 10, false, nullptr).empty());
    // An edition that folds case (the English translation) marks Latin letters whatever their
    // case, as its search found them; the letters with marks (ā, Ā) keep theirs, as in the search.
    // The others mark the terms as written.
    struct Cased {
        const char* term;
        bool fold;
        std::vector<int> starts;
    };
    const Cased cased[] = {{"sāriputta", true, {0, 14}}, {"SĀRIPUTTA", true, {}},    {"Sāriputta", true, {0, 14}},
                           {"THE", true, {10}},          {"sāriputta", false, {14}}, {"THE", false, {}}};
    for (const auto& c : cased) {
        SCOPED_TRACE(std::string(c.term) + (c.fold ? " folded" : " exact"));
        std::vector<int> found;
        for (const auto& hit : FindKeywordHits(U"Sāriputta the sāriputta", c.term, {}, 10, false, nullptr, c.fold))
            found.push_back(hit.start);
        EXPECT_EQ(found, c.starts);
    }
    EXPECT_TRUE(FindKeywordHits(U"a", " + | ", {}, 10, false, nullptr).empty());
}

TEST(PageMarkup, ItemMarks) {
    auto marks = FindItemMarks(U"{๑๒} text {3.4:5;} {} {x} {๑");
    // Marks are half-open ranges that include both braces: the first fills 0 to 3 and is given as
    // (0, 4). Empty braces, a letter inside them and a brace left open give no mark.
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0], std::make_pair(0, 4));
    EXPECT_EQ(marks[1], std::make_pair(10, 18));
}

TEST(PageMarkup, ReferencesFoundTrimmedAndReadBack) {
    auto found = FindReferences("ข้อความ (๑๙/๔๒๐/๑๖๕๘-๑๖๖๐) และ (๒๑/๑๒๓/๔๕, ) ไม่ใช่ 12/3/4 หรือ ๑/๒");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], "๑๙/๔๒๐/๑๖๕๘-๑๖๖๐");
    EXPECT_EQ(found[1], "๒๑/๑๒๓/๔๕");
    EXPECT_TRUE(FindReferences("ไม่มีอ้างอิง").empty());

    auto target = ParseReference("๑๙/๔๒๐/๑๖๕๘-๑๖๖๐");
    ASSERT_TRUE(target);
    EXPECT_EQ(target->volume, 19);
    EXPECT_EQ(target->item, 1658);
    EXPECT_EQ(ParseReference(" ๒๑ / ๑๒๓ / ๔๕, ๔๖")->item, 45);
    EXPECT_FALSE(ParseReference("๑-๒/๓/๔"));
    EXPECT_FALSE(ParseReference("๑/๒"));

    std::string html = ReferencesHtml(found, ThemePalette(WHITE_THEME));
    EXPECT_NE(
        html.find("bgcolor=\"#FFFFFF\" text=\"#000000\" link=\"blue\">อ้างอิง:&nbsp;&nbsp;<a href=\"๑๙/๔๒๐/๑๖๕๘-๑๖๖๐\">"),
        std::string::npos);
}

TEST(PageMarkup, LabelsEntriesIndexesAndJumpFields) {
    const ThemeColours white = ThemePalette(WHITE_THEME);
    const std::string emptyWhite = "<html><body bgcolor=\"#FFFFFF\" text=\"#000000\" link=\"blue\"></body></html>";
    EXPECT_EQ(PageLabelHtml(std::nullopt, white), emptyWhite);
    EXPECT_NE(PageLabelHtml(12, white).find(Tr("Page") + " ๑๒"), std::string::npos);
    EXPECT_NE(ItemLabelHtml({20, 21, 22}, white).find(Tr("Item") + " ๒๐ - ๒๒"), std::string::npos);
    EXPECT_NE(ItemLabelHtml({20}, white).find("align=\"right\""), std::string::npos);
    EXPECT_EQ(ItemLabelHtml({}, white), emptyWhite);
    EXPECT_NE(PageLabelHtml(12, ThemePalette(DARK_THEME)).find("bgcolor=\"#1E1F22\" text=\"#E4E4E4\""),
              std::string::npos);
    std::string title = TitleHtml("A", "B", true, ThemePalette(LIGHT_BROWN_THEME));
    EXPECT_NE(title.find("A"), std::string::npos);
    EXPECT_EQ(title.find(">B<"), std::string::npos);

    EXPECT_EQ(RearrangeBookListEntry("๑. A B C"), "๑. B C A");
    EXPECT_EQ(RearrangeBookListEntry("๑. A"), "๑. A");

    EXPECT_EQ(NextCompareIndex({}), 1);
    EXPECT_EQ(NextCompareIndex({1, 2}), 3);
    EXPECT_EQ(NextCompareIndex({2}), 3);

    EXPECT_EQ(ParseWholeNumber(" ๑๒ "), 12);
    EXPECT_EQ(ParseWholeNumber("12a"), std::nullopt);
    EXPECT_EQ(ParseWholeNumber(""), std::nullopt);
    auto jump = ParseItemJump("12.2");
    ASSERT_TRUE(jump);
    EXPECT_EQ(jump->item, 12);
    EXPECT_EQ(jump->sub, 2);
    EXPECT_EQ(ParseItemJump("๑๒")->sub, 1);
    EXPECT_FALSE(ParseItemJump("abc"));
    EXPECT_FALSE(ParseItemJump("1.2.3"));

    EXPECT_EQ(ReferenceText("T", "S", 12, {20, 21, 22}), "T  S  " + Tr("Page") + " ๑๒  " + Tr("Item") + " ๒๐ - ๒๒");
    EXPECT_EQ(ReferenceText("T", "", 3, {}), "T  " + Tr("Page") + " ๓");
}

}  // namespace
}  // namespace pv::read
