// The database patcher: index parsing, pending chains, per-user copies and applying chains,
// against small databases and the loopback stand-in server.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include <SQLiteCpp/SQLiteCpp.h>

#include "core/catalogue/catalogue.h"
#include "core/read/model.h"
#include "core/threads/ui_post.h"
#include "core/updates/background.h"
#include "core/updates/patcher.h"
#include "demo_data.h"
#include "patch_server.h"
#include "test_support.h"

namespace pv::updates {
namespace {

using test::GoodScript;
using test::MakeDatabase;
using test::PatchServer;
using test::Rows;
using test::TempDir;

std::string Chain(const std::vector<PatchStep>& chain) {
    std::string out;
    for (const auto& s : chain)
        out += (out.empty() ? "" : " ") + std::to_string(s.from) + ">" + std::to_string(s.to) + ":" + s.url;
    return out;
}

TEST(PatchIndexParsing, KeepsTablesWithVersionsAndWholeNumberSteps) {
    auto index = ParseIndex(
        "title = \"not a table\"\n"
        "[thai]\nversion = 3\nnote = \"ignored\"\n"
        "[thai.from]\n1 = \"https://d/thai-1-2.sql\"\n2 = \"https://d/thai-2-3.sql\"\n"
        "x = \"https://d/not-a-step.sql\"\n\"-1\" = \"https://d/negative.sql\"\n"
        "[pali]\nfrom = { 1 = \"https://d/p.sql\" }\n"  // no version: skipped
        "[romanct]\nversion = 1\n");
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index.at("thai").version, 3);
    EXPECT_EQ(index.at("thai").from,
              (std::map<int, std::string>{{1, "https://d/thai-1-2.sql"}, {2, "https://d/thai-2-3.sql"}}));
    EXPECT_EQ(index.at("romanct").version, 1);
    EXPECT_TRUE(index.at("romanct").from.empty());
}

TEST(PatchIndexParsing, RefusesWhatIsNotAnIndex) {
    const std::pair<const char*, std::string> cases[] = {
        {"not TOML", "[thai\nversion = 2"},
        {"version is text", "[thai]\nversion = \"2\"\n"},
        {"version is a fraction", "[thai]\nversion = 2.5\n"},
        {"not UTF-8", std::string("[thai]\nversion = 2\nnote = \"\xff\xfe\"\n")},
    };
    for (const auto& [name, raw] : cases) EXPECT_THROW(ParseIndex(raw), std::runtime_error) << name;
}

TEST(PendingPatches, ChainsByVersion) {
    struct Case {
        const char* name;
        int local;
        int target;
        std::map<int, std::string> from;
        std::string chain;  // empty: not pending
    };
    const Case cases[] = {
        {"version 0 counts as 1", 0, 2, {{1, "u1"}}, "1>2:u1"},
        {"already at target", 2, 2, {{1, "u1"}}, ""},
        {"no downgrade", 2, 1, {{1, "u1"}}, ""},
        {"gap in the chain", 1, 4, {{1, "u1"}, {3, "u3"}}, ""},
        {"whole chain from the current version", 2, 4, {{1, "u1"}, {2, "u2"}, {3, "u3"}}, "2>3:u2 3>4:u3"},
    };
    for (const auto& c : cases) {
        PatchIndex index{{"thai", {c.target, c.from}}};
        auto pending = ComputePending(index, {{"thai", c.local}}, STATIC_IGNORE);
        if (c.chain.empty()) {
            EXPECT_TRUE(pending.empty()) << c.name;
        } else {
            ASSERT_EQ(pending.size(), 1u) << c.name;
            EXPECT_EQ(pending[0].db, "thai");
            EXPECT_EQ(Chain(pending[0].chain), c.chain) << c.name;
        }
    }
}

TEST(PendingPatches, SkipsIgnoredAndAbsentDatabasesInKeyOrder) {
    PatchIndex index{{"thaimc2", {2, {{1, "a"}}}},
                     {"thaidv", {2, {{1, "b"}}}},
                     {"thai", {2, {{1, "c"}}}},
                     {"pali", {2, {{1, "d"}}}},
                     {"palimc", {2, {{1, "e"}}}}};
    std::map<std::string, int> local{{"thaimc2", 1}, {"thaidv", 1}, {"thai", 1}, {"pali", 1}};
    auto pending = ComputePending(index, local, {"thaimc2", "thaidv"});
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].db, "pali");  // ascending text order; palimc is not installed
    EXPECT_EQ(pending[1].db, "thai");
}

