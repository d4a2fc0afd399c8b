// Editions built from files: the format read back, built into a data folder beside the demo set's
// pivot, its faults named by file and line with nothing left behind; and the commentaries' shapes
// (their own opening numbering, ranges, restarts, repetitions, UTF-16 files) linked to the root.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "commentary_sources.h"
#include "core/catalogue/stand_ins.h"
#include "core/read/commentary_links.h"
#include "core/read/model.h"
#include "corpus.h"
#include "demo_set.h"
#include "edition_format.h"
#include "test_support.h"
#include "translation_sources.h"

namespace pv::data {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

const char* const MANIFEST = R"toml(code = "attharoman"
name_th = "อรรถกถา (อักษรโรมัน)"
name_en = "Aṭṭhakathā (Roman script)"
script = "roman"
language = "pi"
licence = "CC BY-NC-SA 4.0"
attribution = "a test"
translation = false

[[volumes]]
number = 1
name = "First book"
file = "001.txt"

[[volumes]]
number = 2
name = "Second book"
file = "002.txt"
)toml";

// Items 1 to 3 of the demo pivot's volume 1, the third a range that runs on to page 2.
const char* const VOLUME_1 = R"(# a comment
@page 1
@heading The opening
@item 1
An opening of its own that explains nothing.
@item 1 = 1/1/1
On the first.
@item 2-3 = 1/1/2-3
On the second and third,
@page 2
running on.
@item 7 = 1/1/6
A repetition the root abbreviates, attached to the sixth.
)";
// In the file the line reads \@ and then the text. The backslash keeps the reader from taking it
// as a directive and is dropped from the paragraph. Page numbers start again at 1 in a new volume.
const char* const VOLUME_2 = "@page 1\n\\@ a paragraph that begins with an at sign\n";

// Writes an edition folder. An empty second volume writes no 002.txt, which serves both the
// missing file case and the manifests with one volume; a 002.txt already in the folder is not
// removed.
void WriteFolder(const fs::path& dir, const std::string& manifest = MANIFEST, const std::string& one = VOLUME_1,
                 const std::string& two = VOLUME_2) {
    fs::create_directories(dir);
    test::WriteText(dir / "edition.toml", manifest);
    test::WriteText(dir / "001.txt", one);
    if (!two.empty()) test::WriteText(dir / "002.txt", two);
}

// Replaces the first occurrence only. If the text to replace is not found the test fails, so a
// reworded fixture cannot quietly turn a fault case into a run on unchanged input. EXPECT is used
// because ASSERT cannot return from a function that gives back a value.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Gives each test its own data folder, with the demo set in it, and a separate empty folder for
// the edition's source files.
class EditionFormat : public ::testing::Test {
protected:
    // The demo set as pothivan-data demo writes it, its translations stand-ins.
    void SetUp() override {
        WriteDemoSet(Data());
        WriteStandIns(Data(), {"thai", "thaimc"});
    }
    // The data sits one level below the root because UseCatalogue is given the root, while
    // BuildEdition takes the data folder itself.
    fs::path Data() const { return root_ / "resources"; }
    TempDir root_, folder_;
};

