// The contents the data builder writes: headings of a hand-written source, with their pages in
// the editions paged at the source's anchors and in those paged on their own.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "check.h"
#include "core/catalogue/contents.h"
#include "corpus.h"
#include "demo_set.h"
#include "editions.h"
#include "test_support.h"

namespace pv::data {
namespace {

// Our own words in the markup of the sources: a collection and a book heading, empty division
// headings, a vagga with two suttas, sections inside them, and the second sutta's heading just
// before a page anchor (it stands at the foot of page 2, its text on page 3).
const char* const SOURCE =
    "<h>[12] majjhimanikaayo </h>\n"
    "<ha><han> muulapa.n.naasapaa.li </han>\n"
    "<h0><h0n> </h0n><h1><h1n> </h1n>\n"
    "<h2><h2n> 1. pa.thamavaggo </h2n>\n"
    "<h3><h3n> 1. pa.thamasutta.m </h3n><h4><h4n> </h4n>\n"
    "<p>[03] 1^b^.^eb^ eva.m ^a^T1.0001^ea^ me suta.m</p>\n"
    "<p>[03] 2^b^.^eb^ tena ^a^T1.0002^ea^ samayena</p>\n"
    "</h4><h4><h4n> uddeso </h4n>\n"
    "<p>[03] 3^b^.^eb^ bhikkhave</p>\n"
    "</h4></h3><h3><h3n> 2. dutiyasutta.m </h3n>\n"
    "<p>[03] 4^b^.^eb^ ^a^T1.0003^ea^ atha kho</p>\n"
    "<h4><h4n> niddeso </h4n>\n"
    "<p>[03] 5^b^.^eb^ iti</p>\n";

struct Expected {
    int level;
    const char* title;
    int page;
};

std::vector<Expected> Seen(const Contents& contents, int volume) {
    std::vector<Expected> seen;
    for (const auto& e : contents.Entries()) {
        EXPECT_EQ(e.volume, volume) << e.title;
        seen.push_back({e.level, e.title.c_str(), e.page});
    }
    return seen;
}

void ExpectEntries(const std::vector<Expected>& seen, const std::vector<Expected>& want, const std::string& edition) {
    ASSERT_EQ(seen.size(), want.size()) << edition;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(seen[i].level, want[i].level) << edition << " " << i;
        EXPECT_STREQ(seen[i].title, want[i].title) << edition << " " << i;
        EXPECT_EQ(seen[i].page, want[i].page) << edition << " " << i;
    }
}

TEST(ContentsBuilder, HeadingsWithTheirPagesInEachEdition) {
    int id = 1;
    Corpus corpus;
    corpus.books.push_back(ReadBook("m1m", SOURCE, id));
    AssemblePivot(corpus);
    test::TempDir out;
    WriteEditions(corpus, out.Path());
    const auto database = out / CONTENTS_FILE;

    // The pivot's pages are the anchors': the heading before an anchor stays on the page before.
    Contents pali = Contents::Read(database, "pali", false);
    ExpectEntries(Seen(pali, 12),
                  {{1, "มูลปณฺณาสปาฬิ", 1},
                   {4, "๑. ปฐมวคฺโค", 1},
                   {5, "๑. ปฐมสุตฺตํ", 1},
                   {6, "อุทฺเทโส", 2},
                   {5, "๒. ทุติยสุตฺตํ", 2},
                   {6, "นิทฺเทโส", 3}},
                  "pali");
    // The tree: the book over the vagga over the two suttas, each sutta over its section.
    ASSERT_EQ(pali.TopOf(12), (std::vector<std::size_t>{0}));
    EXPECT_EQ(pali.ChildrenOf(0), (std::vector<std::size_t>{1}));
    EXPECT_EQ(pali.ChildrenOf(1), (std::vector<std::size_t>{2, 4}));
    EXPECT_EQ(pali.ChildrenOf(2), (std::vector<std::size_t>{3}));
    EXPECT_EQ(pali.ChildrenOf(4), (std::vector<std::size_t>{5}));
    EXPECT_TRUE(pali.ChildrenOf(5).empty());
    EXPECT_TRUE(pali.TopOf(13).empty());

    // Editions paged on their own hold this short book on one page; the Roman-script edition
    // keeps the Roman titles and numbers the book as its volume 9.
    const struct {
        const char* edition;
        int volume;
        const char* book;
        const char* lastTitle;
    } others[] = {
        {"thai", 12, "มูลปณฺณาสปาฬิ", "นิทฺเทโส"},         {"thaimc", 12, "มูลปณฺณาสปาฬิ", "นิทฺเทโส"},
        {"thaims", 12, "มูลปณฺณาสปาฬิ", "นิทฺเทโส"},       {"thaidv", 4, "มูลปณฺณาสปาฬิ", "นิทฺเทโส"},
        {"romanct", 9, "mūlapaṇṇāsapāḷi", "niddeso"},
    };
    for (const auto& c : others) {
        Contents contents = Contents::Read(database, c.edition, std::string(c.edition) == "romanct");
        ASSERT_EQ(contents.Entries().size(), 6u) << c.edition;
        EXPECT_EQ(contents.Entries().front().title, c.book) << c.edition;
        EXPECT_EQ(contents.Entries().back().title, c.lastTitle) << c.edition;
        for (const auto& e : contents.Entries()) {
            EXPECT_EQ(e.volume, c.volume) << c.edition;
            EXPECT_EQ(e.page, 1) << c.edition << " " << e.title;
        }
    }
    // Editions made of gathered passages have no headings of their own.
    EXPECT_TRUE(Contents::Read(database, "thaipb", false).Empty());
}

// The title line's sutta: the numbered heading over the page's last heading.
TEST(ContentsBuilder, TheSuttaOfAPage) {
    int id = 1;
    Corpus corpus;
    corpus.books.push_back(ReadBook("m1m", SOURCE, id));
    AssemblePivot(corpus);
    test::TempDir out;
    WriteEditions(corpus, out.Path());
    Contents pali = Contents::Read(out / CONTENTS_FILE, "pali", true);
    const struct {
        int volume, page;
        const char* sutta;  // nullptr: none
    } cases[] = {
        {12, 1, "1. paṭhamasuttaṃ"},
        {12, 2, "2. dutiyasuttaṃ"},  // begun at its foot
        {12, 3, "2. dutiyasuttaṃ"},  // a section of it: the sutta is named
        {12, 9, "2. dutiyasuttaṃ"},  // pages after the last heading
        {13, 1, nullptr},
    };
    for (const auto& c : cases) {
        const ContentsEntry* unit = pali.UnitAt(c.volume, c.page);
        if (!c.sutta) {
            EXPECT_EQ(unit, nullptr) << c.volume << "/" << c.page;
            continue;
        }
        ASSERT_NE(unit, nullptr) << c.volume << "/" << c.page;
        EXPECT_EQ(unit->title, c.sutta) << c.volume << "/" << c.page;
    }
}

// The check of a data folder reads the contents too: a node that would open a page the edition
// lacks, and a missing file, are problems it names.
TEST(ContentsBuilder, TheCheckNamesNodesWithoutTheirPage) {
    test::TempDir dir;
    WriteDemoSet(dir.Path());
    {
        SQLite::Database db((dir / CONTENTS_FILE).string(), SQLite::OPEN_READWRITE);
        db.exec("UPDATE places SET places = places || ' 1 9000' WHERE edition = 'thai' AND volume = 1");
    }
    auto problems = CheckDataFolder(dir.Path());
    auto mentions = [&](const std::string& text) {
        return std::any_of(problems.begin(), problems.end(),
                           [&](const std::string& p) { return p.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(mentions("contents.db: thai heading")) << testing::PrintToString(problems);
    EXPECT_TRUE(mentions(", which the edition does not have")) << testing::PrintToString(problems);
    std::filesystem::remove(dir / CONTENTS_FILE);
    EXPECT_EQ(CheckDataFolder(dir.Path()), std::vector<std::string>{"contents.db: missing"});
}

}  // namespace
}  // namespace pv::data
