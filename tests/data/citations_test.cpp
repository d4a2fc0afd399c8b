// SuttaCentral's segments aligned to the pivot edition, and the citation tables written from them.
#include <gtest/gtest.h>

#include <optional>

#include <SQLiteCpp/SQLiteCpp.h>

#include "citations.h"
#include "core/cite/citation_tables.h"
#include "corpus.h"
#include "sc_alignment.h"
#include "test_support.h"

namespace pv::data {
namespace {

using test::TempDir;

// Both sides of the alignment meet as words in one spelling: ṁ becomes ṃ, capitals become small,
// and dashes, quotes and ellipses only separate. A number gives no word, so "Ṭhāna 12 …pe…" leaves
// "ṭhāna" and "pe".
TEST(ScAlignment, WordsAsCompared) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"Evaṁ me sutaṁ—ekaṁ", {"evaṃ", "me", "sutaṃ", "ekaṃ"}},
        {"“Bhikkhavo”ti.", {"bhikkhavo", "ti"}},
        {"Ānanda, Ṭhāna 12 …pe…", {"ānanda", "ṭhāna", "pe"}},
        {"  ", {}},
    };
    for (const auto& [text, words] : cases) EXPECT_EQ(AlignmentWords(text), words) << text;
}

TEST(ScAlignment, ReadsTheObjectInOrderAndNamesWhereItIsBroken) {
    auto pairs = ReadBilaraObject("{\n  \"mn1:2.1\": \"b \\\"q\\\" \\u1e41\",\n  \"mn1:1.1\": \"a\"\n}");
    EXPECT_EQ(pairs, (std::vector<std::pair<std::string, std::string>>{{"mn1:2.1", "b \"q\" ṁ"}, {"mn1:1.1", "a"}}));
    EXPECT_TRUE(ReadBilaraObject("{ }").empty());
    // An array instead of an object, a missing colon, a missing closing brace and an unclosed
    // string. Each must throw and say at which byte, since a file read halfway would silently lose
    // segments.
    for (const char* broken : {"[1]", "{\"a\" \"b\"}", "{\"a\": \"b\"", "{\"a\": \"b"}) {
        try {
            ReadBilaraObject(broken);
            ADD_FAILURE() << broken << " was read";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("at byte"), std::string::npos) << e.what();
        }
    }
}

// A Majjhima book of three pivot pages (our own words) and two SuttaCentral texts over it.
struct AlignedFixture {
    // The folder lives as long as the fixture, so the alignment must be run while the fixture is
    // still in scope.
    TempDir bilara;
    Corpus corpus;
    AlignedFixture() {
        // The T anchors open pivot pages 1, 2 and 3, which the tests see in volume 12. Page 2
        // begins inside paragraph 2, at "bhadante", and page 3 inside paragraph 3, at "ta.m
        // su.naatha". The P, V and M anchors mark other editions' pages, mostly in the middle of a
        // pivot page. Moving an anchor or a word changes the pages expected in nearly all tests
        // below.
        const std::string source =
            "<p>[03] 1^b^.^eb^ ^a^T1.0001^ea^ ^a^P1.0001^ea^ eva.m me suta.m eka.m samaya.m bhagavaa "
            "saavatthiya.m viharati jetavane</p>\n"
            "<p>[03] 2^b^.^eb^ tatra kho bhagavaa bhikkhuu aamantesi bhikkhavo ti ^a^T1.0002^ea^ bhadante ti "
            "^a^V1.0002^ea^ te bhikkhuu bhagavato paccassosu.m</p>\n"
            "<p>[03] 3^b^.^eb^ bhagavaa etadavoca ^a^P1.0002^ea^ sabbadhammamuulapariyaaya.m vo desessaami "
            "^a^T1.0003^ea^ ta.m su.naatha saadhuka.m manasi karotha</p>\n"
            "<p>[03] 4^b^.^eb^ ^a^M1.0005^ea^ dutiya.m sutta.m idha bhikkhave assutavaa puthujjano ariyaana.m "
            "adassaavii</p>\n"
            "<p>[03] 5^b^.^eb^ a~n~na.m ki~nci natthi</p>\n";
        int id = 1;
        corpus.books.push_back(ReadBook("m1m", source, id));
        // Comes after the book is added and before anything is aligned or placed, because the
        // pivot pages are put together from the books the corpus holds.
        AssemblePivot(corpus);
        // Only the root folder is handed to the alignment, which looks for the texts below it, so
        // this path has to follow the layout it expects.
        auto mn = bilara / "root/pli/ms/sutta/mn";
        std::filesystem::create_directories(mn);
        test::WriteText(mn / "mn1_root-pli-ms.json",
                        "{\"mn1:0.1\": \"Majjhima Nikāya 1 \",\n"
                        " \"mn1:1.1\": \"Evaṁ me sutaṁ—ekaṁ samayaṁ bhagavā sāvatthiyaṁ viharati jetavane. \",\n"
                        " \"mn1:1.2\": \"Tatra kho bhagavā bhikkhū āmantesi: “bhikkhavo”ti. \",\n"
                        " \"mn1:1.3\": \"“Bhadante”ti te bhikkhū bhagavato paccassosuṁ. \",\n"
                        " \"mn1:2.1\": \"Bhagavā etadavoca: “Sabbadhammamūlapariyāyaṁ vo desessāmi. \",\n"
                        " \"mn1:2.2\": \"Taṁ suṇātha, sādhukaṁ manasi karotha. \",\n"
                        " \"mn1:2.3\": \"Xyzzy plugh. \"}");
        test::WriteText(mn / "mn2_root-pli-ms.json",
                        "{\"mn2:0.1\": \"Dutiyaṁ suttaṁ \",\n"
                        " \"mn2:1.1\": \"Idha, bhikkhave, assutavā puthujjano ariyānaṁ adassāvī. \"}");
    }
};