TEST_F(EditionFormat, BuildsPagesParagraphsAndTheirPivotPositions) {
    WriteFolder(folder_.Path());
    auto edition = ReadEditionFolder(folder_.Path());
    ASSERT_EQ(edition.volumes.size(), 2u);
    EXPECT_EQ(edition.volumes[1].pages[0].paragraphs[0].text, "@ a paragraph that begins with an at sign");
    auto report = BuildEdition(edition, Data());
    EXPECT_EQ(report.volumes, 2);
    EXPECT_EQ(report.pages, 3);
    EXPECT_EQ(report.paragraphs, 4);
    // Four paragraphs have an item line of their own: the opening's 1, then 1, 2-3 and 7. The
    // heading, the text running on to page 2 and volume 2's paragraph do not count. Three are
    // linked, since the opening's item 1 names no target.
    EXPECT_EQ(report.linked, 3);

    SQLite::Database db((Data() / "attharoman.sqlite").string());
    SQLite::Statement page(db, "SELECT items, content FROM main WHERE volume = 1 AND page = 1");
    ASSERT_TRUE(page.executeStep());
    // Two paragraphs on this page are numbered 1, but the number is listed once. In the content
    // the item numbers are put in brackets before the text, and the heading gets none.
    EXPECT_EQ(page.getColumn(0).getString(), "1 2 3");
    EXPECT_EQ(page.getColumn(1).getString(),
              "The opening\n[1] An opening of its own that explains nothing.\n[1] On the first.\n[2-3] On the "
              "second and third,");
    // The range runs on to page 2, listed first there.
    SQLite::Statement second(db, "SELECT items FROM main WHERE volume = 1 AND page = 2");
    ASSERT_TRUE(second.executeStep());
    // Item 7 is listed under its own number, not under the sixth item it is attached to.
    EXPECT_EQ(second.getColumn(0).getString(), "2 3 7");

    // Read through the program's engine, on a catalogue of that data folder.
    test::UseCatalogue(root_.Path(), true);
    read::CommentaryEngine engine("attharoman");
    // The title joins the Thai name, without the script in brackets, to the name of the volume.
    EXPECT_EQ(engine.GetTitle(2), "อรรถกถา Second book");
    EXPECT_EQ(engine.GetTotalPages(1), 2);
    struct Case {
        // The order here is volume, item, sub-volume, unlike the edition files and PivotRef, which
        // put the sub-volume second. The target 1/1/6 in the file is {1, 6, 1} here.
        read::PivotPosition pivot;
        std::optional<read::ParagraphPlace> place;  // volume, page, item, start, end
    };
    // Start and end are offsets into the page's content, the end not included. On page 1 the
    // heading and its line break take 12 characters and the opening paragraph 49, so "[1] On the
    // first." starts at 61 and, being 17 long, ends at 78. The range starts after the line break
    // at 79. On page 2 "running on." and its break take 12, where item 7 begins.
    const Case cases[] = {
        {{1, 1, 1}, read::ParagraphPlace{1, 1, 1, 61, 78}},   // the same number, not the opening's own 1
        {{1, 3, 1}, read::ParagraphPlace{1, 1, 3, 79, 109}},  // an item of the range, where it begins
        {{1, 6, 1}, read::ParagraphPlace{1, 2, 7, 12, 73}},   // attached to the sixth
        {{1, 5, 1}, read::ParagraphPlace{1, 1, 3, 79, 109}},  // none of its own: the nearest before
        {{2, 1, 1}, std::nullopt},                            // a volume the commentary does not reach
    };
    for (const auto& c : cases) EXPECT_EQ(engine.PlaceOfPivot(c.pivot), c.place) << c.pivot.item;
    // Page 2 holds only the end of the range, yet item 3 is still found from there.
    EXPECT_EQ(engine.ConvertToPivot(1, 2, 3), (read::PivotPosition{1, 3, 1}));
    // Item 1 appears twice on page 1, once without a target. The answer must come from the linked
    // one.
    EXPECT_EQ(engine.ConvertToPivot(1, 1, 1).item, 1);

    // The commentary pages explaining the pivot's first page (items 1 to 3).
    read::Model pali("pali");
    auto pages = read::ExplainingPages(pali, 1, 1, engine);
    // The range runs on to page 2, but that page is not listed: the range counts where it begins,
    // and item 7 explains the sixth item, which is not among the first page's items.
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].page, 1);
    EXPECT_EQ(pages[0].paragraphs, (std::vector<int>{1, 2, 3}));
}

