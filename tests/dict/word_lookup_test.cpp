// Word look-up: the data builder's dpd.sqlite from a small stand-in of the DPD packages, the
// look-up of words as they stand on a page, and pothivan-cli lookup.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include "core/dict/word_lookup.h"
#include "dpd.h"
#include "test_support.h"

namespace pv::dict {
namespace {

namespace fs = std::filesystem;

// Rows of the package's inflection table: a masc, a nt, ā fem (a few endings each).
const char* const INFLECTIONS = R"(const INFLECTIONS=
{"headers":[],"rows":[
["dcl","masc","sg","nom","o","a masc","dhamma",1],
["dcl","masc","sg","acc","aṁ","a masc","dhamma",2],
["dcl","masc","sg","gen","assa","a masc","dhamma",3],
["dcl","masc","pl","nom","ā","a masc","dhamma",4],
["dcl","masc","pl","gen","ānaṁ","a masc","dhamma",5],
["dcl","masc","sg","voc","a","a masc","dhamma",6],
["dcl","nt","sg","nom","aṁ","a nt","citta",7],
["dcl","nt","sg","gen","assa","a nt","citta",8],
["dcl","nt","pl","nom","āni","a nt","citta",9],
["dcl","fem","sg","nom","ā","ā fem","vedanā",10],
["dcl","fem","sg","gen","āya","ā fem","vedanā",11]
],"type":"Table"}
export default INFLECTIONS;
)";

// Definitions: pattern | part of speech | construction | stem | lemma.
const char* const DEFINITIONS = R"(export const DEF_PALI={
 "1": "a masc|masc|√dhar+ma|dhamm|dhamma 1.01",
 "2": "a nt|nt|√dhar+ma|dhamm|dhamma 1.12",
 "3": "a adj|adj||kusal|kusala 1",
 "4": "a adj|adj|na > a+kusala|akusal|akusala",
 "5": "ati pr|pr|vada+ti|vad|vadati 1",
 "6": "a pp|pp|√su+ta|sut|suta 1",
 "7": "|ind||-|ca 1",
 "8": "|ind||-|pi",
 "9": "|ind||-|eva",
 "A": "|ind||-|iti",
 "B": "a nt|nt||cakk|cakka 1",
 "C": "a nt|nt|pa+√vatt+ana|pavattan|pavattana",
 "D": "āsi aor|aor|a+√kar+ttha|!ak|akattha 1",
 "E": "a masc|masc|\n√kar+a|kar|kara",
 "F": "a nt|nt||sukh|sukha",
 "G": "a nt|nt||sukhad|sukhad",
 "H": "a masc|masc||hamm|hamma"
})";

// meaning | meaning not yet checked | literal meaning
const char* const MEANINGS = R"(export const DEF_LANG={
 "1": "|nature; character|",
 "2": "thing; phenomenon||",
 "3": "wholesome; skilful||",
 "4": "unwholesome||",
 "5": "says; speaks||",
 "6": "heard||",
 "7": "and||",
 "8": "also; even||",
 "9": "just; only||",
 "A": "thus; (end of quotation)||",
 "B": "wheel||",
 "C": "setting in motion||turning forward",
 "D": "you did||",
 "E": "doing||",
 "F": "happiness||",
 "G": "giver of happiness||",
 "H": "a made-up word||"
})";

// The index of forms found in the texts: "dhammassa" is attested for the neuter only.
const char* const INDEX = R"(export const INDEX=
{"dhammassa": "2", "ca": "7", "pi": "8", "eva": "9", "ti": "A", "sutaṁ": "6"})";

// The two unpacked packages in DIR/ms-dpd/package and DIR/ms-dpd-en/package.
void WritePackages(const fs::path& dir) {
    fs::path pali = dir / "ms-dpd" / "package", english = dir / "ms-dpd-en" / "package";
    fs::create_directories(pali / "dpd");
    fs::create_directories(english);
    test::WriteText(pali / "dpd" / "index.mjs", INDEX);
    test::WriteText(pali / "dpd" / "definition-pali.mjs", DEFINITIONS);
    test::WriteText(pali / "dpd" / "dpd-inflections.mjs", INFLECTIONS);
    test::WriteText(pali / "package.json", R"({"name":"@sc-voice/ms-dpd","version":"9.9.9"})");
    test::WriteText(english / "definition-en.mjs", MEANINGS);
    test::WriteText(english / "package.json", R"({"name":"@sc-voice/ms-dpd-en","version":"9.9.8"})");
}

std::string TableJson() {
    std::string text = INFLECTIONS;
    return text.substr(text.find('{'), text.rfind('}') - text.find('{') + 1);
}

bool Has(const std::vector<std::string>& forms, const std::string& form) {
    return std::find(forms.begin(), forms.end(), form) != forms.end();
}

