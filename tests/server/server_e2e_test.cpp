// The account client of the program against the real service program on the loopback
// interface: sign-up with the mail caught by an SMTP sink, confirmation, sign-in, a backup
// uploaded, listed, downloaded, imported and deleted, pairing approved on the web page, sign-out,
// refused tokens, quotas, and what the service writes to its log.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

#include <SQLiteCpp/SQLiteCpp.h>
#include <httplib.h>

#include "core/account/client.h"
#include "core/account/cloud_backups.h"
#include "core/account/pairing.h"
#include "core/backup/backup_archive.h"
#include "core/backup/zip_archive.h"
#include "core/updates/http.h"
#include "server_process.h"
#include "test_support.h"

namespace pv::account {
namespace {

namespace fs = std::filesystem;
using test::ServerProcess;
using test::SmtpSink;

// Used for nearly every account here, both over the wire and on the standard input of `user add`.
// The first test also searches the service's log for this exact text, so it must stay distinctive
// enough never to turn up there by chance.
const std::string PASSWORD = "correct horse 42";

// Returns the first confirmation link in a mail, or an empty string when there is none, which
// callers check before using it. It accepts only a plain http link ending in 64 hex digits and a
// slash. The log check in the first test counts on that ending to cut the code out.
std::string ConfirmationLink(const std::string& mail) {
    std::smatch match;
    // Quoted-printable text breaks long lines with "=" and CRLF. Such a break may fall inside the
    // link, so the pieces are joined before searching.
    std::string unfolded = std::regex_replace(mail, std::regex("=\r\n"), "");
    if (!std::regex_search(unfolded, match, std::regex(R"(http://[^\s/]+/confirm-email/[0-9a-f]{64}/)"))) return {};
    return match.str();
}

// A user data folder with a little of everything an archive carries.
fs::path MakeUserData(const fs::path& dir, const std::string& payload) {
    test::WriteText(dir / "config" / "settings.cfg", "font = Loma\n");
    // The payload ends up in one known file. A test can therefore recognise it after a restore, or
    // make the archive as large as it needs.
    test::WriteText(dir / "favs" / "notes.fav", payload);
    return dir;
}

// Each test gets its own data folder, mail sink, service process and token file, so accounts,
// quotas and pairings never carry over from one test to the next.
class ServiceEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        config_ = dir_ / "server.toml";
        // Port 0 lets the system pick a free port; the tests learn the real one from BaseUrl().
        // The small limits are there to be hit: 0.75 MB for a file against 1 MB for the account
        // means one file can fit where two do not. The pairing interval of 1 second keeps the
        // polling tests short.
        test::WriteText(config_, "data = \"" + (dir_ / "data").string() +
                                     "\"\nlisten = \"127.0.0.1:0\"\n"
                                     "[smtp]\nurl = \"smtp://127.0.0.1:" +
                                     std::to_string(sink_.Port()) +
                                     "\"\nfrom = \"Pothivan <noreply@example.org>\"\n"
                                     "[limits]\nquota_mb = 1\nmax_file_mb = 0.75\n"
                                     "[pairing]\ninterval = 1\nlifetime = 60\n"
                                     "[passwords]\nmemory_mb = 8\nops = 1\n");
        server_ = std::make_unique<ServerProcess>(
            POTHIVAN_SERVER, std::vector<std::string>{"--config", config_.string()}, dir_ / "server.log");
        // The test and the client share this store. Calling Set() on it changes the token the
        // client sends next, which is how the tests present ended or made-up sessions.
        store_ = std::make_shared<TokenStore>(dir_ / "account.cfg");
        client_ = std::make_shared<AccountClient>(server_->BaseUrl(), store_);
    }

