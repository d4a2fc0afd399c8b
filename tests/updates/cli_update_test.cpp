// pothivan-cli update check / apply, run as a program against the loopback stand-in server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/updates/patcher.h"
#include "patch_server.h"
#include "test_support.h"

namespace pv::updates {
namespace {

using test::GoodScript;
using test::MakeDatabase;

using CliRun = test::CommandRun;

// Standard error is dropped, so the output holds only what the tests compare exactly. The
// arguments reach the shell unquoted: paths in them must not contain spaces or shell characters.
CliRun RunCli(const std::string& arguments) {
    std::string command = std::string(POTHIVAN_CLI) + " " + arguments + " 2>/dev/null";
    return test::RunCommand(command);
}

// Each test gets its own home, data root and server. Both databases start at version 1 with the
// single row 1. The index offers thai one good step to 2, and pali two steps to 3 of which the
// second fails, so a single apply shows both a success and a failure.
class CliUpdate : public testing::Test {
protected:
    void SetUp() override {
        // Must come before any run, because the started program inherits these variables from the
        // test process.
        test::UseTemporaryHome(home_);
        std::filesystem::create_directories(root_ / "resources");
        for (const char* file : {"thai.sqlite", "pali.sqlite"}) MakeDatabase((root_ / "resources" / file).string(), 1);
        // The steps of thai are an inline table and those of pali a section of their own, so both
        // TOML spellings are read.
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

// Covers a missing, an unknown and a surplus subcommand word, index addresses with plain http to
// another host or with ftp, an update option on another command, and user folders that overlap the
// shipped data. Each must end with code 2, an empty output and an untouched shipped file.
TEST_F(CliUpdate, WrongUsageExitsTwoBeforeAnyOutput) {
    const std::string resources = (root_ / "resources").string();
    const std::string index = " --index-url " + server_.Url("/patches.toml");
    for (const std::string& args :
         {std::string("update"), std::string("update frob"), std::string("update check extra"),
          std::string("update check --index-url http://example.org/patches.toml"),
          std::string("update check --index-url ftp://127.0.0.1/p.toml"), std::string("page thai 1 1 --user-dir /tmp"),
          // The user data folder, or its databases folder, must not be the shipped data folder.
          "update apply --data " + resources + " --user-dir " + resources + index,
          "update apply --data " + resources + " --user-dir " + resources + "/" + index,
          "update apply --data " + (root_ / "x" / "databases").string() + " --user-dir " + (root_ / "x").string() +
              index}) {
        // The last case names this folder as its data folder, so it has to exist before the
        // program runs.
        std::filesystem::create_directories(root_ / "x" / "databases");
        const std::string shipped = test::ReadText(root_ / "resources" / "thai.sqlite");
        CliRun run = RunCli(args);
        EXPECT_EQ(run.code, 2) << args;
        EXPECT_EQ(run.out, "") << args;
        EXPECT_EQ(test::ReadText(root_ / "resources" / "thai.sqlite"), shipped) << args;
        // A databases folder here would mean that the program had started to use the shipped
        // folder as the user folder.
        EXPECT_FALSE(std::filesystem::exists(root_ / "resources" / "databases")) << args;
    }
    EXPECT_EQ(server_.Hits("/thai-1-2.sql"), 0);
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
    // --user-dir is the user data folder: the copies are in its databases folder.
    EXPECT_EQ(GetLocalVersion(root_ / "user" / "databases" / "thai.sqlite"), 2);
    EXPECT_EQ(GetLocalVersion(root_ / "user" / "databases" / "pali.sqlite"), 2);
    EXPECT_FALSE(std::filesystem::exists(root_ / "user" / "thai.sqlite"));
    EXPECT_EQ(GetLocalVersion(root_ / "resources" / "pali.sqlite"), 1);

    // Only pali's last step is left.
    CliRun again = RunCli("update check " + Options());
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(again.out, "{\"db\":\"pali\",\"from\":2,\"steps\":[{\"from\":2,\"to\":3,\"url\":\"" +
                             server_.Url("/pali-2-3.sql") + "\"}],\"to\":3}\n{\"pending\":1}\n");
}

TEST_F(CliUpdate, UnreachableIndexFails) {
    // Port 1 normally has no listener, so the connection is refused. This failure at run time
    // gives code 1, where wrong usage gives 2.
    CliRun run = RunCli("update check --data " + (root_ / "resources").string() +
                        " --index-url http://127.0.0.1:1/patches.toml");
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, "");
}

// An apply whose every step fails leaves the user folder as it was: no empty folder of copies.
TEST_F(CliUpdate, AFailedApplyLeavesNoEmptyFolderOfCopies) {
    server_.Serve("/patches.toml", "[thai]\nversion = 2\nfrom = { 1 = \"" + server_.Url("/missing.sql") + "\" }\n");
    CliRun run = RunCli("update apply " + Options());
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.out.find("{\"applied\":0,\"failed\":1}"), std::string::npos) << run.out;
    EXPECT_FALSE(std::filesystem::exists(root_ / "user" / "databases"));
}

// pothivan-cli update apply killed with SIGKILL at several moments, each one observed (a request
// the stand-in server holds, a temporary file the step has made) rather than waited for: the copies
// stay at a version that a whole step made, with that step's rows, and the next run removes what
// was left half-done and finishes the chain.
TEST_F(CliUpdate, KilledApplyLeavesAConsistentFolderAndTheNextRunCleansUp) {
    // thai: three steps; the moment's request is held by the server until the kill (the second
    // step's by a script that never ends on its own: it counts far beyond any test's time).
    const std::string endless =
        "BEGIN;\nINSERT INTO t SELECT 3 WHERE (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
        "LIMIT 100000000000) SELECT count(*) FROM c) > 0;\n"
        "PRAGMA user_version = 3;\nCOMMIT;\n";
    const std::string index = "[thai]\nversion = 4\n[thai.from]\n1 = \"" + server_.Url("/thai-1-2.sql") + "\"\n2 = \"" +
                              server_.Url("/thai-2-3.sql") + "\"\n3 = \"" + server_.Url("/thai-3-4.sql") + "\"\n";
    const auto user = root_ / "user";
    const auto copy = user / "databases" / "thai.sqlite";
    // Whether a file whose name begins with `prefix` is in the folder of the per-user copies.
    auto hasFile = [&user](const std::string& prefix) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(user / "databases", ec))
            if (entry.path().filename().string().rfind(prefix, 0) == 0) return true;
        return false;
    };
    struct Moment {
        const char* name;
        const char* held;      // the request the server holds; the kill comes once it has arrived
        const char* fileMade;  // and once a file with this name's beginning exists ("": no file)
        int version;           // of the copy after the kill (0: no copy)
        bool leftovers;        // a half-done step's files are there after the kill
    };
    const Moment moments[] = {
        {"before the index arrives", "/patches.toml", "", 0, false},
        {"while the first script downloads", "/thai-1-2.sql", "", 0, false},
        {"while the second script runs", "/thai-2-3.sql", "thai.sqlite.part-", 2, true},
        {"while the third script downloads", "/thai-3-4.sql", "script.part-", 3, true},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.name);
        std::error_code ec;
        std::filesystem::remove_all(user);
        auto held = [&m](const char* path, std::string body) {
            return test::Reply{200, std::move(body), std::string(m.held) == path ? 60000 : 0};
        };
        server_.Serve("/patches.toml", held("/patches.toml", index));
        server_.Serve("/thai-1-2.sql", held("/thai-1-2.sql", GoodScript(1)));
        // The second step is held by its script, which runs until the kill.
        server_.Serve("/thai-2-3.sql", std::string(m.held) == "/thai-2-3.sql" ? endless : GoodScript(2));
        server_.Serve("/thai-3-4.sql", held("/thai-3-4.sql", GoodScript(3)));
        const int hitsBefore = server_.Hits(m.held);
        const std::string command =
            std::string("exec ") + POTHIVAN_CLI + " update apply " + Options() + " >/dev/null 2>&1";
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline &&
               (server_.Hits(m.held) == hitsBefore || (*m.fileMade && !hasFile(m.fileMade))))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_GT(server_.Hits(m.held), hitsBefore);
        if (*m.fileMade) {
            EXPECT_TRUE(hasFile(m.fileMade));
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the apply ended before the kill";

        // Consistent: no copy, or one at the version the last whole step made, with its rows.
        if (m.version == 0) {
            EXPECT_FALSE(std::filesystem::exists(copy));
        } else {
            EXPECT_EQ(GetLocalVersion(copy), m.version);
            EXPECT_EQ(test::Rows(copy.string()), m.version == 2 ? "1,2" : "1,2,3");
        }
        bool partial = false;
        for (const auto& entry : std::filesystem::directory_iterator(user / "databases", ec))
            partial = partial || entry.path().filename().string().find(".part-") != std::string::npos;
        if (m.leftovers) {
            EXPECT_TRUE(partial);
        }
        EXPECT_EQ(GetLocalVersion(root_ / "resources" / "thai.sqlite"), 1);

        // The next run cleans up and finishes the chain.
        server_.Serve("/patches.toml", index);
        server_.Serve("/thai-1-2.sql", GoodScript(1));
        server_.Serve("/thai-2-3.sql", GoodScript(2));
        server_.Serve("/thai-3-4.sql", GoodScript(3));
        CliRun again = RunCli("update apply " + Options());
        EXPECT_EQ(again.code, 0) << again.out;
        EXPECT_NE(again.out.find("{\"db\":\"thai\",\"ok\":true}"), std::string::npos) << again.out;
        EXPECT_EQ(GetLocalVersion(copy), 4);
        EXPECT_EQ(test::Rows(copy.string()), "1,2,3,4");
        for (const auto& entry : std::filesystem::directory_iterator(user / "databases"))
            EXPECT_TRUE(entry.path().filename() == "thai.sqlite" || entry.path().filename() == "pali.sqlite")
                << entry.path();
    }
}

}  // namespace
}  // namespace pv::updates