TEST(InflectionPatterns, FormsOfAStemInItsPattern) {
    data::InflectionPatterns patterns(TableJson());
    auto masc = patterns.Forms("dhamm", "a masc");
    EXPECT_EQ(masc, (std::vector<std::string>{"dhammo", "dhammaṁ", "dhammassa", "dhammā", "dhammānaṁ", "dhamma"}));
    // An adjective takes the masculine, neuter and feminine endings, each once.
    auto adj = patterns.Forms("kusal", "a adj");
    for (const char* f : {"kusalo", "kusalāni", "kusalāya", "kusalā"}) EXPECT_TRUE(Has(adj, f)) << f;
    EXPECT_EQ(std::count(adj.begin(), adj.end(), "kusalā"), 1);
    // A verb pattern the package's table lacks comes from our supplement.
    auto verb = patterns.Forms("vad", "ati pr");
    for (const char* f : {"vadati", "vadanti", "vadāmi", "vadeyya", "vaditvā"}) EXPECT_TRUE(Has(verb, f)) << f;
    // Irregular and uninflected stems, and unknown patterns, give nothing.
    EXPECT_TRUE(patterns.Forms("!ak", "āsi aor").empty());
    EXPECT_TRUE(patterns.Forms("*", "karoti pr").empty());
    EXPECT_TRUE(patterns.Forms("-", "").empty());
    EXPECT_TRUE(patterns.Forms("dhamm", "no such pattern").empty());
}

class WordLookupTest : public testing::Test {
protected:
    void SetUp() override {
        WritePackages(packages_.Path());
        report_ = data::WriteDpd(data::FindDpdPackages(packages_.Path()), out_.Path());
        lookup_ = WordLookup::Open(out_ / DPD_DB);
        ASSERT_EQ(lookup_->Problem(), "");
    }
    // "form lemma" of each definition found, in order.
    std::vector<std::string> Found(const std::string& word) {
        std::vector<std::string> out;
        for (const auto& d : lookup_->LookUp(word)) out.push_back(d.form + " " + d.lemma);
        return out;
    }
    test::TempDir packages_, out_;
    data::DpdReport report_;
    std::unique_ptr<WordLookup> lookup_;
};

TEST_F(WordLookupTest, BuildsDefinitionsAndBothSpellingsOfForms) {
    EXPECT_EQ(report_.definitions, 17);
    SQLite::Database db((out_ / DPD_DB).string());
    auto count = [&](const std::string& form) {
        SQLite::Statement q(db, "SELECT COUNT(*) FROM form WHERE form = ?");
        q.bind(1, form);
        q.executeStep();
        return q.getColumn(0).getInt();
    };
    EXPECT_EQ(count("dhammaṁ"), 2);  // a masc and a nt
    EXPECT_EQ(count("dhammaṃ"), 2);
    EXPECT_EQ(count("akattha"), 1);  // the lemma only: its stem is not inflected
    EXPECT_EQ(count("akatthaṁ"), 0);
    EXPECT_EQ(db.execAndGet("SELECT value FROM about WHERE key = 'ms-dpd'").getString(), "9.9.9");
    auto entry = lookup_->LookUp("pavattanaṁ");
    ASSERT_EQ(entry.size(), 1u);
    EXPECT_EQ(entry[0], (WordDefinition{"pavattanaṁ", "pavattana", "nt", "pa+√vatt+ana",
                                        "setting in motion; lit. turning forward"}));
    // A construction on two lines reads as one.
    EXPECT_EQ(lookup_->LookUp("karo").at(0).construction, "; √kar+a");
}