TEST(PendingPatches, DefaultIgnoreHoldsThaimc2AndTheDisabledEditions) {
    TempDir root;
    test::WriteText(root / "build.toml", "[features]\ninclude_thaidv = false\n");
    const Catalogue& cat = test::UseCatalogue(root.Path());
    // The editions never patched (thaimc2, and those built from sources of their own), then the
    // disabled ones.
    EXPECT_EQ(DefaultIgnore(cat), (std::vector<std::string>{"thaimc2", "attha", "attharoman", "tika", "tikaroman",
                                                            "english", "patimokkha", "thaidv"}));
    // Every other database, in the order its steps are published.
    std::vector<std::string> keys;
    for (const auto& row : KEY_TO_CONST) keys.emplace_back(row.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"thai", "thaibt", "thaimc", "thaimm", "thaict", "romanct", "thaidv",
                                              "thaipb", "palimc", "thaims", "thaivn", "pali", "palinew", "p2t_dict",
                                              "thaidict", "pali-english"}));
}

TEST(UserCopies, CopyKeepsBytesAndTimeAndIsMadeOnce) {
    TempDir dir;
    auto shipped = dir / "thai.sqlite";
    MakeDatabase(shipped.string(), 4);
    auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
    std::filesystem::last_write_time(shipped, old);
    auto userDir = dir / "user" / "databases";

    auto copy = EnsureUserCopy(shipped, userDir);
    EXPECT_EQ(copy, userDir / "thai.sqlite");
    EXPECT_EQ(test::ReadText(copy), test::ReadText(shipped));
    EXPECT_EQ(std::filesystem::last_write_time(copy), old);
    EXPECT_EQ(GetLocalVersion(copy), 4);

    test::WriteText(copy, "changed");  // an existing copy is left as it is
    EXPECT_EQ(EnsureUserCopy(shipped, userDir), copy);
    EXPECT_EQ(test::ReadText(copy), "changed");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(userDir), {}), 1);  // no leftovers
}

TEST(UserCopies, MissingFilesFail) {
    TempDir dir;
    EXPECT_ANY_THROW(GetLocalVersion(dir / "none.sqlite"));
    EXPECT_FALSE(std::filesystem::exists(dir / "none.sqlite"));  // not created by the read
    EXPECT_ANY_THROW(EnsureUserCopy(dir / "none.sqlite", dir / "user"));
    EXPECT_FALSE(std::filesystem::exists(dir / "user" / "none.sqlite"));
}

class PatchChain : public testing::Test {
protected:
    void SetUp() override { MakeDatabase(Shipped().string(), 1); }
    std::filesystem::path Shipped() const { return dir_ / "thai.sqlite"; }
    std::filesystem::path UserDir() const { return dir_ / "databases"; }
    std::filesystem::path Copy() const { return UserDir() / "thai.sqlite"; }
    std::vector<PatchStep> Steps(int from, int to) const {
        std::vector<PatchStep> steps;
        for (int v = from; v < to; ++v)
            steps.push_back(
                {v, v + 1, server_.Url("/thai-" + std::to_string(v) + "-" + std::to_string(v + 1) + ".sql")});
        return steps;
    }
    void ServeStep(int from, const std::string& script) {
        server_.Serve("/thai-" + std::to_string(from) + "-" + std::to_string(from + 1) + ".sql", script);
    }
    std::string ApplyError(const std::vector<PatchStep>& steps) {
        try {
            ApplyChain(Shipped(), UserDir(), steps);
        } catch (const PatchError& e) {
            return e.what();
        }
        return "no error";
    }

    TempDir dir_;
    PatchServer server_;
};

TEST_F(PatchChain, AppliesEveryStepToTheCopyOnly) {
    for (int v = 1; v < 4; ++v) ServeStep(v, GoodScript(v));
    EXPECT_EQ(ApplyChain(Shipped(), UserDir(), Steps(1, 4)), Copy());
    EXPECT_EQ(GetLocalVersion(Copy()), 4);
    EXPECT_EQ(Rows(Copy().string()), "1,2,3,4");
    EXPECT_EQ(GetLocalVersion(Shipped()), 1);
    EXPECT_EQ(Rows(Shipped().string()), "1");
}