    // Leaves a confirmed account but makes no Login call, so a test that needs a session signs in
    // or pairs afterwards. The ASSERT lines return from this helper only; the calling test would
    // still go on.
    void SignUpAndConfirm(const std::string& name) {
        client_->RegisterAccount(name + "@example.org", name, PASSWORD);
        auto mails = sink_.Mails();
        ASSERT_FALSE(mails.empty());
        // The newest mail is the one this registration caused, so the helper also works when the
        // sink already holds earlier ones.
        std::string link = ConfirmationLink(mails.back());
        ASSERT_FALSE(link.empty()) << mails.back();
        EXPECT_NE(updates::HttpGet(link).find("ยืนยันอีเมลแล้ว"), std::string::npos);
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // server object goes before the sink it mails to and the folder it writes in.
    test::TempDir dir_;
    SmtpSink sink_;
    fs::path config_;
    std::unique_ptr<ServerProcess> server_;
    std::shared_ptr<TokenStore> store_;
    std::shared_ptr<AccountClient> client_;
};

// One account's whole life in a fixed order, where later steps use what earlier ones left: the
// link, the token, the source folder and the list of backups.
TEST_F(ServiceEndToEnd, SignUpConfirmUploadListDownloadImportDeleteSignOut) {
    client_->RegisterAccount("alice@example.org", "alice", PASSWORD);
    ASSERT_EQ(sink_.Mails().size(), 1u);
    EXPECT_NE(sink_.Mails()[0].find("To: <alice@example.org>"), std::string::npos);
    std::string link = ConfirmationLink(sink_.Mails()[0]);
    ASSERT_FALSE(link.empty()) << sink_.Mails()[0];

    // Not yet confirmed: the password alone does not sign in.
    try {
        // Throughout these tests FAIL() marks the path where no exception came, and it returns
        // from the test at once. Only an AccountError is caught, so any other exception still
        // fails the test.
        client_->Login("alice", PASSWORD);
        FAIL() << "signed in before confirming";
    } catch (const AccountError& e) {
        EXPECT_EQ(e.Status(), 400);
        EXPECT_EQ(e.Message(), "E-mail is not verified.");
    }
    EXPECT_NE(updates::HttpGet(link).find("ยืนยันอีเมลแล้ว"), std::string::npos);
    // A confirmation code works once.
    EXPECT_THROW(updates::HttpGet(link), std::exception);

    // The account is confirmed by now, so this refusal can only be about the password. The message
    // differs from the one for an unconfirmed address.
    try {
        client_->Login("alice", "wrong password");
        FAIL() << "signed in with a wrong password";
    } catch (const AccountError& e) {
        EXPECT_EQ(e.Status(), 400);
        EXPECT_EQ(e.Message(), "Unable to log in with provided credentials.");
    }
    // Kept in a local because Logout() ends the session in the store, while the token is needed
    // after that to try it again and to search the log for it.
    std::string token = client_->Login("alice", PASSWORD);
    EXPECT_TRUE(std::regex_match(token, std::regex("[0-9a-f]{64}")));
    EXPECT_EQ(store_->Member("username"), "alice");

    // Upload the way the account dialog does: the archive of the user data folder.
    fs::path source = MakeUserData(dir_ / "source", "bookmarks of alice");
    // The callback writes the archive to whatever path BuildAndUpload hands it. The last argument
    // shows up again in the name of the stored file, which the pattern below checks.
    std::string finished = BuildAndUpload(
        *client_, [&](const fs::path& output) { backup::BuildBackupZip(source, output); }, "alice");
    EXPECT_FALSE(finished.empty());
    auto rows = client_->ListBackups("pc");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(std::regex_match(rows[0].file, std::regex(R"(user_data/backup-\d{4}-\d\d-\d\d-\d{6}-alice\.pvz)")))
        << rows[0].file;
    EXPECT_EQ(rows[0].platform, "pc");
    EXPECT_TRUE(client_->ListBackups("android").empty());

    // Restore into another folder with the program's own import.
    fs::path restored = dir_ / "restored";
    fs::create_directories(restored);
    // All three importers write into the same folder, but only the PC one fits this archive. The
    // favourites file read back below shows that the download reached it.
    auto platforms = MakePlatformTable([&](const fs::path& f) { backup::ImportPCData(f, restored); },
                                       [&](const fs::path& f) { backup::ImportIOSData(f, restored); },
                                       [&](const fs::path& f) { backup::ImportAndroidData(f, restored); });
    DownloadLatest(*client_, platforms);
    EXPECT_EQ(test::ReadText(restored / "favs" / "notes.fav"), "bookmarks of alice");

    // The bytes come back as they went up.
    fs::path archive = dir_ / "direct.pvz";
    backup::BuildBackupZip(source, archive);
    client_->Upload(archive, "direct.pvz");
    rows = client_->ListBackups();
    ASSERT_EQ(rows.size(), 2u);
    // Relies on the listing giving the later upload second: rows[0] is the backup from
    // BuildAndUpload, rows[1] is direct.pvz.
    EXPECT_EQ(client_->Download(rows[1].pk), test::ReadText(archive));

    // `rows` is a copy taken before the deletions, so the key of a deleted backup is still at hand
    // for the download that must answer 404.
    for (const auto& row : rows) client_->DeleteBackup(row.pk);
    EXPECT_TRUE(client_->ListBackups().empty());
    try {
        client_->Download(rows[0].pk);
        FAIL() << "a deleted backup was downloaded";
    } catch (const AccountError& e) {
        EXPECT_EQ(e.Status(), 404);
    }

    // Logout() has to empty the local store as well as end the session at the service. The first
    // is checked here, the second by putting the old token back.
    client_->Logout();
    EXPECT_FALSE(store_->IsLoggedIn());
    // The token of the ended session is refused by the service.
    store_->Set(token, "alice");
    try {
        client_->ListBackups();
        FAIL() << "a signed-out token was accepted";
    } catch (const AccountError& e) {
        EXPECT_EQ(e.Status(), 401);
    }

    // Nothing secret reached the log.
    std::string log = server_->Log();
    // This positive check comes first for a reason: the searches for secrets below would also pass
    // on an empty log.
    EXPECT_NE(log.find("signed in: alice"), std::string::npos) << log;
    // The link ends in the 64-digit code and a slash, so the code starts 65 characters before the
    // end. In a link of 110 characters that is position 45, and the 64 characters taken stop just
    // before the slash.
    for (const std::string& secret : {PASSWORD, token, link.substr(link.size() - 65, 64)})
        EXPECT_EQ(log.find(secret), std::string::npos) << "the log holds a secret: " << secret;
}

// Refusals that depend on what is sent rather than on the state of a session: tokens the service
// never gave out, a name already taken and a malformed address.
TEST_F(ServiceEndToEnd, RefusedTokensAndRequests) {
    SignUpAndConfirm("bob");
    // One token of the right shape but unknown, one too short, and one with quote characters. All
    // get the same answer, so the reply does not tell a malformed token from an unknown one.
    struct Case {
        std::string token;
        std::string message;
    } cases[] = {
        {std::string(64, 'a'), "Invalid token."},
        {"short", "Invalid token."},
        {"' OR 1=1 --", "Invalid token."},
    };
    for (const auto& c : cases) {
        // No sign-in happens in this test; the token is written straight into the store, and the
        // client sends it as if it came from a real session.
        store_->Set(c.token, "bob");
        try {
            client_->ListBackups();
            FAIL() << c.token;
        } catch (const AccountError& e) {
            EXPECT_EQ(e.Status(), 401);
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    try {
        // Both the name and the address are taken here, and the expected message is the one about
        // the name. Changing which check the service makes first would break this line.
        client_->RegisterAccount("bob@example.org", "bob", PASSWORD);
        FAIL();
    } catch (const AccountError& e) {
        EXPECT_EQ(e.Status(), 400);
        EXPECT_EQ(e.Message(), "A user with that username already exists.");
    }
    try {
        client_->RegisterAccount("not an address", "carol", PASSWORD);
        FAIL();
    } catch (const AccountError& e) {
        EXPECT_EQ(e.Message(), "Enter a valid email address.");
    }
}

// Three different refusals of an upload: over the account's quota, over the limit for one file,
// and content that is not a backup. None may leave a listed backup or a file on disk.
TEST_F(ServiceEndToEnd, QuotaSizeLimitAndArchiveCheck) {
    SignUpAndConfirm("dana");
    client_->Login("dana", PASSWORD);
    // Incompressible bytes, stored: about 0.6 MB each against a quota of 1 MB.
    std::string noise(600 * 1024, '\0');
    // A fixed seed gives the same bytes on every run, so the size of the archive does not vary
    // between runs.
    std::uint32_t x = 12345;
    // A linear congruential generator: the unsigned product wraps modulo 2^32 by design. The top
    // byte is taken because the low bits of such a generator repeat after short periods, and a
    // pattern like that could be compressed.
    for (auto& c : noise) c = char((x = x * 1664525u + 1013904223u) >> 24);
    fs::path archive = dir_ / "big.pvz";
    // The payload is 600 * 1024 = 614,400 bytes, under the file limit of 0.75 MB. A second copy
    // would bring the account to 1,228,800 bytes, over the quota of 1 MB.
    backup::BuildBackupZip(MakeUserData(dir_ / "big", noise), archive);
    client_->Upload(archive, "first.pvz");
    try {
        client_->Upload(archive, "second.pvz");
        FAIL() << "an upload over the quota was kept";
    } catch (const AccountError& e) {
        EXPECT_EQ(e.Status(), 413);
        EXPECT_EQ(e.Message(), "Storage quota exceeded.");
    }
    // The refused second upload must not appear in the list, and the first must have survived it.
    ASSERT_EQ(client_->ListBackups().size(), 1u);
    // Empties the account again, so the space used by the first archive plays no part in the
    // refusals below and the final checks can expect nothing at all.
    client_->DeleteBackup(client_->ListBackups()[0].pk);

    // Larger than the file limit of 0.75 MB.
    fs::path huge = dir_ / "huge.pvz";
    backup::BuildBackupZip(MakeUserData(dir_ / "huge", noise + noise), huge);
    try {
        client_->Upload(huge, "huge.pvz");
        FAIL() << "an upload over the file limit was kept";
    } catch (const AccountError& e) {
        // Only the status is checked, and a dropped connection is accepted too, because which of
        // the two the client sees depends on how much of the body was sent when the service
        // refused it.
        EXPECT_EQ(e.Status(), 413);
    } catch (const ConnectionError&) {
        // The service may close the connection before the whole body has gone out.
    }

    // Not an archive the program can restore, or not one of its backups (the service is no
    // free file storage): refused before it is listed.
    fs::path junk = dir_ / "junk.pvz";
    // Starts with the signature of a zip entry, so a check that looked only at the first four
    // bytes would let it through.
    test::WriteText(junk, "PK\x03\x04 not really a zip archive");
    // Builds a real zip with the given members. Close() comes before the path is returned because
    // a zip's directory stands at its end, and without it the file would be no valid archive.
    auto zipOf = [this](const std::string& name, const std::vector<std::pair<std::string, std::string>>& members) {
        fs::path file = dir_ / name;
        backup::ZipWriter zip(file);
        for (const auto& [member, content] : members) zip.AddBytes(member, content);
        zip.Close();
        return file;
    };
    // The three cases go one step further each: no zip at all, a sound zip with nothing of a
    // backup in it, and a zip whose members sit in a `notes` folder but are videos. The last shows
    // that a familiar folder name is not enough.
    for (const fs::path& refused :
         {junk, zipOf("photos.pvz", {{"a.jpg", "\xff\xd8 one"}, {"b.jpg", "\xff\xd8 two"}}),
          zipOf("movie.pvz", {{"notes/movie.mp4", "....ftypmp42"}, {"notes/thai/clip.mp4", "...."}})}) {
        SCOPED_TRACE(refused.filename().string());
        try {
            client_->Upload(refused, refused.filename().string());
            FAIL() << "kept";
        } catch (const AccountError& e) {
            // 422 rather than 413: these files are small, so the refusal must come from their
            // content and not from a limit.
            EXPECT_EQ(e.Status(), 422);
        }
    }
    EXPECT_TRUE(client_->ListBackups().empty());
    // Nothing of the refused uploads stays on disk.
    EXPECT_TRUE(fs::is_empty(dir_ / "data" / "backups" / "incoming"));
    EXPECT_TRUE(fs::is_empty(dir_ / "data" / "backups" / "files"));
}

// Plays both sides of a pairing in one thread. The session hands the code to the first callback,
// which acts as the browser and approves, and Run() then has to end with the user name in `done`.
TEST_F(ServiceEndToEnd, PairingApprovedWithPasswordOnTheWebPage) {
    SignUpAndConfirm("erin");
    std::string verification;
    std::optional<std::string> done;
    std::optional<std::string> failed;
    // The last argument decides where callbacks run; here it calls them on the spot, so the plain
    // locals captured by reference need no lock. An ASSERT inside a callback leaves only that
    // callback, which is why the outcome is checked again after Run().
    auto pairing = PairingSession::Create(
        client_, store_,
        [&](const std::string& code, const std::string& url) {
            verification = url;
            // The person in the browser: opens the page, sees the code, signs in and approves.
            httplib::Client browser(server_->BaseUrl());
            // A browser adds the Origin header to a form post by itself, but httplib does not.
            // Without it the service answers the decision with 403.
            browser.set_default_headers({{"Origin", server_->BaseUrl()}});
            auto page = browser.Get(url.substr(server_->BaseUrl().size()));
            ASSERT_TRUE(page);
            EXPECT_NE(page->body.find(code), std::string::npos);
            // The wrong password comes first on purpose: it must be refused without using up the
            // pairing, or the approval that follows could not succeed.
            auto wrong = browser.Post(
                "/device/",
                httplib::Params{{"code", code}, {"username", "erin"}, {"password", "nope"}, {"action", "approve"}});
            ASSERT_TRUE(wrong);
            EXPECT_EQ(wrong->status, 401);
            auto approved = browser.Post(
                "/device/",
                httplib::Params{{"code", code}, {"username", "erin"}, {"password", PASSWORD}, {"action", "approve"}});
            ASSERT_TRUE(approved);
            EXPECT_EQ(approved->status, 200);
        },
        [&](const std::string& username) { done = username; },
        [&](const std::string& reason, const std::optional<AccountError>& error) {
            failed = reason + (error ? std::string(" ") + error->what() : "");
        },
        [](std::function<void()> f) { f(); });
    pairing->Run();
    // Checked before `done`, so that a failed pairing prints its reason instead of just a missing
    // name.
    ASSERT_FALSE(failed) << *failed;
    ASSERT_EQ(done, "erin");
    EXPECT_TRUE(verification.starts_with(server_->BaseUrl() + "/device/?code="));
    EXPECT_TRUE(client_->ListBackups().empty());  // the paired token works

    // A device code is collected once; an unknown one is refused with 400.
    try {
        client_->DesktopPoll(std::string(64, '0'));
        FAIL();
    } catch (const AccountError& e) {
        EXPECT_EQ(e.Status(), 400);
    }
}

// Goes through the raw begin and poll calls instead of PairingSession, so the test controls the
// time between polls and sees each answer.
TEST_F(ServiceEndToEnd, PairingDeniedAndPolledTooFast) {
    SignUpAndConfirm("ivan");
    Json begin = client_->DesktopBegin();
    std::string device = begin["device_code"], code = begin["user_code"];
    EXPECT_EQ(begin["interval"], 1);
    try {
        // No poll came before this one, so the interval must be counted from the start of the
        // pairing and not only from one poll to the next.
        client_->DesktopPoll(device);
        FAIL() << "a poll before the interval was answered";
    } catch (const RateLimited& e) {
        EXPECT_EQ(e.retryAfter, 1);
    }
    // The interval is 1 second; the extra 100 ms keep the poll from landing just short of it. The
    // same pause stands before each later poll, so none of them is refused for coming too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(client_->DesktopPoll(device)["status"], "pending");
    httplib::Client browser(server_->BaseUrl());
    browser.set_default_headers({{"Origin", server_->BaseUrl()}});
    auto denied = browser.Post(
        "/device/", httplib::Params{{"code", code}, {"username", "ivan"}, {"password", PASSWORD}, {"action", "deny"}});
    ASSERT_TRUE(denied);
    EXPECT_EQ(denied->status, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // The denial is delivered once. The next poll with the same code throws, since the pairing has
    // been used up by this answer.
    EXPECT_EQ(client_->DesktopPoll(device)["status"], "denied");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_THROW(client_->DesktopPoll(device), AccountError);  // used up: 400
}

// The decision on a pairing changes another program's sign-in: it must come from the service's
// own page (its Origin) and from a signed-in person, for "deny" as for "approve".
TEST_F(ServiceEndToEnd, PairingDecisionsComeFromThePageAndASignedInPerson) {
    SignUpAndConfirm("judy");
    Json begin = client_->DesktopBegin();
    const std::string code = begin["user_code"];
    // Reads the state straight from the service's database, opened afresh and read-only each time.
    // DesktopPoll would be bound to the interval and would use up a decided pairing. A missing row
    // gives "(gone)", so a pairing that was wrongly removed fails the comparison with a readable
    // value.
    auto state = [&] {
        SQLite::Database db((dir_ / "data" / "accounts.sqlite").string(), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "SELECT state FROM pairings WHERE user_code = ?");
        q.bind(1, code);
        return q.executeStep() ? q.getColumn(0).getString() : std::string("(gone)");
    };
    const std::string own = server_->BaseUrl();
    // An empty `origin` means that the header is not sent at all, which is a different case from
    // the text "null". The rows expecting 403 carry the right name and password, so only the
    // Origin can be at fault; the rows expecting 401 have the right Origin, so only the sign-in
    // can be.
    struct Case {
        const char* what;
        std::optional<std::string> origin;
        std::string action, username, password;
        int status;
    } refused[] = {
        {"approval without an Origin", std::nullopt, "approve", "judy", PASSWORD, 403},
        {"approval from another site", "https://evil.example", "approve", "judy", PASSWORD, 403},
        {"approval from a sandboxed page", "null", "approve", "judy", PASSWORD, 403},
        {"approval from another port", "http://127.0.0.1:1", "approve", "judy", PASSWORD, 403},
        {"denial from another site", "https://evil.example", "deny", "judy", PASSWORD, 403},
        {"denial without signing in", own, "deny", "", "", 401},
        {"denial with a wrong password", own, "deny", "judy", "not it", 401},
        {"denial by another name", own, "deny", "nobody", PASSWORD, 401},
    };
    // All rows act on the same pairing, so each must leave it pending; a single decision let
    // through would show in the state check of its own row.
    for (const Case& c : refused) {
        // A new client for each row, so no header set for one case is carried into the next.
        httplib::Client browser(own);
        if (c.origin) browser.set_default_headers({{"Origin", *c.origin}});
        auto reply = browser.Post(
            "/device/",
            httplib::Params{{"code", code}, {"username", c.username}, {"password", c.password}, {"action", c.action}});
        ASSERT_TRUE(reply) << c.what;
        EXPECT_EQ(reply->status, c.status) << c.what;
        EXPECT_EQ(state(), "pending") << c.what;
    }
    // The same pairing is denied properly at the end. This shows that the refusals above came from
    // what was sent and not from a pairing that could no longer be decided.
    httplib::Client browser(own);
    browser.set_default_headers({{"Origin", own}});
    auto denied = browser.Post(
        "/device/", httplib::Params{{"code", code}, {"username", "judy"}, {"password", PASSWORD}, {"action", "deny"}});
    ASSERT_TRUE(denied);
    EXPECT_EQ(denied->status, 200);
    EXPECT_NE(denied->body.find("id=\"denied\""), std::string::npos);
    EXPECT_EQ(state(), "denied");
    // The pages are sent with a referrer policy under which a browser's form carries the real
    // Origin: with "no-referrer" it would send "null" and no one could approve.
    auto page = browser.Get("/device/?code=" + code);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->get_header_value("Referrer-Policy"), "same-origin");
}

// Runs the service with only a data folder and an address. The inner block ends the first server
// before the `user add` runs, and a second server on the same folder then shows that the added
// account is there.
TEST(ServiceProgram, NoConfigurationMailsToTheOutboxAndAdminAddsUsers) {
    test::TempDir dir;
    {
        ServerProcess server(POTHIVAN_SERVER, {"--data", (dir / "data").string(), "--listen", "127.0.0.1:0"},
                             dir / "server.log");
        auto store = std::make_shared<TokenStore>(dir / "account.cfg");
        AccountClient client(server.BaseUrl(), store);
        client.RegisterAccount("frank@example.org", "frank", PASSWORD);
        std::vector<fs::path> mails;
        // With no [smtp] section, each mail becomes a file in the outbox folder, so one
        // registration must leave exactly one file.
        for (const auto& e : fs::directory_iterator(dir / "data" / "outbox")) mails.push_back(e.path());
        ASSERT_EQ(mails.size(), 1u);
        // The mail holds a working confirmation link, so only the owner may read or write it. The
        // mask keeps the nine permission bits and drops special ones such as set-user-ID.
        EXPECT_EQ(fs::status(mails[0]).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        std::string link = ConfirmationLink(test::ReadText(mails[0]));
        ASSERT_FALSE(link.empty());
        // The log must name the file, so that the administrator can find the mail, but must not
        // repeat the link inside it.
        EXPECT_EQ(server.Log().find(link), std::string::npos);
        EXPECT_NE(server.Log().find(mails[0].string()), std::string::npos);
        EXPECT_EQ(server.Stop(), 0);
    }
    // The password goes in on standard input, ended by a newline, and not as an argument, where
    // other users could see it in the process list.
    auto added = test::RunProgram(POTHIVAN_SERVER,
                                  {"--data", (dir / "data").string(), "user", "add", "grace", "grace@example.org"},
                                  PASSWORD + "\n");
    EXPECT_EQ(added.status, 0);
    // Same name with another address, so the name alone must cause the refusal. Status 1 marks it,
    // while the refused listen address below gives 2.
    auto again = test::RunProgram(POTHIVAN_SERVER,
                                  {"--data", (dir / "data").string(), "user", "add", "grace", "other@example.org"},
                                  PASSWORD + "\n");
    EXPECT_EQ(again.status, 1);
    ServerProcess server(POTHIVAN_SERVER, {"--data", (dir / "data").string(), "--listen", "127.0.0.1:0"},
                         dir / "server2.log");
    AccountClient client(server.BaseUrl(), std::make_shared<TokenStore>(dir / "account.cfg"));
    // No mail was confirmed for this account: one added by the administrator can sign in straight
    // away.
    EXPECT_FALSE(client.Login("grace", PASSWORD).empty());

    // Plain http anywhere but on loopback is refused before anything starts.
    auto open = test::RunProgram(POTHIVAN_SERVER, {"--data", (dir / "data").string(), "--listen", "0.0.0.0:0"}, "");
    EXPECT_EQ(open.status, 2);
}

// A second service on a port in use would start beside the first (SO_REUSEPORT) and get half of
// its connections; it must refuse to start instead, and the first go on serving alone.
TEST(ServiceProgram, ASecondServiceOnAPortInUseRefusesToStart) {
    test::TempDir dir;
    // Each service has its own data folder, so the port is the only thing they compete for.
    ServerProcess first(POTHIVAN_SERVER, {"--data", (dir / "first").string(), "--listen", "127.0.0.1:0"},
                        dir / "first.log");
    const std::string port = first.BaseUrl().substr(first.BaseUrl().rfind(':') + 1);
    auto second =
        test::RunProgram(POTHIVAN_SERVER, {"--data", (dir / "second").string(), "--listen", "127.0.0.1:" + port}, "");
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("127.0.0.1:" + port + ": the port is in use"), std::string::npos) << second.err;
    EXPECT_EQ(second.out.find("listening on"), std::string::npos) << second.out;
    // Asked after the second program has ended, so the answer shows that the first service still
    // holds the port and works.
    EXPECT_NE(updates::HttpGet(first.BaseUrl() + "/healthz").find("ok"), std::string::npos);
}

// Administrators add accounts while the service writes (here: tokens of sign-ins); no `user add`
// may fail with "database is locked".
TEST(ServiceProgram, UserAddsAtOnceWhileTheServiceWrites) {
    test::TempDir dir;
    // The raised [rate] values keep the sign-in loop from being throttled: 60000 a minute is 1000
    // a second. Otherwise the loop would be refused and stop writing to the database.
    test::WriteText(dir / "server.toml", "data = \"" + (dir / "data").string() +
                                             "\"\nlisten = \"127.0.0.1:0\"\n"
                                             "[rate]\nsign_in_per_minute = 60000\nsign_in_burst = 10000\n"
                                             "[passwords]\nmemory_mb = 8\nops = 1\n");
    const std::string config = (dir / "server.toml").string();
    // This account must exist before the writer thread starts signing in with it. It is also the
    // extra one in the final count.
    ASSERT_EQ(test::RunProgram(POTHIVAN_SERVER, {"--config", config, "user", "add", "kim", "kim@example.org"},
                               PASSWORD + "\n")
                  .status,
              0);
    ServerProcess server(POTHIVAN_SERVER, {"--config", config}, dir / "server.log");
    std::atomic<bool> adding{true};
    std::atomic<int> signIns{0};
    std::thread writer([&] {
        AccountClient client(server.BaseUrl(), std::make_shared<TokenStore>(dir / "account.cfg"));
        // An upper bound, so the writer ends by itself even if `adding` is never cleared.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (adding && std::chrono::steady_clock::now() < deadline) {
            client.Login("kim", PASSWORD);
            ++signIns;
        }
    });
    constexpr int ADDS = 60;
    // Sized before any thread starts. Each thread then writes only the element of its own index
    // and the vector never moves, so no lock is needed; the results are read after the joins.
    std::vector<test::ProgramRun> runs(ADDS);
    std::vector<std::thread> adders;
    // The index is captured by value because the loop goes on changing `i` while the threads run.
    // All 60 programs are started together so that they compete with each other as well as with
    // the service.
    for (int i = 0; i < ADDS; ++i)
        adders.emplace_back([&, i] {
            std::string name = "user" + std::to_string(i);
            runs[std::size_t(i)] = test::RunProgram(
                POTHIVAN_SERVER, {"--config", config, "user", "add", name, name + "@example.org"}, PASSWORD + "\n");
        });
    for (auto& t : adders) t.join();
    // Cleared only after every adder has finished, so the sign-ins go on for the whole time
    // accounts are being added.
    adding = false;
    writer.join();
    // Without a single sign-in there would have been no competing writes, and the checks below
    // would prove nothing.
    EXPECT_GT(signIns.load(), 0);
    for (int i = 0; i < ADDS; ++i) {
        EXPECT_EQ(runs[std::size_t(i)].status, 0) << "user" << i << ": " << runs[std::size_t(i)].err;
        // The whole output must be one line of JSON with the new user's number, for example
        // {"user":7}, with no warning mixed in.
        EXPECT_TRUE(std::regex_match(runs[std::size_t(i)].out, std::regex("\\{\"user\":[0-9]+\\}\n")))
            << runs[std::size_t(i)].out;
    }
    SQLite::Database db((dir / "data" / "accounts.sqlite").string(), SQLite::OPEN_READONLY);
    // 60 added accounts plus the one made before the service started: 61 rows. A program that
    // reported success without storing its user would show here.
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM users").getInt(), ADDS + 1);
}

// Built-in TLS through the same gate as plain http: the handshake and the head are waited for
// with the others, a kept-alive connection serves its next request, a body larger than a small
// one streams in through TLS, and a connection that never starts its handshake holds no one up.
TEST(ServiceProgram, ServesHttpsThroughTheGate) {
    if (!fs::exists("/usr/bin/openssl")) GTEST_SKIP() << "the openssl program is not installed";
    test::TempDir dir;
    // Makes a self-signed certificate for this run. -nodes leaves the key without a passphrase,
    // since nobody is there to type one, and 2>&1 puts openssl's error text into the failure
    // message.
    auto made = test::RunCommand(
        "/usr/bin/openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost "
        "-keyout " +
        (dir / "key.pem").string() + " -out " + (dir / "cert.pem").string() + " 2>&1");
    ASSERT_EQ(made.code, 0) << made.out;
    test::WriteText(dir / "server.toml", "data = \"" + (dir / "data").string() +
                                             "\"\nlisten = \"127.0.0.1:0\"\n[tls]\ncertificate = \"" +
                                             (dir / "cert.pem").string() + "\"\nkey = \"" + (dir / "key.pem").string() +
                                             "\"\n[passwords]\nmemory_mb = 8\nops = 1\n");
    const std::string config = (dir / "server.toml").string();
    ASSERT_EQ(test::RunProgram(POTHIVAN_SERVER, {"--config", config, "user", "add", "lee", "lee@example.org"},
                               PASSWORD + "\n")
                  .status,
              0);
    ServerProcess server(POTHIVAN_SERVER, {"--config", config}, dir / "server.log");
    ASSERT_TRUE(server.BaseUrl().starts_with("https://127.0.0.1:"));
    const int port = std::stoi(server.BaseUrl().substr(server.BaseUrl().rfind(':') + 1));
    // Connected, and silent: no ClientHello.
    int silent = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    // Port and address go into the structure in network byte order, hence htons and htonl.
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Opened before the https client and closed only at the end of the test, so every request
    // below is served while this connection still owes its handshake.
    ASSERT_EQ(connect(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    httplib::SSLClient https("127.0.0.1", port);
    // The certificate is self-signed, so no authority vouches for it and verification would fail.
    // What is tested is the service's side of TLS.
    https.enable_server_certificate_verification(false);
    https.set_keep_alive(true);
    // The second round goes over the connection kept alive from the first, so it needs a request
    // to be served without a new handshake.
    for (int i = 0; i < 2; ++i) {
        auto health = https.Get("/healthz");
        ASSERT_TRUE(health) << i;
        EXPECT_EQ(health->status, 200);
    }
    // Posts the sign-in directly instead of through AccountClient, whose handling of certificates
    // would otherwise come into the test. The token is in the field "key" of the reply.
    auto login =
        https.Post("/rest-auth/login/", Json{{"username", "lee"}, {"password", PASSWORD}}.dump(), "application/json");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 200) << login->body;
    EXPECT_TRUE(std::regex_match(Json::parse(login->body)["key"].get<std::string>(), std::regex("[0-9a-f]{64}")));
    // 2 MB without a token: read to its end through TLS, then refused.
    httplib::MultipartFormDataItems form{{"title", "big.pvz", "", ""},
                                         {"file", std::string(2u << 20, 'b'), "big.pvz", "application/octet-stream"}};
    auto upload = https.Post("/upload/", form);
    // A reply has to arrive at all: if the service closed the connection while the 2,097,152 bytes
    // were still being sent, httplib would report an error here instead of the 401.
    ASSERT_TRUE(upload);
    EXPECT_EQ(upload->status, 401);
    close(silent);
}

// Reads from `fd` until `count` whole replies (heads and bodies of Content-Length) have come, or
// 10 s have passed.
std::string ReadReplies(int fd, int count) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Counts the complete replies in `got`, starting over from the beginning each time. With a
    // head ending at 100 and a Content-Length of 2, the reply is whole once 100 + 4 + 2 = 106
    // bytes are there, and the next one starts at 106.
    auto replies = [&] {
        int n = 0;
        std::size_t at = 0;
        std::smatch length;
        for (;;) {
            auto end = got.find("\r\n\r\n", at);
            if (end == std::string::npos) return n;
            std::string head = got.substr(at, end - at);
            // The leading line break ties the match to the start of a header line. A reply without
            // this header counts as having no body.
            std::size_t size = std::regex_search(head, length, std::regex("\r\nContent-Length: ([0-9]+)"))
                                   ? std::stoul(length[1].str())
                                   : 0;
            if (got.size() < end + 4 + size) return n;
            at = end + 4 + size;
            ++n;
        }
    };
    while (replies() < count && std::chrono::steady_clock::now() < deadline) {
        // Waits at most 200 ms at a time, so the deadline is looked at again even when nothing
        // arrives.
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) continue;
        char buffer[4096];
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        // The other side has closed the connection or reading failed. What came so far is
        // returned, and the caller's checks on it decide.
        if (n <= 0) break;
        got.append(buffer, std::size_t(n));
    }
    // Bytes beyond the wanted replies are returned as well and not kept for the next call, so a
    // caller should ask for as many replies as it has requests outstanding.
    return got;
}

// One connection carries several requests: two sent in one write are answered in order, a third
// after them on the same connection, and a request whose head and body come in separate writes
// waits for its body.
TEST(ServiceProgram, KeptAliveAndPipelinedRequestsAreAnsweredInOrder) {
    test::TempDir dir;
    ServerProcess server(POTHIVAN_SERVER, {"--data", (dir / "data").string(), "--listen", "127.0.0.1:0"},
                         dir / "server.log");
    const int port = std::stoi(server.BaseUrl().substr(server.BaseUrl().rfind(':') + 1));
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Sends everything in a single call, which is what puts two requests into one write below.
    // With MSG_NOSIGNAL a closed connection gives an error that the check reports, instead of a
    // SIGPIPE that would end the test program.
    auto send = [&](const std::string& bytes) {
        ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    };
    // The two requests have different outcomes, 200 and 404, so the order of the replies can be
    // told from their status lines.
    send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\nGET /no/such/page HTTP/1.1\r\nHost: x\r\n\r\n");
    std::string two = ReadReplies(fd, 2);
    // [^]* matches any character, line breaks included, where a dot would stop at the end of the
    // first header line.
    EXPECT_TRUE(std::regex_search(two, std::regex("^HTTP/1.1 200[^]*HTTP/1.1 404"))) << two;
    send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
    std::string third = ReadReplies(fd, 1);
    EXPECT_TRUE(third.starts_with("HTTP/1.1 200")) << third;
    const std::string body = R"({"device_code": "nothing"})";
    send(
        "POST /api/passkeys/desktop/poll/ HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
        "Content-Length: " +
        std::to_string(body.size()) + "\r\n\r\n");
    // A result of 0 means that 300 ms passed without a byte or a hang-up: the service has the head
    // and its Content-Length and must wait for the body.
    pollfd early{fd, POLLIN, 0};
    EXPECT_EQ(poll(&early, 1, 300), 0) << "answered before the body came";
    send(body);
    std::string polled = ReadReplies(fd, 1);
    // The 400 about the device code shows that the late body was read and understood, and that it
    // was joined to the head sent before it.
    EXPECT_TRUE(polled.starts_with("HTTP/1.1 400")) << polled;
    EXPECT_NE(polled.find("invalid or expired device code"), std::string::npos) << polled;
    close(fd);
}

}  // namespace
}  // namespace pv::account