TEST_F(WordLookupTest, WordsAsTheyStandOnAPage) {
    struct Case {
        std::string word;
        std::vector<std::string> found;
    } cases[] = {
        // Attested in the texts first, then checked meanings, then the dictionary's order.
        {"dhammassa", {"dhammassa dhamma 1.12", "dhammassa dhamma 1.01"}},
        {"Dhammassa,", {"dhammassa dhamma 1.12", "dhammassa dhamma 1.01"}},
        {"ธมฺมสฺส", {"dhammassa dhamma 1.12", "dhammassa dhamma 1.01"}},
        {"ธมฺม\uF711", {"dhammaṁ dhamma 1.12", "dhammaṁ dhamma 1.01"}},
        {"dhammaṃ", {"dhammaṁ dhamma 1.12", "dhammaṁ dhamma 1.01"}},
        {"“vadati", {"vadati vadati 1"}},
        {"(วทติ)", {"vadati vadati 1"}},
        // A quoted "ti": the stem before the quote, its nasal and long vowel as before the ti.
        {"sutan”ti", {"sutaṁ suta 1"}},
        {"สุตนฺ”ติ", {"sutaṁ suta 1"}},
        {"vadatī'ti", {"vadati vadati 1"}},
        {"วทตี’ติ", {"vadati vadati 1"}},
        {"", {}},
        {"๑๒๓", {}},
        {"xyzzyq", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Found(c.word), c.found) << c.word;
}

TEST_F(WordLookupTest, CliticAndSandhiSplits) {
    struct Case {
        std::string word;
        std::vector<std::string> found;
    } cases[] = {
        {"vadatīti", {"vadati vadati 1", "ti iti"}},
        {"kusalanti", {"kusalaṁ kusala 1", "ti iti"}},
        {"dhammañca", {"dhammaṁ dhamma 1.12", "dhammaṁ dhamma 1.01", "ca ca 1"}},
        {"วทติจ", {"vadati vadati 1", "ca ca 1"}},
        {"kusalampi", {"kusalaṁ kusala 1", "pi pi"}},
        {"kusalameva", {"kusalaṁ kusala 1", "eva eva"}},
        {"akusalāyeva", {"akusalā akusala", "yeva eva"}},
        // Compounds: the junction's long vowel and the doubled consonant of the next member.
        {"kusalākusalā", {"kusala kusala 1", "akusalā akusala"}},
        {"cakkappavattanaṁ", {"cakka cakka 1", "pavattanaṁ pavattana"}},
        {"kusalacakkassa", {"kusala kusala 1", "cakkassa cakka 1"}},
        // Two clitics: dhammañ-c-eva.
        {"dhammañceva", {"dhammaṁ dhamma 1.12", "dhammaṁ dhamma 1.01", "ca ca 1", "eva eva"}},
        // The longest first member (sukhad-) leaves a tail that only the inflection patterns make
        // (hammassa); the split whose parts are found in the texts or are dictionary words wins.
        {"sukhadhammassa", {"sukha sukha", "dhammassa dhamma 1.12", "dhammassa dhamma 1.01"}},
        // Without such a split, the made-up tail still gives an answer.
        {"sukhadhammo", {"sukhad sukhad", "hammo hamma"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Found(c.word), c.found) << c.word;
    // A compound's parts are marked as a guess; a word with clitics cut off is not.
    for (const auto& d : lookup_->LookUp("kusalacakkassa")) EXPECT_TRUE(d.guess) << d.form;
    for (const auto& d : lookup_->LookUp("dhammañceva")) EXPECT_FALSE(d.guess) << d.form;
}

TEST(WordLookupData, MissingOrDamagedDatabaseSaysSo) {
    test::TempDir dir;
    auto missing = WordLookup::Open(dir / DPD_DB);
    EXPECT_NE(missing->Problem().find(WORD_LOOKUP_NOT_INSTALLED), std::string::npos);
    EXPECT_TRUE(missing->LookUp("dhamma").empty());
    test::WriteText(dir / DPD_DB, std::string(4096, 'x'));
    auto damaged = WordLookup::Open(dir / DPD_DB);
    EXPECT_NE(damaged->Problem(), "");
    EXPECT_TRUE(damaged->LookUp("dhamma").empty());
    // Packages that are not there, or not the expected modules, stop the build with a message.
    EXPECT_THROW(data::FindDpdPackages(dir.Path()), std::runtime_error);
    WritePackages(dir.Path());
    test::WriteText(dir / "ms-dpd" / "package" / "dpd" / "index.mjs", "export const INDEX= {\"a\": ");
    EXPECT_THROW(data::WriteDpd(data::FindDpdPackages(dir.Path()), dir / "out"), std::runtime_error);
    EXPECT_FALSE(fs::exists(dir / "out" / DPD_DB));
}

using CliRun = test::CommandRun;

CliRun RunCli(const std::string& arguments) {
    return test::RunCommand(std::string(POTHIVAN_CLI) + " " + arguments + " 2>&1");
}

TEST_F(WordLookupTest, CliPrintsTheDefinitionsInOrder) {
    CliRun run = RunCli("lookup 'sutan”ti' --data " + out_.Path().string());
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out,
              "{\"rows\":1}\n{\"form\":\"sutaṁ\",\"lemma\":\"suta 1\",\"pos\":\"pp\",\"construction\":\"√su+ta\","
              "\"meaning\":\"heard\"}\n");
    run = RunCli("lookup ธมฺมสฺส --data " + out_.Path().string());
    EXPECT_EQ(run.code, 0);
    std::string expected = "{\"rows\":2}\n";
    for (const auto& d : lookup_->LookUp("dhammassa"))
        expected += nlohmann::ordered_json{{"form", d.form},
                                           {"lemma", d.lemma},
                                           {"pos", d.pos},
                                           {"construction", d.construction},
                                           {"meaning", d.meaning}}
                        .dump() +
                    "\n";
    EXPECT_EQ(run.out, expected);

    test::TempDir empty;
    run = RunCli("lookup dhamma --data " + empty.Path().string());
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.out.find("word look-up is not installed"), std::string::npos) << run.out;
    EXPECT_EQ(RunCli("lookup --data " + out_.Path().string()).code, 2);
}

}  // namespace
}  // namespace pv::dict