// Each fault: the message names the file and line, and the data folder is as it was.
TEST_F(EditionFormat, FaultsNameTheFileAndLineAndLeaveNothingBehind) {
    // The texts are std::string and not const char*, because Replaced returns a temporary that a
    // pointer would outlive.
    struct Case {
        const char* name;
        std::string manifest, one, two;
        std::string message;  // the end of the path and the line, then the fault
    };
    const Case cases[] = {
        {"a missing volume file", MANIFEST, VOLUME_1, "", "002.txt:0: missing volume file"},
        {"a volume out of order", Replaced(MANIFEST, "number = 2", "number = 3"), VOLUME_1, VOLUME_2,
         "edition.toml:16: volume 3 out of order: volume 2 comes next"},
        {"a page out of order", MANIFEST, Replaced(VOLUME_1, "@page 2", "@page 3"), VOLUME_2,
         "001.txt:10: page 3 out of order: page 2 comes next"},
        {"an item that maps nowhere", MANIFEST, Replaced(VOLUME_1, "= 1/1/6", "= 99/1/6"), VOLUME_2,
         "001.txt:12: item 7 maps to 99/1/6, which the pivot does not have"},
        {"text that is not UTF-8", MANIFEST, Replaced(VOLUME_1, "On the first.", "On the \xE0\x80 first."), VOLUME_2,
         "001.txt:7: the text is not UTF-8"},
        {"an item line without its paragraph", MANIFEST, Replaced(VOLUME_1, "On the first.\n", ""), VOLUME_2,
         "001.txt:6: an item line without a paragraph after it"},
        {"items and targets that differ in number", MANIFEST, Replaced(VOLUME_1, "1/1/2-3", "1/1/2-4"), VOLUME_2,
         "001.txt:8: items 2-3 map to 3 pivot items"},
        {"a segment that maps nowhere", MANIFEST, VOLUME_1, "@page 1\n@segment mn1:1.1 = 40/1/1\nSo I have heard.\n",
         "002.txt:2: segment mn1:1.1 maps to 40/1/1, which the pivot does not have"},
        {"a segment's Pali without its segment", MANIFEST, VOLUME_1, "@page 1\n@pali evaṃ\nSo I have heard.\n",
         "002.txt:2: @pali without a \"@segment\" line before it"},
        {"an edition the table does not have", Replaced(MANIFEST, "attharoman", "nosuch"), VOLUME_1, VOLUME_2,
         "edition.toml:1: \"nosuch\" is not an edition of the program's edition table"},
        {"a script that is not the edition's", Replaced(MANIFEST, "script = \"roman\"", "script = \"thai\""), VOLUME_1,
         VOLUME_2, "edition.toml:1: attharoman is written in roman script"},
    };
    // Taken once before the loop, so a case that changed the list would also fail the comparison
    // of the cases after it.
    const auto before = ReadStandIns(Data());
    for (const auto& c : cases) {
        // A new folder for each case. With a shared one, the 002.txt of another case could fill in
        // for the missing file.
        TempDir dir;
        WriteFolder(dir.Path(), c.manifest, c.one, c.two);
        try {
            // Reading and building stand in one try block because some faults lie in the files
            // alone while others show only against the pivot or the edition table. Both must
            // arrive as the same type of exception.
            BuildEdition(ReadEditionFolder(dir.Path()), Data());
            ADD_FAILURE() << c.name << ": built";
        } catch (const EditionFormatError& e) {
            std::string message = e.what();
            EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
            // The message starts with the full path of the folder, while the cases hold only its
            // end, since the folder's name differs from run to run.
            EXPECT_TRUE(message.starts_with(dir.Path().string())) << c.name << ": " << message;
        }
        // Looks for names that begin with the code, so a half-written file or a side file with
        // another ending is found as well as the database.
        for (const auto& entry : fs::directory_iterator(Data()))
            EXPECT_FALSE(entry.path().filename().string().starts_with("attharoman")) << c.name << ": " << entry.path();
        EXPECT_EQ(ReadStandIns(Data()), before) << c.name;
    }
}

// A rights holder's Thai translation replaces the stand-in of its code; one marked a stand-in
// stays listed.
TEST_F(EditionFormat, ATranslationReplacesItsStandIn) {
    // Makes sure the code is listed at the start; otherwise its absence after the build would
    // prove nothing.
    ASSERT_TRUE(ReadStandIns(Data()).count("thai"));
    // Worked from the inside out: the code, the script and the translation flag are changed, then
    // the second volume is cut so that the manifest names a single file.
    std::string manifest =
        Replaced(Replaced(Replaced(Replaced(MANIFEST, "attharoman", "thai"), "script = \"roman\"", "script = \"thai\""),
                          "translation = false", "translation = true"),
                 "[[volumes]]\nnumber = 2\nname = \"Second book\"\nfile = \"002.txt\"\n", "");
    WriteFolder(folder_.Path(), manifest, "@page 1\n@item 1 = 1/1/1\nข้อความแปล\n", "");
    BuildEdition(ReadEditionFolder(folder_.Path()), Data());
    EXPECT_FALSE(ReadStandIns(Data()).count("thai"));
    SQLite::Database db((Data() / "thai.sqlite").string());
    SQLite::Statement rows(db, "SELECT volume, page, items, content FROM main");
    ASSERT_TRUE(rows.executeStep());
    EXPECT_EQ(rows.getColumn(0).getInt(), 1);
    EXPECT_EQ(rows.getColumn(2).getString(), "1");
    // The number in brackets follows the edition's script: item 1 is written [๑] here and [1] in
    // the roman edition.
    EXPECT_EQ(rows.getColumn(3).getString(), "[๑] ข้อความแปล");
    EXPECT_FALSE(rows.executeStep());

    // The new key goes next to the translation flag, above the first [[volumes]]. In TOML a key
    // written after such a header would belong to that volume and not to the edition.
    WriteFolder(folder_.Path(), Replaced(manifest, "translation = true", "translation = true\nstand_in = true"),
                "@page 1\nข้อความ\n", "");
    BuildEdition(ReadEditionFolder(folder_.Path()), Data());
    EXPECT_TRUE(ReadStandIns(Data()).count("thai"));
}

