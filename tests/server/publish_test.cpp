// pothivan-data publish: a data folder A and a corrected copy B give patch scripts and an index;
// the service program serves them and pothivan-cli update apply at A ends with B's schema and
// rows. A second correction chains on as the next step.
#include <gtest/gtest.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <nlohmann/json.hpp>

#include "core/updates/patcher.h"
#include "publish.h"
#include "server_process.h"
#include "test_support.h"

namespace pv::data {
namespace {

namespace fs = std::filesystem;

// The connection closes when the function returns, so the file can be copied or opened by another
// program right after. A missing file is created, but its folder must exist.
void Exec(const fs::path& file, const std::string& sql) {
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec(sql);
}

// Files of the same name are overwritten, but files found only in the target stay.
void CopyFolder(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// A plays the shipped data and B its corrected copy. Publish writes straight into the folder the
// running service serves, so Apply can fetch the result with no copying in between.
class Publishing : public testing::Test {
protected:
    void SetUp() override {
        test::UseTemporaryHome(home_);
        a_ = root_ / "A" / "resources";
        fs::create_directories(a_);
        // The rows cover values that are easy to lose when written out as SQL: doubled quotes,
        // NULL, reals, Thai script and a blob that begins with a zero byte. The tables differ too:
        // an integer key, no row ids at all, and no declared key.
        Exec(a_ / "thai.sqlite",
             "CREATE TABLE pages (id INTEGER PRIMARY KEY, volume INTEGER, page INTEGER, content TEXT, weight REAL);"
             "CREATE TABLE meta (key TEXT PRIMARY KEY, value BLOB) WITHOUT ROWID;"
             "CREATE TABLE words (word TEXT, n INTEGER);"
             "CREATE INDEX words_word ON words(word);"
             "INSERT INTO pages VALUES (1, 1, 1, 'นโม ตสฺส', 0.5), (2, 1, 2, 'it''s a typo', NULL),"
             " (3, 1, 3, 'gone', 1e-3), (4, 2, 1, 'stays', 2.0);"
             "INSERT INTO meta VALUES ('edition', X'00FF10'), ('note', 'old');"
             "INSERT INTO words VALUES ('ภิกฺขุ', 3), ('ธมฺม', 5);");
        Exec(a_ / "pali.sqlite", "CREATE TABLE t (x); INSERT INTO t VALUES (1);");
        b_ = root_ / "B" / "resources";
        CopyFolder(a_, b_);
        // Covers changed, deleted and added rows, a replaced index, a new column and a new table.
        // In words, which has no declared key, deleting the second row frees row id 2 and the new
        // row takes it, so the same row id holds different content in A and B.
        Exec(b_ / "thai.sqlite",
             "UPDATE pages SET content = 'it''s fixed', weight = 0.25 WHERE id = 2;"
             "DELETE FROM pages WHERE id = 3;"
             "INSERT INTO pages VALUES (10, 3, 1, 'new ''page''', 1.0);"
             "UPDATE meta SET value = 'new' WHERE key = 'note';"
             "INSERT INTO meta VALUES ('added', NULL);"
             "DELETE FROM words WHERE word = 'ธมฺม';"
             "INSERT INTO words VALUES ('สงฺฆ', 7);"
             "DROP INDEX words_word;"
             "CREATE INDEX words_n ON words(n);"
             "ALTER TABLE pages ADD COLUMN note TEXT;"
             "UPDATE pages SET note = 'checked' WHERE id = 1;"
             "CREATE TABLE extra (k INTEGER PRIMARY KEY, v TEXT); INSERT INTO extra VALUES (7, 'seven');");
        // Port 0 leaves the choice to the system, so base_ can be built only once the server is
        // running and reports its address.
        server_ = std::make_unique<test::ServerProcess>(
            POTHIVAN_SERVER,
            std::vector<std::string>{"--data", (root_ / "service").string(), "--listen", "127.0.0.1:0"},
            root_ / "server.log");
        // This folder and the address in base_ are two views of the same place: what is written
        // here is what the service hands out there.
        out_ = root_ / "service" / "updates" / "pc" / "patches";
        base_ = server_->BaseUrl() + "/data/pothivan/pc/patches/";
    }

    test::ProgramRun Publish(const fs::path& from, const fs::path& to) {
        return test::RunProgram(
            POTHIVAN_DATA, {"publish", from.string(), to.string(), "--out", out_.string(), "--base-url", base_}, "");
    }
    test::ProgramRun Apply() {
        return test::RunProgram(POTHIVAN_CLI,
                                {"update", "apply", "--data", a_.string(), "--user-dir", (root_ / "user").string(),
                                 "--index-url", base_ + "patches.toml"},
                                "");
    }
    // Same schema and rows (with row ids) in both files.
    static void ExpectSameContent(const fs::path& x, const fs::path& y) {
        // Starts at -1 so that a comparison which never sets the count fails the check instead of
        // passing as 0.
        long changes = -1;
        std::string diff = DiffDatabases(x, y, &changes);
        EXPECT_EQ(changes, 0) << diff;
        EXPECT_EQ(updates::GetLocalVersion(x), updates::GetLocalVersion(y));
    }

    test::TempDir home_, root_;
    fs::path a_, b_, out_;
    std::string base_;
    // Declared last and so destroyed first: the process ends before root_, which holds its data
    // and log, is destroyed.
    std::unique_ptr<test::ServerProcess> server_;
};

TEST_F(Publishing, ApplyingThePublishedChainGivesTheNewRowsAndSchema) {
    auto published = Publish(a_, b_);
    ASSERT_EQ(published.status, 0) << published.out;
    // pali did not change: only thai is published, one step from 1 to 2, and B is stamped 2.
    EXPECT_NE(published.out.find("{\"db\":\"thai\",\"from\":1,\"to\":2,"), std::string::npos) << published.out;
    EXPECT_NE(published.out.find("\"stamped\":true"), std::string::npos);
    EXPECT_NE(published.out.find("{\"published\":1}"), std::string::npos);
    EXPECT_TRUE(fs::exists(out_ / "thai-1-2.sql"));
    EXPECT_FALSE(fs::exists(out_ / "pali-1-2.sql"));
    // Neither file carried a version before publishing. An unstamped 0 counts as version 1, which
    // is why the step runs from 1 to 2.
    EXPECT_EQ(updates::GetLocalVersion(b_ / "thai.sqlite"), 2);

    auto applied = Apply();
    EXPECT_EQ(applied.status, 0) << applied.out;
    EXPECT_NE(applied.out.find("{\"db\":\"thai\",\"ok\":true}"), std::string::npos) << applied.out;
    ExpectSameContent(root_ / "user" / "databases" / "thai.sqlite", b_ / "thai.sqlite");
    EXPECT_FALSE(fs::exists(root_ / "user" / "databases" / "pali.sqlite"));
    // The shipped file is never written.
    EXPECT_EQ(updates::GetLocalVersion(a_ / "thai.sqlite"), 0);

    // A second correction is the next step of the same chain.
    fs::path c = root_ / "C" / "resources";
    // Copied after the first Publish, so C inherits the stamp 2 and its own step becomes 2 to 3.
    CopyFolder(b_, c);
    Exec(c / "thai.sqlite", "UPDATE extra SET v = 'seven, corrected'; INSERT INTO words VALUES ('ธมฺม', 6);");
    auto again = Publish(b_, c);
    ASSERT_EQ(again.status, 0) << again.out;
    EXPECT_NE(again.out.find("{\"db\":\"thai\",\"from\":2,\"to\":3,"), std::string::npos) << again.out;
    auto index = updates::ParseIndex(test::ReadText(out_ / "patches.toml"));
    ASSERT_EQ(index.count("thai"), 1u);
    EXPECT_EQ(index["thai"].version, 3);
    // The second run must extend the index, not replace it: the step from 1 stays beside the step
    // from 2, while the version names the newest, 3.
    EXPECT_EQ(index["thai"].from.size(), 2u);
    // The user's copy is already at 2, so the step to 3 is all it lacks.
    EXPECT_EQ(Apply().status, 0);
    ExpectSameContent(root_ / "user" / "databases" / "thai.sqlite", c / "thai.sqlite");

    // A fresh installation of A takes both steps at once.
    fs::remove_all(root_ / "user");
    EXPECT_EQ(Apply().status, 0);
    ExpectSameContent(root_ / "user" / "databases" / "thai.sqlite", c / "thai.sqlite");
}

TEST_F(Publishing, AScriptRunOnAnotherVersionChangesNothing) {
    ASSERT_EQ(Publish(a_, b_).status, 0);
    fs::path copy = root_ / "copy.sqlite";
    fs::copy_file(a_ / "thai.sqlite", copy);
    // 5 is not the version the script starts from, so the script itself has to stop.
    Exec(copy, "PRAGMA user_version = 5");
    SQLite::Database db(copy.string(), SQLite::OPEN_READWRITE);
    EXPECT_THROW(db.exec(test::ReadText(out_ / "thai-1-2.sql")), SQLite::Exception);
    // The failed script leaves its transaction open, and it must be closed before going on. With
    // no open transaction this statement would itself throw.
    db.exec("ROLLBACK");
    EXPECT_EQ(db.execAndGet("SELECT content FROM pages WHERE id = 2").getString(), "it's a typo");
}

// A release published into the service's updates folder reaches the program's release check
// through the download host's fallback manifest (the web site's host is not reachable here).
TEST_F(Publishing, AReleaseManifestReachesTheReleaseCheck) {
    const std::string user = (root_ / "user").string();
    // The arguments are taken by value, so the command name can be put in front without changing
    // the caller's list.
    auto release = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "release");
        return test::RunProgram(POTHIVAN_DATA, args, "");
    };
    auto check = [&] { return test::RunProgram(POTHIVAN_CLI, {"update", "release", "--user-dir", user}, ""); };
    // The checks below are given just the user folder, so the download address has to be
    // remembered there by this command.
    ASSERT_EQ(test::RunProgram(POTHIVAN_CLI, {"services", "--download-url", server_->BaseUrl(), "--user-dir", user}, "")
                  .status,
              0);
    EXPECT_EQ(check().status, 1);  // nothing published yet

