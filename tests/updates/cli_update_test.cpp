// pothivan-cli update check / apply, run as a program against the loopback stand-in server.
#include <gtest/gtest.h>

#include "patch_server.h"
#include "test_support.h"
#include "updates/patcher.h"

namespace pv::updates {
namespace {

using test::GoodScript;
using test::MakeDatabase;

using CliRun = test::CommandRun;

CliRun RunCli(const std::string& arguments) {
    std::string command = std::string(POTHIVAN_CLI) + " " + arguments + " 2>/dev/null";
    return test::RunCommand(command);
}

class CliUpdate : public testing::Test {
protected:
    void SetUp() override {
        test::UseTemporaryHome(home_);
        std::filesystem::create_directories(root_ / "resources");
        for (const char* file : {"thai.sqlite", "pali.sqlite"}) MakeDatabase((root_ / "resources" / file).string(), 1);
        server_.Serve("/patches.toml", "[thai]\nversion = 2\nfrom = { 1 = \"" + server_.Url("/thai-1-2.sql") +
                                           "\" }\n"
                                           "[pali]\nversion = 3\n[pali.from]\n1 = \"" +
                                           server_.Url("/pali-1-2.sql") + "\"\n2 = \"" + server_.Url("/pali-2-3.sql") +
                                           "\"\n");
        server_.Serve("/thai-1-2.sql", GoodScript(1));
        server_.Serve("/pali-1-2.sql", GoodScript(1));
        server_.Serve("/pali-2-3.sql", test::FailingScript(2));
    }
    std::string Options() const {
        return "--data " + (root_ / "resources").string() + " --user-dir " + (root_ / "user").string() +
               " --index-url " + server_.Url("/patches.toml");
    }

    test::TempDir home_, root_;
    test::PatchServer server_;
};

TEST_F(CliUpdate, WrongUsageExitsTwoBeforeAnyOutput) {
    for (const std::string args :
         {"update", "update frob", "update check extra", "update check --index-url http://example.org/patches.toml",
          "update check --index-url ftp://127.0.0.1/p.toml", "page thai 1 1 --user-dir /tmp"}) {
        CliRun run = RunCli(args);
        EXPECT_EQ(run.code, 2) << args;
        EXPECT_EQ(run.out, "") << args;
    }
}

TEST_F(CliUpdate, CheckListsThenApplyReportsEachDatabase) {
    CliRun check = RunCli("update check " + Options());
    EXPECT_EQ(check.code, 0);
    std::string pali = "{\"db\":\"pali\",\"from\":1,\"steps\":[{\"from\":1,\"to\":2,\"url\":\"" +
                       server_.Url("/pali-1-2.sql") + "\"},{\"from\":2,\"to\":3,\"url\":\"" +
                       server_.Url("/pali-2-3.sql") + "\"}],\"to\":3}\n";
    std::string thai = "{\"db\":\"thai\",\"from\":1,\"steps\":[{\"from\":1,\"to\":2,\"url\":\"" +
                       server_.Url("/thai-1-2.sql") + "\"}],\"to\":2}\n";
    EXPECT_EQ(check.out, pali + thai + "{\"pending\":2}\n");

    CliRun apply = RunCli("update apply " + Options());
    EXPECT_EQ(apply.code, 1);  // pali's second step fails
    EXPECT_NE(apply.out.find("{\"db\":\"thai\",\"ok\":true}\n"), std::string::npos) << apply.out;
    EXPECT_NE(apply.out.find("{\"db\":\"pali\",\"error\":\"patch " + server_.Url("/pali-2-3.sql") +
                             " (v2->v3) failed on pali.sqlite: "),
              std::string::npos)
        << apply.out;
    EXPECT_NE(apply.out.find("{\"applied\":1,\"failed\":1}\n"), std::string::npos) << apply.out;
    EXPECT_EQ(get_local_version(root_ / "user" / "thai.sqlite"), 2);
    EXPECT_EQ(get_local_version(root_ / "user" / "pali.sqlite"), 2);
    EXPECT_EQ(get_local_version(root_ / "resources" / "pali.sqlite"), 1);

    // Only pali's last step is left.
    CliRun again = RunCli("update check " + Options());
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(again.out, "{\"db\":\"pali\",\"from\":2,\"steps\":[{\"from\":2,\"to\":3,\"url\":\"" +
                             server_.Url("/pali-2-3.sql") + "\"}],\"to\":3}\n{\"pending\":1}\n");
}

TEST_F(CliUpdate, UnreachableIndexFails) {
    CliRun run = RunCli("update check --data " + (root_ / "resources").string() +
                        " --index-url http://127.0.0.1:1/patches.toml");
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace pv::updates
