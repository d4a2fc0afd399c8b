// The search core: query language and statements, workers over fixture databases, the
// highlighter and formatter, paging and result pages, the display cache, the history.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/i18n.h"
#include "core/catalogue/stand_ins.h"
#include "core/search/edition_holdings.h"
#include "core/search/edition_models.h"
#include "core/search/highlighter.h"
#include "core/search/history.h"
#include "core/search/query.h"
#include "core/search/search_options.h"
#include "core/utils/thai_text.h"
#include "db_writer.h"
#include "demo_data.h"
#include "test_support.h"

namespace pv::search {
namespace {

using Args = std::vector<SqlArgument>;

// Each row gives the typed keywords, the volumes, the buddhawaj flag and the exact statement and
// arguments expected. A space joins terms with AND, | makes a bracketed OR, a leading ~ turns LIKE
// into NOT LIKE, and + becomes a space inside a single term. So "ก|ข ค" yields (content LIKE ? OR
// content LIKE ?) AND content LIKE ?, with three arguments in typing order.
TEST(Query, Statements) {
    struct Case {
        const char* keywords;
        // Volumes count from zero here, while the arguments are two-digit texts counted from one:
        // {0, 2} is bound as "01" and "03", and {90} as "91".
        std::vector<int> volumes;
        // When true, the terms are matched against the buddhawaj column instead of content.
        bool buddhawaj;
        std::string sql;
        Args args;
    };
    const std::string base = "SELECT * FROM main WHERE ";
    const Case cases[] = {
        {"ธรรม+วินัย", {}, false, base + "content LIKE ?", {std::string("%ธรรม วินัย%")}},
        {"ธรรม ~วินัย",
         {},
         false,
         base + "content LIKE ? AND content NOT LIKE ?",
         {std::string("%ธรรม%"), std::string("%วินัย%")}},
        {"ก|ข ค",
         {},
         false,
         base + "(content LIKE ? OR content LIKE ?) AND content LIKE ?",
         {std::string("%ก%"), std::string("%ข%"), std::string("%ค%")}},
        {"~", {}, false, base + "content NOT LIKE ?", {std::string("%%")}},
        {"|", {0, 2}, false, base + "(volume = ? OR volume = ?)", {std::string("01"), std::string("03")}},
        {"|", {}, false, base + "1", {}},
        {"  สติ  ", {}, true, base + "buddhawaj LIKE ?", {std::string("%สติ%")}},
        {"50%", {90}, false, base + "content LIKE ? AND (volume = ?)", {std::string("%50%%"), std::string("91")}},
    };
    for (const auto& c : cases) {
        // A lone | leaves no text condition. With volumes the clause holds just the volume test,
        // and without them it falls back to WHERE 1, so the SQL stays valid.
        auto s = PrepareStatement("main", SplitTerms(c.keywords), c.volumes, c.buddhawaj);
        EXPECT_EQ(s.sql, c.sql) << c.keywords;
        // Placeholders are bound by position, so the order of the arguments matters as much as
        // their values.
        EXPECT_EQ(s.arguments, c.args) << c.keywords;
    }
}

// This table takes its book selection from the keywords themselves: v:1,3-4 expands to books 1, 3
// and 4. An unreadable selection such as v:x or the reversed range v:4-1 adds no condition, and
// the search goes on with what is left.
TEST(Query, FiveBookStatements) {
    auto a = PrepareFiveBooksStatement(SplitTerms("v:1,3-4 ธรรม"));
    auto b = PrepareFiveBooksStatement(SplitTerms("ธรรม v:1,3-4"));
    EXPECT_EQ(a.sql, "SELECT * FROM speech WHERE (book = ? OR book = ? OR book = ?) AND content LIKE ?");
    // Books are bound as integers, unlike the two-digit volume texts of the other statement.
    EXPECT_EQ(a.arguments, (Args{1, 3, 4, std::string("%ธรรม%")}));
    // The conditions follow the order of typing, so moving v: behind the term moves its three
    // arguments behind the text argument.
    EXPECT_EQ(b.arguments, (Args{std::string("%ธรรม%"), 1, 3, 4}));
    EXPECT_EQ(PrepareFiveBooksStatement(SplitTerms("v:x ธรรม")).sql, "SELECT * FROM speech WHERE content LIKE ?");
    // ~ does not negate here. It stays in the search text as an ordinary character.
    EXPECT_EQ(PrepareFiveBooksStatement(SplitTerms("~ธรรม")).arguments, (Args{std::string("%~ธรรม%")}));
    EXPECT_EQ(PrepareFiveBooksStatement(SplitTerms("v:4-1 |")).sql, "SELECT * FROM speech WHERE 1");
}

TEST(Query, HighlightTermsAndCleanKeywords) {
    // The v: selector is dropped, and spaces, | and + all separate terms, although + joins words
    // into one term in the statement. The ~ stays on its term.
    EXPECT_EQ(HighlightTerms("v:1-2 ธรรม|  ~ก ข+ค"), (std::vector<std::string>{"ธรรม", "~ก", "ข", "ค"}));
    EXPECT_EQ(HighlightTerms("เอวํ+เม"), (std::vector<std::string>{"เอวํ", "เม"}));
    // The private-use character U+F711 is turned into the standard sign ํ, so the term can be
    // found in text written with standard letters.
    EXPECT_EQ(HighlightTerms("ธมฺม\uF711"), std::vector<std::string>{"ธมฺมํ"});
    EXPECT_EQ(CleanKeywords("v:1-2  ธรรม"), "ธรรม");
}

TEST(Highlighter, TokensAndFormatter) {
    // Terms of one and five characters: every token length from 1 to 5 is tried.
    Highlighter h({"ก", "ธรรมะ"});
    MyHtmlFormatter f("font", "size=\"4\" color=\"purple\"");
    std::string out = h.Excerpts("ธรรมะ ข ก <x>", f);
    EXPECT_EQ(out,
              "<font size=\"4\" color=\"purple\" class=\"match term0\">ธรรมะ</font> ข "
              "<font size=\"4\" color=\"purple\" class=\"match term1\">ก</font>");
    // Default settings; escaping of the matched text only; nothing after the last match.
    Highlighter h2({"a<b"});
    EXPECT_EQ(h2.Excerpts("x&y a<b z", MyHtmlFormatter()), "x&y <strong  class=\"match term0\">a&lt;b</strong>");
    // Fragments of about 70 characters joined by the separator; one term table for all.
    std::string text = "ก" + std::string(100, '.') + "ก";
    std::string two = Highlighter({"ก"}).Excerpts(text, MyHtmlFormatter("b"));
    // The separator, then the second fragment from offset 70 up to its match at 101.
    EXPECT_EQ(two, "<b  class=\"match term0\">ก</b>..." + std::string(31, '.') + "<b  class=\"match term0\">ก</b>");
    EXPECT_EQ(Highlighter({}).Excerpts("anything", MyHtmlFormatter()), "");
    // Folded, Latin letters match whatever their case, as the English translation's search
    // matched them; the page's own spelling is shown.
    EXPECT_EQ(Highlighter({"sāriputta"}, LetterCase::Folded).Excerpts("Then Sāriputta said", MyHtmlFormatter("b")),
              "Then <b  class=\"match term0\">Sāriputta</b>");
    EXPECT_EQ(Highlighter({"THEN"}, LetterCase::Folded).Excerpts("Then Sāriputta said", MyHtmlFormatter("b")),
              "<b  class=\"match term0\">Then</b>");
    EXPECT_EQ(Highlighter({"SĀRIPUTTA"}, LetterCase::Folded).Excerpts("Then Sāriputta", MyHtmlFormatter()), "");
    // A fragment boundary on a vowel sign moves back to its letter.
    std::string marks = std::string(69, '.') + "ปิ ก";
    EXPECT_EQ(Highlighter({"ก"}).Excerpts(marks, MyHtmlFormatter("b")), "ปิ <b  class=\"match term0\">ก</b>");
    EXPECT_EQ(Highlighter({"buddha"}).Excerpts("Buddha", MyHtmlFormatter()), "");  // exact only
    // A fragment that would begin inside a word begins with that word: "วทติ", not "ติ"; and in
    // Roman script "aññamaññassa", not "ññamaññassa".
    const std::string split = "ก" + std::string(65, '.') + " วทติ ก";
    EXPECT_EQ(Highlighter({"ก"}).Excerpts(split, MyHtmlFormatter("b")),
              "<b  class=\"match term0\">ก</b>...วทติ <b  class=\"match term0\">ก</b>");
    // A match that runs across a fragment's end ("ภควา" from 67 to 71, the boundary at 70): the
    // next fragment begins at the next word, not at the match's tail ("า จ").
    const std::string across = std::string(66, '.') + " ภควา จ " + std::string(20, '.') + " ภควา";
    EXPECT_EQ(Highlighter({"ภควา"}).Excerpts(across, MyHtmlFormatter("b")),
              std::string(66, '.') + " <b  class=\"match term0\">ภควา</b>...จ " + std::string(20, '.') +
                  " <b  class=\"match term0\">ภควา</b>");
    const std::string roman = "dhamma" + std::string(62, '.') + " aññamaññassa dhamma";
    EXPECT_EQ(Highlighter({"dhamma"}).Excerpts(roman, MyHtmlFormatter("b")),
              "<b  class=\"match term0\">dhamma</b>...aññamaññassa <b  class=\"match term0\">dhamma</b>");

    // Highlights take whole letter clusters: a mark is never left outside on a dotted circle.
    struct Case {
        std::vector<std::string> terms;
        const char* text;
        const char* excerpt;
    };
    const Case clusters[] = {
        {{"ก"}, "กิน ก", "<b  class=\"match term0\">กิ</b>น <b  class=\"match term1\">ก</b>"},
        {{"ส"}, "สุ้ม", "<b  class=\"match term0\">สุ้</b>"},
        {{"เอวํ", "เม"}, "เอวํ เม สุตํ", "<b  class=\"match term0\">เอวํ</b> <b  class=\"match term1\">เม</b>"},
        {{"ม"}, "ธมฺม", "ธ<b  class=\"match term0\">มฺ</b><b  class=\"match term1\">ม</b>"},
        {{"า"}, "กา", "ก<b  class=\"match term0\">า</b>"},  // a vowel after its letter is no mark
    };
    for (const auto& c : clusters)
        EXPECT_EQ(Highlighter(c.terms).Excerpts(c.text, MyHtmlFormatter("b")), c.excerpt) << c.text;
}

// Makes an item that can be told apart by its number alone, which is enough to see whose entry the
// cache returned.
DisplayItem Item(int number) {
    DisplayItem item;
    item.number = number;
    return item;
}

// Reset hands out a number for the new search, and Store takes that number back and refuses
// entries of an earlier one. A store that races with Reset must therefore end in one of two ways:
// it lands before and is cleared, or it comes after and is refused.
TEST(DisplayCacheTest, LateStoresOfAnEarlierSearchAreRefused) {
    DisplayCache cache;
    int first = cache.Reset();
    // Holds the eight threads at the start line, so that their stores overlap with the second
    // Reset instead of finishing while later threads are still being created.
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < 8; ++w)
        workers.emplace_back([&, w] {
            while (!go) {}
            for (int i = 0; i < 200; ++i)
                cache.Store(first, "k" + std::to_string(w) + ":" + std::to_string(i), {Item(i)});
        });
    go = true;
    int second = cache.Reset();  // a new search while the old workers still store
    // The checks below need the old threads to have ended, otherwise a late store could still be
    // on its way when the keys are counted.
    for (auto& t : workers) t.join();
    EXPECT_FALSE(cache.Store(first, "0:20", {Item(1)}));
    EXPECT_FALSE(cache.Has("0:20"));
    EXPECT_TRUE(cache.Store(second, "0:20", {Item(7)}));
    EXPECT_EQ(cache.Get("0:20").front().number, 7);
    // Whatever the old workers stored before the reset is gone with it.
    int leftovers = 0;
    for (int w = 0; w < 8; ++w)
        for (int i = 0; i < 200; ++i) leftovers += cache.Has("k" + std::to_string(w) + ":" + std::to_string(i));
    // Counts over the 8 × 200 = 1600 keys the threads tried to store. A single survivor would mean
    // that a store slipped in between the clearing and the change of number.
    EXPECT_EQ(leftovers, 0);
}

class SearchData : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The Thai catalogue that the build puts beside the program.
        SetUpMessageCatalogue(ExecutableDir() / "resources");
    }
    void SetUp() override {
        test::UseCatalogue(test::DemoRoot(), true);
        std::filesystem::create_directories(test::UserPaths().root);
        db::CreateMissingTables(test::UserPaths().historyDb, {HistoryEntity()});
    }
    void TearDown() override { std::filesystem::remove_all(test::DemoRoot() / "data"); }

    // A model with `count` synthetic results, searched for `keywords`.
    static std::unique_ptr<Model> WithResults(const std::string& code, int count,
                                              const std::string& keywords = "ธรรม") {
        auto model = SearchModelCreator::CreateForCode({}, code, test::UserPaths());
        model->StartNewSearch(keywords);
        for (int i = 0; i < count; ++i)
            model->results.push_back(
                {std::to_string(i % 45 + 1), std::to_string(i + 1), "12 13 14", "ธรรม วินัย ธรรม", {}});
        return model;
    }
};

