// Pali-aware search: loose folding, the forms of a dictionary word ("@" terms) over small
// editions of our own with pages counted by hand, the statements they make, the word report and
// pothivan-cli search/forms on the same folder.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <nlohmann/json.hpp>

#include <set>
#include <sstream>

#include "core/catalogue/catalogue.h"
#include "core/catalogue/i18n.h"
#include "core/dict/word_lookup.h"
#include "core/errors/uncaught.h"
#include "core/read/page_markup.h"
#include "core/search/edition_models.h"
#include "core/search/loose_highlights.h"
#include "core/search/loose_index.h"
#include "core/search/loose_match.h"
#include "core/search/query.h"
#include "core/search/search_job.h"
#include "core/search/search_options.h"
#include "core/search/word_forms.h"
#include "core/search/word_list.h"
#include "core/utils/utf8.h"
#include "demo_data.h"
#include "test_support.h"

namespace pv::search {
namespace {

TEST(LooseFold, WordPairs) {
    struct Case {
        const char *a, *b;
        bool same;
    };
    const Case cases[] = {
        {"saṅkamati", "saṃkamati", true},
        {"sankamati", "saṃkamati", true},
        {"samkamati", "saṃkamati", true},
        {"saṁkamati", "saṃkamati", true},
        {"saŋkamati", "saṃkamati", true},
        {"dhamma", "dhaṃma", false},  // mm is a double consonant, not a nasal before one
        {"dhamma", "dhana", false},
        {"dhammam", "dhammaṃ", true},  // m at the end of a word
        {"dhammam ca", "dhammaṃ ca", true},
        {"dhammā", "dhamma", true},
        {"Dhammo", "dhammo", true},
        {"ṭhāna", "thana", true},
        {"ḍīpa", "dipa", true},
        {"vuḷha", "vulha", true},
        {"saññā", "sanna", true},  // ñ before ñ: the remaining ñ as n
        {"samaṇa", "samana", true},
        {"samaṇa", "saṃana", false},  // m before a vowel stays m
        // The Thai-script twins, read through the one converter.
        {"สงฺกมติ", "saṃkamati", true},
        {"สํกมติ", "sankamati", true},
        {"สนฺกมติ", "samkamati", true},
        {"สมฺกมติ", "saṅkamati", true},
        {"ธมฺมมฺ", "dhammaṃ", true},
        {"ธมฺมา", "dhamma", true},
        {"ธมฺม", "ธํม", false},
        {"ฐาน", "thana", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LooseFold(c.a) == LooseFold(c.b), c.same)
            << c.a << " / " << c.b << ": " << LooseFold(c.a) << " / " << LooseFold(c.b);
}

TEST(LooseFold, AQueryEndingInANasalTakesAnyOfThem) {
    struct Case {
        const char *query, *text;
        bool found;
    };
    const Case cases[] = {
        {"sam", "samaṇa", true},      {"sam", "saṃkamati", true},    {"sam", "sankamati", true},
        {"san", "samaṇa", true},      {"saṃ", "samaṇa", true},       {"สํ", "samaṇa", true},
        {"sam", "sabba", false},      {"sama", "saṃkamati", false},  {"dhammam", "dhammaṃ deseti", true},
        {"sankamati", "สงฺกมติ", true}, {"kamati", "saṅkamati", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LooseFind(FoldQuery(c.query), LooseFold(c.text)), c.found) << c.query << " in " << c.text;
}

TEST(WordTerms, Statements) {
    TermMatching matching{.loose = false, .wordArgument = [](const std::string& word) { return "<" + word + ">"; }};
    using Args = std::vector<SqlArgument>;
    struct Case {
        const char* keywords;
        std::string where;
        Args args;
    };
    const Case cases[] = {
        {"@dhamma", "pv_term(?, content)", {std::string("<dhamma>")}},
        {"@dhamma +@vinaya ~bhikkhu",
         "pv_term(?, content) AND pv_term(?, content) AND content NOT LIKE ?",
         {std::string("<dhamma>"), std::string("<vinaya>"), std::string("%bhikkhu%")}},
        {"~@bhikkhu x|@y",
         "NOT pv_term(?, content) AND (content LIKE ? OR pv_term(?, content))",
         {std::string("<bhikkhu>"), std::string("%x%"), std::string("<y>")}},
        {"@\"dhamma 2\"", "pv_term(?, content)", {std::string("<dhamma 2>")}},
        {"@dhamma+2", "pv_term(?, content)", {std::string("<dhamma 2>")}},
        {"@", "content LIKE ?", {std::string("%@%")}},  // "@" alone is a character to find
    };
    for (const auto& c : cases) {
        auto s = PrepareStatement("main", SplitTerms(c.keywords), {}, false, &matching);
        EXPECT_EQ(s.sql, "SELECT * FROM main WHERE " + c.where) << c.keywords;
        EXPECT_EQ(s.arguments, c.args) << c.keywords;
        // Without a matching the query language reads them as it always has.
        auto plain = PrepareStatement("main", SplitTerms(c.keywords), {}, false);
        EXPECT_EQ(plain.sql.find("pv_term"), std::string::npos) << c.keywords;
    }
    TermMatching loose{.loose = true, .wordArgument = matching.wordArgument};
    auto s = PrepareStatement("main", SplitTerms("sam ~x|@y"), {}, false, &loose);
    // Inside alternatives "~" is a character, as it has always been.
    EXPECT_EQ(s.sql, "SELECT * FROM main WHERE pv_term(?, content) AND (pv_term(?, content) OR pv_term(?, content))");
    EXPECT_EQ(s.arguments[1], SqlArgument(std::string("L\n~x")));
}

TEST(WordTerms, PageWordsAreCutAsThePopUpCutsThem) {
    std::vector<std::string> words;
    for (auto w : PageWords("ภิกฺขุ, “ธมฺโม”ติ – วุตฺตํ…สาธุ\n(อิติ)")) words.emplace_back(w);
    EXPECT_EQ(words, (std::vector<std::string>{"ภิกฺขุ", "“ธมฺโม”ติ", "วุตฺตํ", "สาธุ", "อิติ"}));
    auto cuts = dict::WordCuts("ธมฺมญฺจ");
    EXPECT_NE(std::find(cuts.begin(), cuts.end(), "dhammaṁ"), cuts.end());
    cuts = dict::WordCuts("“dhammo”ti,");
    EXPECT_EQ(cuts.front(), "dhammo");
    cuts = dict::WordCuts("dhammeneva");
    EXPECT_NE(std::find(cuts.begin(), cuts.end(), "dhammena"), cuts.end());
}

// A data folder with a small Pali edition in each script and a small dictionary.
class WordSearch : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = new test::TempDir;
        std::filesystem::copy(test::DemoRoot() / "resources", *root_ / "resources");
        const auto resources = *root_ / "resources";
        WritePages(resources / "pali.sqlite", PALI_PAGES);
        WritePages(resources / "romanct.sqlite", ROMAN_PAGES);
        // Their word indexes, as the data builder writes them, for the pages written here.
        for (const char* file : {"pali.sqlite", "romanct.sqlite"}) WriteLooseIndex(resources / file, "main");
        std::filesystem::remove(resources / dict::DPD_DB);
        SQLite::Database dpd((resources / dict::DPD_DB).string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        dpd.exec(dict::DPD_SCHEMA);
        // Two senses of dhamma 1, one of dhamma 2, and two other words.
        const char* definitions[][2] = {{"1", "dhamma 1.01"}, {"2", "dhamma 1.02"}, {"3", "dhamma 2.01"},
                                        {"4", "vinaya 1"},    {"5", "bhikkhu 1"},   {"6", "adhamma 1"}};
        for (auto [id, lemma] : definitions)
            dpd.exec(std::string("INSERT INTO definition VALUES (") + id + ", 'k" + id + "', '" + lemma +
                     "', 'masc', 'a masc', '', '', 'meaning', '', 1)");
        const char* forms[][2] = {
            {"dhammo", "1"},   {"dhammaṁ", "1"},   {"dhammaṃ", "1"},   {"dhammā", "1"},    {"dhammesu", "1"},
            {"dhamma", "1"},   {"dhammassa", "1"}, {"dhammehi", "1"},  {"dhammānaṁ", "2"}, {"dhammaṁ", "3"},
            {"dhammāni", "3"}, {"vinaya", "4"},    {"vinayo", "4"},    {"vinayaṁ", "4"},   {"vinaye", "4"},
            {"bhikkhu", "5"},  {"bhikkhū", "5"},   {"bhikkhave", "5"}, {"adhammo", "6"},
        };
        for (auto [form, id] : forms) dpd.exec(std::string("INSERT INTO form VALUES ('") + form + "', " + id + ", 1)");
    }
    static void TearDownTestSuite() {
        delete root_;
        root_ = nullptr;
    }
    void SetUp() override {
        SetUpMessageCatalogue(ExecutableDir() / "resources");
        test::UseCatalogue(root_->Path(), true);
    }

    static void WritePages(const std::filesystem::path& file, const std::vector<const char*>& pages) {
        SQLite::Database db(file.string(), SQLite::OPEN_READWRITE);
        db.exec("DELETE FROM main");
        int page = 0;
        for (const char* text : pages) {
            SQLite::Statement insert(db, "INSERT INTO main (volume, page, items, content) VALUES (1, ?, '1', ?)");
            insert.bind(1, ++page);
            insert.bind(2, text);
            insert.exec();
        }
    }

    // The pages (numbers) a search finds.
    static std::vector<int> Found(const std::string& code, const std::string& keywords, bool loose = false) {
        auto job = MakeSearchJob(code, keywords, {}, {}, false);
        job->SetLoose(loose);
        std::vector<int> pages;
        for (const auto& r : job->Run()) pages.push_back(std::stoi(r.page));
        // The compact records of the window's search are the same pages.
        std::vector<int> compact;
        for (const auto& r : job->Run(LikeOperator::Fast, RecordContent::Compact)) compact.push_back(std::stoi(r.page));
        EXPECT_EQ(compact, pages) << keywords;
        return pages;
    }

    static inline test::TempDir* root_ = nullptr;
    static inline const std::vector<const char*> PALI_PAGES = {
        "ธมฺโม เทสิโต ภควตา",       // 1: dhammo
        "ภิกฺขุ ธมฺมญฺจ วินยญฺจ เทเสติ",  // 2: dhammañ-ca, vinayañ-ca, bhikkhu
        "“ธมฺโม”ติ วุตฺตํ วินโย",       // 3: a quoted ti; vinayo
        "ธมฺมจกฺกํ ปวตฺเตติ",          // 4: a compound, not a form
        "อธมฺโม น เสวิตพฺโพ",        // 5: another word that holds ธมฺโม
        "ธมฺเมสุ, ภิกฺขเว, วินเย",     // 6: dhammesu, bhikkhave, vinaye
        "ธมฺมานํ ธมฺมานิ",            // 7: dhammānaṁ (dhamma 1), dhammāni (dhamma 2)
        "โส สงฺกมติ",               // 8
        "โส สมฺกมติ",               // 9
        "สมโณ คจฺฉติ",              // 10
    };
    static inline const std::vector<const char*> ROMAN_PAGES = {
        "Dhammo desito.",               // 1
        "bhikkhu dhammañca vinayañca",  // 2
        "“dhammo”ti vuttaṃ",            // 3
        "dhammacakkaṃ pavatteti",       // 4
        "adhammo na sevitabbo",         // 5
        "so saṅkamati",                 // 6
        "so sankamati",                 // 7
        "samaṇo gacchati",              // 8
        "dhammam deseti",               // 9
    };
};

TEST_F(WordSearch, EveryFormInEitherScript) {
    using Pages = std::vector<int>;
    struct Case {
        const char *code, *keywords;
        Pages pages;
    };
    const Case cases[] = {
        {"pali", "@dhamma", {1, 2, 3, 6, 7}},
        {"pali", "@ธมฺม", {1, 2, 3, 6, 7}},
        {"pali", "@ธมฺโม", {1, 2, 3, 6, 7}},  // an inflected form names its word
        {"pali", "@\"dhamma 2\"", {2, 7}},
        {"pali", "@dhamma+2", {2, 7}},
        {"romanct", "@ธมฺม", {1, 2, 3}},
        {"romanct", "@dhamma", {1, 2, 3}},
        {"romanct", "@adhammo", {5}},
        // Combined with the other terms.
        {"pali", "@dhamma +@vinaya ~bhikkhu", {3, 6}},
        {"pali", "@dhamma @vinaya ~@bhikkhu", {3}},
        {"pali", "@vinaya|เทสิโต", {1, 2, 3, 6}},
        {"pali", "~@dhamma", {4, 5, 8, 9, 10}},
    };
    for (const auto& c : cases) EXPECT_EQ(Found(c.code, c.keywords), c.pages) << c.code << " " << c.keywords;
    // The plain term finds what holds the letters, a compound and another word included.
    EXPECT_EQ(Found("pali", "ธมฺโม"), (Pages{1, 3, 5}));
}

TEST_F(WordSearch, AnUnknownWordIsAnErrorNamingIt) {
    auto job = MakeSearchJob("pali", "ธมฺโม @nosuchword", {}, {}, false);
    try {
        job->Run();
        FAIL() << "no error";
    } catch (const UnknownWord& e) {
        EXPECT_NE(std::string(e.what()).find("nosuchword"), std::string::npos) << e.what();
    }
    EXPECT_THROW(MakeSearchJob("pali", "@\"dhamma 9\"", {}, {}, false)->Run(), UnknownWord);
}

TEST_F(WordSearch, LooseMatching) {
    using Pages = std::vector<int>;
    struct Case {
        const char *code, *keywords;
        Pages loose, strict;
    };
    const Case cases[] = {
        {"romanct", "saṃkamati", {6, 7}, {}},
        {"romanct", "samkamati", {6, 7}, {}},
        {"romanct", "sam", {6, 7, 8}, {8}},
        {"romanct", "dhammaṃ", {2, 9}, {}},  // dhammañ-ca is dhammaṃ ca
        {"romanct", "สงฺกมติ", {6, 7}, {6}},   // both scripts: the loose search reads either
        {"pali", "saṅkamati", {8, 9}, {8}},  // strict: the Roman query in the edition's script
        {"pali", "สํกมติ", {8, 9}, {}},
        {"pali", "@dhamma sam", {}, {}},
        {"romanct", "@dhamma|sam", {1, 2, 3, 6, 7, 8, 9}, {1, 2, 3, 8}},
        {"romanct", "so ~sankamati", {}, {6}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Found(c.code, c.keywords, true), c.loose) << c.code << " loose " << c.keywords;
        EXPECT_EQ(Found(c.code, c.keywords, false), c.strict) << c.code << " " << c.keywords;
    }
    // Thai-language text is matched as typed: the loose option changes nothing in its statement.
    auto thai = MakeSearchJob("thai", "sam ธรรม", {}, {}, false);
    const auto statement = thai->PrepareStatement(thai->SearchTerms());
    thai->SetLoose(true);
    EXPECT_FALSE(thai->Loose());
    EXPECT_EQ(thai->PrepareStatement(thai->SearchTerms()).sql, statement.sql);
}

TEST_F(WordSearch, BothScriptsForPlainTerms) {
    using Pages = std::vector<int>;
    EXPECT_EQ(Found("pali", "dhammo"), (Pages{1, 3, 5}));
    EXPECT_EQ(Found("pali", "~bhikkhu dhamm"), (Pages{4, 7}));  // ธมฺม: no phinthu after the last m
    EXPECT_EQ(Found("romanct", "ธมฺโม"), (Pages{1, 3, 5}));      // the edition's own words, as LIKE reads them
    EXPECT_EQ(Found("romanct", "vinaya|ภิกฺขุ"), (Pages{2}));
}

TEST_F(WordSearch, TheWordReportCountsFormsFoundAndNot) {
    const WordForms forms = InstalledFormsOf("ธมฺม");
    EXPECT_EQ(forms.lemma, "dhamma 1");
    EXPECT_EQ(forms.forms, (std::vector<std::string>{"dhamma", "dhammassa", "dhammaṁ", "dhammehi", "dhammesu", "dhammo",
                                                     "dhammā", "dhammānaṁ"}));
    std::vector<std::string> texts(PALI_PAGES.begin(), PALI_PAGES.end());
    const auto counts = CountForms(forms, true, false, texts);
    std::vector<std::tuple<std::string, int, int>> got;
    for (const auto& c : counts) got.emplace_back(c.form, c.pages, c.hits);
    const std::vector<std::tuple<std::string, int, int>> expected = {
        {"ธมฺโม", 2, 2}, {"ธมฺมํ", 1, 1},   {"ธมฺเมสุ", 1, 1}, {"ธมฺมานํ", 1, 1},
        {"ธมฺม", 0, 0},  {"ธมฺมสฺส", 0, 0}, {"ธมฺเมหิ", 0, 0}, {"ธมฺมา", 0, 0},
    };
    EXPECT_EQ(got, expected);
}

TEST_F(WordSearch, TheResultPageNamesTheWordAndItsForms) {
    auto model = SearchModelCreator::CreateForCode({}, "pali", test::UserPaths());
    model->StartNewSearch("@ธมฺม ~วินโย");
    model->results = model->MakeWorker("@ธมฺม ~วินโย", false)->Run(LikeOperator::Fast, RecordContent::Compact);
    ASSERT_EQ(model->results.size(), 4u);  // pages 1, 2, 6, 7
    model->DisplayNow(1);
    const std::string html = model->MakeHtmlResults(1);
    EXPECT_NE(html.find("คำ <b>dhamma 1</b> พบ ๔ จาก ๘ รูปคำในพจนานุกรม: <b>ธมฺมํ</b> (๑ หน้า ๑ ครั้ง), "
                        "<b>ธมฺเมสุ</b> (๑ หน้า ๑ ครั้ง), <b>ธมฺโม</b> (๑ หน้า ๑ ครั้ง), <b>ธมฺมานํ</b> (๑ หน้า ๑ ครั้ง)"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("รูปคำที่ไม่พบ: ธมฺม, ธมฺมสฺส, ธมฺเมหิ, ธมฺมา</font>"), std::string::npos) << html;
    // The forms found are marked in the excerpts.
    EXPECT_NE(html.find("class=\"match term0\">ธมฺเมสุ</font>"), std::string::npos) << html;
    EXPECT_NE(html.find("class=\"match term0\">ธมฺโม</font>"), std::string::npos) << html;
    // A search without "@" has no report.
    model->StartNewSearch("ธมฺโม");
    model->results = model->MakeWorker("ธมฺโม", false)->Run();
    model->DisplayNow(1);
    EXPECT_EQ(model->MakeHtmlResults(1).find("รูปคำ"), std::string::npos);
}

TEST_F(WordSearch, TheReadingPageMarksTheFormsOfAWord) {
    const std::u32string page = pv::ToU32("ธมฺโม ภิกฺขุ ธมฺมานํ “ธมฺโม”ติ เทสิโต");
    std::vector<std::size_t> starts;
    for (const auto& hit : read::FindKeywordHits(page, "@dhamma +เทสิโต|x", {}, 20, false, {}))
        starts.push_back(std::size_t(hit.start));
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    // ธมฺโม, ธมฺมานํ, the quoted ธมฺโม and เทสิโต; not ภิกฺขุ.
    const auto at = [&page](const char* text, std::size_t from = 0) { return page.find(pv::ToU32(text), from); };
    EXPECT_EQ(starts, (std::vector<std::size_t>{0, at("ธมฺมานํ"), at("ธมฺโม", 3), at("เทสิโต")}));
    // Keywords without a dictionary word split as they always have.
    EXPECT_EQ(read::SplitHighlightTerms("ก+ข|ค ~ง"), (std::vector<std::string>{"ก", "ข", "ค", "~ง"}));
}

// Loose searches through the word index give the pages that folding every page gives (the plain
// statement folds every page), and the index answers what it can: a query of one word's letters.
TEST_F(WordSearch, LooseSearchesThroughTheWordIndexFindWhatFoldingEveryPageFinds) {
    struct Case {
        const char *code, *keywords;
        bool byIndex;  // answered by the word index, not by folding each page
    };
    const Case cases[] = {
        {"romanct", "sankamati", true},
        {"romanct", "saṃkamati", true},
        {"romanct", "sam", true},
        {"romanct", "san", true},
        {"romanct", "dhammam", true},
        {"romanct", "สํกมติ", true},
        {"romanct", "so ~sankamati", true},
        {"romanct", "sam|dhammo", true},
        {"romanct", "DHAMMO", true},
        {"romanct", "so+sankamati", false},  // a blank inside: words put together
        {"romanct", "m", false},             // nothing but a nasal: any of ṃ, m, n anywhere
        {"pali", "sankamati", true},
        {"pali", "สงฺกมติ", true},
        {"pali", "samkamati", true},
        {"pali", "dhammo ~vinayo", true},
        {"pali", "ธมฺมานํ|samana", true},
        {"pali", "“ธมฺโม”ติ", true},
        {"pali", "โส+สมฺกมติ", false},
    };
    for (const auto& c : cases) {
        auto job = MakeSearchJob(c.code, c.keywords, {}, {}, false);
        job->SetLoose(true);
        std::vector<std::string> indexed, folded;
        for (const auto& r : job->Run(LikeOperator::Fast, RecordContent::Compact)) indexed.push_back(r.page);
        for (const auto& r : job->Run(LikeOperator::Sqlite, RecordContent::Whole)) folded.push_back(r.page);
        EXPECT_EQ(indexed, folded) << c.code << " " << c.keywords;
        const std::string sql = job->PrepareStatement(job->SearchTerms()).sql;
        EXPECT_EQ(sql.find("pv_rows") != std::string::npos, c.byIndex) << c.code << " " << c.keywords << ": " << sql;
    }
}

// A damaged word index does not stop a loose search: it is told to the error log, and the
// search folds every page, finding what it always finds.
TEST_F(WordSearch, ADamagedWordIndexIsLoggedAndTheSearchFoldsEveryPage) {
    const auto index = LooseIndexPath(root_->Path() / "resources" / "romanct.sqlite");
    const std::string kept = test::ReadText(index);
    test::WriteText(index, kept.substr(0, kept.size() - 7));
    std::filesystem::create_directories(test::UserPaths().logDir);
    std::filesystem::remove(test::UserPaths().errorLog);
    SetErrorLogPath(test::UserPaths().errorLog);
    const std::vector<int> found = Found("romanct", "sankamati", true);
    SetErrorLogPath({});
    test::WriteText(index, kept);
    EXPECT_EQ(found, (std::vector<int>{6, 7}));
    const std::string log = test::ReadText(test::UserPaths().errorLog);
    EXPECT_NE(log.find("romanct.loose"), std::string::npos) << log;
}

// The index is made for one state of its database: a database written since (a patch, another
// data set's file) is searched page by page; a damaged index says which file and what is wrong.
TEST(LooseIndex, BelongsToTheDatabaseItWasMadeFrom) {
    test::TempDir dir;
    const auto database = dir / "pages.sqlite";
    {
        SQLite::Database db(database.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE main (content TEXT)");
        db.exec("INSERT INTO main VALUES ('so saṅkamati'), ('samaṇo gacchati'), ('ภิกฺขุ สงฺกมติ')");
    }
    const auto summary = WriteLooseIndex(database, "main");
    EXPECT_EQ(summary.pages, 3u);
    EXPECT_EQ(summary.irregular, 0u);
    auto index = LooseIndex::Open(database);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->Rows(FoldQuery("sankamati")), (std::vector<std::uint32_t>{1, 3}));
    EXPECT_EQ(index->Rows(FoldQuery("sam")), (std::vector<std::uint32_t>{1, 2, 3}));  // saṃkamati, samaṇo
    EXPECT_EQ(index->Rows(FoldQuery("samano")), std::vector<std::uint32_t>{2});
    EXPECT_EQ(index->Rows(FoldQuery("nosuchword")), std::vector<std::uint32_t>{});
    EXPECT_EQ(index->Rows(FoldQuery("so sankamati")), std::nullopt);
    {
        SQLite::Database db(database.string(), SQLite::OPEN_READWRITE);
        db.exec("INSERT INTO main VALUES ('sankamati')");
    }
    EXPECT_EQ(LooseIndex::Open(database), nullptr);
    WriteLooseIndex(database, "main");
    ASSERT_NE(LooseIndex::Open(database), nullptr);
    const std::string bytes = test::ReadText(LooseIndexPath(database));
    for (std::size_t keep : {std::size_t(4), std::size_t(40), bytes.size() - 3}) {
        test::WriteText(LooseIndexPath(database), bytes.substr(0, keep));
        try {
            LooseIndex::Open(database);
            ADD_FAILURE() << "a file cut at " << keep << " bytes was read";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("pages.loose"), std::string::npos) << e.what();
        }
    }
}

// The words a loose search marks on a page: the page's own spellings of what it matched.
TEST(LooseHighlights, ThePagesOwnWordsThatMatched) {
    using Words = std::vector<std::string>;
    struct Case {
        const char *keywords, *page;
        Words marked;
    };
    const Case cases[] = {
        {"sankamati", "so saṅkamati, upasaṅkamati sabbe", {"saṅkamati", "upasaṅkamati"}},
        {"sankamati", "โส สงฺกมติ สมโณ", {"สงฺกมติ"}},
        {"สํกมติ", "so samkamati", {"samkamati"}},
        {"sam", "samaṇo saṃkamati sabba samaṇo", {"samaṇo", "saṃkamati"}},  // each word once
        {"dhammam", "dhammaṃ dhammañca dhammo", {"dhammaṃ", "dhammañca"}},
        {"~sam dhammo", "dhammo samaṇo", {"dhammo"}},  // an exclusion marks nothing
        {"@dhamma sam", "dhammo samaṇo", {"samaṇo"}},  // a dictionary word's forms are marked as always
        {"evaṃ+me", "evam me suttaṃ", {"evam", "me"}},
        {"v:1-2 nibbana", "nibbānaṃ", {"nibbānaṃ"}},
        {"sabba", "dhammo", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(LooselyMatchedWords(c.keywords, c.page), c.marked) << c.keywords;
}

// The word report is counted while the search reads its pages: the same counts as counting the
// result pages afterwards, for the word's first "@" term that is not excluded, in both scripts,
// loose or not, whole records or compact.
TEST_F(WordSearch, TheWordReportIsCountedAsThePagesAreRead) {
    struct Case {
        const char *code, *keywords;
        bool loose;
    };
    const Case cases[] = {
        {"pali", "@ธมฺม", false},
        {"pali", "@dhamma +@vinaya ~bhikkhu", false},
        {"pali", "~@dhamma @vinaya", false},
        {"pali", "@vinaya|@dhamma", false},
        {"pali", "ภิกฺขุ|@dhamma", false},
        {"pali", "@dhamma", true},
        {"romanct", "@dhamma", false},
        {"romanct", "@dhamma sam", true},
        {"romanct", "@\"dhamma 2\"", false},
    };
    for (const auto& c : cases) {
        auto job = MakeSearchJob(c.code, c.keywords, {}, {}, false);
        job->SetLoose(c.loose);
        WordReport report, whole;
        const auto records = job->Run(LikeOperator::Fast, RecordContent::Compact, &report);
        job->Run(LikeOperator::Fast, RecordContent::Whole, &whole);
        const WordForms forms = InstalledFormsOf(FirstWordTerm(c.keywords));
        const auto expected = CountForms(forms, job->ThaiScript(), job->Loose(), ContentsOf(records));
        auto rows = [](const std::vector<FormCount>& counts) {
            std::vector<std::tuple<std::string, int, int>> out;
            for (const auto& f : counts) out.emplace_back(f.form, f.pages, f.hits);
            return out;
        };
        EXPECT_EQ(report.lemma, forms.lemma) << c.keywords;
        EXPECT_EQ(rows(report.counts), rows(expected)) << c.code << " " << c.keywords;
        EXPECT_EQ(rows(whole.counts), rows(expected)) << c.code << " " << c.keywords;
    }
    EXPECT_EQ(FirstWordTerm("~@dhamma ภิกฺขุ|@vinaya"), "vinaya");
    // A search without an "@" term has no report.
    WordReport none;
    MakeSearchJob("pali", "ธมฺโม", {}, {}, false)->Run(LikeOperator::Fast, RecordContent::Compact, &none);
    EXPECT_TRUE(none.lemma.empty());
}

TEST(HistoryKeys, LooseSearchesKeepRowsOfTheirOwn) {
    const SearchOptions loose{.buddhawaj = false, .volumes = {}, .loose = true};
    const SearchOptions all{.buddhawaj = true, .volumes = {0, 1}, .loose = true};
    EXPECT_EQ(OptionsSuffix(loose), " [ไม่เคร่งครัด]");
    EXPECT_EQ(OptionsSuffix(all), " [พุทธวจน; ไม่เคร่งครัด; เล่ม ๑-๒]");
    for (const auto& options : {loose, all}) {
        auto parts = SplitHistoryKey("sam" + OptionsSuffix(options));
        EXPECT_EQ(parts.keywords, "sam");
        EXPECT_EQ(parts.options, options);
    }
}

TEST(WordList, TheEditionsWordsMostFrequentFirstFromEitherScript) {
    const WordList thai({"ธมฺโม ธมฺมํ “ธมฺโม”ติ, ธมฺโม", "ธมฺมํ ธมฺเมน ๑๒ – อธมฺโม", "ธมฺมํ ธมฺโม"}, true);
    using Words = std::vector<WordCount>;
    // A quoted "ti" is cut off: “ธมฺโม”ติ counts as ธมฺโม. Equal counts in the list's order.
    EXPECT_EQ(thai.Complete("ธมฺ"), (Words{{"ธมฺโม", 4}, {"ธมฺมํ", 3}, {"ธมฺเมน", 1}}));
    EXPECT_EQ(thai.Complete("dhamma"), thai.Complete("ธมฺม"));  // Roman typed: ธมฺม
    EXPECT_EQ(thai.Complete("dhamma"), (Words{{"ธมฺมํ", 3}}));
    // Typed up to a consonant: its vowel may be e or o, which Thai script writes before it.
    EXPECT_EQ(thai.Complete("dhamm"), (Words{{"ธมฺโม", 4}, {"ธมฺมํ", 3}, {"ธมฺเมน", 1}}));
    EXPECT_EQ(thai.Complete("adh"), (Words{{"อธมฺโม", 1}}));
    EXPECT_EQ(thai.Complete("ธมฺ", 1), (Words{{"ธมฺโม", 4}}));
    EXPECT_EQ(thai.Complete("อ"), (Words{{"อธมฺโม", 1}}));
    EXPECT_TRUE(thai.Complete("๑").empty());  // numbers are not offered
    EXPECT_TRUE(thai.Complete("  ").empty());

    const WordList roman({"dhammo dhammaṃ, dhammo.", "(dhammo) dhammena"}, false);
    EXPECT_EQ(roman.Complete("ธมฺโม"), (Words{{"dhammo", 3}}));
    EXPECT_EQ(roman.Complete("dhamm"), (Words{{"dhammo", 3}, {"dhammaṃ", 1}, {"dhammena", 1}}));
}

// What the search box offers on the full set (its time per key is the speed benchmark's): ten
// words for each key of a word typed in either script, most frequent first, each beginning
// with what is typed; the Roman keys offer what their Thai twins offer; a longer key never
// offers a word more frequent than the shorter one's first.
TEST(WordList, OffersTheTenMostFrequentWordsForEachKeyOnTheFullDataSet) {
    auto full = test::FullDataSet();
    if (!full) GTEST_SKIP() << "the full data set is not here";
    test::TempDir root;
    std::filesystem::create_directory_symlink(*full, root / "resources");
    test::UseCatalogue(root.Path(), true);
    const WordList pali = WordList::OfEdition("pali");
    EXPECT_GT(pali.Size(), 100000u);
    const std::vector<std::string> thaiKeys = {"ธ", "ธม", "ธมฺ", "ธมฺม", "ก", "อ"};
    int shorterFirst = 0;
    for (const auto& typed : thaiKeys) {
        const auto words = pali.Complete(typed);
        ASSERT_EQ(words.size(), 10u) << typed;
        for (std::size_t i = 0; i < words.size(); ++i) {
            EXPECT_TRUE(words[i].word.starts_with(typed)) << typed << ": " << words[i].word;
            EXPECT_GT(words[i].count, 0) << typed << ": " << words[i].word;
            if (i) {
                EXPECT_GE(words[i - 1].count, words[i].count) << typed << ": " << words[i].word;
            }
        }
        EXPECT_EQ(pali.Complete(typed, 1), std::vector<WordCount>{words.front()}) << typed;
        if (typed.starts_with("ธ")) {
            if (typed != "ธ") {
                EXPECT_LE(words.front().count, shorterFirst) << typed;
            }
            shorterFirst = words.front().count;
        }
    }
    const struct { const char *roman, *thai; } twins[] = {{"dhamma", "ธมฺม"}, {"kamma", "กมฺม"}, {"bhikkhu", "ภิกฺขุ"}};
    for (const auto& t : twins) {
        EXPECT_EQ(pali.Complete(t.thai).size(), 10u) << t.thai;
        EXPECT_EQ(pali.Complete(t.roman), pali.Complete(t.thai)) << t.roman;
    }
    // Typed up to a consonant, the words with its e or o vowel are offered too.
    for (const char* typed : {"d", "dha", "dham"}) {
        const auto words = pali.Complete(typed);
        EXPECT_EQ(words.size(), 10u) << typed;
        for (std::size_t i = 1; i < words.size(); ++i) EXPECT_GE(words[i - 1].count, words[i].count) << typed;
    }
    EXPECT_EQ(pali.Complete("dhamm").front().word, "ธมฺโม");
}

TEST_F(WordSearch, CommandLine) {
    const std::string data = " --data '" + (root_->Path() / "resources").string() + "'";
    auto forms = test::RunCommand(std::string(POTHIVAN_CLI) + " forms romanct 'dhamma 1'" + data);
    ASSERT_EQ(forms.code, 0) << forms.out;
    std::istringstream lines(forms.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, R"({"lemma":"dhamma 1","forms":8})");
    std::getline(lines, line);
    EXPECT_EQ(line, R"({"form":"dhammo","pages":2,"hits":2})") << forms.out;
    std::getline(lines, line);
    EXPECT_EQ(line, R"({"form":"dhammaṃ","pages":1,"hits":1})");
    int rest = 0;
    while (std::getline(lines, line)) {
        EXPECT_EQ(nlohmann::json::parse(line)["hits"], 0) << line;
        ++rest;
    }
    EXPECT_EQ(rest, 6);

    auto search = test::RunCommand(std::string(POTHIVAN_CLI) + " search pali '@dhamma +@vinaya ~bhikkhu'" + data);
    ASSERT_EQ(search.code, 0) << search.out;
    EXPECT_TRUE(search.out.starts_with("{\"results\":2}\n")) << search.out;
    auto loose = test::RunCommand(std::string(POTHIVAN_CLI) + " search romanct sam --loose" + data);
    EXPECT_TRUE(loose.out.starts_with("{\"results\":3}\n")) << loose.out;
    auto unknown = test::RunCommand(std::string(POTHIVAN_CLI) + " forms pali nosuchword" + data + " 2>&1");
    EXPECT_EQ(unknown.code, 1);
    EXPECT_NE(unknown.out.find("nosuchword"), std::string::npos) << unknown.out;
}

TEST_F(WordSearch, TheWordsOfferedForATypedTextOnTheCommandLine) {
    const std::string data = " --data '" + (root_->Path() / "resources").string() + "'";
    struct Case {
        const char* arguments;
        const char* out;
    };
    const Case cases[] = {
        // The last word of the query, the edition's words that begin with it (equal counts in
        // the list's order).
        {"romanct 'so+dhamm'",
         "{\"typed\":\"dhamm\",\"words\":4}\n{\"word\":\"dhammacakkaṃ\",\"count\":1}\n"
         "{\"word\":\"dhammam\",\"count\":1}\n{\"word\":\"dhammañca\",\"count\":1}\n"
         "{\"word\":\"dhammo\",\"count\":1}\n"},
        // Either script typed, the edition's out.
        {"romanct '~ธมฺโม'", "{\"typed\":\"ธมฺโม\",\"words\":1}\n{\"word\":\"dhammo\",\"count\":1}\n"},
        {"pali 'vinay'",
         "{\"typed\":\"vinay\",\"words\":3}\n{\"word\":\"วินยญฺจ\",\"count\":1}\n"
         "{\"word\":\"วินเย\",\"count\":1}\n{\"word\":\"วินโย\",\"count\":1}\n"},
        // Nothing being typed.
        {"pali 'ธมฺโม '", "{\"typed\":\"\",\"words\":0}\n"},
    };
    for (const auto& c : cases) {
        auto run = test::RunCommand(std::string(POTHIVAN_CLI) + " words " + c.arguments + data);
        EXPECT_EQ(run.code, 0) << c.arguments;
        EXPECT_EQ(run.out, c.out) << c.arguments;
    }
    auto wrong = test::RunCommand(std::string(POTHIVAN_CLI) + " words nosuch dham" + data + " 2>&1");
    EXPECT_EQ(wrong.code, 2);
    EXPECT_EQ(wrong.out, "pothivan-cli: EDITION: no search for edition 'nosuch'\n");
}

}  // namespace
}  // namespace pv::search
