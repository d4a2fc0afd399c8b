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

// Each test gets a fresh temporary folder, a loopback service that knows one user, a token store
// and a client built on that store. Signing in writes the token to the store and later calls read
// it back from there, so a test can check either end: the store's members, or the service's
// transcript and hit counts. SetUp does not sign in, so a test that needs a token calls SignIn
// first. Fail plants a chosen reply for one path, which lets the tests drive the client into each
// kind of error.
class Account : public testing::Test {
protected:
    void SetUp() override {
        server.AddUser("monk", "s3cret-pass");
        store = std::make_shared<TokenStore>(dir / "config" / "account.cfg");
        // The two extra slashes put an untidy base address through the tests that use this client,
        // while the paths given to Fail and Hits start with a single slash.
        client = std::make_shared<AccountClient>(server.BaseUrl() + "//", store);
    }
    // The returned token is dropped here; a test that needs it reads the "token" member of the
    // store.
    void SignIn() { client->login("monk", "s3cret-pass"); }

    // Members are destroyed in reverse order: the client goes first, then the store and the
    // service, and last the folder that holds the token file.
    test::TempDir dir;
    AccountServer server;
    std::shared_ptr<TokenStore> store;
    std::shared_ptr<AccountClient> client;
};

// The rows fix which part of a reply becomes the message. A number counts under "detail" (42 gives
// "42") but is passed over under "count". A list gives its first text and an empty list is
// skipped. Other members are tried in the order of the reply, so "zeta" wins over "alpha". When no
// member fits, the whole JSON comes back without its spaces, and a body that is not JSON comes
// back unchanged.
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

// The status and the extracted message must both survive into the exception, and what() joins them
// as "404: Not found.". An empty body leaves an empty message, so the 503 row reads "503: " with
// nothing after the space.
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
        server.Fail("/user_data_list/", c.reply);
        // Handlers are tried in order, so RateLimited is listed before AccountError and an
        // ordinary error reply mistaken for a rate limit is reported as one. The ADD_FAILURE after
        // the call is needed because a call that throws nothing would otherwise pass unnoticed.
        try {
            client->list_backups();
            ADD_FAILURE() << "no error for " << c.status;
        } catch (const RateLimited&) {
            ADD_FAILURE() << "rate limit for " << c.status;
        } catch (const AccountError& e) {
            EXPECT_EQ(e.status(), c.status);
            EXPECT_EQ(e.message(), c.message);
            EXPECT_EQ(std::string(e.what()), std::to_string(c.status) + ": " + c.message);
        }
    }
}

// A 429 reply is a RateLimited whatever its header says; only retry_after varies. It holds a value
// for a whole number of seconds from 0 up, so "0" gives 0, which is not the same as no value. A
// date, "-5", "1.5", an empty header and a missing header all leave it empty.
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
        server.Fail("/user_data/7/", AccountReply::TooMany(c.header));
        try {
            client->download(7);
            ADD_FAILURE() << "no error";
        } catch (const RateLimited& e) {
            EXPECT_EQ(e.status(), 429);
            EXPECT_EQ(e.message(), "Request was throttled.");
            EXPECT_EQ(e.retry_after, c.seconds) << c.header.value_or("(none)");
        }
    }
}

// A body that cannot be read, a dropped connection, a time-out and a refused connection all
// surface as ConnectionError rather than AccountError, so callers can tell "the service said no"
// from "there was no usable answer".
TEST_F(Account, FailuresThatAreNotRepliesAreConnectionErrors) {
    SignIn();
    server.Fail("/user_data_list/", AccountReply::NotJson());
    EXPECT_THROW(client->list_backups(), ConnectionError);
    server.Fail("/user_data_list/", AccountReply::Dropped());
    EXPECT_THROW(client->list_backups(), ConnectionError);
    // A wait for data longer than the time-out ends the request; the same wait within it does not.
    server.Fail("/user_data_list/", AccountReply::Slow(2500));
    // This client and the ones below share the signed-in store, so they need no login of their
    // own. The 1000 ms limit is shorter than the planted 2500 ms wait and the request fails;
    // further down, 5000 ms outlasts a wait of 1500 ms and the empty list arrives.
    AccountClient quick(server.BaseUrl(), store, std::chrono::milliseconds(1000));
    EXPECT_THROW(quick.list_backups(), ConnectionError);
    AccountClient patient(server.BaseUrl(), store, std::chrono::milliseconds(5000));
    server.Fail("/user_data_list/", AccountReply::Slow(1500));
    EXPECT_TRUE(patient.list_backups().empty());
    // The test counts on nothing listening on port 1 of the loopback address, so the connection
    // itself fails.
    AccountClient nowhere("http://127.0.0.1:1", store);
    EXPECT_THROW(nowhere.download(1), ConnectionError);
}