// What the converter writes, the format reads back the same.
TEST(EditionFormatFiles, WrittenFoldersReadBack) {
    EditionFolder edition;
    edition.code = "attha";
    edition.thaiName = "อรรถกถา";
    edition.englishName = "Aṭṭhakathā";
    edition.script = "thai";
    edition.licence = "CC BY-NC-SA 4.0";
    edition.attribution = "VRI";
    // The fields are the number, the name, the file and the pages, which are filled below.
    FormatVolume volume{1, "เล่ม", "001.txt", {}};
    volume.pages.push_back({1, {}});
    // Adds a paragraph to page 1 of the volume, which is captured by reference; page 1 must
    // therefore be there before the first call.
    auto add = [&](bool heading, std::vector<int> items, std::vector<PivotRef> targets, bool exact, const char* text) {
        FormatParagraph p;
        p.heading = heading;
        p.items = std::move(items);
        p.targets = std::move(targets);
        p.exact = exact;
        p.text = text;
        volume.pages[0].paragraphs.push_back(std::move(p));
    };
    add(true, {}, {}, true, "หัวข้อ");
    // The text begins like a comment line of the format. Writing has to protect it and reading has
    // to undo that, or the paragraph would be lost.
    add(false, {4, 5}, {{12, 1, 4}, {12, 1, 5}}, true, "# not a comment");
    // Item 9 is attached to pivot item 8 and marked as not exact, so the mark has to survive in
    // the files as well as the target.
    add(false, {9}, {{12, 1, 8}}, false, "ต่อ");
    // The volume is copied into the edition here, so paragraphs added later would not reach it.
    edition.volumes.push_back(volume);
    TempDir dir;
    WriteEditionFolder(dir.Path(), edition);
    auto back = ReadEditionFolder(dir.Path());
    EXPECT_EQ(back.code, "attha");
    EXPECT_EQ(back.attribution, "VRI");
    ASSERT_EQ(back.volumes.size(), 1u);
    const auto& paragraphs = back.volumes[0].pages[0].paragraphs;
    // Stops the test here if the number is wrong, as the lines below index into the list.
    ASSERT_EQ(paragraphs.size(), 3u);
    EXPECT_TRUE(paragraphs[0].heading);
    EXPECT_EQ(paragraphs[1].text, "# not a comment");
    EXPECT_EQ(paragraphs[1].targets, (std::vector<PivotRef>{{12, 1, 4}, {12, 1, 5}}));
    EXPECT_TRUE(paragraphs[1].exact);
    EXPECT_EQ(paragraphs[2].targets, (std::vector<PivotRef>{{12, 1, 8}}));
    EXPECT_FALSE(paragraphs[2].exact);
}

// The root's numbered paragraphs of a fixture: numbers in runs, each run a sub-volume.
std::vector<NumberedParagraph> Root(const std::vector<std::vector<std::vector<int>>>& runs) {
    std::vector<NumberedParagraph> root;
    // Raised before a run is used, so the first run is sub-volume 1, as in a pivot.
    int sub = 0;
    for (const auto& run : runs) {
        ++sub;
        for (const auto& items : run) {
            // A number gets a pivot position of its own. The paragraph {3, 4} in the first run
            // becomes {12, 1, 3} and {12, 1, 4}.
            NumberedParagraph p{items, {}};
            for (int item : items) p.pivot.push_back({12, sub, item});
            root.push_back(p);
        }
    }
    return root;
}