// Covers the whole path from files to places: segments in reading order with their pages, then
// each sutta at its first segment, then the totals for the collection.
TEST(ScAlignment, SegmentsAndSuttasStandOnTheirPivotPages) {
    AlignedFixture f;
    auto alignment = AlignSuttaCentral(f.corpus, f.bilara.Path());
    std::vector<std::tuple<std::string, int, int, bool>> segments;
    for (const auto& s : alignment.segments) segments.emplace_back(s.id, s.volume, s.page, s.matched);
    // A heading we lack stands where its text begins; a segment not in our book where the one
    // before it does; a segment that begins past a page anchor on the page after it.
    EXPECT_EQ(segments, (std::vector<std::tuple<std::string, int, int, bool>>{{"mn1:0.1", 12, 1, false},
                                                                              {"mn1:1.1", 12, 1, true},
                                                                              {"mn1:1.2", 12, 1, true},
                                                                              {"mn1:1.3", 12, 2, true},
                                                                              {"mn1:2.1", 12, 2, true},
                                                                              {"mn1:2.2", 12, 3, true},
                                                                              {"mn1:2.3", 12, 3, false},
                                                                              {"mn2:0.1", 12, 3, true},
                                                                              {"mn2:1.1", 12, 3, true}}));
    std::vector<std::tuple<std::string, std::string, int>> suttas;
    for (const auto& s : alignment.suttas) suttas.emplace_back(s.id, s.segment, s.page);
    EXPECT_EQ(suttas,
              (std::vector<std::tuple<std::string, std::string, int>>{{"mn1", "mn1:0.1", 1}, {"mn2", "mn2:0.1", 3}}));
    ASSERT_EQ(alignment.figures.size(), 1u);
    const auto& mn = alignment.figures[0];
    EXPECT_EQ(mn.collection, "mn");
    // The number in "Majjhima Nikāya 1" adds nothing to the difference, which counts words only.
    EXPECT_EQ(mn.words - mn.matchedWords, 4);  // majjhima nikāya, xyzzy plugh
    EXPECT_EQ(mn.paragraphs, 5);
    EXPECT_EQ(mn.reachedParagraphs, 4);  // the fifth is in no text
}