TEST_F(SearchData, WorkersReadEveryRecordLayout) {
    // Every edition's worker over the demo set: records carry the layout's keys.
    for (const char* code : {"thai", "pali", "palinew", "thaidv", "thaimm", "thaimc", "thaimc2", "thaims", "palimc",
                             "thaipb", "thaivn", "thaibt", "romanct"}) {
        auto worker = MakeSearchJob(code, std::string(code) == "romanct" ? "dhamma" : "ธมฺม", {}, {}, false);
        ASSERT_TRUE(worker) << code;
        auto results = worker->Run();
        ASSERT_FALSE(results.empty()) << code;
        for (const auto& r : results) {
            EXPECT_FALSE(r.volume.empty());
            EXPECT_FALSE(r.page.empty());
        }
        EXPECT_NE(results.front().content.find(std::string(code) == "romanct" ? "dhamma" : "ธมฺม"), std::string::npos)
            << code;
    }
    // Volume selection and the words of the Buddha.
    auto v9 = MakeSearchJob("pali", "|", {8}, {}, false)->Run();
    ASSERT_FALSE(v9.empty());
    for (const auto& r : v9) EXPECT_EQ(r.volume, "9");
    auto all = MakeSearchJob("thaidv", "ธมฺม", {}, {}, false)->Run();
    auto spoken = MakeSearchJob("thaidv", "ธมฺม", {}, {}, true)->Run();
    EXPECT_LT(spoken.size(), all.size());
    EXPECT_TRUE(MakeSearchJob("pali", "~", {}, {}, false)->Run().empty());
    // Latin letters match regardless of case.
    EXPECT_EQ(MakeSearchJob("romanct", "DHAMMA", {}, {}, false)->Run().size(),
              MakeSearchJob("romanct", "dhamma", {}, {}, false)->Run().size());
}

