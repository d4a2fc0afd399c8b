// pothivan-cli dict, run as a program on the demo data set: the look-up as JSON lines, the same
// as the dictionary windows' (the core's), and its errors.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/catalogue/constants.h"
#include "core/dict/dictionary.h"
#include "demo_data.h"
#include "test_support.h"

namespace pv::dict {
namespace {

namespace fs = std::filesystem;

using CliRun = test::CommandRun;

// Makes one shell word of any text. Nothing is special between single quotes except the quote
// itself, so each one closes the string, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Standard error is thrown away, so out holds standard output alone and an error case can demand
// that it is empty.
CliRun RunCli(const std::vector<std::string>& arguments) {
    std::string command = POTHIVAN_CLI;
    for (const auto& a : arguments) command += " " + Quoted(a);
    command += " 2>/dev/null";
    return test::RunCommand(command);
}

class CliDict : public testing::Test {
protected:
    void SetUp() override { test::UseTemporaryHome(home_); }
    std::string Data() const { return (test::DemoRoot() / "resources").string(); }
    test::TempDir home_;
};

TEST_F(CliDict, PrintsTheLookUpAndEachEntry) {
    CliRun run = RunCli({"dict", "pali-english", "Ñ", "--data", Data()});
    EXPECT_EQ(run.code, 0);
    // The first line gives the number of rows, then comes one object for each. The keys stand in
    // alphabetical order because nlohmann::json sorts them, and line breaks within an entry are
    // escaped, which keeps each object on one line.
    EXPECT_EQ(run.out, "{\"rows\":1}\n{\"entry\":\"ñāṇa\\n\\n[demo] knowledge\",\"head\":\"ñāṇa\"}\n");

    // A blank word is a valid request that finds nothing, not wrong use, hence code 0.
    run = RunCli({"dict", "thai", "  ", "--data", Data()});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, "{\"rows\":0}\n");
}

TEST_F(CliDict, PaliEnglishTakesThaiScript) {
    CliRun thai = RunCli({"dict", "pali-english", "ญาณ", "--data", Data()});
    CliRun roman = RunCli({"dict", "pali-english", "ñāṇa", "--data", Data()});
    EXPECT_EQ(thai.code, 0);
    EXPECT_EQ(thai.out, roman.out);
    EXPECT_NE(thai.out.find("\"head\":\"ñāṇa\""), std::string::npos) << thai.out;
}

TEST_F(CliDict, AgreesWithTheCoreLookUp) {
    struct Case {
        Kind kind;
        std::string word;
    } cases[] = {{Kind::PaliThai, "ส"}, {Kind::PaliThai, "ญา"}, {Kind::Thai, "พระ"}, {Kind::PaliEnglish, "S"}};
    for (const auto& c : cases) {
        auto dictionary = Dictionary::Open(c.kind, test::DemoRoot() / "resources" / DatabaseFile(c.kind));
        auto found = dictionary->LookUp(c.word);
        // Without rows the comparison below would hold for a look-up that finds nothing on both
        // sides.
        ASSERT_FALSE(found.words.empty()) << c.word;
        std::string expected = nlohmann::json{{"rows", found.words.size()}}.dump() + "\n";
        // EntryOf gives an optional; it can be dereferenced because each word comes from the
        // look-up just made on the same dictionary.
        for (const auto& w : found.words)
            expected += nlohmann::json{{"head", w.head}, {"entry", *dictionary->EntryOf(w)}}.dump() + "\n";
        CliRun run = RunCli({"dict", KindName(c.kind), c.word, "--data", Data()});
        EXPECT_EQ(run.code, 0) << c.word;
        EXPECT_EQ(run.out, expected) << c.word;
    }
}

TEST_F(CliDict, WrongUseAndMissingDictionary) {
    // An unknown kind, a missing word and a word too many. The data folder is added to each, so
    // the arguments themselves are what fails, with code 2 rather than the 1 of a missing
    // database.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"dict", "english", "a"}, {"dict", "thai"}, {"dict", "thai", "a", "b"}}) {
        std::vector<std::string> full = args;
        full.insert(full.end(), {"--data", Data()});
        CliRun run = RunCli(full);
        EXPECT_EQ(run.code, 2) << args[1];
        EXPECT_EQ(run.out, "") << args[1];
    }
    // A data folder without the Pali–English database: an error, nothing printed.
    test::TempDir data;
    // Links instead of copies give a folder that lacks one file while the shared demo set stays
    // untouched.
    for (const auto& entry : fs::directory_iterator(Data()))
        if (entry.path().filename() != ENGLISH_DICT_DB)
            fs::create_symlink(entry.path(), data.Path() / entry.path().filename());
    CliRun run = RunCli({"dict", "pali-english", "dhamma", "--data", data.Path().string()});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
    // The missing file affects its own dictionary only.
    EXPECT_EQ(RunCli({"dict", "thai", "ก", "--data", data.Path().string()}).code, 0);
}

}  // namespace
}  // namespace pv::dict