TEST(ScAlignment, TextsOutOfOrderAndWithExtraWordsStillFindTheirPlace) {
    // The second text first, the first with words of its own in the middle: each finds its place
    // by its own words, not by the order of the files.
    AlignedFixture f;
    auto mn = f.bilara / "root/pli/ms/sutta/mn";
    // The name mn0 sorts before mn1, but the ids inside the file still say mn2, so the page is
    // looked up as mn2:1.1.
    std::filesystem::rename(mn / "mn2_root-pli-ms.json", mn / "mn0_root-pli-ms.json");
    // Replaces the fixture's first text. Segment mn1:1.3 now holds eleven words the book lacks,
    // and mn1:1.4 after it must still be found on page 2 instead of being lost behind the gap.
    test::WriteText(mn / "mn1_root-pli-ms.json",
                    "{\"mn1:1.1\": \"Evaṁ me sutaṁ—ekaṁ samayaṁ bhagavā sāvatthiyaṁ viharati jetavane. \",\n"
                    " \"mn1:1.2\": \"Tatra kho bhagavā bhikkhū āmantesi: “bhikkhavo”ti. \",\n"
                    " \"mn1:1.3\": \"Alpha beta gamma delta epsilon zeta eta theta iota kappa lambda. \",\n"
                    " \"mn1:1.4\": \"“Bhadante”ti te bhikkhū bhagavato paccassosuṁ. \"}");
    auto alignment = AlignSuttaCentral(f.corpus, f.bilara.Path());
    std::map<std::string, int> page;
    // A segment missing from the alignment would read as page 0 from this map, which matches no
    // expected page, so it fails the checks below.
    for (const auto& s : alignment.segments) page[s.id] = s.page;
    EXPECT_EQ(page["mn2:1.1"], 3);
    EXPECT_EQ(page["mn1:1.2"], 1);
    EXPECT_EQ(page["mn1:1.4"], 2);
}

TEST(CitationTables, LooksUpSegmentsSuttasAndPages) {
    AlignedFixture f;
    TempDir out;
    // Segments and page anchors go into the same output, and from here on the test sees only what
    // the tables give back.
    WriteCitationTables(AlignSuttaCentral(f.corpus, f.bilara.Path()), PlaceAnchors(f.corpus), out.Path());
    auto tables = cite::CitationTables::Open(out.Path());
    ASSERT_TRUE(tables);
    using cite::PivotPage;
    EXPECT_EQ(tables->Segment("mn1:1.3")->at, (PivotPage{12, 2}));
    EXPECT_EQ(tables->Segment("mn2:1.1")->at, (PivotPage{12, 3}));
    // An unknown segment of a known sutta, an unknown sutta, and a sutta id with no segment part
    // all give none; no nearest match is offered.
    EXPECT_FALSE(tables->Segment("mn1:9.9"));
    EXPECT_FALSE(tables->Segment("mn3:1.1"));
    EXPECT_FALSE(tables->Segment("mn1"));
    auto sutta = tables->Sutta("mn2");
    ASSERT_TRUE(sutta);
    EXPECT_EQ(sutta->firstSegment, "mn2:0.1");
    EXPECT_EQ(sutta->at, (PivotPage{12, 3}));
    EXPECT_FALSE(tables->Sutta("mn3"));
    EXPECT_EQ(tables->SegmentsOfPage({12, 2}), (std::vector<std::string>{"mn1:1.3", "mn1:2.1"}));
    // The unmatched mn1:2.3 is listed too: a segment placed by its neighbour counts as beginning
    // on that page.
    EXPECT_EQ(tables->SegmentsOfPage({12, 3}), (std::vector<std::string>{"mn1:2.2", "mn1:2.3", "mn2:0.1", "mn2:1.1"}));
    EXPECT_TRUE(tables->SegmentsOfPage({12, 4}).empty());
    // A page cites the first segment that begins on it; a page on which none begins, the last
    // one begun before it.
    EXPECT_EQ(tables->SegmentAtPage({12, 2})->segment, "mn1:1.3");
    EXPECT_EQ(tables->SegmentAtPage({12, 4})->segment, "mn2:1.1");
    // Falling back to an earlier segment stays within the volume: page 4 of volume 12 gets
    // mn2:1.1, but volume 13 has nothing to fall back on.
    EXPECT_FALSE(tables->SegmentAtPage({13, 1}));

    std::vector<std::string> figures, problems;
    CheckCitations(out.Path(), figures, problems);
    EXPECT_EQ(problems, std::vector<std::string>{});
    ASSERT_EQ(figures.size(), 2u);
    EXPECT_NE(figures[0].find("sc mn:"), std::string::npos) << figures[0];
    EXPECT_NE(figures[0].find("4 of 5 paragraphs reached"), std::string::npos) << figures[0];
    // Counts the anchors of the other editions, one M, two P and one V; the T anchors are the
    // pivot's own pages and are left out.
    EXPECT_EQ(figures[1], "page anchors on pivot pages: M 1 P 2 V 1");

    // A sutta whose first segment is past the end of its text is named.
    tables.reset();
    {
        SQLite::Database db((out / cite::CITATIONS_FILE).string(), SQLite::OPEN_READWRITE);
        // The fixture has nine segments, seven in mn1 and two in mn2, so 999 points past them all.
        // Only mn2 is changed, and the check must name it alone.
        db.exec("UPDATE sc_suttas SET first = 999 WHERE sutta = 'mn2'");
    }
    figures.clear();
    CheckCitations(out.Path(), figures, problems);
    EXPECT_EQ(problems, std::vector<std::string>{"citations.sqlite: sutta mn2 leads to no page"});
}