TEST_F(SearchData, ExcerptsMarkTheWordAsSearchedInTheEditionsScript) {
    // A word typed in the other script is searched converted: the excerpts must mark it as found,
    // not as typed (which the page never contains).
    struct Case {
        const char* code;
        const char* typed;
        std::string marked;
    };
    const Case cases[] = {
        {"romanct", "ธมฺม", "dhamma"},
        {"romanct", "dhamma", "dhamma"},
        {"pali", "dhamma", "ธมฺม"},
        {"palinew", "dhamma", "ธมฺม"},
    };
    for (const auto& c : cases) {
        auto model = SearchModelCreator::CreateForCode({}, c.code, test::UserPaths());
        model->StartNewSearch(c.typed);
        model->results = model->MakeWorker(c.typed, false)->Run();
        ASSERT_FALSE(model->results.empty()) << c.code << " " << c.typed;
        model->DisplayNow(1);
        const std::string html = model->MakeHtmlResults(1);
        EXPECT_NE(html.find("class=\"match term0\">" + c.marked + "</font>"), std::string::npos)
            << c.code << " " << c.typed << "\n"
            << html.substr(0, 3000);
        // The heading still quotes the words as typed.
        EXPECT_NE(html.find(std::string("\"") + c.typed + "\""), std::string::npos) << c.code << " " << c.typed;
    }
    // What the reading page is given to mark: each word converted, blanks, "|", "~" and "v:" kept;
    // an edition whose text is not Pali keeps the words as typed.
    const std::pair<std::array<const char*, 2>, std::string> keywords[] = {
        {{"romanct", "ธมฺโม ~ภิกฺขุ|สงฺโฆ"}, "dhammo ~bhikkhu|saṅgho"},
        {{"pali", "dhammo v:1"}, "ธมฺโม v:1"},
        {{"pali", "ธมฺโม"}, "ธมฺโม"},
        {{"thai", "dhamma"}, "dhamma"},
    };
    for (const auto& [input, expected] : keywords)
        EXPECT_EQ(KeywordsInEditionScript(input[0], input[1]), expected) << input[0] << " " << input[1];

    // A Thai translation the data set holds as a stand-in holds Thai-script Pali: a Roman query is
    // converted for it too, and finds what the Thai-script one finds.
    test::TempDir data;
    std::filesystem::copy(test::DemoRoot() / "resources", data / "resources");
    WriteStandIns(data / "resources", {"thai"});
    test::UseCatalogue(data.Path(), true);
    EXPECT_EQ(KeywordsInEditionScript("thai", "dhamma"), "ธมฺม");
    const auto roman = MakeSearchJob("thai", "dhamma", {}, {}, false)->Run();
    EXPECT_FALSE(roman.empty());
    EXPECT_EQ(roman.size(), MakeSearchJob("thai", "ธมฺม", {}, {}, false)->Run().size());
    test::UseCatalogue(test::DemoRoot(), true);
}