    const fs::path updates = root_ / "service" / "updates";
    // The version must be higher than the program's own for the check to make an offer.
    auto written = release({"99.1", "--out", updates.string(), "--linux", "https://example.org/pothivan-99.1.deb",
                            "--windows", "https://example.org/pothivan-99.1.exe"});
    ASSERT_EQ(written.status, 0) << written.out;
    auto seen = check();
    ASSERT_EQ(seen.status, 0) << seen.out;
    auto line = nlohmann::json::parse(seen.out);
    EXPECT_EQ(line["latest_version"], "99.1");
    EXPECT_EQ(line["offer"], true);
    EXPECT_EQ(line["downloads"]["linux"], "https://example.org/pothivan-99.1.deb");
    EXPECT_EQ(line["download"], "https://example.org/pothivan-99.1.deb");

    // Wrong input is refused before anything is written, and the published manifest stays.
    for (const auto& bad : std::vector<std::vector<std::string>>{
             {"3.x", "--out", updates.string()},
             {"99.2", "--out", updates.string(), "--linux", "http://example.org/plain.deb"},
             {"99.2", "--out", updates.string(), "--amiga", "https://example.org/a.adf"},
             {"99.2", "--out", updates.string(), "--linux", "https://a/1", "--linux", "https://a/2"},
             {"99.2"}}) {
        // The cases are a malformed version, a link without https, an unknown platform, a platform
        // given twice and a missing output folder. Each must end with status 2 and print nothing.
        auto refused = release(bad);
        EXPECT_EQ(refused.status, 2) << bad[0] << " " << refused.out;
        EXPECT_EQ(refused.out, "");
    }
    // Four of the refused runs name 99.2, so a manifest written by one of them would show up here
    // as a newer version.
    EXPECT_EQ(nlohmann::json::parse(check().out)["latest_version"], "99.1");
}

TEST_F(Publishing, MoreThanOneStepAtOnceIsRefused) {
    // The unstamped A counts as version 1, so a B stamped 4 would be three steps ahead, while one
    // run publishes a single step.
    Exec(b_ / "thai.sqlite", "PRAGMA user_version = 4");
    auto run = Publish(a_, b_);
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(fs::exists(out_ / "thai-1-2.sql"));
}

}  // namespace
}  // namespace pv::data
