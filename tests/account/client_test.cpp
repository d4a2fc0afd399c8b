// The account service client and the token store against the loopback stand-in service.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "account_server.h"
#include "core/account/client.h"
#include "core/account/tokenstore.h"
#include "core/catalogue/catalogue.h"
#include "core/utils/web_address.h"
#include "test_support.h"

namespace pv::account {
namespace {

using test::AccountReply;
using test::AccountServer;

class Account : public testing::Test {
protected:
    void SetUp() override {
        server_.AddUser("monk", "s3cret-pass");
        store_ = std::make_shared<TokenStore>(dir_ / "config" / "account.cfg");
        // The surplus slashes check that a base address ending in slashes still leads to the plain
        // paths the tests name, such as /user_data_list/.
        client_ = std::make_shared<AccountClient>(server_.BaseUrl() + "//", store_);
    }
    // The returned token is dropped: later calls take it from the store.
    void SignIn() { client_->Login("monk", "s3cret-pass"); }

    test::TempDir dir_;
    AccountServer server_;
    std::shared_ptr<TokenStore> store_;
    std::shared_ptr<AccountClient> client_;
};

// The text shown to the user is looked for in steps. "detail" counts even as a number (42 becomes
// "42"); then comes the first entry of a list, or a plain string, in the order of the reply, so
// "zeta" wins over "alpha". Empty lists and other numbers are passed over: with count 3 and an
// email text, the email text is taken. When nothing fits, the body itself is the message, JSON
// without its spaces and other text unchanged.
TEST(AccountMessages, ExtractedFromTheReplyBody) {
    struct Case {
        const char* body;
        const char* message;
    } cases[] = {
        {R"({"detail": "Invalid token."})", "Invalid token."},
        {R"({"detail": 42, "other": ["x"]})", "42"},
        {R"({"non_field_errors": ["Unable to log in.", "second"], "a": ["b"]})", "Unable to log in."},
        {R"({"non_field_errors": [], "username": ["This field is required."]})", "This field is required."},
        {R"({"zeta": ["first in the reply"], "alpha": ["second in the reply"]})", "first in the reply"},
        {R"({"count": 3, "email": "Enter a valid e-mail."})", "Enter a valid e-mail."},
        {R"({"empty": [], "n": 1})", R"({"empty":[],"n":1})"},
        {R"(["a", "b"])", R"(["a","b"])"},
        {"Service unavailable", "Service unavailable"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ExtractMessage(c.body), c.message) << c.body;
}

// An HTTP error reply reaches the caller as an AccountError with the status and the extracted
// message. A page that is not JSON is passed on whole, and an empty body gives an empty message.
TEST_F(Account, ErrorRepliesBecomeAccountErrors) {
    SignIn();
    struct Case {
        AccountReply reply;
        int status;
        std::string message;
    } cases[] = {
        {AccountReply::BadRequest(), 400, "Bad request."},
        {AccountReply::NotFound(), 404, "Not found."},
        {AccountReply::ServerErrorPage(), 500, AccountReply::ServerErrorPage().body},
        {AccountReply::Json(503, ""), 503, ""},
    };
    for (auto& c : cases) {
        server_.Fail("/user_data_list/", c.reply);
        try {
            client_->ListBackups();
            // A call that returns normally would otherwise skip both handlers and let the test
            // pass.
            ADD_FAILURE() << "no error for " << c.status;
        } catch (const RateLimited&) {
            // Caught ahead of AccountError, so that a reply wrongly taken for a rate limit is
            // reported here and does not pass as an ordinary error.
            ADD_FAILURE() << "rate limit for " << c.status;
        } catch (const AccountError& e) {
            EXPECT_EQ(e.Status(), c.status);
            EXPECT_EQ(e.Message(), c.message);
            // The status and message are joined, as in "404: Not found."; with an empty message
            // the text ends after the colon and space.
            EXPECT_EQ(std::string(e.what()), std::to_string(c.status) + ": " + c.message);
        }
    }
}

// Only a whole number of seconds, zero or more, becomes retryAfter. "0" gives 0, which differs
// from no value; a date, "-5", "1.5", an empty header and a missing one all give no value, yet the
// error is still RateLimited.
TEST_F(Account, RateLimitCarriesRetryAfterWhenWholeSeconds) {
    SignIn();
    struct Case {
        std::optional<std::string> header;
        std::optional<int> seconds;
    } cases[] = {
        {"120", 120},
        {"0", 0},
        {std::nullopt, std::nullopt},
        {"Wed, 21 Oct 2026 07:28:00 GMT", std::nullopt},
        {"-5", std::nullopt},
        {"1.5", std::nullopt},
        {"", std::nullopt},
    };
    for (auto& c : cases) {
        server_.Fail("/user_data/7/", AccountReply::TooMany(c.header));
        try {
            client_->Download(7);
            ADD_FAILURE() << "no error";
        } catch (const RateLimited& e) {
            EXPECT_EQ(e.Status(), 429);
            EXPECT_EQ(e.Message(), "Request was throttled.");
            EXPECT_EQ(e.retryAfter, c.seconds) << c.header.value_or("(none)");
        }
    }
}

TEST_F(Account, FailuresThatAreNotRepliesAreConnectionErrors) {
    SignIn();
    server_.Fail("/user_data_list/", AccountReply::NotJson());
    EXPECT_THROW(client_->ListBackups(), ConnectionError);
    server_.Fail("/user_data_list/", AccountReply::Dropped());
    EXPECT_THROW(client_->ListBackups(), ConnectionError);
    // A wait for data longer than the time-out ends the request; the same wait within it does not.
    server_.Fail("/user_data_list/", AccountReply::Slow(2500));
    // It shares the store and so the token. The service holds its reply for 2500 ms, well over the
    // 1000 ms allowed here; the patient client below waits 1500 ms of its 5000, which leaves room
    // for a slow machine.
    AccountClient quick(server_.BaseUrl(), store_, std::chrono::milliseconds(1000));
    EXPECT_THROW(quick.ListBackups(), ConnectionError);
    AccountClient patient(server_.BaseUrl(), store_, std::chrono::milliseconds(5000));
    server_.Fail("/user_data_list/", AccountReply::Slow(1500));
    // No backup was added, so a reply that arrives in time is an empty list.
    EXPECT_TRUE(patient.ListBackups().empty());
    // Port 1 on the loopback address is expected to have no listener. The token in the store
    // matters here too: without it Download would stop with "not logged in" before trying to
    // connect.
    AccountClient nowhere("http://127.0.0.1:1", store_);
    EXPECT_THROW(nowhere.Download(1), ConnectionError);
}

TEST_F(Account, LoginStoresTokenAndUserAndEmptiesTheStore) {
    // Left over from earlier use. TokenStore::Set by itself keeps this member, as the TokenStore
    // test shows, so Login must also empty the store for the check below to hold.
    store_->SetLastUpload("2026-01-02T03:04:05");
    std::string token = client_->Login("monk", "s3cret-pass");
    EXPECT_FALSE(token.empty());
    EXPECT_EQ(store_->Member("token"), token);
    EXPECT_EQ(store_->Member("username"), "monk");
    EXPECT_EQ(store_->Member("last_upload"), "");
    EXPECT_TRUE(store_->IsLoggedIn());
    // Compared as raw text, so the order of the members and the absence of spaces count.
    EXPECT_NE(server_.Transcript().find(R"({"username":"monk","password":"s3cret-pass"})"), std::string::npos);
    EXPECT_NE(server_.Transcript().find("Content-Type: application/json"), std::string::npos);

    try {
        client_->Login("monk", "wrong");
        ADD_FAILURE() << "signed in with a wrong password";
    } catch (const AccountError& e) {
        EXPECT_EQ(e.Status(), 400);
        EXPECT_EQ(e.Message(), "Unable to log in with provided credentials.");
    }
    EXPECT_EQ(store_->Member("token"), token);  // a failed sign-in keeps the earlier one

    // A successful status is not enough: without a token in the reply the sign-in is an
    // AccountError that carries the status 200.
    server_.Fail("/rest-auth/login/", AccountReply::Json(200, R"({"user": "monk"})"));
    try {
        client_->Login("monk", "s3cret-pass");
        ADD_FAILURE() << "no error";
    } catch (const AccountError& e) {
        EXPECT_EQ(e.Status(), 200);
        EXPECT_EQ(e.Message(), "login response missing token");
    }
}

TEST_F(Account, CallsWithTheTokenFailAtOnceWhenNotLoggedIn) {
    // The path is paired with each call to count requests to it. The file named for Upload does
    // not exist, so the login check has to come before the file is opened.
    std::vector<std::pair<std::string, std::function<void()>>> calls = {
        {"/user_data_list/", [&] { client_->ListBackups(); }},
        {"/user_data/3/", [&] { client_->Download(3); }},
        {"/user_data/3/", [&] { client_->DeleteBackup(3); }},
        {"/upload/", [&] { client_->Upload(dir_ / "none.pvz", "t.pvz"); }},
    };
    for (auto& [path, call] : calls) {
        try {
            call();
            ADD_FAILURE() << path;
        } catch (const AccountError& e) {
            EXPECT_EQ(e.Status(), 401);
            EXPECT_EQ(e.Message(), "not logged in");
        }
        // Zero hits show that the 401 was made by the client itself and did not come from the
        // service.
        EXPECT_EQ(server_.Hits(path), 0) << path;
    }
    client_->Logout();  // nothing to do
    EXPECT_EQ(server_.Hits("/rest-auth/logout/"), 0);
}

// The token file goes whatever the service answers; only then does the failure reach the caller.
// Each case signs in again because the logout before it removed the file.
TEST_F(Account, LogoutAlwaysDeletesTheTokenFile) {
    SignIn();
    // Read before Logout, since the store has nothing to give once the file is deleted.
    std::string token = store_->Member("token");
    client_->Logout();
    EXPECT_FALSE(std::filesystem::exists(store_->Path()));
    EXPECT_NE(server_.Transcript().find("Authorization: Token " + token), std::string::npos);

    SignIn();
    server_.Fail("/rest-auth/logout/", AccountReply::Unauthorized());
    // A 401 means the service no longer accepts the token, which is what a logout is after, so it
    // is the one error reply here that is not thrown.
    EXPECT_NO_THROW(client_->Logout());
    EXPECT_FALSE(std::filesystem::exists(store_->Path()));

    SignIn();
    server_.Fail("/rest-auth/logout/", AccountReply::ServerErrorPage());
    EXPECT_THROW(client_->Logout(), AccountError);
    EXPECT_FALSE(std::filesystem::exists(store_->Path()));

    SignIn();
    server_.Fail("/rest-auth/logout/", AccountReply::TooMany("3"));
    EXPECT_THROW(client_->Logout(), RateLimited);
    EXPECT_FALSE(std::filesystem::exists(store_->Path()));

    SignIn();
    // Works on the same store, so its failed logout must delete the same file.
    AccountClient unreachable("http://127.0.0.1:1", store_);
    EXPECT_THROW(unreachable.Logout(), ConnectionError);
    EXPECT_FALSE(std::filesystem::exists(store_->Path()));
}

TEST_F(Account, ListingReadsEveryFormOfItems) {
    SignIn();
    server_.AddBackup("pc", "user_data/backup-a.pvz", "2026-12-01T10:00:00Z", "A");
    server_.AddBackup("android", "user_data/b.js", "2026-12-02T10:00:00Z", "B");
    server_.AddBackup("pc", "user_data/backup-c.pvz", "2026-12-03T10:00:00Z", "C");
    // The service numbers the backups from 1 in the order they were added. The last argument of
    // AddBackup has no place in a row.
    std::vector<BackupRow> expected = {{1, "user_data/backup-a.pvz", "pc", "2026-12-01T10:00:00Z"},
                                       {2, "user_data/b.js", "android", "2026-12-02T10:00:00Z"},
                                       {3, "user_data/backup-c.pvz", "pc", "2026-12-03T10:00:00Z"}};
    // All four combinations of the two form settings must read as the same rows.
    for (bool asText : {false, true})
        for (bool flat : {false, true}) {
            server_.SetListForm(asText, flat);
            EXPECT_EQ(client_->ListBackups(), expected) << asText << flat;
        }
    EXPECT_EQ(client_->ListBackups("pc"), (std::vector<BackupRow>{expected[0], expected[2]}));
    EXPECT_TRUE(client_->ListBackups("PC").empty());  // exact match

    // A reply without "items" is an empty list, not an error.
    server_.Fail("/user_data_list/", AccountReply::Json(200, R"({"count": 0})"));
    EXPECT_TRUE(client_->ListBackups().empty());
    server_.Fail("/user_data_list/",
                 AccountReply::Json(200, R"({"items": [{"pk": 9, "fields": {"platform": "ios"}}, "junk"]})"));
    // Missing fields become empty strings, and an entry that is not an object is skipped without
    // losing the rest of the list.
    EXPECT_EQ(client_->ListBackups(), (std::vector<BackupRow>{{9, "", "ios", ""}}));
    server_.Fail("/user_data_list/", AccountReply::Json(200, R"({"items": "[not json"})"));
    // A string in "items" is read as JSON in its turn; text that cannot be parsed is a
    // ConnectionError, like a reply that is not JSON.
    EXPECT_THROW(client_->ListBackups(), ConnectionError);
}

TEST_F(Account, UploadDownloadAndDelete) {
    SignIn();
    // The length is given because the data holds a zero byte, at which a plain literal would end
    // after 13 characters. The 22 are the 21 characters written and the closing zero of the
    // literal.
    std::string bytes("PK\x03\x04 archive \x00\xff bytes", 22);
    test::WriteText(dir_ / "upload.pvz", bytes);
    // The service gets the second argument both as title and as file name; the local name
    // upload.pvz is not sent as either.
    Json reply = client_->Upload(dir_ / "upload.pvz", "backup-2026-12-15-101500-monk.pvz");
    EXPECT_EQ(server_.LastUploadTitle(), "backup-2026-12-15-101500-monk.pvz");
    EXPECT_EQ(server_.LastUploadFileName(), "backup-2026-12-15-101500-monk.pvz");
    // ASSERT ends the test here if the list is empty, as the next line reads its first element.
    ASSERT_EQ(server_.Backups().size(), 1u);
    long long pk = server_.Backups()[0].pk;
    EXPECT_EQ(reply["pk"], pk);
    EXPECT_NE(server_.Transcript().find("application/octet-stream"), std::string::npos);
    EXPECT_EQ(client_->Download(pk), bytes);
    client_->DeleteBackup(pk);
    EXPECT_TRUE(server_.Backups().empty());
    try {
        client_->Download(pk);
        ADD_FAILURE() << "downloaded a deleted backup";
    } catch (const AccountError& e) {
        EXPECT_EQ(e.Status(), 404);
    }
    // A refused token.
    server_.RevokeTokens();
    try {
        client_->ListBackups();
        ADD_FAILURE() << "no error";
    } catch (const AccountError& e) {
        // The status is the same as without any token; the message, here from the service, tells
        // the two apart.
        EXPECT_EQ(e.Status(), 401);
        EXPECT_EQ(e.Message(), "Invalid token.");
    }
}

TEST_F(Account, RegistrationSendsThePasswordTwice) {
    client_->RegisterAccount("monk@example.org", "newmonk", "pw-1234");
    EXPECT_EQ(server_.LastRegistration(),
              R"({"email":"monk@example.org","username":"newmonk","password1":"pw-1234","password2":"pw-1234"})");
    EXPECT_FALSE(store_->IsLoggedIn());  // signing up does not sign in
    try {
        // The fixture has already added this user name.
        client_->RegisterAccount("m@example.org", "monk", "pw");
        ADD_FAILURE() << "registered a taken name";
    } catch (const AccountError& e) {
        EXPECT_EQ(e.Message(), "A user with that username already exists.");
    }
}

// Checks the reply that starts a pairing: it must be an object with device_code, user_code and
// verification_url, and that address must have the same scheme, host and port as the service the
// client talks to.
TEST_F(Account, BeginReplyIsChecked) {
    std::string base = server_.BaseUrl();
    // Takes everything from the last colon, for example ":8123", so this address differs from the
    // base in its host alone.
    std::string other = "http://127.0.0.2" + base.substr(base.rfind(':'));
    struct Case {
        std::string body;
        std::string message;  // empty: accepted
    } cases[] = {
        {server_.DefaultBeginBody(), ""},
        {"", "unexpected pairing response"},
        {R"(["device_code"])", "unexpected pairing response"},
        {R"({"user_code": "A", "verification_url": ")" + base + R"(/d/"})", "pairing response missing device_code"},
        {R"({"device_code": "d", "verification_url": ")" + base + R"(/d/"})", "pairing response missing user_code"},
        {R"({"device_code": "d", "user_code": "A", "verification_url": ""})",
         "pairing response missing verification_url"},
        {R"({"device_code": "d", "user_code": "A", "verification_url": ")" + other + R"(/d/"})",
         "unexpected verification_url"},
        {R"({"device_code": "d", "user_code": "A", "verification_url": "http://127.0.0.1:1/d/"})",
         "unexpected verification_url"},
        {R"({"device_code": "d", "user_code": "A", "verification_url": "https://)" + base.substr(7) + R"(/d/"})",
         "unexpected verification_url"},
        {R"({"device_code": "d", "user_code": "A", "verification_url": "http://evil@)" + base.substr(7) + R"(/"})",
         "unexpected verification_url"},
        {R"j({"device_code": "d", "user_code": "A", "verification_url": "javascript:alert(1)"})j",
         "unexpected verification_url"},
        {R"({"device_code": "d", "user_code": "A", "verification_url": 7})", "unexpected verification_url"},
    };
    for (auto& c : cases) {
        server_.SetBeginBody(c.body);
        try {
            Json reply = client_->DesktopBegin();
            // Reached when the reply was accepted, so a case that expects a message fails here; in
            // the handler below, an accepted case that throws fails against its empty message.
            EXPECT_EQ(c.message, "") << c.body;
            EXPECT_EQ(reply["user_code"], AccountServer::USER_CODE);
        } catch (const AccountError& e) {
            EXPECT_EQ(e.Message(), c.message) << c.body;
            EXPECT_EQ(e.Status(), 200);
        }
    }
    // Text that is not JSON is a ConnectionError, while the empty body above is an AccountError.
    server_.SetBeginBody("not json");
    EXPECT_THROW(client_->DesktopBegin(), ConnectionError);
    EXPECT_EQ(server_.Transcript().find("Authorization"), std::string::npos);  // no token in pairing
}

TEST(TokenStore, KeepsOtherMembersAndWritesOneOwnerOnlyLine) {
    test::TempDir dir;
    // Neither folder exists yet; the store has to create both when it first writes.
    TokenStore store(dir / "deep" / "config" / "account.cfg");
    EXPECT_FALSE(store.Get());
    EXPECT_FALSE(store.IsLoggedIn());
    // The umask belongs to the whole process, so the old value is put back right after the two
    // writes.
    mode_t old = ::umask(0);  // even with a permissive umask the file is the owner's alone
    store.SetLastUpload("2026-12-15T10:15:00");
    store.Set("tok-1", "monk");
    ::umask(old);
    // The whole text is compared, so a change in spacing or member order, or an added line end,
    // shows here.
    EXPECT_EQ(test::ReadText(store.Path()),
              R"({"last_upload": "2026-12-15T10:15:00", "token": "tok-1", "username": "monk"})");
    store.SetLastUpload("2026-12-16T08:00:00");
    EXPECT_EQ(store.Member("token"), "tok-1");
    EXPECT_EQ(store.Member("username"), "monk");
    struct stat info {};
    ASSERT_EQ(::stat(store.Path().c_str(), &info), 0);
    // The mask drops the file type bits; 0600 is read and write for the owner and nothing for
    // others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Nothing but the token file is left in its folder.
    int files = 0;
    // A temporary file left behind by a write would make the count 2.
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(store.Path().parent_path())) ++files;
    EXPECT_EQ(files, 1);
    store.Set("ผู้ใช้", "พระ");
    EXPECT_EQ(store.Member("username"), "พระ");
    store.Clear();
    EXPECT_FALSE(std::filesystem::exists(store.Path()));
    store.Clear();  // twice is fine
}

TEST(TokenStore, DamagedFilesCountAsLoggedOut) {
    test::TempDir dir;
    TokenStore store(dir / "account.cfg");
    // To count as logged in, the file must hold a JSON object whose "token" is a string that is
    // not empty. Whatever else it holds is read as logged out, without an exception.
    for (const char* text :
         {"", "not json", "[1, 2]", R"({"token": ""})", R"({"token": 5})", R"({"username": "a"})", "\"token\""}) {
        test::WriteText(store.Path(), text);
        EXPECT_FALSE(store.IsLoggedIn()) << text;
    }
    // Written past the store, whose next answer must follow the file and not a remembered state.
    test::WriteText(store.Path(), R"({"token": "t"})");
    EXPECT_TRUE(store.IsLoggedIn());
    test::WriteText(store.Path(), "garbage");
    store.Set("t2", "u");  // a new sign-in overwrites a damaged file
    EXPECT_EQ(store.Member("token"), "t2");
}

// HTTPS is accepted for remote hosts, plain HTTP only for the local machine. The host is compared
// whole, so a longer name that merely begins with a local one is refused.
TEST(AccountSettings, AccountAddressIsASettingOfTheBaseFolder) {
    struct Case {
        const char* url;
        bool accepted;
    } cases[] = {
        {"https://account.example.org", true},
        {"https://account.example.org:8443/", true},
        {"http://127.0.0.1:8123", true},
        {"http://localhost:9000/", true},
        {"http://[::1]:9000", true},
        {"http://account.example.org", false},
        {"http://127.0.0.1.evil.org", false},
        {"http://localhost.evil.org:80", false},
        {"ftp://127.0.0.1", false},
        {"https://", false},
        {"https://a b", false},
        {"", false},
    };
    for (auto& c : cases) EXPECT_EQ(IsHttpsOrLocalHttp(c.url), c.accepted) << c.url;

    test::TempDir dir;
    test::WriteText(dir / "build.toml", "[services]\naccount_host = \"acc.example.org\"\n");
    EXPECT_EQ(BuildFeatures::Read(dir / "build.toml").hosts.account, "acc.example.org");
    test::WriteText(dir / "build.toml", "[services]\naccount_url = \"http://127.0.0.1:8123/\"\n");
    const Catalogue& cat = test::UseCatalogue(dir.Path());
    EXPECT_EQ(cat.accountBaseUrl, "http://127.0.0.1:8123");
    // The slash at the end of the configured address is dropped before the path is added, or there
    // would be two in a row.
    EXPECT_EQ(cat.accountSignupUrl, "http://127.0.0.1:8123/signup/");
    test::WriteText(dir / "build.toml", "[services]\naccount_url = \"http://remote.example.org\"\n");
    // A refused address raises no error; the built-in one is used in its place.
    EXPECT_EQ(test::UseCatalogue(dir.Path()).accountBaseUrl, "https://account.pothivan.org");
}

}  // namespace
}  // namespace pv::account