TEST_F(SearchData, AFailedSearchTellsTheDelegate) {
    struct Delegate : ModelDelegate {
        std::string failure;
        bool finished = false;
        void SearchDidFinish(std::vector<ResultRecord>&, const std::string&) override { finished = true; }
        void SearchDidFail(const std::string& message, const std::string&) override { failure = message; }
    };
    test::TempDir broken;
    std::filesystem::copy(test::DemoRoot() / "resources", broken / "resources");
    {
        SQLite::Database db((broken / "resources" / "thai.sqlite").string(), SQLite::OPEN_READWRITE);
        db.exec("DROP TABLE main");
    }
    test::UseCatalogue(broken.Path(), true);
    auto delegate = std::make_shared<Delegate>();
    auto model = SearchModelCreator::CreateForCode(delegate, "thai", test::UserPaths());
    model->Search("ธรรม");    // without a poster, notifications run on the worker's thread
    model->Workers().Join();  // the worker's writes are seen after the join
    EXPECT_NE(delegate->failure.find("main"), std::string::npos) << delegate->failure;
    EXPECT_FALSE(delegate->finished);
}

// What the start page and `pothivan-cli editions` list: the demo set's editions with the volumes
// their databases hold; one without its database, or with a damaged one, is left out.
TEST_F(SearchData, EditionHoldingsOfTheDataSet) {
    const auto holdings = HoldingsOfDataSet();
    ASSERT_EQ(holdings.size(), Cat().visibleLangs.size());  // the demo set holds every edition
    for (std::size_t i = 0; i < holdings.size(); ++i) {
        const auto& h = holdings[i];
        EXPECT_EQ(h.code, Cat().CodeOfLangPosition(int(i)));
        EXPECT_EQ(h.name, Cat().visibleLangs[i]);
        EXPECT_GT(h.volumes, 0) << h.code;
        EXPECT_EQ(h.standIn, Cat().IsStandIn(h.code)) << h.code;
        EXPECT_EQ(h.romanScript, EditionOf(h.code).romanScript) << h.code;
    }
    auto pali = std::find_if(holdings.begin(), holdings.end(), [](const auto& h) { return h.code == "pali"; });
    ASSERT_NE(pali, holdings.end());
    EXPECT_EQ(pali->volumes, 6);  // the demo's six books
    EXPECT_TRUE(pali->paliText);
    EXPECT_FALSE(pali->standIn);

    const std::string data = " --data '" + (test::DemoRoot() / "resources").string() + "'";
    auto listed = test::RunCommand(std::string(POTHIVAN_CLI) + " editions" + data);
    ASSERT_EQ(listed.code, 0) << listed.out;
    std::istringstream lines(listed.out);
    std::string line;
    std::size_t count = 0;
    while (std::getline(lines, line)) {
        auto json = nlohmann::json::parse(line);
        ASSERT_LT(count, holdings.size());
        EXPECT_EQ(json["code"], holdings[count].code);
        EXPECT_EQ(json["volumes"], holdings[count].volumes);
        EXPECT_EQ(json["standIn"], holdings[count].standIn);
        EXPECT_EQ(json["script"], holdings[count].romanScript ? "roman" : "thai");
        ++count;
    }
    EXPECT_EQ(count, holdings.size());

    test::TempDir partial;
    std::filesystem::copy(test::DemoRoot() / "resources", partial / "resources");
    std::filesystem::remove(partial / "resources" / EditionOf("palinew").layout.file);
    {
        SQLite::Database db((partial / "resources" / EditionOf("thaimm").layout.file).string(), SQLite::OPEN_READWRITE);
        db.exec("DROP TABLE main");
    }
    test::UseCatalogue(partial.Path(), true);
    const auto left = HoldingsOfDataSet();
    EXPECT_EQ(left.size(), holdings.size() - 2);
    for (const auto& h : left) EXPECT_TRUE(h.code != "palinew" && h.code != "thaimm") << h.code;
}

