// Printed and saved pages: headings, page order, separators, the file name, the scans request.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/read/model.h"
#include "core/read/page_export.h"
#include "core/read/page_script.h"
#include "core/utils/thai_text.h"
#include "demo_data.h"
#include "test_support.h"

namespace pv::read {
namespace {

TEST(PageExport, PrintDocumentOrderHeadingsAndLineBreaks) {
    EXPECT_EQ(PrintHeading({4, 4}), "หน้าที่ ๕");
    EXPECT_EQ(PrintHeading({6, 4}), "หน้าที่ ๗ ถึง ๕");
    EXPECT_EQ(PageNumbers({6, 4}), (std::vector<int>{7, 6, 5}));
    EXPECT_EQ(PageNumbers({2, 3}), (std::vector<int>{3, 4}));

    PageRange range{6, 4, true, false};
    std::vector<ExportPage> pages = {{7, "a\tb\nc"}, {6, "<x> & y"}, {5, "ends in Latin b r"}};
    std::string html = BuildPrintDocument("T", "S", range, pages, "/opt/p v/fonts/Loma.ttf", "Loma");
    EXPECT_NE(html.find("charset=utf-8"), std::string::npos);
    EXPECT_NE(html.find("src: url(\"file:///opt/p%20v/fonts/Loma.ttf\")"), std::string::npos);
    EXPECT_NE(html.find("body { font-family: \"Loma\"; font-size: 26px; line-height: 1; } .w { white-space: nowrap; }"),
              std::string::npos);
    EXPECT_NE(
        html.find("<div align=\"center\" style=\"text-align: center\"><b>T</b><br><b>S</b><br>หน้าที่ ๗ ถึง ๕</div><hr>"),
        std::string::npos);
    EXPECT_NE(html.find("a&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;b<br>c"), std::string::npos);
    // Words are kept whole on their lines; a letter alone needs no span.
    EXPECT_NE(html.find("<span class=\"w\">&lt;x&gt;</span> <span class=\"w\">&amp;</span> y"), std::string::npos);
    EXPECT_LT(html.find("หน้าที่ ๗</div>"), html.find("หน้าที่ ๖</div>"));
    // The trailing line breaks go; the Latin letters b and r before them stay.
    EXPECT_NE(html.find("<span class=\"w\">Latin</span> b r</body></html>"), std::string::npos);

    std::string plain = BuildPrintDocument("T", "S", {4, 4}, {{5, "x"}}, "/f.ttf", "Loma");
    EXPECT_EQ(plain.find("align=\"right\""), std::string::npos);
    EXPECT_NE(plain.find("<hr>x</body>"), std::string::npos);
}

// What leaves the program holds standard letters: the Pali forms of ฐ ญ ํ (private-use code
// points only our font draws) become ฐ ญ ํ in the printed and the saved pages, and a volume's
// number stays on the line of the word before it.
TEST(PageExport, PrintedAndSavedPagesHoldStandardLetters) {
    const std::string pali = "วิ\uF70Fฺ\uF70Fาเปติ ป\uF700ม\uF711";
    std::vector<ExportPage> pages = {{1, pali}};
    for (const std::string& out : {BuildPrintDocument("เล่มที่ ๑ \uF700", "ภาค 2", {0, 0}, pages, "/f.ttf", "Loma"),
                                   BuildSavedText("เล่มที่ ๑ \uF700", "ภาค 2", pages, false)}) {
        for (const char* form : {"\uF700", "\uF70F", "\uF711"}) EXPECT_EQ(out.find(form), std::string::npos) << out;
        for (const char* word : {"วิญฺญาเปติ", "ปฐมํ"}) EXPECT_NE(out.find(word), std::string::npos) << out;
    }
    const std::string html = BuildPrintDocument("เล่มที่ ๑", "ภาค 2 ตอน", {0, 0}, pages, "/f.ttf", "Loma");
    EXPECT_NE(html.find("<b><span class=\"w\">เล่มที่ ๑</span></b><br><b><span class=\"w\">ภาค 2</span> ตอน</b>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<span class=\"w\">วิญฺญาเปติ</span> <span class=\"w\">ปฐมํ</span>"), std::string::npos);
}

TEST(PageExport, SavedTextAndFileName) {
    // The name, too, adds one to the ends of the range and pads them to four digits: {2, 3} gives
    // 0003-0004.
    EXPECT_EQ(SaveFileName("thai", 12, {2, 3}), "thai_volumn-12_page-0003-0004");
    std::string text = BuildSavedText("T", "S", {{3, "three"}, {4, "four"}}, true);
    // Plain text cannot align to the right, so a label is pushed over by 60 spaces.
    EXPECT_EQ(text, "T\nS\n\n" + std::string(60, ' ') + "หน้าที่ ๓\n\nthree\n\n\n" + std::string(60, ' ') +
                        "หน้าที่ ๔\n\nfour\n\n\n");
    EXPECT_EQ(BuildSavedText("T", "S", {{3, "three"}}, false), "T\nS\n\nthree\n\n\n");
}

// Saved in the other script, as the reading window shows it: the pages, and a Roman-script
// edition's title and book, which are Pali too.
TEST(PageExport, SavedInTheOtherScriptWithItsHeadings) {
    test::UseCatalogue(test::DemoRoot(), true);
    Model roman("romanct");
    const auto [title, subtitle] = roman.GetTitles(1);
    const std::string saved = MakeSavedText(roman, 1, {0, 0}, Script::Thai);
    EXPECT_TRUE(saved.starts_with(InScript(title, Script::Roman, Script::Thai) + "\n" +
                                  InScript(subtitle, Script::Roman, Script::Thai) + "\n"))
        << saved.substr(0, 120);
    EXPECT_NE(saved.find(ToStandardLetters(InScript(roman.GetPage(1, 1), Script::Roman, Script::Thai))),
              std::string::npos);
    // Its own script: the headings as they are.
    EXPECT_TRUE(MakeSavedText(roman, 1, {0, 0}, std::nullopt).starts_with(title + "\n" + subtitle + "\n"));
}

TEST(PageExport, ScansRequestAndReplies) {
    EXPECT_EQ(ScansRequestUrl("http://scans.example/?volume=%d&start=%d&end=%d", 3, {9, 4}),
              "http://scans.example/?volume=3&start=5&end=10");
    EXPECT_EQ(ParseScansReply(R"({"success": true, "url": "https://x/y.pdf"})"), "https://x/y.pdf");
    // A well-formed refusal yields no address, while a reply that is not the expected object,
    // lacks a field or has one of the wrong type throws.
    EXPECT_EQ(ParseScansReply(R"({"success": false})"), std::nullopt);
    for (const char* bad : {"<html>", "[]", R"({"url": "x"})", R"({"success": true})", R"({"success": "yes"})"})
        EXPECT_THROW(ParseScansReply(bad), std::runtime_error) << bad;
}

TEST(PageExport, ConverterErrorsAreReported) {
    test::TempDir dir;
    // A PDF into a folder that does not exist cannot be written.
    std::string error = ConvertHtmlToPdf("<html><body>x</body></html>", dir / "missing" / "out.pdf");
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace pv::read