// Commentary paragraphs carry numbers and no pivot positions; finding those is the work of
// LinkParagraphs.
std::vector<NumberedParagraph> Commentary(const std::vector<std::vector<int>>& paragraphs) {
    std::vector<NumberedParagraph> out;
    for (const auto& items : paragraphs) out.push_back({items, {}});
    return out;
}

TEST(CommentaryLinks, TheShapesOfTheSources) {
    struct Case {
        const char* shape;
        std::vector<NumberedParagraph> commentary, root;
        std::vector<ParagraphLink> links;
    };
    using L = ParagraphLink;
    // L{} stands for a paragraph linked to nothing. In the first case the numbers run 1 to 4 and
    // then start again at 1; it is the second run that goes on to 5 and 6 and gets the root, so
    // the first four stay empty. In the last case 7 and 8 are both missing from the root and both
    // go to 6. That target is listed twice, one for each number, and the link is not exact.
    const Case cases[] = {
        {"a book's own opening numbering before the first sutta meets nothing",
         Commentary({{1}, {2}, {3}, {4}, {1}, {2}, {3}, {5}, {6}}),
         Root({{{1}, {2}, {3}, {4}, {5}, {6}}}),
         {L{}, L{}, L{}, L{}, L{{{12, 1, 1}}, true}, L{{{12, 1, 2}}, true}, L{{{12, 1, 3}}, true},
          L{{{12, 1, 5}}, true}, L{{{12, 1, 6}}, true}}},
        {"a range explains each of its numbers",
         Commentary({{1}, {2, 3, 4}}),
         Root({{{1}, {2}, {3, 4}}}),
         {L{{{12, 1, 1}}, true}, L{{{12, 1, 2}, {12, 1, 3}, {12, 1, 4}}, true}}},
        {"numbering that restarts follows the root's runs in order",
         Commentary({{1}, {5}, {1}, {3}}),
         Root({{{1}, {5}, {6}}, {{1}, {2}, {3}}}),
         {L{{{12, 1, 1}}, true}, L{{{12, 1, 5}}, true}, L{{{12, 2, 1}}, true}, L{{{12, 2, 3}}, true}}},
        {"numbers the root abbreviates go to the nearest preceding root paragraph",
         Commentary({{1}, {6}, {7, 8}, {9}}),
         Root({{{1}, {6}, {9}}}),
         {L{{{12, 1, 1}}, true}, L{{{12, 1, 6}}, true}, L{{{12, 1, 6}, {12, 1, 6}}, false}, L{{{12, 1, 9}}, true}}},
    };
    for (const auto& c : cases) {
        auto links = LinkParagraphs(c.commentary, c.root);
        // There must be one link for each commentary paragraph, in the same order, because the
        // results are compared by index.
        ASSERT_EQ(links.size(), c.links.size()) << c.shape;
        for (std::size_t i = 0; i < links.size(); ++i) {
            EXPECT_EQ(links[i].targets, c.links[i].targets) << c.shape << ", paragraph " << i;
            EXPECT_EQ(links[i].exact, c.links[i].exact) << c.shape << ", paragraph " << i;
        }
    }
    // One commentary over several root books.
    EXPECT_EQ(RootBooksOf("y6a"), (std::vector<std::string>{"y6m", "y7m", "y8m"}));
    EXPECT_EQ(RootBooksOf("y9t"), (std::vector<std::string>{"y9m", "y10m", "y11m", "y12m", "y13m", "y14m"}));
    EXPECT_EQ(RootBooksOf("m2t"), (std::vector<std::string>{"m2m"}));
    // A code that is not known gives an empty list, not an exception.
    EXPECT_TRUE(RootBooksOf("x1a").empty());
}