TEST_F(PatchChain, SecondOfThreeFailingStopsTheChainAtVersionTwo) {
    ServeStep(1, GoodScript(1));
    ServeStep(2, test::FailingScript(2));
    ServeStep(3, GoodScript(3));
    auto steps = Steps(1, 4);
    std::string error = ApplyError(steps);
    EXPECT_EQ(error.rfind("patch " + steps[1].url + " (v2->v3) failed on thai.sqlite: ", 0), 0u) << error;
    EXPECT_NE(error.find("no such table: missing"), std::string::npos) << error;
    EXPECT_EQ(GetLocalVersion(Copy()), 2);
    EXPECT_EQ(Rows(Copy().string()), "1,2");  // the failed step's row is gone with it
    EXPECT_EQ(server_.Hits("/thai-3-4.sql"), 0);
}

TEST_F(PatchChain, ScriptThatDoesNotAdvanceTheVersionLeavesNothing) {
    ServeStep(1, test::StuckScript(1));
    auto steps = Steps(1, 2);
    EXPECT_EQ(ApplyError(steps), "patch " + steps[0].url + " did not advance user_version (still 1, expected 2)");
    EXPECT_FALSE(std::filesystem::exists(Copy()));  // the step's changes went with its temporary copy
}

TEST_F(PatchChain, MissingScriptIsADownloadFailure) {
    auto steps = Steps(1, 2);  // nothing served: 404
    EXPECT_EQ(ApplyError(steps), "download failed for " + steps[0].url + ": HTTP status 404");
    EXPECT_FALSE(std::filesystem::exists(Copy()));
}

TEST_F(PatchChain, ScriptThatIsNotUtf8IsADownloadFailure) {
    ServeStep(1, "BEGIN; -- \xff\xfe\nPRAGMA user_version = 2; COMMIT;");
    auto steps = Steps(1, 2);
    EXPECT_EQ(ApplyError(steps), "download failed for " + steps[0].url + ": the script is not UTF-8");
    EXPECT_FALSE(std::filesystem::exists(Copy()));
}

TEST_F(PatchChain, ScriptsCannotReachOtherFilesOrTheSchemaDirectly) {
    auto other = (dir_ / "other.sqlite").string();
    const std::pair<const char*, std::string> scripts[] = {
        {"attach", "ATTACH DATABASE '" + other + "' AS o; CREATE TABLE o.x(y); PRAGMA user_version = 2;"},
        {"vacuum into", "VACUUM INTO '" + other + "'; PRAGMA user_version = 2;"},
        {"extension", "SELECT load_extension('/tmp/none.so'); PRAGMA user_version = 2;"},
        {"writable schema",
         "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = 'x' "
         "WHERE name = 't'; PRAGMA user_version = 2;"},
        {"journal off", "PRAGMA journal_mode = OFF; PRAGMA user_version = 2;"},
    };
    for (const auto& [name, script] : scripts) {
        ServeStep(1, script);
        std::string error = ApplyError(Steps(1, 2));
        EXPECT_NE(error.find("(v1->v2) failed on thai.sqlite"), std::string::npos) << name << ": " << error;
        EXPECT_FALSE(std::filesystem::exists(other)) << name;
        EXPECT_FALSE(std::filesystem::exists(Copy())) << name;
        EXPECT_EQ(Rows(Shipped().string()), "1") << name;
    }
}

// The check and the apply over an installation in a temporary folder.
class CheckAndApply : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(root_ / "resources");
        for (const char* file : {"thai.sqlite", "pali.sqlite", "thaimc2.sqlite", "romanct.sqlite"})
            MakeDatabase((root_ / "resources" / file).string(), 1);
        cat_ = &test::UseCatalogue(root_.Path());
    }
    void ServeIndex(const std::string& toml) { server_.Serve("/patches.toml", toml); }
    std::string Script(const std::string& name) { return server_.Url("/" + name); }

    TempDir root_;
    PatchServer server_;
    const Catalogue* cat_ = nullptr;
};

