// Going to references of every scheme and citing pages, over the full data set: the pages
// expected are found here from the page anchors of the source texts, not from the data builder.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "core/catalogue/catalogue.h"
#include "core/cite/citations.h"
#include "core/read/model.h"
#include "test_support.h"

namespace pv::cite {

std::ostream& operator<<(std::ostream& out, const Location& l) {
    return out << SchemeCode(l.scheme) << " " << l.edition << " " << l.volume << "/" << l.page << " item " << l.item;
}

namespace {

class FullDataCite : public testing::Test {
protected:
    void SetUp() override {
        corpus_ = std::filesystem::path(POTHIVAN_CORPUS_DIR) / "cst-velthuis";
        auto full = test::FullDataSet();
        if (!full || !std::filesystem::is_directory(corpus_)) GTEST_SKIP() << "no full data set or no corpus";
        std::filesystem::create_directory_symlink(std::filesystem::absolute(*full), root_ / "resources");
        test::UseCatalogue(root_.Path(), true);
        citations_ = std::make_unique<Citations>(root_ / "resources");
        ASSERT_TRUE(citations_->Tables()) << "the full data set has no citation tables";
    }

    // The Thai page in effect where `needle` first stands in source file `file`: that of the last
    // Thai anchor before it, or of the next one when nothing but markup and other anchors
    // separates them; before the file's first anchor, the page before that one (the book begins
    // on a page that the book before it opened).
    int SourcePage(const std::string& file, const std::string& needle) {
        std::ifstream in(corpus_ / (file + ".xml"), std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        std::string text = std::regex_replace(buffer.str(), std::regex(R"(\s+)"), " ");
        auto at = text.find(needle);
        if (at == std::string::npos) {
            ADD_FAILURE() << needle << " is not in " << file;
            return 0;
        }
        // An anchor's own markup is where the anchor stands.
        for (const std::string open : {"^a^\"", "^a^"})
            if (at >= open.size() && text.compare(at - open.size(), open.size(), open) == 0) {
                at -= open.size();
                break;
            }
        static const std::regex THAI(R"~(\^a\^"?T\d+\.(\d+)"?\^ea\^)~");
        int page = 0;
        for (auto m = std::sregex_iterator(text.begin(), text.end(), THAI); m != std::sregex_iterator(); ++m) {
            auto position = std::size_t(m->position());
            if (position < at) {
                page = std::stoi((*m)[1]);
                continue;
            }
            // Between the needle and this anchor: markup, anchors and blanks only?
            std::string between = text.substr(at, position - at);
            between = std::regex_replace(between, std::regex(R"(\^a\^[^\^]*\^ea\^|<[^>]*>|\^e?b\^|\[\d+\]|\s)"), "");
            if (between.empty() || page == 0) page = std::stoi((*m)[1]) - (between.empty() ? 0 : 1);
            break;
        }
        return page;
    }

    std::filesystem::path corpus_;
    test::TempDir root_;
    std::unique_ptr<Citations> citations_;
};

TEST_F(FullDataCite, EverySchemeGoesToThePageOfTheSource) {
    struct Case {
        const char* typed;
        Scheme scheme;
        int volume;
        const char* file;    // the source file, and where in it the reference leads
        const char* needle;  // "" with `page`: the page is the reference's own
        int page = 0;
        int item = 0;
    };
    using S = Scheme;
    const Case cases[] = {
        {"mn10", S::SuttaCentral, 12, "m1m", "10. mahaasatipa.t.thaanasutta.m"},
        {"MN 10", S::SuttaCentral, 12, "m1m", "10. mahaasatipa.t.thaanasutta.m"},
        {"dn22", S::SuttaCentral, 10, "d2m", "mahaasatipa.t.thaanasutta.m"},
        {"sn56.11", S::SuttaCentral, 19, "s5m", "dhammacakkappavattanasutta.m"},
        {"an4.163", S::SuttaCentral, 21, "a4m", "163^b^.^eb^ ``catasso imaa"},
        {"dhp1", S::SuttaCentral, 25, "k2m", "1^b^.^eb^ </p> <p>[21] manopubba"},
        {"mn10:12.1", S::SuttaCentral, 12, "m1m", "imameva kaaya.m yathaa.thita.m yathaapa.nihita.m dhaatuso"},
        {"M i 56", S::Pts, 12, "m1m", "P1.0056"},
        {"MN i 56", S::Pts, 12, "m1m", "P1.0056"},
        {"M.I.56", S::Pts, 12, "m1m", "P1.0056"},
        {"M 1 56", S::Pts, 12, "m1m", "P1.0056"},
        {"D ii 290", S::Pts, 10, "d2m", "P2.0290"},
        {"S v 420", S::Pts, 19, "s5m", "P5.0420"},
        {"A iv 163", S::Pts, 23, "a8m", "P4.0163"},
        {"Vin iii 10", S::Pts, 1, "v1m", "P3.0010"},
        {"Sn 79", S::Pts, 25, "k5m", "P0.0079"},
        {"Kv 100", S::Pts, 37, "y5m", "P0.0100"},
        {"ม.มู. ๑๒/๘๔/๗๘", S::SiamRath, 12, "", "", 78, 84},
        {"12/83/78", S::SiamRath, 12, "", "", 78, 83},  // an item carried over from the page before
        {"12/108", S::SiamRath, 12, "m1m", "108^b^.^eb^", 0, 108},
        {"เล่ม 12 หน้า 78", S::SiamRath, 12, "", "", 78},
        {"VRI m1 1.71", S::Vri, 12, "m1m", "V1.0071"},
        {"Mya m1 1.70", S::Myanmar, 12, "m1m", "M1.0070"},
        {"VRI m1 para 12", S::Vri, 12, "m1m", "12^b^.^eb^"},
    };
    for (const auto& c : cases) {
        int page = *c.needle ? SourcePage(c.file, c.needle) : c.page;
        auto found = citations_->GoTo(c.typed, "pali");
        ASSERT_TRUE(found.location) << c.typed << ": " << found.error;
        EXPECT_EQ(*found.location, (Location{c.scheme, "pali", c.volume, page, c.item})) << c.typed;
    }
}

TEST_F(FullDataCite, WrongReferencesSayWhatIsWrongAndOpenNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {"mn999", "mn999"},           {"M iv 1", "iv"},      {"ม.มู. ๙๙/๑/๑", "99"},
        {"ม.มู. ๑๓/๑/๑", "ม.มู."},  // the abbreviation of volume 12 with volume 13
        {"M i 9999", "9999"},         {"12/99999", "99999"}, {"VRI m1 para 99999", "99999"},
        {"mn10:999.1", "mn10:999.1"}, {"Thī 5", "5"},  // a page whose anchor the source lacks
    };
    for (const auto& [typed, part] : cases) {
        auto found = citations_->GoTo(typed, "pali");
        EXPECT_FALSE(found.location) << typed;
        EXPECT_NE(found.error.find(part), std::string::npos) << typed << ": " << found.error;
    }
    // A page and an item that do not agree: which one was meant is not known, so nothing opens,
    // and the reader is told where the item is.
    auto found = citations_->GoTo("ม.มู. ๑๒/๑๐๘/๗๘", "pali");
    EXPECT_FALSE(found.location);
    EXPECT_EQ(found.problem, ReferenceProblem::ItemNotOnPage);
    EXPECT_EQ(found.part, "78");
    EXPECT_EQ(found.item, 108);
    EXPECT_EQ(found.itemPage, citations_->GoTo("12/108", "pali").location.value().page);
    EXPECT_EQ(citations_->GoTo("12/99999/78", "pali").itemPage, 0);
}

TEST_F(FullDataCite, CitationsOfAPageGoBackToIt) {
    // Pages of every basket; each scheme's citation leads back to the page, or to the earlier page
    // on which the page of that scheme begins (every page between cites it too).
    const std::pair<int, int> pages[] = {{1, 50},  {4, 100},  {8, 200},  {12, 78},  {19, 300}, {21, 202},
                                         {25, 30}, {33, 300}, {34, 100}, {37, 400}, {40, 200}};
    for (auto [volume, page] : pages) {
        auto list = citations_->Cite("pali", volume, page);
        EXPECT_GE(list.size(), 3u) << volume << "/" << page;
        for (const auto& c : list) {
            auto found = citations_->GoTo(c.text, "pali");
            ASSERT_TRUE(found.location) << c.text << ": " << found.error;
            const auto& at = *found.location;
            EXPECT_EQ(at.scheme, c.scheme) << c.text;
            EXPECT_EQ(at.volume, volume) << c.text;
            EXPECT_LE(at.page, page) << c.text;
            // Landed earlier: the scheme's page begins there and runs on to this page.
            for (int q = at.page + 1; q < page; ++q) {
                auto there = citations_->CiteAs(c.scheme, "pali", volume, q);
                ASSERT_TRUE(there) << c.text;
                EXPECT_EQ(there->text, c.text) << "page " << q << " of volume " << volume;
            }
            if (c.scheme == Scheme::SiamRath) {
                EXPECT_EQ(at.page, page) << c.text;
            }
        }
    }
    // A page of another edition: its citations lead to its passage there. The Siam Rath form
    // names the item the page begins with and leads to a page that holds it; the others name a
    // pivot page, which the editions map to item by item: a few pages before at most.
    read::Model thai("thai");
    int top = thai.GetItems(12, 50).front();
    auto list = citations_->Cite("thai", 12, 50);
    ASSERT_FALSE(list.empty());
    for (const auto& c : list) {
        auto found = citations_->GoTo(c.text, "thai");
        ASSERT_TRUE(found.location) << c.text;
        EXPECT_EQ(found.location->edition, "thai") << c.text << " -> " << *found.location;
        EXPECT_EQ(found.location->volume, 12);
        EXPECT_LE(found.location->page, 50) << c.text;
        EXPECT_GE(found.location->page, 50 - 5) << c.text;
        if (c.scheme == Scheme::SiamRath) {
            auto items = thai.GetItems(12, found.location->page);
            EXPECT_NE(std::find(items.begin(), items.end(), top), items.end()) << c.text << " -> " << *found.location;
        }
    }
}

TEST_F(FullDataCite, SiamRathCitationIsTheThaiForm) {
    auto siam = citations_->CiteAs(Scheme::SiamRath, "pali", 12, 78);
    ASSERT_TRUE(siam);
    EXPECT_TRUE(std::regex_match(siam->text, std::regex("ม\\.มู\\. \\(บาลี\\) ๑๒/(?:๐|๑|๒|๓|๔|๕|๖|๗|๘|๙)+/๗๘")))
        << siam->text;
    auto pts = citations_->CiteAs(Scheme::Pts, "pali", 12, 103);
    ASSERT_TRUE(pts);
    EXPECT_TRUE(std::regex_match(pts->text, std::regex("M i 5[56]"))) << pts->text;
}

}  // namespace
}  // namespace pv::cite