TEST_F(Account, LoginStoresTokenAndUserAndEmptiesTheStore) {
    // The value is planted before signing in so that the check for an empty "last_upload" shows
    // that login cleared what was there.
    store->set_last_upload("2026-01-02T03:04:05");
    std::string token = client->login("monk", "s3cret-pass");
    EXPECT_FALSE(token.empty());
    EXPECT_EQ(store->Member("token"), token);
    EXPECT_EQ(store->Member("username"), "monk");
    EXPECT_EQ(store->Member("last_upload"), "");
    EXPECT_TRUE(store->is_logged_in());
    // The comparison is on exact text, so the body has to be compact JSON with the user name
    // before the password.
    EXPECT_NE(server.Transcript().find(R"({"username":"monk","password":"s3cret-pass"})"), std::string::npos);
    EXPECT_NE(server.Transcript().find("Content-Type: application/json"), std::string::npos);

    try {
        client->login("monk", "wrong");
        ADD_FAILURE() << "signed in with a wrong password";
    } catch (const AccountError& e) {
        EXPECT_EQ(e.status(), 400);
        EXPECT_EQ(e.message(), "Unable to log in with provided credentials.");
    }
    EXPECT_EQ(store->Member("token"), token);  // a failed sign-in keeps the earlier one

    // A reply with status 200 but no token is still an error. The exception keeps the 200 of the
    // reply, while the message comes from the client's own check.
    server.Fail("/rest-auth/login/", AccountReply::Json(200, R"({"user": "monk"})"));
    try {
        client->login("monk", "s3cret-pass");
        ADD_FAILURE() << "no error";
    } catch (const AccountError& e) {
        EXPECT_EQ(e.status(), 200);
        EXPECT_EQ(e.message(), "login response missing token");
    }
}

// The missing token is noticed before anything is sent: the client raises the 401 itself and the
// hit count of each path stays 0. The file given to upload was never created, so the token check
// also has to win over any complaint about the file.
TEST_F(Account, CallsWithTheTokenFailAtOnceWhenNotLoggedIn) {
    // Each call is paired with the path it would have reached. Download and delete share one path,
    // so the count checked after the delete covers both.
    std::vector<std::pair<std::string, std::function<void()>>> calls = {
        {"/user_data_list/", [&] { client->list_backups(); }},
        {"/user_data/3/", [&] { client->download(3); }},
        {"/user_data/3/", [&] { client->delete_backup(3); }},
        {"/upload/", [&] { client->upload(dir / "none.pvz", "t.pvz"); }},
    };
    for (auto& [path, call] : calls) {
        try {
            call();
            ADD_FAILURE() << path;
        } catch (const AccountError& e) {
            EXPECT_EQ(e.status(), 401);
            EXPECT_EQ(e.message(), "not logged in");
        }
        EXPECT_EQ(server.Hits(path), 0) << path;
    }
    client->logout();  // nothing to do
    EXPECT_EQ(server.Hits("/rest-auth/logout/"), 0);
}

// Signing out must remove the token file whatever the service answers. Only the handling of the
// error differs: a 401 is swallowed, while other error replies, rate limits and connection
// failures are thrown, and the file is gone by the time the caller sees them.
TEST_F(Account, LogoutAlwaysDeletesTheTokenFile) {
    SignIn();
    // The token is read before the logout, since afterwards the file that held it no longer
    // exists.
    std::string token = store->Member("token");
    client->logout();
    EXPECT_FALSE(std::filesystem::exists(store->Path()));
    EXPECT_NE(server.Transcript().find("Authorization: Token " + token), std::string::npos);

    // Every round signs in again because the previous logout removed the token. Without one,
    // logout returns without a request and the planted reply would never be met.
    SignIn();
    server.Fail("/rest-auth/logout/", AccountReply::Unauthorized());
    EXPECT_NO_THROW(client->logout());
    EXPECT_FALSE(std::filesystem::exists(store->Path()));

    SignIn();
    server.Fail("/rest-auth/logout/", AccountReply::ServerErrorPage());
    EXPECT_THROW(client->logout(), AccountError);
    EXPECT_FALSE(std::filesystem::exists(store->Path()));

    SignIn();
    server.Fail("/rest-auth/logout/", AccountReply::TooMany("3"));
    EXPECT_THROW(client->logout(), RateLimited);
    EXPECT_FALSE(std::filesystem::exists(store->Path()));

    SignIn();
    AccountClient unreachable("http://127.0.0.1:1", store);
    EXPECT_THROW(unreachable.logout(), ConnectionError);
    EXPECT_FALSE(std::filesystem::exists(store->Path()));
}