TEST(PageAnchors, OtherEditionsPagesAndParagraphsStandOnPivotPages) {
    AlignedFixture f;
    auto placed = PlaceAnchors(f.corpus);
    std::vector<std::tuple<char, std::string, int, int, int>> anchors;
    for (const auto& a : placed.anchors) anchors.emplace_back(a.edition, a.book, a.volume, a.page, a.pivotPage);
    // Anchors come in source order with their own page first and the pivot page last: M page 5
    // stands on pivot page 3. The book was read as "m1m" but is recorded as "m1", the name every
    // lookup below uses.
    EXPECT_EQ(anchors, (std::vector<std::tuple<char, std::string, int, int, int>>{
                           {'P', "m1", 1, 1, 1}, {'V', "m1", 1, 2, 2}, {'P', "m1", 1, 2, 2}, {'M', "m1", 1, 5, 3}}));
    EXPECT_LE(placed.anchors[0].intoPage, 1);  // opens its page
    EXPECT_GT(placed.anchors[1].intoPage, 8);  // "bhadante ti " before it

    TempDir out;
    // An empty alignment is enough here: anchors and paragraphs can be looked up without any
    // segments.
    WriteCitationTables({}, placed, out.Path());
    auto tables = cite::CitationTables::Open(out.Path());
    ASSERT_TRUE(tables);
    using cite::PivotPage;
    // The lookup takes a list of books and finds the page in whichever holds it; with "m2" alone
    // there is none.
    EXPECT_EQ(tables->Anchor('P', {"m1", "m2"}, 1, 2)->at, (PivotPage{12, 2}));
    EXPECT_FALSE(tables->Anchor('P', {"m2"}, 1, 2));
    // V has only page 2 in this book, so page 1 gives none and not the nearest page.
    EXPECT_FALSE(tables->Anchor('V', {"m1"}, 1, 1));
    EXPECT_EQ(tables->LastAnchorPage('P', {"m1"}, 1), 2);
    // A volume without anchors of the edition gives 0, not an empty value.
    EXPECT_EQ(tables->LastAnchorPage('P', {"m1"}, 2), 0);
    // The page of another edition in effect at the top of a pivot page: one that opens it, else
    // the last begun before it.
    const std::tuple<char, int, std::optional<int>> atTop[] = {
        {'P', 1, 1}, {'P', 2, 1}, {'P', 3, 2}, {'V', 2, std::nullopt}, {'V', 3, 2}, {'M', 3, std::nullopt}, {'M', 4, 5},
    };
    // V page 2 starts after "bhadante ti" on pivot page 2, so nothing of V is in effect at the top
    // of that page, but V 2 is at the top of page 3. P page 1 opens pivot page 1 and therefore
    // counts there already.
    for (const auto& [edition, page, expected] : atTop) {
        auto found = tables->AnchorAtPage(edition, {12, page});
        EXPECT_EQ(found ? std::optional<int>(found->page) : std::nullopt, expected) << edition << " on page " << page;
    }
    // A paragraph stands where it begins: the third starts on page 2 although it runs on to page
    // 3.
    EXPECT_EQ(tables->Paragraph("m1", 3), (PivotPage{12, 2}));
    EXPECT_EQ(tables->Paragraph("m1", 5), (PivotPage{12, 3}));
    EXPECT_FALSE(tables->Paragraph("m1", 6));
    EXPECT_FALSE(tables->Paragraph("m2", 1));
    EXPECT_EQ(tables->LastParagraph("m1"), 5);
    EXPECT_EQ(tables->BookAtPage({12, 3}), "m1");
    EXPECT_EQ(tables->BookAtPage({13, 1}), "");
}