TEST_F(CheckAndApply, ListsInstalledPatchableDatabasesThenFindsNothingAfterTheApply) {
    ServeIndex("[thai]\nversion = 3\n[thai.from]\n1 = \"" + Script("thai-1-2.sql") + "\"\n2 = \"" +
               Script("thai-2-3.sql") +
               "\"\n"
               "[thaimc2]\nversion = 2\nfrom = { 1 = \"" +
               Script("thaimc2-1-2.sql") +
               "\" }\n"
               "[palimc]\nversion = 2\nfrom = { 1 = \"" +
               Script("palimc-1-2.sql") +
               "\" }\n"
               "[nosuchdb]\nversion = 2\nfrom = { 1 = \"" +
               Script("x.sql") +
               "\" }\n"
               "[romanct]\nversion = 1\n");
    server_.Serve("/thai-1-2.sql", GoodScript(1));
    server_.Serve("/thai-2-3.sql", GoodScript(2));

    auto pending = CheckForUpdates(server_.Url("/patches.toml"), test::UserPaths().userDbDir);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].key, "thai");
    EXPECT_EQ(pending[0].shipped, cat_->resourcesDir / "thai.sqlite");
    EXPECT_EQ(pending[0].patch.chain.size(), 2u);

    auto results = ApplyPending(pending, {}, test::UserPaths().userDbDir);
    EXPECT_EQ(results, (std::map<std::string, std::string>{{"thai", "ok"}}));
    // From now on the edition opens the per-user copy.
    EXPECT_EQ(cat_->DatabasePath("thai.sqlite"), test::UserPaths().userDbDir / "thai.sqlite");
    EXPECT_EQ(GetLocalVersion(cat_->DatabasePath("thai.sqlite")), 3);
    EXPECT_TRUE(CheckForUpdates(server_.Url("/patches.toml"), test::UserPaths().userDbDir).empty());
}

TEST_F(CheckAndApply, EachDatabaseIsPatchedOnItsOwn) {
    ServeIndex("[pali]\nversion = 2\nfrom = { 1 = \"" + Script("pali-1-2.sql") +
               "\" }\n"
               "[romanct]\nversion = 2\nfrom = { 1 = \"" +
               Script("romanct-1-2.sql") +
               "\" }\n"
               "[thai]\nversion = 2\nfrom = { 1 = \"" +
               Script("thai-1-2.sql") + "\" }\n");
    server_.Serve("/pali-1-2.sql", GoodScript(1));
    server_.Serve("/thai-1-2.sql", GoodScript(1));  // romanct's script is missing
    auto pending = CheckForUpdates(server_.Url("/patches.toml"), test::UserPaths().userDbDir);
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[0].key, "pali");  // ascending key order
    EXPECT_EQ(pending[2].key, "thai");
    auto results = ApplyPending(pending, {}, test::UserPaths().userDbDir);
    EXPECT_EQ(results.at("pali"), "ok");
    EXPECT_EQ(results.at("thai"), "ok");
    EXPECT_EQ(results.at("romanct"), "download failed for " + Script("romanct-1-2.sql") + ": HTTP status 404");
    EXPECT_FALSE(std::filesystem::exists(test::UserPaths().userDbDir / "romanct.sqlite"));
}

TEST_F(CheckAndApply, UnreachableIndexIsNothingPendingAndABrokenOneFails) {
    EXPECT_TRUE(CheckForUpdates(server_.Url("/patches.toml"), test::UserPaths().userDbDir).empty());       // 404
    EXPECT_TRUE(CheckForUpdates("http://127.0.0.1:1/patches.toml", test::UserPaths().userDbDir).empty());  // refused
    ServeIndex("[thai]\nversion = \"three\"\n");
    EXPECT_THROW(CheckForUpdates(server_.Url("/patches.toml"), test::UserPaths().userDbDir), std::runtime_error);
}

TEST_F(CheckAndApply, UnreadableLocalDatabaseFailsTheCheck) {
    test::WriteText(root_ / "resources" / "pali.sqlite", std::string(4096, 'x'));
    ServeIndex("[thai]\nversion = 2\nfrom = { 1 = \"" + Script("thai-1-2.sql") + "\" }\n");
    EXPECT_ANY_THROW(CheckForUpdates(server_.Url("/patches.toml"), test::UserPaths().userDbDir));
}

TEST_F(CheckAndApply, BackgroundCheckCountsAFailureAsNothingPending) {
    ServeIndex("[thai]\nversion = \"three\"\n");
    std::promise<PendingList> done;
    WindowJobs jobs(Workers());
    CheckInBackground(
        jobs, [&](PendingList list) { done.set_value(std::move(list)); }, test::UserPaths().userDbDir, {},
        server_.Url("/patches.toml"));
    auto future = done.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(future.get().empty());
}

}  // namespace
}  // namespace pv::updates