TEST_F(SearchData, PagingAndResultPages) {
    auto model = WithResults("thai", 45);
    EXPECT_EQ(model->GetPages(), 3);
    EXPECT_EQ(model->GetMark(3), std::make_pair(40, 45));
    EXPECT_EQ(WithResults("thai", 40)->GetPages(), 2);
    model->DisplayNow(3);
    std::string html = model->MakeHtmlResults(3);
    EXPECT_NE(html.find(">ผลการค้นหา ๔๑ - ๔๕ จาก ๔๕ สำหรับคำค้น \"ธรรม\"<"), std::string::npos) << html;
    EXPECT_NE(html.find("<span><b><font color=\"blue\">๓</font></b></span> "), std::string::npos);
    EXPECT_NE(html.find("<a href=\"n:1_20_45\"><font color=\"black\">๑</font></a>"), std::string::npos);
    EXPECT_NE(html.find("ข้อที่ ๑๒ - ๑๔</font>"), std::string::npos);  // item label
    {
        // A page without item numbers: its book's name, no empty item label.
        auto unnumbered = WithResults("thai", 1);
        unnumbered->results[0].items.clear();
        unnumbered->DisplayNow(1);
        const std::string page = unnumbered->MakeHtmlResults(1);
        EXPECT_EQ(page.find("ข้อที่"), std::string::npos) << page;
        EXPECT_NE(page.find(unnumbered->GetBookName(1) + "</font>"), std::string::npos) << page;
    }
    EXPECT_NE(html.find("class=\"match term0\">ธรรม</font>"), std::string::npos);
    EXPECT_NE(html.find("p:41_41_thai_3_20_45_41"), std::string::npos);
    EXPECT_TRUE(
        html.starts_with("<html><body bgcolor=\"#FFFFFF\" text=\"#000000\" link=\"blue\"><div "
                         "align=\"center\"><table cellpadding=\"0\">"))
        << html.substr(0, 120);
    EXPECT_TRUE(html.ends_with("</p></div></body></html>"));
    // Page 2 visited, then page 1 from the cache: page 2 grey, page 1 current.
    model->DisplayNow(2);
    model->DisplayNow(1);
    html = model->MakeHtmlResults(1);
    EXPECT_NE(html.find("<font color=\"#BFBFBF\">๒</font>"), std::string::npos);
    EXPECT_NE(html.find("<font color=\"blue\">๑</font>"), std::string::npos);

    // The same page in the dark theme, from the same cached excerpts: no colour of the light page
    // is left, the hits and basket names included.
    const ThemeColours dark = ThemePalette(DARK_THEME);
    model->SetTheme(dark);
    html = model->MakeHtmlResults(1);
    EXPECT_TRUE(html.starts_with("<html>" + BodyTag(dark))) << html.substr(0, 120);
    EXPECT_NE(html.find("color=\"" + dark.hit + "\" class=\"match term0\">ธรรม</font>"), std::string::npos);
    EXPECT_NE(html.find("<font color=\"" + dark.visited + "\">๒</font>"), std::string::npos);
    EXPECT_NE(html.find("<font color=\"" + dark.current + "\">๑</font>"), std::string::npos);
    for (const char* light : {"purple", "\"black\"", "#BFBFBF", "\"blue\"", "\"brown\"", "#a020f0"})
        EXPECT_EQ(html.find(light), std::string::npos) << light;
}