TEST(PageAnchors, OtherEditionsAnchorsLeaveTheTextAsItIs) {
    // The editions paged on their own cut at the text's tokens: the M, P and V anchors must not
    // split them (nor move a blank), or every such edition's pages would move.
    const std::string plain = "<p>[03] 1^b^.^eb^ ^a^T1.0001^ea^ eva.m  me suta.m.. eka.m samaya.m bhagavaa</p>\n";
    // Same words as above with M, P and V anchors added, one before a blank, one between blanks
    // and one directly against "eka.m", so the blanks around them must fold to the same text.
    const std::string anchored =
        "<p>[03] 1^b^.^eb^ ^a^T1.0001^ea^ eva.m  ^a^M1.0001^ea^ me ^a^P1.0002^ea^ suta.m.. ^a^V1.0003^ea^eka.m "
        "samaya.m bhagavaa</p>\n";
    // Separate counters, so both readings start from 1 and differ only in their source.
    int a = 1, b = 1;
    auto texts = [](const Book& book) {
        std::vector<std::string> out;
        for (const auto& t : book.tokens)
            if (t.kind == Token::Text) out.push_back(t.text);
        return out;
    };
    Book without = ReadBook("m1m", plain, a), with = ReadBook("m1m", anchored, b);
    EXPECT_EQ(texts(with), texts(without));
    ASSERT_EQ(with.anchors.size(), 3u);
    // Each stands where its words are, in the bytes of the paragraph's text (blanks folded):
    // after " evaṃ ", " evaṃ me ", " evaṃ me sutaṃ. ".
    EXPECT_EQ(with.anchors[0].offset, std::string(" evaṃ ").size());
    EXPECT_EQ(with.anchors[1].offset, std::string(" evaṃ me ").size());
    EXPECT_EQ(with.anchors[2].offset, std::string(" evaṃ me sutaṃ. ").size());
}

TEST(CitationTables, AbsentIsNoneAndDamagedIsNamed) {
    TempDir dir;
    // A folder without the tables is a normal state: opening gives none and the check reports
    // nothing.
    EXPECT_FALSE(cite::CitationTables::Open(dir.Path()));
    std::vector<std::string> figures, problems;
    CheckCitations(dir.Path(), figures, problems);
    EXPECT_TRUE(figures.empty() && problems.empty());
    test::WriteText(dir / cite::CITATIONS_FILE, "not a database");
    // A file that is there but is no database must not pass for an absent one: opening throws,
    // while the check goes on and returns the failure as a problem naming the file.
    EXPECT_THROW(cite::CitationTables::Open(dir.Path()), std::runtime_error);
    CheckCitations(dir.Path(), figures, problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(cite::CITATIONS_FILE), std::string::npos);
}

TEST(CitationTables, SegmentIdsPackAndUnpack) {
    const std::vector<std::string> cases[] = {
        {"mn1:0.1", "mn1:1.1", "mn1:1.2"},
        {"an1.1:1.1", "an1.1:1.2", "an1.2:1.1", "an1.2:2.1"},
        {"dhp1:1"},
        {},
    };
    for (const auto& ids : cases) EXPECT_EQ(cite::UnpackSegmentIds(cite::PackSegmentIds(ids)), ids);
    // An id that shares the part before its colon with the one before it is stored from the colon
    // on, so mn1:1.1 after mn1:0.1 becomes ":1.1". Unpacking therefore depends on the order of the
    // lines, and the first id must be whole.
    EXPECT_EQ(cite::PackSegmentIds({"mn1:0.1", "mn1:1.1", "mn2:1"}), "mn1:0.1\n:1.1\nmn2:1");
}

}  // namespace
}  // namespace pv::data
