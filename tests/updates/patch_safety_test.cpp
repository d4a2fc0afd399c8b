// What a hostile or broken patch server cannot do: run native code through the database, leave a
// half-patched or wrongly versioned copy, hang an apply or a download, fill memory, or move a
// download from https to plain http. After every refused or failed step the shipped database
// and the per-user copy (or its absence) are byte for byte what they were.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/updates/patcher.h"
#include "core/utils/web_address.h"
#include "patch_server.h"
#include "test_support.h"

namespace pv::updates {
namespace {

namespace fs = std::filesystem;
using test::GoodScript;
using test::MakeDatabase;
using test::PatchServer;
using test::Reply;
using test::Rows;
using test::TempDir;
using Clock = std::chrono::steady_clock;

// Every file of a folder with its bytes ("" when the folder is missing).
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return files;
    for (const auto& entry : fs::directory_iterator(dir))
        files[entry.path().filename().string()] = test::ReadText(entry.path());
    return files;
}

// A step script from `from` to `from` + 1 built from a template: "{to}" is the to-version.
std::string Fill(std::string text, int from) {
    for (std::size_t at; (at = text.find("{to}")) != std::string::npos;) text.replace(at, 4, std::to_string(from + 1));
    return text;
}

TEST(HostilePatches, EveryRefusedOrFailedStepLeavesBothDatabasesAsTheyWere) {
    PatchServer server;
    struct Case {
        const char* name;
        std::string script;  // "{to}" is the step's to-version
        std::string error;   // a part of the error message
        PatchLimits limits{};
    };
    PatchLimits shortRun;
    shortRun.scriptRun = std::chrono::milliseconds(300);
    PatchLimits smallScripts;
    smallScripts.script.maxBytes = 200;
    const std::string loop = "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c;";
    const Case cases[] = {
        {"fts3_tokenizer read", "SELECT fts3_tokenizer('simple'); PRAGMA user_version = {to};", "not authorized"},
        {"fts3_tokenizer register", "SELECT fts3_tokenizer('evil', x'4141414141414141'); PRAGMA user_version = {to};",
         "not authorized"},
        {"virtual table", "CREATE VIRTUAL TABLE v USING fts3(x); PRAGMA user_version = {to};", "not authorized"},
        {"virtual table with a tokenizer",
         "CREATE VIRTUAL TABLE v USING fts3(x, tokenize=evil); PRAGMA user_version = {to};", "not authorized"},
        {"emptied, then a failure", "DELETE FROM t; INSERT INTO nosuchtable VALUES(1); PRAGMA user_version = {to};",
         "no such table"},
        {"version jumps ahead", "INSERT INTO t VALUES(99); PRAGMA user_version = 7;",
         "set user_version to 7, expected"},
        {"version unchanged", "INSERT INTO t VALUES(99);", "did not advance user_version"},
        {"transaction left open", "BEGIN; DELETE FROM t; PRAGMA user_version = {to};", "left its transaction open"},
        {"endless recursion", "DELETE FROM t; " + loop + " PRAGMA user_version = {to};", "ran longer than 0.3 s",
         shortRun},
        {"script larger than the cap",
         "INSERT INTO t VALUES(2); -- " + std::string(400, 'x') + "\nPRAGMA user_version = {to};",
         "larger than the limit", smallScripts},
        {"not UTF-8", "INSERT INTO t VALUES(2); -- \xff\xfe\nPRAGMA user_version = {to};", "not UTF-8"},
        {"attach", "ATTACH DATABASE 'elsewhere.sqlite' AS o; PRAGMA user_version = {to};", "failed on thai.sqlite"},
    };
    // Each case on a database without a per-user copy (step 1 -> 2) and on one whose copy a good
    // step has already made (step 2 -> 3).
    for (const Case& c : cases) {
        for (int from : {1, 2}) {
            SCOPED_TRACE(std::string(c.name) + ", step from " + std::to_string(from));
            TempDir dir;
            fs::path shipped = dir / "thai.sqlite", userDir = dir / "databases";
            MakeDatabase(shipped.string(), 1);
            if (from == 2) {
                server.Serve("/good-1-2.sql", GoodScript(1));
                ApplyChain(shipped, userDir, {{1, 2, server.Url("/good-1-2.sql")}});
            }
            const std::string shippedBytes = test::ReadText(shipped);
            const auto before = Snapshot(userDir);
            const std::string path = "/hostile-" + std::to_string(from) + ".sql";
            server.Serve(path, Fill(c.script, from));
            std::string error = "no error";
            try {
                ApplyChain(shipped, userDir, {{from, from + 1, server.Url(path)}}, {}, c.limits);
            } catch (const PatchError& e) {
                error = e.what();
            }
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_EQ(test::ReadText(shipped), shippedBytes);
            EXPECT_EQ(Snapshot(userDir), before);  // the copy as it was, or none; no leftovers
            EXPECT_FALSE(fs::exists(dir / "elsewhere.sqlite"));
        }
    }
}

TEST(HostilePatches, AStepFromAnotherVersionIsRefusedBeforeItRuns) {
    PatchServer server;
    TempDir dir;
    fs::path shipped = dir / "thai.sqlite", userDir = dir / "databases";
    MakeDatabase(shipped.string(), 3);
    server.Serve("/thai-1-2.sql", GoodScript(1));
    std::string error;
    try {
        ApplyChain(shipped, userDir, {{1, 2, server.Url("/thai-1-2.sql")}});
    } catch (const PatchError& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("the database is at version 3, not 1"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(userDir / "thai.sqlite"));
}

TEST(HostilePatches, TheShippedFolderIsNeverTheCopiesFolder) {
    TempDir dir;
    MakeDatabase((dir / "thai.sqlite").string(), 1);
    const std::string bytes = test::ReadText(dir / "thai.sqlite");
    EXPECT_THROW(ApplyChain(dir / "thai.sqlite", dir.Path(), {{1, 2, "memory:1"}},
                            [](const std::string&) { return GoodScript(1); }),
                 PatchError);
    EXPECT_EQ(test::ReadText(dir / "thai.sqlite"), bytes);
}

TEST(PatchAddresses, HttpsStaysHttpsAndPlainHttpOnlyOnThisMachine) {
    struct Case {
        const char* from;
        const char* to;
        bool follow;  // a redirect from `from` to `to`
        bool script;  // an index at `from` naming the script `to`
    };
    const Case cases[] = {
        {"https://d.example/patches.toml", "https://d.example/thai-1-2.sql", true, true},
        {"https://d.example/patches.toml", "http://d.example/thai-1-2.sql", false, false},
        {"https://d.example/patches.toml", "http://127.0.0.1:8080/thai-1-2.sql", false, false},
        {"https://d.example/patches.toml", "file:///etc/passwd", false, false},
        {"http://127.0.0.1:8080/patches.toml", "http://127.0.0.1:8080/thai-1-2.sql", true, true},
        {"http://127.0.0.1:8080/patches.toml", "http://[::1]:8080/thai-1-2.sql", true, true},
        {"http://localhost/patches.toml", "https://d.example/thai-1-2.sql", true, true},
        {"http://127.0.0.1:8080/patches.toml", "http://d.example/thai-1-2.sql", true, false},
        {"http://127.0.0.1:8080/patches.toml", "http://127.0.0.1.d.example/x.sql", true, false},
        {"http://127.0.0.1:8080/patches.toml", "ftp://127.0.0.1/x.sql", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MayFollow(c.from, c.to), c.follow) << c.from << " -> " << c.to;
        EXPECT_EQ(MayServeScript(c.from, c.to), c.script) << c.from << " -> " << c.to;
    }
    EXPECT_TRUE(IsHttpsOrLocalHttp("https://d.example/x"));
    EXPECT_TRUE(IsHttpsOrLocalHttp("http://127.0.0.1:1/x"));
    EXPECT_FALSE(IsHttpsOrLocalHttp("http://d.example/x"));
    EXPECT_FALSE(IsHttpsOrLocalHttp("http://user@127.0.0.1.d.example/x"));
    // The command line's index address follows the account address's rule: no credentials or blanks.
    EXPECT_FALSE(IsHttpsOrLocalHttp("https://user:secret@d.example/x"));
    EXPECT_FALSE(IsHttpsOrLocalHttp("https://d.example/a b"));
}

// The check and an index that names scripts on a server it may not.
TEST(HostileIndexes, AnIndexNamingPlainHttpScriptsElsewhereFailsTheCheck) {
    TempDir root;
    fs::create_directories(root / "resources");
    MakeDatabase((root / "resources" / "thai.sqlite").string(), 1);
    PatchServer server;
    PatchPlace place{root / "resources", root / "databases", STATIC_IGNORE};
    server.Serve("/patches.toml", "[thai]\nversion = 2\nfrom = { 1 = \"http://d.example/thai-1-2.sql\" }\n");
    try {
        CheckPending(server.Url("/patches.toml"), {}, place);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("http://d.example/thai-1-2.sql"), std::string::npos) << e.what();
    }
    // The script itself is refused by the downloader too, whatever the pending list says.
    std::string error;
    try {
        ApplyChain(root / "resources" / "thai.sqlite", place.userDbDir, {{1, 2, "http://d.example/thai-1-2.sql"}});
    } catch (const PatchError& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("refused address"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(place.userDbDir / "thai.sqlite"));
}

TEST(HostileIndexes, AnOversizedIndexIsNotHeldInMemory) {
    TempDir root;
    fs::create_directories(root / "resources");
    MakeDatabase((root / "resources" / "thai.sqlite").string(), 1);
    PatchServer server;
    server.Serve("/patches.toml", "# " + std::string(2u << 20, 'x') + "\n");
    PatchPlace place{root / "resources", root / "databases", STATIC_IGNORE};
    try {
        CheckPending(server.Url("/patches.toml"), {}, place);
        ADD_FAILURE() << "no error";
    } catch (const IndexUnavailable& e) {
        EXPECT_NE(std::string(e.what()).find("larger than the limit"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(CheckForUpdates(server.Url("/patches.toml"), {}, place).empty());
}

TEST(Deadlines, ADrippingServerIsGivenUpAtTheRequestDeadline) {
    PatchServer server;
    server.Serve("/drip", Reply{200, std::string(200, 'x'), 0, {}, 50});  // 10 s in all
    HttpLimits limits;
    limits.stall = std::chrono::seconds(5);
    limits.total = std::chrono::milliseconds(800);
    auto started = Clock::now();
    try {
        HttpGet(server.Url("/drip"), limits);
        ADD_FAILURE() << "no error";
    } catch (const HttpError& e) {
        EXPECT_NE(std::string(e.what()).find("took longer than 0.8 s"), std::string::npos) << e.what();
    }
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(3000));

    // The same for a script, streamed to a file: the step fails and leaves nothing behind.
    TempDir dir;
    MakeDatabase((dir / "thai.sqlite").string(), 1);
    server.Serve("/thai-1-2.sql", Reply{200, GoodScript(1) + std::string(200, ' '), 0, {}, 50});
    PatchLimits patchLimits;
    patchLimits.script.total = std::chrono::milliseconds(800);
    started = Clock::now();
    EXPECT_THROW(
        ApplyChain(dir / "thai.sqlite", dir / "databases", {{1, 2, server.Url("/thai-1-2.sql")}}, {}, patchLimits),
        PatchError);
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(3000));
    EXPECT_TRUE(Snapshot(dir / "databases").empty());
}

TEST(Deadlines, StoppingEndsAStalledDownloadAndARunningScriptAtOnce) {
    PatchServer server;
    server.Serve("/silent", Reply{200, "late", 20000});
    TempDir dir;
    MakeDatabase((dir / "thai.sqlite").string(), 1);
    server.Serve("/thai-1-2.sql",
                 "DELETE FROM t; WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
                 "SELECT count(*) FROM c; PRAGMA user_version = 2;");
    auto download = std::async(std::launch::async, [&] {
        try {
            HttpGet(server.Url("/silent"));
        } catch (const HttpError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    });
    auto apply = std::async(std::launch::async, [&] {
        try {
            ApplyChain(dir / "thai.sqlite", dir / "databases", {{1, 2, server.Url("/thai-1-2.sql")}});
        } catch (const PatchError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    });
    // Both are under way: the download waits on the server, the script runs on its copy.
    auto running = [&] {
        std::error_code ec;
        bool copy = false;
        for (const auto& entry : fs::directory_iterator(dir / "databases", ec))
            copy = copy || entry.path().filename().string().rfind("thai.sqlite.part-", 0) == 0;
        return server.Hits("/silent") > 0 && server.Hits("/thai-1-2.sql") > 0 && copy;
    };
    for (auto deadline = Clock::now() + std::chrono::seconds(20); Clock::now() < deadline && !running();)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(running());
    auto started = Clock::now();
    StopTransfers();
    ASSERT_EQ(download.wait_for(std::chrono::seconds(3)), std::future_status::ready);
    ASSERT_EQ(apply.wait_for(std::chrono::seconds(3)), std::future_status::ready);
    EXPECT_LT(Clock::now() - started, std::chrono::milliseconds(2500));
    EXPECT_NE(download.get().find("stopped"), std::string::npos);
    EXPECT_NE(apply.get().find("stopped"), std::string::npos);
    EXPECT_THROW(HttpGet(server.Url("/silent")), HttpError);  // no new transfer starts
    ResumeTransfers();
    EXPECT_TRUE(Snapshot(dir / "databases").empty());
    EXPECT_EQ(Rows((dir / "thai.sqlite").string()), "1");
}

TEST(Leftovers, PartialFilesGoUnlessAnApplyIsRunning) {
    TempDir dir;
    fs::path userDir = dir / "databases";
    fs::create_directories(userDir);
    MakeDatabase((userDir / "thai.sqlite").string(), 2);
    const std::string copy = test::ReadText(userDir / "thai.sqlite");
    for (const char* name :
         {"thai.sqlite.part-12-0", "thai.sqlite.part-12-0-journal", "script.part-13-1.sql", "pali.sqlite.part-14-2"})
        test::WriteText(userDir / name, "partial");
    EXPECT_EQ(CleanPatchLeftovers(userDir), 4);
    EXPECT_EQ(Snapshot(userDir), (std::map<std::string, std::string>{{"thai.sqlite", copy}}));
    EXPECT_EQ(CleanPatchLeftovers(dir / "missing"), 0);

    // While an apply works in the folder, its temporary files are not leftovers.
    PatchServer server;
    MakeDatabase((dir / "pali.sqlite").string(), 1);
    server.Serve("/pali-1-2.sql", Reply{200, GoodScript(1), 3000});
    auto apply = std::async(std::launch::async, [&] {
        ApplyChain(dir / "pali.sqlite", userDir, {{1, 2, server.Url("/pali-1-2.sql")}});
    });
    // The server holds the script while the apply waits for it, holding the folder.
    for (auto deadline = Clock::now() + std::chrono::seconds(20);
         Clock::now() < deadline && server.Hits("/pali-1-2.sql") == 0;)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GT(server.Hits("/pali-1-2.sql"), 0);
    EXPECT_EQ(CleanPatchLeftovers(userDir), 0);
    apply.get();
    EXPECT_EQ(GetLocalVersion(userDir / "pali.sqlite"), 2);
    EXPECT_EQ(Snapshot(userDir).size(), 2u);  // the two copies, nothing else
}

}  // namespace
}  // namespace pv::updates