TEST_F(SearchData, EntriesMarksAndEscaping) {
    auto model = WithResults("thai", 5, "<a href=\"p:1\">x</a>");
    model->LoadHistory(model->ConvertSpecialCharacters(model->TypedKeywords()), "thai", 5);
    model->DisplayNow(1);
    model->Read("thai", 2, 2, 2);  // opened
    model->Read("thai", 3, 3, 3);  // opened last: selected
    model->Notes().push_back({4, {"<b>see</b>", 2}});
    std::string html = model->MakeHtmlResults(1);
    // The entry names the page's vagga of the demo set beside volume and page.
    EXPECT_NE(html.find("<font color=\"grey\" bgcolor=\"#00FF00\">๒. พระไตรปิฎก เล่มที่ ๒ หน้าที่ ๒ — วคฺค ๑</font></a> "
                        "<font color=\"red\">(อ่านแล้ว)</font>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<td bgcolor=\"#4688DF\"><font color=\"white\"><b>๓."), std::string::npos);
    EXPECT_EQ(html.find("<a href=\"p:1\">"), std::string::npos);  // the keyword is shown, not linked
    EXPECT_NE(html.find("&lt;a href=&quot;p:1&quot;&gt;x&lt;/a&gt;"), std::string::npos);
    EXPECT_NE(html.find("<img src=\"memory:ok.png\"> (&lt;b&gt;see&lt;/b&gt;)"), std::string::npos);
}