// The commentaries' markup: bold numbers, ranges, Myanmar page anchors, UTF-16 with CRLF.
TEST(CommentarySource, NumbersAnchorsAndEncodings) {
    // The text is already roman with its diacritics, so no Velthuis conversion is wanted. Pages
    // break at the M anchors: the first case below has an M and a V anchor and expects a single
    // break. The limit on ranges must let 63-138 through, which is 76 numbers.
    const SourceForm form{.velthuis = false, .pageEdition = 'M', .longestRange = 1000};
    auto itemsOf = [&](const std::string& text) {
        int id = 1;
        Book book = ReadBook("m1a", text, id, form);
        std::vector<std::vector<int>> items;
        int breaks = 0;
        for (const auto& t : book.tokens) {
            if (t.kind == Token::Paragraph && !t.items.empty()) items.push_back(t.items);
            if (t.kind == Token::PageBreak) ++breaks;
        }
        return std::make_pair(items, breaks);
    };
    struct Case {
        const char* shape;
        std::string text;
        std::vector<std::vector<int>> items;
        int breaks;
    };
    std::vector<int> longRange;
    for (int n = 63; n <= 138; ++n) longRange.push_back(n);
    // What makes a number an item is the point after it, bold or plain. "7. Tattha" is item 7 even
    // without a style code, while "12 bhikkhū" has no point and is ordinary text.
    const Case cases[] = {
        {"a bold number", "<p>[03]^b^12^eb^^b^.^eb^ tattha ^a^M1.0002^ea^ ^a^V1.0002^ea^ vā</p>", {{12}}, 1},
        {"a plain number", "<p>[40] 1^b^.^eb^ tattha</p>", {{1}}, 0},
        {"a range", "<p>[03] 541-543^b^.^eb^ tattha</p>", {{541, 542, 543}}, 0},
        {"a long range of repetitions", "<p>[03] 63-138^b^.^eb^ tattha</p>", {longRange}, 0},
        {"a number without a style code", "<p>7. Tattha</p>", {{7}}, 0},
        {"no number", "<p>[03] 12 bhikkhū</p>", {}, 0},
    };
    for (const auto& c : cases) {
        auto [items, breaks] = itemsOf(c.text);
        EXPECT_EQ(items, c.items) << c.shape;
        EXPECT_EQ(breaks, c.breaks) << c.shape;
    }

    // UTF-16LE with its byte order mark and CRLF line ends, as four of the files are.
    const std::u16string utf16 = u"<p>3. Ādi ṭhānaṃ</p>\r\n<p>4. 𝄞</p>\r\n";
    // The byte order mark FF FE says that the low byte of a unit comes first, which is the order
    // the loop writes.
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : utf16) {
        bytes += char(unit & 0xFF);
        bytes += char(unit >> 8);
    }
    EXPECT_EQ(SourceText("v15t.xml", bytes), "<p>3. Ādi ṭhānaṃ</p>\n<p>4. 𝄞</p>\n");
    EXPECT_EQ(itemsOf(SourceText("v15t.xml", bytes)).first, (std::vector<std::vector<int>>{{3}, {4}}));
    // Line ends are made plain in UTF-8 files too, not only in those converted from UTF-16.
    EXPECT_EQ(SourceText("m1a.xml", "<p>a</p>\r\n"), "<p>a</p>\n");
    try {
        // The byte C3 opens a two-byte character, but the "<" after it cannot continue one. The
        // fault stands on the second line, so the message ends its file name with :2.
        SourceText("m2a.xml", "<p>a</p>\n<p>\xC3</p>\n");
        ADD_FAILURE() << "not UTF-8, read";
    } catch (const EditionFormatError& e) {
        EXPECT_EQ(std::string(e.what()), "m2a.xml:2: the text is not UTF-8");
    }
}

