// A Pali page shown in the other script: the text through the one converter, and the places drawn
// over it (marks, hits, formatting, item marks) on the same letters of the shown text, and back.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/stand_ins.h"
#include "core/read/page_script.h"
#include "core/utils/utf8.h"
#include "demo_data.h"
#include "test_support.h"

namespace pv::read {
namespace {

// The letters of `text` in the code point range [start, end).
std::string Letters(const std::string& text, std::pair<int, int> range) {
    std::u32string u = ToU32(text);
    return ToUtf8(u.substr(std::size_t(range.first), std::size_t(range.second - range.first)));
}

// The code point range of the first `word` in `text`.
std::pair<int, int> RangeOf(const std::string& text, const std::string& word) {
    std::u32string u = ToU32(text), w = ToU32(word);
    auto at = u.find(w);
    EXPECT_NE(at, std::u32string::npos) << word << " in " << text;
    return {int(at), int(at + w.size())};
}

struct MarkCase {
    const char* what;
    Script from;
    std::string text, marked;
    std::string shownText, shownMarked;
    // The range that comes back: the marked letters, or the whole syllables they were part of.
    std::string storedAgain;
};

TEST(PageScript, MarkedWordsStayOnTheSameLettersBothWays) {
    const std::vector<MarkCase> cases = {
        {"a word between words", Script::Thai, "เอวํ เม สุตํ", "เม", "evaṃ me sutaṃ", "me", "เม"},
        {"the last word, with its niggahita", Script::Thai, "เอวํ เม สุตํ", "สุตํ", "evaṃ me sutaṃ", "sutaṃ", "สุตํ"},
        {"syllables inside a word", Script::Thai, "ภิกฺขูนํ", "ขูนํ", "bhikkhūnaṃ", "khūnaṃ", "ขูนํ"},
        {"a vowel written before its consonant", Script::Thai, "โสตฺถิ โหตุ", "โหตุ", "sotthi hotu", "hotu", "โหตุ"},
        {"half a syllable widens to the syllable", Script::Thai, "เม", "ม", "me", "me", "เม"},
        {"Pali glyph forms", Script::Thai, "ป\uF700ม\uF711 ฌานํ", "ฌานํ", "paṭhamaṃ jhānaṃ", "jhānaṃ", "ฌานํ"},
        {"lines and signs pass through", Script::Thai, "นโม ตสฺส\nภควโต ฯ", "ภควโต", "namo tassa\nbhagavato ฯ",
         "bhagavato", "ภควโต"},
        {"Roman to Thai script", Script::Roman, "evaṃ me sutaṃ", "sutaṃ", "เอวํ เม สุตํ", "สุตํ", "sutaṃ"},
        {"a Roman capital and a long vowel", Script::Roman, "Ānanda bhikkhu", "Ānanda", "อานนฺท ภิกฺขุ", "อานนฺท", "Ānanda"},
        {"a Roman consonant cluster", Script::Roman, "dhammacakkaṃ", "cakkaṃ", "ธมฺมจกฺกํ", "จกฺกํ", "cakkaṃ"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptMap map;
        const std::string shown = InScript(c.text, c.from, OtherScript(c.from), &map);
        EXPECT_EQ(shown, c.shownText);
        const auto stored = RangeOf(c.text, c.marked);
        const annotations::MarkSteps steps = {{true, stored.first, stored.second, "yellow"}};
        const auto onScreen = MarksToShown(steps, map);
        ASSERT_EQ(onScreen.size(), 1u);
        EXPECT_EQ(Letters(shown, {onScreen[0].start, onScreen[0].end}), c.shownMarked);
        EXPECT_EQ(onScreen[0].colour, "yellow");
        // A mark made on the shown letters is stored on the edition's own.
        const auto made = RangeOf(shown, c.shownMarked);
        const auto back = MarksToStored({{true, made.first, made.second, "yellow"}}, map);
        EXPECT_EQ(Letters(c.text, {back[0].start, back[0].end}), c.storedAgain);
    }
}

TEST(PageScript, APageShownInRomanKeepsItsHitsFormattingAndItemMarks) {
    AssembledPage page;
    page.content = "{๑๒} เอวํ เม สุตํ ฯ";
    const auto hit = RangeOf(page.content, "สุตํ");
    page.hits = {{hit.first, hit.second - hit.first, 18}};
    const auto heading = RangeOf(page.content, "เอวํ เม");
    page.formatter = "h1|" + std::to_string(heading.first) + "|" + std::to_string(heading.second) + " bad";
    page.itemMarks = {RangeOf(page.content, "{๑๒}")};
    page.marks = {{true, hit.first, hit.second, "#99CCFF"}, {false, heading.first, heading.second, "yellow"}};
    page.title = "พระวินัยปิฎก";
    page.subtitle = "วินยปิฏเก ปาราชิกปาฬิ";
    page.unit = "๑๐. มหาสติปฏฺฐานสุตฺตํ";

    const ScriptMap map = ShowPageInScript(page, Script::Thai, Script::Roman);
    EXPECT_EQ(page.content, "{12} evaṃ me sutaṃ ฯ");
    EXPECT_EQ(page.title, "พระวินัยปิฎก");                  // the edition's title is no Pali text
    EXPECT_EQ(page.unit, "10. mahāsatipaṭṭhānasuttaṃ");  // the sutta's name is
    EXPECT_EQ(page.subtitle, "วินยปิฏเก ปาราชิกปาฬิ");       // the book's may hold Thai words
    // From Roman letters the title and the book go too: a Roman-script edition's are Pali.
    AssembledPage roman;
    roman.title = "Vinayapiṭake";
    roman.subtitle = "pārājikapāḷi";
    ShowPageInScript(roman, Script::Roman, Script::Thai);
    EXPECT_EQ(roman.title, InScript("Vinayapiṭake", Script::Roman, Script::Thai));
    EXPECT_NE(roman.title, "Vinayapiṭake");
    EXPECT_EQ(roman.subtitle, "ปาราชิกปาฬิ");
    ASSERT_EQ(page.hits.size(), 1u);
    EXPECT_EQ(Letters(page.content, {page.hits[0].start, page.hits[0].start + page.hits[0].length}), "sutaṃ");
    EXPECT_EQ(page.hits[0].pointSize, 18);
    const auto tokens = ParseFormatter(page.formatter);
    ASSERT_EQ(tokens.size(), 1u);  // a malformed token is dropped, as the window would skip it
    EXPECT_EQ(tokens[0].tag, "h1");
    EXPECT_EQ(Letters(page.content, {tokens[0].start, tokens[0].end}), "evaṃ me");
    ASSERT_EQ(page.itemMarks.size(), 1u);
    EXPECT_EQ(Letters(page.content, page.itemMarks[0]), "{12}");
    ASSERT_EQ(page.marks.size(), 2u);
    EXPECT_EQ(Letters(page.content, {page.marks[0].start, page.marks[0].end}), "sutaṃ");
    EXPECT_FALSE(page.marks[1].mark);
    EXPECT_EQ(Letters(page.content, {page.marks[1].start, page.marks[1].end}), "evaṃ me");
    EXPECT_EQ(map.SourceLength(), int(ToU32("{๑๒} เอวํ เม สุตํ ฯ").size()));
    EXPECT_EQ(map.ResultLength(), int(ToU32(page.content).size()));
}

TEST(PageScript, RangesAtAndBeyondTheEnds) {
    ScriptMap map;
    const std::string shown = InScript("ธมฺโม", Script::Thai, Script::Roman, &map);
    ASSERT_EQ(shown, "dhammo");
    const int length = int(ToU32(shown).size());
    const std::vector<std::tuple<const char*, std::pair<int, int>, std::pair<int, int>>> cases = {
        {"the whole text", {0, 5}, {0, length}},
        {"an empty range at the start", {0, 0}, {0, 0}},
        {"an empty range at the end", {5, 5}, {length, length}},
        {"beyond the end", {3, 99}, {4, length}},
        {"before the start", {-4, 1}, {0, 3}},
        {"a range turned around: empty", {4, 2}, {4, 4}},
    };
    for (const auto& [what, stored, expected] : cases)
        EXPECT_EQ(map.ToResult(stored.first, stored.second), expected) << what;
    // The same script: every place stays.
    ScriptMap same;
    EXPECT_EQ(InScript("ธมฺโม", Script::Thai, Script::Thai, &same), "ธมฺโม");
    EXPECT_EQ(same.ToResult(1, 3), (std::pair{1, 3}));
    EXPECT_EQ(same.ToSource(2, 4), (std::pair{2, 4}));
}

TEST(PageScript, PaliEditionsAndStandInsHaveAnotherScript) {
    // A data set whose Thai translations are stand-ins: they show their passages' Pali in Thai
    // script, which has a Roman form too.
    test::TempDir data;
    std::filesystem::copy(test::DemoRoot() / "resources", data / "resources");
    WriteStandIns(data / "resources", {"thai", "thaimc"});
    test::UseCatalogue(data.Path(), true);
    EXPECT_EQ(PaliScriptOf("pali"), Script::Thai);
    EXPECT_EQ(PaliScriptOf("palimc"), Script::Thai);
    EXPECT_EQ(PaliScriptOf("romanct"), Script::Roman);
    EXPECT_EQ(PaliScriptOf("thai"), Script::Thai);
    EXPECT_EQ(PaliScriptOf("thaimc"), Script::Thai);
    for (const char* code : {"thaimm", "thaict", "english", "nosuch", ""})
        EXPECT_EQ(PaliScriptOf(code), std::nullopt) << code;
    // With the translations themselves, only the Pali editions.
    std::filesystem::remove(data / "resources" / STAND_INS_FILE);
    test::UseCatalogue(data.Path(), true);
    for (const char* code : {"thai", "thaimc"}) EXPECT_EQ(PaliScriptOf(code), std::nullopt) << code;
    EXPECT_EQ(PaliScriptOf("pali"), Script::Thai);
    test::UseCatalogue(test::DemoRoot(), true);
    EXPECT_EQ(ParseScript("roman"), Script::Roman);
    EXPECT_EQ(ParseScript("thai"), Script::Thai);
    EXPECT_EQ(ParseScript("Roman"), std::nullopt);
    EXPECT_EQ(OtherScript(Script::Thai), Script::Roman);
}

}  // namespace
}  // namespace pv::read