TEST_F(SearchData, EditionModels) {
    auto model = SearchModelCreator::Create({}, 2, test::UserPaths());
    EXPECT_EQ(model->Code(), "palinew");
    EXPECT_EQ(dynamic_cast<PaliSiamSearchModel*>(model.get()) != nullptr, true);
    // Pali: search on standard letters, history key and keywords in Pali forms.
    auto pali = SearchModelCreator::CreateForCode({}, "pali", test::UserPaths());
    auto worker = pali->CreateSearchJob("ธมฺม\uF711", {}, false);
    EXPECT_EQ(worker->Keywords(), "ธมฺมํ");
    EXPECT_EQ(pali->ConvertSpecialCharacters("ธมฺมํ"), "ธมฺม\uF711");
    // Sections and colours.
    auto mm = WithResults("thaimm", 0);
    mm->results.push_back({"75", "1", "1", "ธรรม", {}});
    mm->DisplayNow(1);
    EXPECT_NE(mm->MakeHtmlResults(1).find("<font size=\"4\" color=\"#a020f0\">"), std::string::npos);
    auto dv = WithResults("thaidv", 0);
    dv->results.push_back({"20", "1", "1", "ธรรม", {}});
    dv->DisplayNow(1);
    std::string dvHtml = dv->MakeHtmlResults(1);
    EXPECT_NE(dvHtml.find("๑. พุทธวจนปิฎก เล่มที่ ๒๐ หน้าที่ ๑"), std::string::npos);
    EXPECT_NE(
        dvHtml.find(
            "<td align=\"center\">๐ หน้า</td><td>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</td><td align=\"center\">๑ หน้า</td>"),
        std::string::npos)
        << dvHtml;
    // No sections: no summary, no item line, the book name form.
    auto vn = WithResults("thaivn", 0);
    vn->results.push_back({"2", "12", "", "ธรรม", {}});
    vn->DisplayNow(1);
    std::string vnHtml = vn->MakeHtmlResults(1);
    EXPECT_EQ(vnHtml.find("<table cellpadding"), std::string::npos);
    EXPECT_NE(vnHtml.find("๑. " + Cat().tables.BookName("thaivn", 2) + " หน้าที่ ๑๒"), std::string::npos);
    EXPECT_EQ(vnHtml.find("ข้อที่"), std::string::npos);
    // Not found.
    auto ms = SearchModelCreator::CreateForCode({}, "thaims", test::UserPaths());
    ms->StartNewSearch("กขค");
    EXPECT_EQ(ms->NotFoundMessage(),
              "<div align=\"center\"><h2>ไม่พบ กขค ในพระไตรปิฎก (ภาษาไทย ฉบับเฉลิมพระเกียรติ ๒๕๔๙)</h2></div>");
}

TEST_F(SearchData, HistoryRoundTrips) {
    auto model = WithResults("thai", 120);
    model->LoadHistory("ธรรม", "thai", 120);
    auto rows = Model::GetHistories(test::UserPaths().historyDb, 0);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Model::GetHistoryListItems(test::UserPaths().historyDb, 0), std::vector<std::string>{"ธรรม (120)"});
    model->DisplayNow(1);
    model->Read("thai", 1, 3, 3);
    model->Read("thai", 1, 5, 5);
    model->Skim(8, 8, "thai");     // result 8 (volume 8, page 8) seen in a reading window
    model->Read("thai", 8, 8, 8);  // then opened: read only
    model->DisplayNow(2);
    model->Notes() = {{3, {"a|b~c\\d", 1}}};
    model->SaveHistory("thai");
    model->SaveHistory("pali");  // another edition's row is never written
    auto row = HistoryStore(test::UserPaths().historyDb.string()).Find("ธรรม", "thai");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->read, "3,5,8");
    EXPECT_EQ(row->skimmed, "");
    EXPECT_EQ(row->pages, "1,2");

    auto again = WithResults("thai", 99);
    again->LoadHistory("ธรรม", "thai", 99);
    EXPECT_EQ(again->ReadItems(), (std::vector<int>{3, 5, 8}));
    EXPECT_EQ(again->VisitedPages(), (std::vector<int>{1, 2}));
    ASSERT_EQ(again->Notes().size(), 1u);
    EXPECT_EQ(again->Notes()[0].second.first, "a|b~c\\d");
    EXPECT_EQ(Model::GetHistoryListItems(test::UserPaths().historyDb, 0),
              std::vector<std::string>{"ธรรม (120)"});  // keeps its total

    WithResults("thai", 1, "สติ")->LoadHistory("สติ", "thai", 1);
    WithResults("pali", 1, "สติ")->LoadHistory("สติ", "pali", 1);
    EXPECT_EQ(Model::GetHistoryListItems(test::UserPaths().historyDb, 0, false),
              (std::vector<std::string>{"สติ (1)", "ธรรม (120)"}));
    EXPECT_EQ(Model::GetHistoryListItems(test::UserPaths().historyDb, 0, true, "รม"),
              std::vector<std::string>{"ธรรม (120)"});
    EXPECT_EQ(Model::GetHistoryListItems(test::UserPaths().historyDb, 1), std::vector<std::string>{"สติ (1)"});
}

