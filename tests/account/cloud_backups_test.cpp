// The backup work of the account dialog against the stand-in service, with fake import
// operations and archive builder.
#include <gtest/gtest.h>

#include <regex>

#include "account_server.h"
#include "core/account/cloud_backups.h"
#include "core/backup/backup_archive.h"
#include "test_support.h"

namespace pv::account {
namespace {

using backup::BackupError;
using test::AccountServer;

// Drives download, restore and upload of backups through a signed-in AccountClient, with recording
// importers in place of the real ones. SetUp logs in, then builds a platform table whose three
// entries share one recorder: it notes the platform, the path and the text of the file, then
// throws whatever failure_ holds. A test adds backups to the server, calls the function under test
// and compares imported_ or the server's own list with what it put in. The download and upload
// tests also look for the temporary file afterwards, on success and on failure.
class CloudBackups : public testing::Test {
protected:
    void SetUp() override {
        server_.AddUser("monk", "pw");
        store_ = std::make_shared<TokenStore>(dir_ / "account.cfg");
        client_ = std::make_shared<AccountClient>(server_.BaseUrl(), store_);
        client_->Login("monk", "pw");
        auto fake = [this](const std::string& platform) {
            return [this, platform](const std::filesystem::path& file) {
                // The text is read now because the file is expected to be gone once the import
                // returns. Recording comes before the throw, so that imported_.back() names the
                // file of a failed import too.
                imported_.push_back({platform, file, test::ReadText(file)});
                // A null failure_ means that the import succeeds; rethrow_exception must not be
                // given a null pointer.
                if (failure_) std::rethrow_exception(failure_);
            };
        };
        platforms_ = MakePlatformTable(fake("pc"), fake("ios"), fake("android"));
    }
    struct Imported {
        std::string platform;
        std::filesystem::path file;
        std::string content;
    };

    // Declared ahead of store_, whose file lies in it, so the folder exists before the store and
    // outlives it.
    test::TempDir dir_;
    AccountServer server_;
    std::shared_ptr<TokenStore> store_;
    std::shared_ptr<AccountClient> client_;
    PlatformTable platforms_;
    std::vector<Imported> imported_;
    std::exception_ptr failure_;
};

TEST_F(CloudBackups, DownloadAndImportByPlatform) {
    struct Case {
        std::string platform;
        std::string suffix;
        std::string message;
    } cases[] = {
        {"pc", ".pvz", "ไฟล์ที่ดาวน์โหลดไม่ใช่ไฟล์สำรองของ PC (ต้องเป็นไฟล์ .pvz)"},
        {"ios", ".json", "ไฟล์ที่ดาวน์โหลดไม่ใช่ไฟล์สำรองของ iOS"},
        {"android", ".js", "ไฟล์ที่ดาวน์โหลดไม่ใช่ไฟล์สำรองของ Android"},
    };
    for (auto& c : cases) {
        long long pk =
            server_.AddBackup(c.platform, "user_data/x" + c.suffix, "2026-12-01", "content of " + c.platform);
        // The second half of the previous round left an import record and a failure set. Without
        // this reset the count below would be wrong and the first download would throw.
        imported_.clear();
        failure_ = nullptr;
        DownloadAndImport(*client_, platforms_, pk, c.platform);
        ASSERT_EQ(imported_.size(), 1u);
        EXPECT_EQ(imported_[0].content, "content of " + c.platform);
        EXPECT_EQ(imported_[0].file.extension().string(), c.suffix);
        EXPECT_FALSE(std::filesystem::exists(imported_[0].file));

        // An importer's NotABackup must come out as an AccountError with status 422 and a text for
        // the platform. The comparison is exact, so the inner "bad zip" may not show through.
        failure_ = std::make_exception_ptr(BackupError(BackupError::Kind::NotABackup, "bad zip"));
        try {
            DownloadAndImport(*client_, platforms_, pk, c.platform);
            ADD_FAILURE() << c.platform;
        } catch (const AccountError& e) {
            EXPECT_EQ(e.Status(), 422);
            EXPECT_EQ(e.Message(), c.message);
        }
        // imported_ was not cleared between the two calls, so back() is the record of the failed
        // import, at index 1.
        EXPECT_FALSE(std::filesystem::exists(imported_.back().file));
    }
    // Other import failures pass on unchanged.
    failure_ = std::make_exception_ptr(BackupError(BackupError::Kind::Other, "disk full"));
    // Key 1 is taken to be the first backup added above, the pc one.
    EXPECT_THROW(DownloadAndImport(*client_, platforms_, 1, "pc"), BackupError);
    EXPECT_FALSE(std::filesystem::exists(imported_.back().file));

    // An unknown platform has to be refused before anything is fetched: the hit count of the
    // file's address is taken here and must be the same after the call.
    int hits = server_.Hits("/user_data/1/");
    try {
        DownloadAndImport(*client_, platforms_, 1, "windows");
        ADD_FAILURE() << "unknown platform";
    } catch (const AccountError& e) {
        EXPECT_EQ(e.Status(), 415);
        EXPECT_EQ(e.Message(), "แพลตฟอร์มไม่รองรับ: windows");
    }
    EXPECT_EQ(server_.Hits("/user_data/1/"), hits);
}

TEST_F(CloudBackups, BuildAndUploadNamesTheBackupAndDeletesTheArchive) {
    std::filesystem::path built;
    std::string stamp = BuildAndUpload(
        *client_,
        [&](const std::filesystem::path& output) {
            // BuildAndUpload picks the path itself; the builder callback is the one place where
            // the test can learn it.
            built = output;
            test::WriteText(output, "archive bytes");
        },
        "monk");
    EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)"))) << stamp;
    // The title carries the time without colons, so 09:05:07 appears as 090507, followed by the
    // user name.
    EXPECT_TRUE(std::regex_match(server_.LastUploadTitle(), std::regex(R"(backup-\d{4}-\d\d-\d\d-\d{6}-monk\.pvz)")))
        << server_.LastUploadTitle();
    ASSERT_EQ(server_.Backups().size(), 1u);
    EXPECT_EQ(server_.Backups()[0].bytes, "archive bytes");
    EXPECT_EQ(built.extension(), ".pvz");
    EXPECT_FALSE(std::filesystem::exists(built));
    // An empty user name becomes "user". The expected text is cut from LocalIsoTime(0), not
    // written out, since the local time of the epoch depends on the time zone: seven hours ahead
    // of UTC it gives backup-1970-01-01-070000-user.pvz.
    EXPECT_EQ(UploadName(0, ""), "backup-" + LocalIsoTime(0).substr(0, 10) + "-" + LocalIsoTime(0).substr(11, 2) +
                                     LocalIsoTime(0).substr(14, 2) + LocalIsoTime(0).substr(17, 2) + "-user.pvz");