namespace pv::updates {
namespace {

// The whole way over the demo edition databases: after an apply, an edition opened anew reads
// the patched per-user copy; the shipped file stays as it was.
TEST(PatchedEditions, OpenTheUserCopyFromNowOn) {
    TempDir root;
    CatalogueOptions options;
    options.baseDir = root.Path();
    options.resourcesDir = test::DemoRoot() / "resources";
    const fs::path userDbDir = root / "data" / USER_DB_DIR_NAME;
    options.correctedDbDir = userDbDir;
    SetCatalogue(Catalogue::Load(options));
    const Catalogue& cat = Cat();
    fs::path shipped = cat.resourcesDir / "thai.sqlite";
    std::string shippedBytes = test::ReadText(shipped);
    int version = std::max(1, GetLocalVersion(shipped));
    std::string before = read::Model("thai").GetPage(1, 1);
    ASSERT_EQ(before.find("ฉบับแก้ไข"), std::string::npos);

    PatchServer server;
    std::string step = std::to_string(version) + "-" + std::to_string(version + 1);
    server.Serve("/patches.toml", "[thai]\nversion = " + std::to_string(version + 1) + "\nfrom = { " +
                                      std::to_string(version) + " = \"" + server.Url("/thai-" + step + ".sql") +
                                      "\" }\n");
    server.Serve("/thai-" + step + ".sql",
                 "BEGIN;\nUPDATE main SET content = 'ฉบับแก้ไข ' || content WHERE volume = 1 AND page = 1;\n"
                 "PRAGMA user_version = " +
                     std::to_string(version + 1) + ";\nCOMMIT;\n");
    read::Model openBefore("thai");
    ASSERT_EQ(openBefore.GetPage(1, 1), before);
    auto results = ApplyPending(CheckForUpdates(server.Url("/patches.toml"), userDbDir), {}, userDbDir);
    EXPECT_EQ(results, (std::map<std::string, std::string>{{"thai", "ok"}}));

    std::string after = read::Model("thai").GetPage(1, 1);
    EXPECT_NE(after.find("ฉบับแก้ไข"), std::string::npos);
    EXPECT_EQ(openBefore.GetPage(1, 1), before);  // reads the shipped file until reopened
    EXPECT_EQ(test::ReadText(shipped), shippedBytes);
    EXPECT_TRUE(CheckForUpdates(server.Url("/patches.toml"), userDbDir).empty());
}

}  // namespace
}  // namespace pv::updates

namespace pv::updates {
namespace {

TEST(HttpGet, FollowsWebRedirectsAndFailsOnErrorStatuses) {
    PatchServer server;
    server.Serve("/index.toml", "body");
    server.Serve("/moved", test::Reply{200, "", 0, server.Url("/index.toml")});
    server.Serve("/to-file", test::Reply{200, "", 0, "file:///etc/hostname"});
    server.Serve("/gone", test::Reply{410, "gone"});
    server.Serve("/server-error", test::Reply{500, "oops"});
    EXPECT_EQ(HttpGet(server.Url("/moved")), "body");
    EXPECT_THROW(HttpGet(server.Url("/to-file")), HttpError);
    EXPECT_THROW(HttpGet(server.Url("/gone")), HttpError);
    EXPECT_THROW(HttpGet(server.Url("/server-error")), HttpError);
    EXPECT_THROW(HttpGet("file:///etc/hostname"), HttpError);
    EXPECT_THROW(HttpGet("ftp://127.0.0.1/x"), HttpError);
    // A server that sends nothing is given up after the time-out.
    server.Serve("/silent", test::Reply{200, "late", 5000});
    auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(HttpGet(server.Url("/silent"), std::chrono::milliseconds(1000)), HttpError);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(4000));
}

TEST(ApplyWhileReading, AStepWaitsForAReaderOfTheCopy) {
    TempDir dir;
    MakeDatabase((dir / "thai.sqlite").string(), 1);
    auto copy = EnsureUserCopy(dir / "thai.sqlite", dir / "databases");
    // A search holds a read transaction on the copy for a moment.
    SQLite::Database reader(copy.string(), SQLite::OPEN_READONLY);
    reader.exec("BEGIN");
    SQLite::Statement read(reader, "SELECT count(*) FROM t");
    ASSERT_TRUE(read.executeStep());
    std::thread release([&reader, &read] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        read.reset();
        reader.exec("COMMIT");
    });
    std::string error;
    try {
        ApplyChain(dir / "thai.sqlite", dir / "databases", {{1, 2, "memory:1"}},
                   [](const std::string&) { return GoodScript(1); });
    } catch (const PatchError& e) {
        error = e.what();
    }
    release.join();
    EXPECT_EQ(error, "");
    EXPECT_EQ(GetLocalVersion(copy), 2);
}

}  // namespace
}  // namespace pv::updates