// Builds the suffix from the options and then splits the joined key again, so both directions must
// agree. Volumes count from zero in the options and from one in the key, with runs shortened: {0,
// 1, 2, 3, 4, 7} becomes ๑-๕,๘.
TEST(HistoryKeys, OptionsJoinAndLeaveTheKey) {
    struct Case {
        SearchOptions options;
        std::string suffix;
    };
    const std::vector<Case> cases = {
        {{}, ""},
        {{true, {}}, " [พุทธวจน]"},
        {{false, {0, 1, 2, 3, 4, 7}}, " [เล่ม ๑-๕,๘]"},
        {{true, {9}}, " [พุทธวจน; เล่ม ๑๐]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OptionsSuffix(c.options), c.suffix);
        auto parts = SplitHistoryKey("ธรรม+สติ" + c.suffix);
        EXPECT_EQ(parts.keywords, "ธรรม+สติ") << c.suffix;
        EXPECT_EQ(parts.options, c.options) << c.suffix;
    }
    // Keys that do not end in options are all keywords.
    for (std::string key : {"[ธรรม]", "ธรรม [อื่น]", "ธรรม [เล่ม ]", "ธรรม [เล่ม ๓-๑]", "ธรรม [พุทธวจนx]", "ธรรม []"})
        EXPECT_EQ(SplitHistoryKey(key).keywords, key);
}

TEST_F(SearchData, TheSameKeywordsWithOtherOptionsKeepARowOfTheirOwn) {
    auto all = WithResults("thaidv", 40);
    all->Search("ธรรม");
    all->Workers().WaitIdle(std::chrono::seconds(20));
    all->LoadHistory(all->HistoryKey("ธรรม"), "thaidv", 40);
    auto some = WithResults("thaidv", 7);
    some->selectedVolumes = {0, 1};
    some->mode = MODE_CUSTOM;
    some->Search("ธรรม", true);
    some->Workers().WaitIdle(std::chrono::seconds(20));
    EXPECT_EQ(some->HistoryKey("ธรรม"), "ธรรม [พุทธวจน; เล่ม ๑-๒]");
    some->LoadHistory(some->HistoryKey("ธรรม"), "thaidv", 7);
    int position = Cat().LangPositionOfCode("thaidv");
    EXPECT_EQ(Model::GetHistoryListItems(test::UserPaths().historyDb, position),
              (std::vector<std::string>{"ธรรม (40)", "ธรรม [พุทธวจน; เล่ม ๑-๒] (7)"}));
    // Read marks go to the row of their own search.
    some->results.resize(7);
    some->Read("thaidv", 1, 1, 2);
    some->SaveHistory("thaidv");
    EXPECT_EQ(HistoryStore(test::UserPaths().historyDb.string()).Find("ธรรม [พุทธวจน; เล่ม ๑-๒]", "thaidv")->read, "2");
    EXPECT_EQ(HistoryStore(test::UserPaths().historyDb.string()).Find("ธรรม", "thaidv")->read, "");
}

TEST(HistoryNotes, OldAndEscapedForms) {
    // A note is written as number|text|state and notes are joined by ~. The | inside the text gets
    // a backslash, and an empty text leaves two separators side by side, as in 5||0.
    EXPECT_EQ(EncodeNotes({{2, {"x|y", 1}}, {5, {"", 0}}}), "2|x\\|y|1~5||0");
    auto old = DecodeNotes("1|plain remark|2~bad~7|two|1");  // an unreadable token is skipped
    ASSERT_EQ(old.size(), 2u);
    EXPECT_EQ(old[0], (std::pair<int, std::pair<std::string, int>>{1, {"plain remark", 2}}));
    EXPECT_EQ(old[1].first, 7);
    // A part that is not a number is skipped, and the numbers around it are kept.
    EXPECT_EQ(SplitNumbers("3,x,5"), (std::vector<int>{3, 5}));
    EXPECT_EQ(JoinNumbers({}), "");
}

}  // namespace
}  // namespace pv::search