    // The service unreachable: the error reaches the caller and the archive is gone all the same.
    AccountClient unreachable("http://127.0.0.1:1", store_);
    EXPECT_THROW(BuildAndUpload(
                     unreachable, [&](const std::filesystem::path& output) { built = output; }, "monk"),
                 ConnectionError);
    EXPECT_FALSE(std::filesystem::exists(built));
}

TEST_F(CloudBackups, LatestDesktopBackupIsRestored) {
    try {
        DownloadLatest(*client_, platforms_);
        ADD_FAILURE() << "nothing to restore";
    } catch (const AccountError& e) {
        EXPECT_EQ(e.Status(), 404);
    }
    server_.AddBackup("pc", "a.pvz", "2026-12-01T09:00:00Z", "older");
    // The latest date of the four, but not a pc backup, so a choice by date alone would restore
    // this one.
    server_.AddBackup("android", "b.js", "2026-12-09T09:00:00Z", "phone");
    server_.AddBackup("pc", "c.pvz", "2026-12-05T09:00:00Z", "newest, listed first");
    // Same date as the backup before it: a tie goes to the one listed first.
    server_.AddBackup("pc", "d.pvz", "2026-12-05T09:00:00Z", "newest, listed second");
    DownloadLatest(*client_, platforms_);
    // One record for both calls shows also that the first call, which ended in 404, imported
    // nothing.
    ASSERT_EQ(imported_.size(), 1u);
    EXPECT_EQ(imported_[0].platform, "pc");
    EXPECT_EQ(imported_[0].content, "newest, listed first");
}

TEST(BackupRows, SortNewestFirstIsStable) {
    std::vector<BackupRow> rows = {{1, "a", "pc", "2026-01-01"},
                                   {2, "b", "pc", "2026-03-01"},
                                   {3, "c", "pc", "2026-01-01"},
                                   {4, "d", "pc", "2026-03-01"}};
    // Rows 2 and 4 share the March date and rows 1 and 3 the January one. Each pair keeps its
    // input order, which gives 2, 4, 1, 3; an unstable sort could give 4, 2, 3, 1.
    SortNewestFirst(rows);
    std::vector<long long> order;
    for (auto& row : rows) order.push_back(row.pk);
    EXPECT_EQ(order, (std::vector<long long>{2, 4, 1, 3}));
}

}  // namespace
}  // namespace pv::account