// A small Majjhima book and its commentary through the converter: pages at the Myanmar anchors,
// the commentary's opening numbering unlinked, a number alone numbering the verse after it.
TEST(CommentaryConversion, AFixtureBook) {
    TempDir corpusDir;
    fs::create_directories(corpusDir / "cst-commentary");
    std::string root;
    // Five numbered root paragraphs, with a single page anchor in the first, so the whole root is
    // one page.
    for (int n = 1; n <= 5; ++n)
        root += "<p>[03] " + std::to_string(n) + "^b^.^eb^ " + (n == 1 ? "^a^T1.0001^ea^ " : "") + "pada.m</p>\n";
    int id = 1;
    Corpus corpus;
    corpus.books.push_back(ReadBook("m1m", root, id));
    // The pivot has to be assembled before the conversion, which links the commentary's numbers to
    // its positions.
    AssemblePivot(corpus);
    // The file holds two runs of numbers: 1 to 4 in the opening and 1 to 5 in the commentary
    // proper. Its item 3 has an anchor but no words, and the paragraph after it has words but no
    // number.
    test::WriteText(corpusDir / "cst-commentary" / "m1a.xml",
                    "<han> mūlapaṇṇāsa-aṭṭhakathā </han>\n"
                    "<p>[40] 1^b^.^eb^ ganthārambha ^a^M1.0001^ea^ one</p><p>[03] 2^b^.^eb^ two</p>\n"
                    "<p>[03] 3^b^.^eb^ three</p><p>[03] 4^b^.^eb^ four</p>\n"
                    "<p>[03] 1^b^.^eb^ evaṃ me sutaṃ</p><p>[03] 2^b^.^eb^ tatra</p>\n"
                    "<p>[03] 3^b^.^eb^ ^a^M1.0002^ea^ </p><p>[21] gāthā</p>\n"
                    "<p>[03] 4-5^b^.^eb^ idaṃ</p>\n");
    auto converted = ConvertCommentaries(corpusDir / "cst-commentary", corpus);
    ASSERT_EQ(converted.editions.size(), 2u);  // the commentary in both scripts, no sub-commentary
    ASSERT_EQ(converted.shares.size(), 1u);
    EXPECT_EQ(converted.shares[0].rootItems, 5);
    // The five items are reached by the second run alone: 1, 2 and 3 singly, then 4 and 5 through
    // the range.
    EXPECT_EQ(converted.shares[0].reached, 5);
    const auto& roman = converted.editions[1];
    EXPECT_EQ(roman.code, "attharoman");
    ASSERT_EQ(roman.volumes.size(), 1u);
    EXPECT_EQ(roman.volumes[0].name, "mūlapaṇṇāsa-aṭṭhakathā");
    const auto& pages = roman.volumes[0].pages;
    // Two anchors make two pages. The title and the word before the first anchor fall on page 1
    // and do not make a page of their own.
    ASSERT_EQ(pages.size(), 2u);
    // (items, targets' items, text) of each paragraph.
    using Shown = std::tuple<std::vector<int>, std::vector<int>, std::string>;
    // Reduces a page to plain tuples. A target is shown by its item number only, so the volume and
    // sub-volume are not compared.
    auto shown = [](const FormatPage& page) {
        std::vector<Shown> out;
        for (const auto& p : page.paragraphs) {
            std::vector<int> targets;
            for (const auto& t : p.targets) targets.push_back(t.item);
            out.emplace_back(p.items, targets, p.text);
        }
        return out;
    };
    // The opening's paragraphs keep their numbers but have no targets. The title comes first as a
    // paragraph without a number.
    EXPECT_EQ(shown(pages[0]), (std::vector<Shown>{{{}, {}, "mūlapaṇṇāsa-aṭṭhakathā"},
                                                   {{1}, {}, "ganthārambha one"},
                                                   {{2}, {}, "two"},
                                                   {{3}, {}, "three"},
                                                   {{4}, {}, "four"},
                                                   {{1}, {1}, "evaṃ me sutaṃ"},
                                                   {{2}, {2}, "tatra"}}));
    // The number 3 stood alone and is joined to the verse after it, which gives one paragraph with
    // both the number and the text. It opens page 2 because the anchor stood beside the number.
    EXPECT_EQ(shown(pages[1]), (std::vector<Shown>{{{3}, {3}, "gāthā"}, {{4, 5}, {4, 5}, "idaṃ"}}));
    // The same paragraph in the Thai script edition, which comes first in the list.
    EXPECT_EQ(converted.editions[0].volumes[0].pages[1].paragraphs[0].text, "คาถา");
}