// The same three backups must come out as equal rows in whichever form the service sends them. The
// row numbers 1 to 3 follow the order in which the backups are added.
TEST_F(Account, ListingReadsEveryFormOfItems) {
    SignIn();
    server.AddBackup("pc", "user_data/backup-a.pvz", "2026-12-01T10:00:00Z", "A");
    server.AddBackup("android", "user_data/b.js", "2026-12-02T10:00:00Z", "B");
    server.AddBackup("pc", "user_data/backup-c.pvz", "2026-12-03T10:00:00Z", "C");
    std::vector<BackupRow> expected = {{1, "user_data/backup-a.pvz", "pc", "2026-12-01T10:00:00Z"},
                                       {2, "user_data/b.js", "android", "2026-12-02T10:00:00Z"},
                                       {3, "user_data/backup-c.pvz", "pc", "2026-12-03T10:00:00Z"}};
    // The two switches give four forms of the reply, and the streamed pair of flags shows which
    // one failed.
    for (bool asText : {false, true})
        for (bool flat : {false, true}) {
            server.SetListForm(asText, flat);
            EXPECT_EQ(client->list_backups(), expected) << asText << flat;
        }
    EXPECT_EQ(client->list_backups("pc"), (std::vector<BackupRow>{expected[0], expected[2]}));
    EXPECT_TRUE(client->list_backups("PC").empty());  // exact match

    // An object without an item list counts as no backups, not as an error.
    server.Fail("/user_data_list/", AccountReply::Json(200, R"({"count": 0})"));
    EXPECT_TRUE(client->list_backups().empty());
    // Members missing from an item become empty strings, and an entry that is not an object, here
    // "junk", is skipped without losing the others.
    server.Fail("/user_data_list/",
                AccountReply::Json(200, R"({"items": [{"pk": 9, "fields": {"platform": "ios"}}, "junk"]})"));
    EXPECT_EQ(client->list_backups(), (std::vector<BackupRow>{{9, "", "ios", ""}}));
    // When the items arrive as text, that text has to parse as JSON too. If it does not, the call
    // fails in the same way as for an unreadable body.
    server.Fail("/user_data_list/", AccountReply::Json(200, R"({"items": "[not json"})"));
    EXPECT_THROW(client->list_backups(), ConnectionError);
}

TEST_F(Account, UploadDownloadAndDelete) {
    SignIn();
    // The length has to be given because the bytes contain a zero, at which the plain constructor
    // would stop after 13 bytes. The 22 bytes run through the literal's closing zero. Together
    // with the 0xff byte, which is not valid UTF-8, they show that the archive travels as raw
    // bytes.
    std::string bytes("PK\x03\x04 archive \x00\xff bytes", 22);
    test::WriteText(dir / "upload.pvz", bytes);
    Json reply = client->upload(dir / "upload.pvz", "backup-2026-12-15-101500-monk.pvz");
    // The title passed to upload also serves as the file name sent; the name on disk,
    // "upload.pvz", does not reach the service.
    EXPECT_EQ(server.LastUploadTitle(), "backup-2026-12-15-101500-monk.pvz");
    EXPECT_EQ(server.LastUploadFileName(), "backup-2026-12-15-101500-monk.pvz");
    ASSERT_EQ(server.Backups().size(), 1u);
    long long pk = server.Backups()[0].pk;
    EXPECT_EQ(reply["pk"], pk);
    EXPECT_NE(server.Transcript().find("application/octet-stream"), std::string::npos);
    EXPECT_EQ(client->download(pk), bytes);
    client->delete_backup(pk);
    EXPECT_TRUE(server.Backups().empty());
    try {
        client->download(pk);
        ADD_FAILURE() << "downloaded a deleted backup";
    } catch (const AccountError& e) {
        EXPECT_EQ(e.status(), 404);
    }
    // A refused token.
    server.RevokeTokens();
    // The store still holds a token, so the request is sent and the refusal comes from the
    // service. Its message tells this 401 from the client's own "not logged in".
    try {
        client->list_backups();
        ADD_FAILURE() << "no error";
    } catch (const AccountError& e) {
        EXPECT_EQ(e.status(), 401);
        EXPECT_EQ(e.message(), "Invalid token.");
    }
}

// The one password argument fills both password members, and the expected text fixes their order.
// The second attempt uses "monk", which SetUp has already added, and the service's message must
// reach the caller.
TEST_F(Account, RegistrationSendsThePasswordTwice) {
    client->register_account("monk@example.org", "newmonk", "pw-1234");
    EXPECT_EQ(server.LastRegistration(),
              R"({"email":"monk@example.org","username":"newmonk","password1":"pw-1234","password2":"pw-1234"})");
    EXPECT_FALSE(store->is_logged_in());  // signing up does not sign in
    try {
        client->register_account("m@example.org", "monk", "pw");
        ADD_FAILURE() << "registered a taken name";
    } catch (const AccountError& e) {
        EXPECT_EQ(e.message(), "A user with that username already exists.");
    }
}

// The first reply of a pairing is accepted only if it is an object with a device code, a user code
// and a verification address on the same scheme, host and port as the service. Any miss throws
// AccountError with a message that names the member at fault.
TEST_F(Account, BeginReplyIsChecked) {
    std::string base = server.BaseUrl();
    std::string other = "http://127.0.0.2" + base.substr(base.rfind(':'));
    struct Case {
        std::string body;
        std::string message;  // empty: accepted
    } cases[] = {
        {server.DefaultBeginBody(), ""},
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
        server.SetBeginBody(c.body);
        try {
            Json reply = client->desktop_begin();
            // An empty message marks the accepted row, so a row that should have been refused but
            // returns a reply fails here with its body printed.
            EXPECT_EQ(c.message, "") << c.body;
            EXPECT_EQ(reply["user_code"], AccountServer::USER_CODE);
        } catch (const AccountError& e) {
            EXPECT_EQ(e.message(), c.message) << c.body;
            // The service answered with success; the refusal is the client's, so the status stays
            // 200.
            EXPECT_EQ(e.status(), 200);
        }
    }
    // Text that is not JSON is a ConnectionError, unlike the empty body above, which is an
    // AccountError.
    server.SetBeginBody("not json");
    EXPECT_THROW(client->desktop_begin(), ConnectionError);
    EXPECT_EQ(server.Transcript().find("Authorization"), std::string::npos);  // no token in pairing
}

// Writing one member must leave the others alone, create the missing folders and keep the file
// readable by its owner only. Note that set keeps last_upload, whereas a login through the client
// empties it.
TEST(TokenStore, KeepsOtherMembersAndWritesOneOwnerOnlyLine) {
    test::TempDir dir;
    TokenStore store(dir / "deep" / "config" / "account.cfg");
    EXPECT_FALSE(store.get());
    EXPECT_FALSE(store.is_logged_in());
    mode_t old = ::umask(0);  // even with a permissive umask the file is the owner's alone
    store.set_last_upload("2026-12-15T10:15:00");
    store.set("tok-1", "monk");
    ::umask(old);
    EXPECT_EQ(test::ReadText(store.Path()),
              R"({"last_upload": "2026-12-15T10:15:00", "token": "tok-1", "username": "monk"})");
    store.set_last_upload("2026-12-16T08:00:00");
    EXPECT_EQ(store.Member("token"), "tok-1");
    EXPECT_EQ(store.Member("username"), "monk");
    struct stat info {};
    ASSERT_EQ(::stat(store.Path().c_str(), &info), 0);
    // The mask drops the file type bits from the mode and leaves the permissions: read and write
    // for the owner, nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Nothing but the token file is left in its folder.
    int files = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(store.Path().parent_path())) ++files;
    // A temporary file left behind by a write would make this count 2 or more.
    EXPECT_EQ(files, 1);
    store.set("ผู้ใช้", "พระ");
    EXPECT_EQ(store.Member("username"), "พระ");
    store.clear();
    EXPECT_FALSE(std::filesystem::exists(store.Path()));
    store.clear();  // twice is fine
}

