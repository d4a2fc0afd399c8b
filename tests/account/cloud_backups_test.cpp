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

// The client, the store and the loopback service do their real work here, signed in from the
// start; only the import side is faked. Each fake import records what it was given in `imported`
// and then throws `failure` if one is set, so a test can see what was handed over and choose how
// the import ends.
class CloudBackups : public testing::Test {
protected:
    void SetUp() override {
        server.AddUser("monk", "pw");
        store = std::make_shared<TokenStore>(dir / "account.cfg");
        client = std::make_shared<AccountClient>(server.BaseUrl(), store);
        client->login("monk", "pw");
        // The outer function binds the platform name by value, because the inner one runs long
        // after this call has returned.
        auto fake = [this](const std::string& platform) {
            return [this, platform](const std::filesystem::path& file) {
                // The record is made before the throw, so a failed import still leaves its path
                // for the later check that the file was deleted. The content has to be read here,
                // while the downloaded file still exists.
                imported.push_back({platform, file, test::ReadText(file)});
                if (failure) std::rethrow_exception(failure);
            };
        };
        platforms = MakePlatformTable(fake("pc"), fake("ios"), fake("android"));
    }
    struct Imported {
        std::string platform;
        std::filesystem::path file;
        std::string content;
    };

    test::TempDir dir;
    AccountServer server;
    std::shared_ptr<TokenStore> store;
    std::shared_ptr<AccountClient> client;
    PlatformTable platforms;
    std::vector<Imported> imported;
    // Null means that the imports succeed.
    std::exception_ptr failure;
};

// For each platform the download reaches the matching import, and the temporary file is gone
// afterwards, on success as on failure.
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
        long long pk = server.AddBackup(c.platform, "user_data/x" + c.suffix, "2026-12-01", "content of " + c.platform);
        imported.clear();
        // The previous round left its error set, and it would make this round's good import fail.
        failure = nullptr;
        download_and_import(*client, platforms, pk, c.platform);
        ASSERT_EQ(imported.size(), 1u);
        EXPECT_EQ(imported[0].content, "content of " + c.platform);
        EXPECT_EQ(imported[0].file.extension().string(), c.suffix);
        EXPECT_FALSE(std::filesystem::exists(imported[0].file));

        // An import that finds the file is no backup becomes an AccountError with status 422 and a
        // message for that platform.
        failure = std::make_exception_ptr(BackupError(BackupError::Kind::NotABackup, "bad zip"));
        try {
            download_and_import(*client, platforms, pk, c.platform);
            ADD_FAILURE() << c.platform;
        } catch (const AccountError& e) {
            EXPECT_EQ(e.status(), 422);
            EXPECT_EQ(e.message(), c.message);
        }
        // The list was not cleared after the good import, so the failed one is the last entry.
        EXPECT_FALSE(std::filesystem::exists(imported.back().file));
    }
    // Other import failures pass on unchanged.
    failure = std::make_exception_ptr(BackupError(BackupError::Kind::Other, "disk full"));
    // Number 1 is the "pc" backup added in the first round above.
    EXPECT_THROW(download_and_import(*client, platforms, 1, "pc"), BackupError);
    EXPECT_FALSE(std::filesystem::exists(imported.back().file));

    // The count is taken first and compared at the end: an unknown platform is refused with 415
    // before anything is downloaded.
    int hits = server.Hits("/user_data/1/");
    try {
        download_and_import(*client, platforms, 1, "windows");
        ADD_FAILURE() << "unknown platform";
    } catch (const AccountError& e) {
        EXPECT_EQ(e.status(), 415);
        EXPECT_EQ(e.message(), "แพลตฟอร์มไม่รองรับ: windows");
    }
    EXPECT_EQ(server.Hits("/user_data/1/"), hits);
}

// The builder is told where to write, the result is uploaded and the local file removed. One
// moment gives two forms: a stamp such as 2026-12-15T10:15:00 is returned, and the title carries
// the like of backup-2026-12-15-101500-monk.pvz.
TEST_F(CloudBackups, BuildAndUploadNamesTheBackupAndDeletesTheArchive) {
    std::filesystem::path built;
    std::string stamp = build_and_upload(
        *client,
        [&](const std::filesystem::path& output) {
            built = output;
            test::WriteText(output, "archive bytes");
        },
        "monk");
    EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d)"))) << stamp;
    EXPECT_TRUE(std::regex_match(server.LastUploadTitle(), std::regex(R"(backup-\d{4}-\d\d-\d\d-\d{6}-monk\.pvz)")))
        << server.LastUploadTitle();
    ASSERT_EQ(server.Backups().size(), 1u);
    EXPECT_EQ(server.Backups()[0].bytes, "archive bytes");
    EXPECT_EQ(built.extension(), ".pvz");
    EXPECT_FALSE(std::filesystem::exists(built));
    // The expected name is cut from LocalIsoTime, so it holds in any time zone: ten characters of
    // date, then hour, minute and second from positions 11, 14 and 17. An empty user name becomes
    // "user".
    EXPECT_EQ(UploadName(0, ""), "backup-" + LocalIsoTime(0).substr(0, 10) + "-" + LocalIsoTime(0).substr(11, 2) +
                                     LocalIsoTime(0).substr(14, 2) + LocalIsoTime(0).substr(17, 2) + "-user.pvz");

    // The service unreachable: the error reaches the caller and the archive is gone all the same.
    AccountClient unreachable("http://127.0.0.1:1", store);
    // The store is signed in, so this fails at the connection and not at the token check. `built`
    // takes the new path, and the last check looks at this attempt's file.
    EXPECT_THROW(build_and_upload(
                     unreachable, [&](const std::filesystem::path& output) { built = output; }, "monk"),
                 ConnectionError);
    EXPECT_FALSE(std::filesystem::exists(built));
}

// With no desktop backup the call throws a 404 instead of doing nothing. Otherwise the newest "pc"
// row wins: the Android row is newer still but is passed over, and of the two rows dated 5
// December the one listed first is taken.
TEST_F(CloudBackups, LatestDesktopBackupIsRestored) {
    try {
        download_latest(*client, platforms);
        ADD_FAILURE() << "nothing to restore";
    } catch (const AccountError& e) {
        EXPECT_EQ(e.status(), 404);
    }
    server.AddBackup("pc", "a.pvz", "2026-12-01T09:00:00Z", "older");
    server.AddBackup("android", "b.js", "2026-12-09T09:00:00Z", "phone");
    server.AddBackup("pc", "c.pvz", "2026-12-05T09:00:00Z", "newest, listed first");
    server.AddBackup("pc", "d.pvz", "2026-12-05T09:00:00Z", "newest, listed second");
    download_latest(*client, platforms);
    ASSERT_EQ(imported.size(), 1u);
    EXPECT_EQ(imported[0].platform, "pc");
    EXPECT_EQ(imported[0].content, "newest, listed first");
}

// Rows with equal dates keep their order, so 2 stays before 4 and 1 before 3. Restoring the latest
// backup relies on this when dates tie.
TEST(BackupRows, SortNewestFirstIsStable) {
    std::vector<BackupRow> rows = {{1, "a", "pc", "2026-01-01"},
                                   {2, "b", "pc", "2026-03-01"},
                                   {3, "c", "pc", "2026-01-01"},
                                   {4, "d", "pc", "2026-03-01"}};
    SortNewestFirst(rows);
    std::vector<long long> order;
    for (auto& row : rows) order.push_back(row.pk);
    EXPECT_EQ(order, (std::vector<long long>{2, 4, 1, 3}));
}

}  // namespace
}  // namespace pv::account