// A translation's pages are the pivot's: the segments that begin on a pivot page, those the
// translator left out saying so; built, each segment keeps its Pali, its text and its place.
TEST(TranslationConversion, SegmentsOnThePivotsPages) {
    TempDir bilara, root;
    WriteDemoSet(root / "resources");
    test::WriteText(bilara / "root/pli/ms/sutta/mn/mn1_root-pli-ms.json",
                    R"({"mn1:0.1": "Majjhima Nikāya 1", "mn1:1.1": "Evaṁ me sutaṁ—", "mn1:1.2": "ekaṁ samayaṁ"})");
    test::WriteText(bilara / "root/pli/ms/sutta/mn/mn2_root-pli-ms.json", R"({"mn2:1.1": "Evaṁ"})");
    // mn1:1.2 left out by the translator; mn2 not translated at all; a name file is no text.
    test::WriteText(bilara / "translation/en/sujato/sutta/mn/mn1_translation-en-sujato.json",
                    R"({"mn1:0.1": "Middle Discourses 1", "mn1:1.1": "So I have heard. "})");
    // The value here is an object and not a string, so reading this file as a translation would
    // meet something that is no segment text.
    test::WriteText(bilara / "translation/en/sujato/name/sutta/mn-name_translation-en-sujato.json",
                    R"({"mn-name:1": {"not": "a segment"}})");
    int id = 1;
    Corpus corpus = {};
    corpus.books.push_back(
        ReadBook("v1m", "<p>[03] 1^b^.^eb^ ^a^T1.0001^ea^ eva.m</p><p>[03] 2^b^.^eb^ ^a^T1.0002^ea^ eka.m</p>", id));
    AssemblePivot(corpus);
    ScAlignment alignment;
    // The four segments name the same pivot paragraph, the one numbered 1, which is why a target
    // of 1/1/1 is expected below.
    const int first = corpus.books[0].tokens[0].id;
    // A segment has its id, its text's id, the volume and page it begins on and its paragraph. The
    // page comes from here and not from the paragraph: mn1:1.2 is placed on page 2 although its
    // paragraph begins on page 1.
    alignment.segments = {{"mn1:0.1", "mn1", 1, 1, first},
                          {"mn1:1.1", "mn1", 1, 1, first},
                          {"mn1:1.2", "mn1", 1, 2, first},
                          {"mn2:1.1", "mn2", 1, 2, first}};
    // The last argument gives volume 1 three pages, so a third page is made although no segment
    // falls on it.
    auto editions = ConvertTranslations(bilara.Path(), corpus, alignment, {{1, 3}});
    ASSERT_EQ(editions.size(), 1u);  // English only: no Thai translation in this folder
    const auto& english = editions[0];
    EXPECT_EQ(english.code, "english");
    ASSERT_EQ(english.volumes.size(), 1u);
    ASSERT_EQ(english.volumes[0].pages.size(), 3u);  // every pivot page, the third empty
    const auto& one = english.volumes[0].pages[0].paragraphs;
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0].segment, "mn1:0.1");
    // The translation file has a space after the full stop, which is trimmed. The Pali beside it
    // is found by the same segment id in the root file.
    EXPECT_EQ(one[1].text, "So I have heard.");
    EXPECT_EQ(one[1].pali, "Evaṁ me sutaṁ—");
    EXPECT_EQ(one[1].targets, (std::vector<PivotRef>{{1, 1, 1}}));
    const auto& two = english.volumes[0].pages[1].paragraphs;
    // Page 2 had two candidates. mn1:1.2 stays because other segments of mn1 are translated, and
    // mn2:1.1 goes because its whole text has no translation.
    ASSERT_EQ(two.size(), 1u);  // mn2 has no translation: not in the edition
    EXPECT_TRUE(two[0].untranslated);
    EXPECT_EQ(CountSegments(english).untranslated, 1);

    // Through the files and into the data folder beside the demo pivot.
    TempDir folder;
    WriteEditionFolder(folder.Path(), english);
    auto report = BuildEdition(ReadEditionFolder(folder.Path()), root / "resources");
    // The empty third page must survive being written, read back and built, so that the page
    // numbers still match the pivot's.
    EXPECT_EQ(report.pages, 3);
    test::UseCatalogue(root.Path(), true);
    read::TranslationEngine engine("english");
    EXPECT_EQ(engine.GetTitle(std::nullopt), english.thaiName);
    auto segments = engine.SegmentsOnPage(1, 2);
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_EQ(segments[0].id, "mn1:1.2");
    // The engine gives the left-out segment with an empty text and its Pali, while the page read
    // through the model shows the edition's notice in its place.
    EXPECT_EQ(segments[0].text, "");
    EXPECT_EQ(segments[0].pali, "ekaṁ samayaṁ");
    read::Model model("english");
    EXPECT_EQ(model.GetPage(1, 2), english.untranslatedText);
    // Segments are joined one to a line, without the item numbers in brackets that numbered
    // paragraphs get.
    EXPECT_EQ(model.GetPage(1, 1), "Middle Discourses 1\nSo I have heard.");
    EXPECT_TRUE(engine.HasSegments(1, 1));
    // Page 3 exists but is empty, so the answer depends on the page's segments and not on the page
    // being there.
    EXPECT_FALSE(engine.HasSegments(1, 3));
}

}  // namespace
}  // namespace pv::data