// Only an object whose "token" is a non-empty string counts as logged in. Valid JSON of another
// shape, such as a list, a bare string or a numeric token, is treated like garbage: the answer is
// false and nothing is thrown.
TEST(TokenStore, DamagedFilesCountAsLoggedOut) {
    test::TempDir dir;
    TokenStore store(dir / "account.cfg");
    for (const char* text :
         {"", "not json", "[1, 2]", R"({"token": ""})", R"({"token": 5})", R"({"username": "a"})", "\"token\""}) {
        test::WriteText(store.Path(), text);
        EXPECT_FALSE(store.is_logged_in()) << text;
    }
    test::WriteText(store.Path(), R"({"token": "t"})");
    EXPECT_TRUE(store.is_logged_in());
    test::WriteText(store.Path(), "garbage");
    store.set("t2", "u");  // a new sign-in overwrites a damaged file
    EXPECT_EQ(store.Member("token"), "t2");
}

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
    // The trailing slash of the setting is dropped before other addresses are built from it,
    // otherwise the sign-up address would contain a double slash.
    const Catalogue& cat = test::UseCatalogue(dir.Path());
    EXPECT_EQ(cat.ACCOUNT_BASE_URL, "http://127.0.0.1:8123");
    EXPECT_EQ(cat.ACCOUNT_SIGNUP_URL, "http://127.0.0.1:8123/signup/");
    test::WriteText(dir / "build.toml", "[services]\naccount_url = \"http://remote.example.org\"\n");
    // A plain http address on a remote host is not used; the default address takes its place.
    EXPECT_EQ(test::UseCatalogue(dir.Path()).ACCOUNT_BASE_URL, "https://account.pothivan.org");
}

}  // namespace
}  // namespace pv::account
