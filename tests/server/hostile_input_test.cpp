// Malformed, oversized and guessing requests against the service program: each one gets a reply
// in the 4xx range, and afterwards accounts, backups and stored files are as they were; guesses
// are counted per account however the name is spelled; tokens end when they go unused.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <thread>

#include <SQLiteCpp/SQLiteCpp.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "core/account/client.h"
#include "core/backup/backup_archive.h"
#include "server/secrets.h"
#include "server/webauthn.h"
#include "server_process.h"
#include "test_support.h"

namespace pv::account {
namespace {

namespace fs = std::filesystem;

// Sends `request` as it is and returns the status of the reply (0: no reply).
int Send(int port, const std::string& request) {
    // Uses a bare socket, since an HTTP client library would correct or reject many of these
    // requests before they were sent.
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A failed connection returns 0, which the test's lower bound of 400 then reports as an error.
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(s);
        return 0;
    }
    std::size_t sent = 0;
    while (sent < request.size()) {
        // Waits for both directions, because the service may answer while the request is still
        // going out, for example when the announced length is already too large. Pushing on
        // regardless could end in a reset connection and a lost reply.
        pollfd p{s, POLLOUT | POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) break;
        if (p.revents & POLLIN) break;  // answered before the whole request went out
        // MSG_NOSIGNAL makes a write to a closed connection return an error. Without it SIGPIPE
        // would end the whole test program.
        ssize_t n = ::send(s, request.data() + sent, std::min<std::size_t>(65536, request.size() - sent), MSG_NOSIGNAL);
        // A failed write ends the sending but not the function, as a reply may already be waiting
        // to be read.
        if (n <= 0) break;
        sent += std::size_t(n);
    }
    std::string reply;
    for (;;) {
        pollfd p{s, POLLIN, 0};
        // Gives up after ten seconds of silence, so a request that gets no answer fails its case
        // instead of hanging the run.
        if (poll(&p, 1, 10000) <= 0) break;
        char buffer[4096];
        ssize_t n = recv(s, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        reply.append(buffer, std::size_t(n));
        // The status line is all that is needed, so reading stops at the first line end and the
        // rest of the reply is dropped.
        if (reply.find("\r\n") != std::string::npos) break;
    }
    close(s);
    // "HTTP/1.1 " takes 9 characters and the status 3 more, so 12 is the shortest reply from which
    // substr(9, 3) can read a full status.
    if (!reply.starts_with("HTTP/1.1 ") || reply.size() < 12) return 0;
    return std::stoi(reply.substr(9, 3));
}

// The length is computed from the body, so a refused request is refused for its content and not
// for a wrong length. Text passed in headers has to end with its own line break, because the blank
// line follows directly.
std::string Post(const std::string& path, const std::string& body, const std::string& headers = "") {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n" + headers + "\r\n" + body;
}

// Builds an upload form from ready-made parts. Each part has to end with a line break, since the
// next boundary must start on a line of its own. With closed set to false the final boundary is
// missing while the length still fits, so the service receives a complete body holding an
// unfinished form.
std::string Multipart(const std::string& token, const std::vector<std::string>& parts, const std::string& extra = "",
                      bool closed = true) {
    std::string body;
    for (const auto& part : parts) body += "--XyZ\r\n" + part;
    if (closed) body += "--XyZ--\r\n";
    return "POST /upload/ HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Token " + token +
           "\r\nContent-Type: multipart/form-data; boundary=XyZ\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n" + extra + "\r\n" + body;
}

// The file name goes in unchanged, without quoting or escaping, so that ../ and backslashes arrive
// at the service exactly as written.
std::string FilePart(const std::string& filename, const std::string& content) {
    return "Content-Disposition: form-data; name=\"file\"; filename=\"" + filename +
           "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + content + "\r\n";
}
// A plain form field has neither a file name nor a content type, which is what sets it apart from
// a file part.
std::string FieldPart(const std::string& name, const std::string& value) {
    return "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
}

// A zip archive whose one deflated member unpacks to `size` zero bytes.
std::string ZipBomb(const fs::path& file, std::size_t size) {
    int error = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    auto* zeros = static_cast<char*>(calloc(size, 1));
    // The final 1 hands the buffer to libzip, which releases it with free. That is why it comes
    // from calloc and is not freed here.
    zip_source_t* source = zip_source_buffer(z, zeros, size, 1);
    zip_file_add(z, "config/zeros.cfg", source, ZIP_FL_OVERWRITE);
    // The source is a string literal, so the last argument is 0 and libzip leaves the memory
    // alone.
    zip_file_add(z, "config/other.cfg", zip_source_buffer(z, "x", 1, 0), ZIP_FL_OVERWRITE);
    // The data is read and compressed at this point, not when the members are added, so the
    // buffers have to stay valid until here.
    zip_close(z);
    return test::ReadText(file);
}

// The state that a refused request must leave untouched, flattened into three strings so that one
// comparison covers it.
struct Snapshot {
    std::string users, backups, files;
    bool operator==(const Snapshot&) const = default;
};

// Reads the service's files directly from disk while it is running, so the result does not depend
// on what its replies claim. The database is opened read-only, which keeps the check itself from
// changing anything.
Snapshot Take(const fs::path& data) {
    Snapshot s;
    SQLite::Database db((data / "accounts.sqlite").string(), SQLite::OPEN_READONLY);
    // The fixed order makes two snapshots of unchanged tables equal as text. The password column
    // is included, so a changed credential would show up too.
    SQLite::Statement users(db, "SELECT id, username, email, password, confirmed FROM users ORDER BY id");
    while (users.executeStep())
        for (int i = 0; i < 5; ++i) s.users += users.getColumn(i).getString() + "|";
    SQLite::Statement backups(db, "SELECT pk, storage_key, file, size, sha256 FROM backups ORDER BY pk");
    while (backups.executeStep())
        for (int i = 0; i < 5; ++i) s.backups += backups.getColumn(i).getString() + "|";
    // Files are recorded by name and size. Their content is compared once at the end, through the
    // download.
    for (const auto& e : fs::directory_iterator(data / "backups" / "files"))
        s.files += e.path().filename().string() + ":" + std::to_string(fs::file_size(e.path())) + "|";
    return s;
}

TEST(HostileInput, EveryRequestGetsAClientErrorAndChangesNothing) {
    test::TempDir dir;
    test::WriteText(dir / "server.toml", "data = \"" + (dir / "data").string() +
                                             "\"\nlisten = \"127.0.0.1:0\"\n"
                                             "[limits]\nmax_file_mb = 1\nquota_mb = 4\n"
                                             "[rate]\naddress_per_minute = 6000\naddress_burst = 1000\n"
                                             "sign_in_per_minute = 6000\nsign_in_burst = 1000\n"
                                             "[passwords]\nmemory_mb = 8\nops = 1\n");
    test::RunProgram(POTHIVAN_SERVER,
                     {"--config", (dir / "server.toml").string(), "user", "add", "mia", "mia@example.org"},
                     "long enough password\n");
    // A file the truncated name of a "%00" path would find.
    test::WriteText(dir / "data" / "updates" / "latest.json", "{}");
    test::ServerProcess server(POTHIVAN_SERVER, {"--config", (dir / "server.toml").string()}, dir / "server.log");
    const int port = std::stoi(server.BaseUrl().substr(server.BaseUrl().rfind(':') + 1));
    auto store = std::make_shared<TokenStore>(dir / "account.cfg");
    AccountClient client(server.BaseUrl(), store);
    const std::string token = client.Login("mia", "long enough password");
    ASSERT_EQ(Send(port, "GET /data/pothivan/latest.json HTTP/1.1\r\nHost: x\r\n\r\n"), 200);
    test::WriteText(dir / "user" / "config" / "a.cfg", "a");
    backup::BuildBackupZip(dir / "user", dir / "good.pvz");
    client.Upload(dir / "good.pvz", "good.pvz");
    const std::string good = test::ReadText(dir / "good.pvz");
    const Snapshot before = Take(dir / "data");

    std::string nested(200, '[');
    std::string bomb = ZipBomb(dir / "bomb.pvz", 200u << 20);
    std::vector<std::string> manyParts;
    for (int i = 0; i < 50; ++i) manyParts.push_back(FieldPart("f" + std::to_string(i), "x"));
    manyParts.push_back(FilePart("many.pvz", good));
    std::vector<std::pair<std::string, std::string>> cases = {
        // Bad JSON.
        {"login: truncated JSON", Post("/rest-auth/login/", "{\"username\": \"mia\"")},
        {"login: an array", Post("/rest-auth/login/", "[]")},
        {"login: null", Post("/rest-auth/login/", "null")},
        {"login: numbers for texts", Post("/rest-auth/login/", R"({"username": 5, "password": {}})")},
        {"login: nested 200 deep", Post("/rest-auth/login/", nested)},
        {"login: invalid UTF-8", Post("/rest-auth/login/", "{\"username\": \"\xff\xfe\", \"password\": \"x\"}")},
        {"registration: lists for texts",
         Post("/rest-auth/registration/", R"({"email": [], "username": "x", "password1": "p", "password2": "p"})")},
        {"registration: script in the name",
         Post("/rest-auth/registration/",
              R"({"email": "a@b.org", "username": "<script>", "password1": "abcdefgh1", "password2": "abcdefgh1"})")},
        {"registration: SQL in the name",
         Post(
             "/rest-auth/registration/",
             R"({"email": "a@b.org", "username": "x'; DROP TABLE users; --", "password1": "abcdefgh1", "password2": "abcdefgh1"})")},
        {"registration: short password",
         Post("/rest-auth/registration/",
              R"({"email": "n@b.org", "username": "nn", "password1": "a", "password2": "a"})")},
        {"poll: object for the code", Post("/api/passkeys/desktop/poll/", R"({"device_code": {"a": 1}})")},
        {"poll: guessed code",
         Post("/api/passkeys/desktop/poll/", "{\"device_code\": \"" + std::string(64, 'f') + "\"}")},
        {"begin: not JSON", Post("/api/passkeys/desktop/begin/", "begin please")},
        {"verify: unknown key",
         Post("/rest-auth/registration/verify-email/", "{\"key\": \"" + std::string(64, '1') + "\"}")},
        // Huge or broken headers and request lines.
        {"a 100 kB header", "GET /healthz HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(100000, 'a') + "\r\n\r\n"},
        {"a 20 kB address", "GET /" + std::string(20000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"a request line of garbage", "GARBAGE\r\n\r\n"},
        {"HTTP/0.9", "GET /\r\n\r\n"},
        {"a header without a colon", "GET /user_data_list/ HTTP/1.1\r\nHost x\r\nnonsense\r\n\r\n"},
        // Oversized bodies.
        {"login: 10 MB announced", "POST /rest-auth/login/ HTTP/1.1\r\nHost: x\r\nContent-Length: 10000000\r\n\r\n{"},
        {"login: 100 kB sent", Post("/rest-auth/login/", "{\"username\": \"" + std::string(100000, 'u') + "\"}")},
        {"login: chunked",
         "POST /rest-auth/login/ HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n{}{}{\r\n0\r\n\r\n"},
        {"login: a length that is not a number",
         "POST /rest-auth/login/ HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\n"},
        {"upload: 2 GB announced",
         "POST /upload/ HTTP/1.1\r\nHost: x\r\nAuthorization: Token " + token +
             "\r\nContent-Type: multipart/form-data; boundary=XyZ\r\nContent-Length: 2000000000\r\n\r\n--XyZ\r\n"},
        {"upload: 3 MB over the file limit",
         Multipart(token, {FieldPart("title", "big.pvz"), FilePart("big.pvz", std::string(3u << 20, 'b'))})},
        // Multipart bombs and broken forms.
        {"upload: 50 fields", Multipart(token, manyParts)},
        {"upload: two files",
         Multipart(token, {FieldPart("title", "t.pvz"), FilePart("a.pvz", good), FilePart("b.pvz", good)})},
        {"upload: no boundary", "POST /upload/ HTTP/1.1\r\nHost: x\r\nAuthorization: Token " + token +
                                    "\r\nContent-Type: multipart/form-data\r\nContent-Length: 4\r\n\r\nabcd"},
        {"upload: a form that never ends",
         Multipart(token, {FieldPart("title", "t.pvz"), FilePart("t.pvz", good)}, "", false)},
        {"upload: not a form", "POST /upload/ HTTP/1.1\r\nHost: x\r\nAuthorization: Token " + token +
                                   "\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}"},
        {"upload: an empty file", Multipart(token, {FieldPart("title", "e.pvz"), FilePart("e.pvz", "")})},
        {"upload: no title", Multipart(token, {FilePart("n.pvz", good)})},
        {"upload: a zip bomb", Multipart(token, {FieldPart("title", "bomb.pvz"), FilePart("bomb.pvz", bomb)})},
        {"upload: not a zip", Multipart(token, {FieldPart("title", "x.pvz"), FilePart("x.pvz", "PK\x03\x04garbage")})},
        {"upload: an unknown platform",
         Multipart(token, {FieldPart("platform", "../../etc"), FieldPart("title", "p.pvz"), FilePart("p.pvz", good)})},
        {"upload: a 100 kB title",
         Multipart(token, {FieldPart("title", std::string(100000, 't')), FilePart("t.pvz", good)})},
        // Path tricks in file names and addresses.
        {"upload: ../ in the file name",
         Multipart(token, {FieldPart("title", "../../../etc/passwd"), FilePart("../../../etc/passwd", good)})},
        {"upload: backslashes in the file name",
         Multipart(token, {FieldPart("title", "..\\..\\win.ini"), FilePart("..\\..\\win.ini", good)})},
        {"upload: an absolute file name",
         Multipart(token, {FieldPart("title", "/var/lib/x.pvz"), FilePart("/var/lib/x.pvz", good)})},
        {"download: ../ in the address",
         "GET /user_data/../accounts.sqlite HTTP/1.1\r\nHost: x\r\nAuthorization: Token " + token + "\r\n\r\n"},
        {"updates: ../ in the address", "GET /data/pothivan/../accounts.sqlite HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"updates: encoded ../", "GET /data/pothivan/%2e%2e/%2e%2e/accounts.sqlite HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"updates: %00 cutting the name short", "GET /data/pothivan/latest.json%00.txt HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"updates: a control character", "GET /data/pothivan/latest.json%0a HTTP/1.1\r\nHost: x\r\n\r\n"},
        {"download: a key beyond 64 bits",
         "GET /user_data/99999999999999999999/ HTTP/1.1\r\nHost: x\r\nAuthorization: Token " + token + "\r\n\r\n"},
        {"delete: someone else's or no backup",
         "DELETE /user_data/999/ HTTP/1.1\r\nHost: x\r\nAuthorization: Token " + token + "\r\n\r\n"},
    };
    // Token guessing.
    for (int i = 0; i < 5; ++i) {
        std::string guess = token;
        guess[std::size_t(i * 7)] = guess[std::size_t(i * 7)] == '0' ? '1' : '0';
        cases.push_back({"a guessed token",
                         "GET /user_data_list/ HTTP/1.1\r\nHost: x\r\nAuthorization: Token " + guess + "\r\n\r\n"});
    }
    cases.push_back({"a token of another scheme",
                     "GET /user_data_list/ HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token + "\r\n\r\n"});
    ASSERT_EQ(cases.size(), 52u);
    for (const auto& [what, request] : cases) {
        int status = Send(port, request);
        EXPECT_GE(status, 400) << what;
        EXPECT_LT(status, 500) << what;
        EXPECT_EQ(Take(dir / "data"), before) << what;
    }
    // The service still serves, and the owner's backup is as it was.
    auto rows = client.ListBackups();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(client.Download(rows[0].pk), good);
    EXPECT_TRUE(fs::is_empty(dir / "data" / "backups" / "incoming"));
    EXPECT_EQ(server.Log().find(token), std::string::npos);
}

// A service on the loopback interface with `settings` added to a small configuration, and the
// user "alice" (password PASSWORD).
class SmallService {
public:
    static constexpr const char* PASSWORD = "alice's long password";

    explicit SmallService(const std::string& settings) {
        test::WriteText(dir_ / "server.toml", "data = \"" + (dir_ / "data").string() +
                                                  "\"\nlisten = \"127.0.0.1:0\"\n" + settings +
                                                  "\n[passwords]\nmemory_mb = 8\nops = 1\n");
        auto added = test::RunProgram(POTHIVAN_SERVER, {"--config", Config(), "user", "add", "alice", "a@example.org"},
                                      std::string(PASSWORD) + "\n");
        if (added.status != 0) throw std::runtime_error("user add: " + added.err);
        server_ = std::make_unique<test::ServerProcess>(POTHIVAN_SERVER, std::vector<std::string>{"--config", Config()},
                                                        dir_ / "server.log");
        port_ = std::stoi(server_->BaseUrl().substr(server_->BaseUrl().rfind(':') + 1));
    }
    std::string Config() const { return (dir_ / "server.toml").string(); }
    int Port() const { return port_; }
    const test::ServerProcess& Server() const { return *server_; }
    fs::path Database() const { return dir_ / "data" / "accounts.sqlite"; }
    std::string Token() {
        return AccountClient(server_->BaseUrl(), std::make_shared<TokenStore>(dir_ / "account.cfg"))
            .Login("alice", PASSWORD);
    }

private:
    test::TempDir dir_;
    std::unique_ptr<test::ServerProcess> server_;
    int port_ = 0;
};

std::string Login(const std::string& name, const std::string& password, const std::string& address) {
    return Post("/rest-auth/login/", nlohmann::json{{"username", name}, {"password", password}}.dump(),
                "X-Forwarded-For: " + address + "\r\n");
}

// Every spelling of a name draws on the one bucket of guesses of its account: the 32 case
// spellings of "alice", each from another address, get no more tries than one spelling.
TEST(HostileInput, PasswordGuessesAreCountedPerAccountWhateverTheCase) {
    SmallService service(
        "[rate]\ntrust_forwarded_for = true\nsign_in_per_minute = 1\nsign_in_burst = 10\n"
        "address_per_minute = 6000\naddress_burst = 1000\n");
    std::map<int, int> statuses;
    for (int spelling = 0; spelling < 32; ++spelling) {
        std::string name = "alice";
        for (int letter = 0; letter < 5; ++letter)
            if (spelling & (1 << letter)) name[std::size_t(letter)] = char(std::toupper(name[std::size_t(letter)]));
        ++statuses[Send(service.Port(),
                        Login(name, "guess " + std::to_string(spelling), "127.0.1." + std::to_string(spelling + 1)))];
    }
    EXPECT_EQ(statuses, (std::map<int, int>{{400, 10}, {429, 22}}));
    // The right password waits too, under any spelling.
    EXPECT_EQ(Send(service.Port(), Login("ALICE", SmallService::PASSWORD, "127.0.1.100")), 429);
}

// A token works while it is used: each use renews it; one unused for the lifetime is refused and
// removed. The lifetime here is the setting's, 2 days.
TEST(HostileInput, TokensExpireUnusedAndAreRenewedByUse) {
    SmallService service("[tokens]\nlifetime_days = 2\n[rate]\nsign_in_burst = 100\n");
    const std::int64_t day = 86400;
    struct Case {
        const char* what;
        std::int64_t unusedFor;  // seconds since the token was issued or last renewed
        int status;
        bool renewed;
    } cases[] = {
        {"used a minute ago", 60, 200, false},
        {"an hour before the end of its lifetime", 2 * day - 3600, 200, true},
        {"a day and a half ago", 36 * 3600, 200, true},
        {"a minute past its lifetime", 2 * day + 60, 401, false},
        {"a year ago", 365 * day, 401, false},
    };
    for (const Case& c : cases) {
        const std::string token = service.Token();
        server::InitSecrets();
        const std::string hash = server::HashSecret(token);
        const std::int64_t now = std::time(nullptr), lastUse = now - c.unusedFor;
        {
            SQLite::Database db(service.Database().string(), SQLite::OPEN_READWRITE);
            db.setBusyTimeout(10000);
            SQLite::Statement q(db, "UPDATE tokens SET created_at = ? WHERE hash = ?");
            q.bind(1, static_cast<std::int64_t>(lastUse));
            q.bind(2, hash);
            ASSERT_EQ(q.exec(), 1) << c.what;
        }
        EXPECT_EQ(Send(service.Port(),
                       "GET /user_data_list/ HTTP/1.1\r\nHost: x\r\nAuthorization: Token " + token + "\r\n\r\n"),
                  c.status)
            << c.what;
        SQLite::Database db(service.Database().string(), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "SELECT created_at FROM tokens WHERE hash = ?");
        q.bind(1, hash);
        if (c.status == 401) {
            EXPECT_FALSE(q.executeStep()) << c.what << ": an expired token is kept";
            continue;
        }
        ASSERT_TRUE(q.executeStep()) << c.what;
        if (c.renewed)
            EXPECT_GE(q.getColumn(0).getInt64(), now) << c.what;
        else
            EXPECT_EQ(q.getColumn(0).getInt64(), lastUse) << c.what;
    }
}

// The high-water mark of the process's resident memory, in kB (VmHWM).
long PeakKilobytesOf(pid_t pid) {
    std::string status = test::ReadText("/proc/" + std::to_string(pid) + "/status");
    auto at = status.find("VmHWM:");
    return at == std::string::npos ? -1 : std::stol(status.substr(at + 6));
}

// A passkey's attestation object of five bytes announcing 2^28 array items (and the like) is
// refused with 400, and the service's memory stays small.
TEST(HostileInput, PasskeyCborAnnouncingHugeCountsIsRefusedInSmallMemory) {
    SmallService service("[rate]\nsign_in_burst = 100\n");
    const std::string base = service.Server().BaseUrl();
    httplib::Client http(base);
    const long before = PeakKilobytesOf(service.Server().Pid());
    ASSERT_GT(before, 0);
    using namespace std::string_literals;
    for (const std::string& cbor :
         {"\x9a\x10\x00\x00\x00"s, "\xba\x10\x00\x00\x00"s, "\x5b\x00\x00\x00\x01\x00\x00\x00\x00"s,
          "\xa1\x63"
          "fmt\x9b\x00\x00\x00\x00\x10\x00\x00\x00"s}) {
        auto begin = http.Post("/api/passkeys/register/begin/",
                               nlohmann::json{{"username", "alice"}, {"password", SmallService::PASSWORD}}.dump(),
                               "application/json");
        ASSERT_TRUE(begin);
        ASSERT_EQ(begin->status, 200) << begin->body;
        auto options = nlohmann::json::parse(begin->body);
        const std::string clientData = nlohmann::json{
            {"type", "webauthn.create"},
            {"challenge", options["publicKey"]["challenge"]},
            {"origin", base}}.dump();
        const auto start = std::chrono::steady_clock::now();
        auto complete = http.Post("/api/passkeys/register/complete/",
                                  nlohmann::json{{"ceremony", options["ceremony"]},
                                                 {"clientDataJSON", server::webauthn::Base64UrlEncode(clientData)},
                                                 {"attestationObject", server::webauthn::Base64UrlEncode(cbor)}}
                                      .dump(),
                                  "application/json");
        ASSERT_TRUE(complete);
        EXPECT_EQ(complete->status, 400) << complete->body;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
    EXPECT_LT(PeakKilobytesOf(service.Server().Pid()) - before, 32 * 1024) << "kB more at the peak";
}

// The program's side of the pairing: a reply far larger than a pairing's (from a hostile or
// broken service) is refused while it arrives, not read whole and parsed.
TEST(HostileInput, ThePairingClientRefusesRepliesLargerThanAPairings) {
    httplib::Server fake;
    const std::string padding(1u << 20, 'p');
    fake.Post("/api/passkeys/desktop/begin/", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(nlohmann::json{{"device_code", "d"},
                                            {"user_code", "ABCD-EFGH"},
                                            {"verification_url", "http://127.0.0.1/device/"},
                                            {"padding", padding}}
                                 .dump(),
                             "application/json");
    });
    fake.Post("/api/passkeys/desktop/poll/", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(nlohmann::json{{"status", "pending"}, {"padding", padding}}.dump(), "application/json");
    });
    const int port = fake.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { fake.listen_after_bind(); });
    test::TempDir dir;
    AccountClient client("http://127.0.0.1:" + std::to_string(port), std::make_shared<TokenStore>(dir / "a.cfg"));
    EXPECT_THROW(client.DesktopBegin(), ConnectionError);
    EXPECT_THROW(client.DesktopPoll("d"), ConnectionError);
    fake.stop();
    serving.join();
}

using Clock = std::chrono::steady_clock;

// A socket to the service on the loopback interface from the address `source` (any of 127/8).
int ConnectFrom(const std::string& source, int port) {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{}, to{};
    from.sin_family = to.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    to.sin_port = htons(std::uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// A client that sends the start of a request and then one byte at a time, never the end.
struct SlowClient {
    int fd = -1;
    Clock::time_point opened, closedAt;
    std::string received;
    bool closed = false;
};

// Sign-ins from `threads` clients at once, `each` after another: requests per second and the
// slowest answers.
struct SignInFigures {
    double perSecond = 0;
    double p50 = 0, p99 = 0, worst = 0;  // seconds
    int failed = 0;
};
SignInFigures MeasureSignIns(const std::string& base, const fs::path& dir, int threads, int each) {
    std::vector<double> seconds;
    std::mutex mutex;
    std::atomic<int> failed{0};
    const auto start = Clock::now();
    std::vector<std::thread> clients;
    for (int t = 0; t < threads; ++t)
        clients.emplace_back([&, t] {
            AccountClient client(base, std::make_shared<TokenStore>(dir / ("load" + std::to_string(t) + ".cfg")),
                                 std::chrono::seconds(20));
            for (int i = 0; i < each; ++i) {
                const auto before = Clock::now();
                try {
                    client.Login("alice", SmallService::PASSWORD);
                } catch (const std::exception&) {
                    ++failed;
                }
                std::lock_guard lock(mutex);
                seconds.push_back(std::chrono::duration<double>(Clock::now() - before).count());
            }
        });
    for (auto& c : clients) c.join();
    SignInFigures figures;
    figures.perSecond = double(seconds.size()) / std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(seconds.begin(), seconds.end());
    figures.p50 = seconds[seconds.size() / 2];
    figures.p99 = seconds[std::min(seconds.size() - 1, seconds.size() * 99 / 100)];
    figures.worst = seconds.back();
    figures.failed = failed;
    return figures;
}

// 500 connections that send a request a byte at a time take no worker each: beside them a
// sign-in answers within a second; one address gets only its share of connections; and each
// slow request is ended at its total deadline (here 5 s), however steadily its bytes trickle in.
TEST(HostileInput, SlowClientsDoNotKeepOthersWaiting) {
    SmallService service(
        "[limits]\nrequest_seconds = 5\nconnections_per_address = 50\n"
        "[rate]\naddress_per_minute = 600000\naddress_burst = 100000\n"
        "sign_in_per_minute = 600000\nsign_in_burst = 100000\n");
    test::TempDir dir;
    const std::string base = service.Server().BaseUrl();
    const auto quiet = MeasureSignIns(base, dir.Path(), 8, 25);
    const std::string loginStart = "POST /rest-auth/login/ HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n";
    struct Case {
        const char* what;
        int addresses;  // the 500 connections come from this many addresses
        std::string start;
        int refused;  // at once, for their address's share
    } cases[] = {
        {"heads from 50 addresses", 50, loginStart + "X-Slow: ", 0},
        {"heads from one address", 1, loginStart + "X-Slow: ", 450},
        {"bodies from 50 addresses", 50, loginStart + "Content-Length: 1000\r\n\r\n{\"username\": \"", 0},
    };
    const auto requestSeconds = std::chrono::seconds(5);
    int block = 2;
    for (const Case& c : cases) {
        std::vector<SlowClient> slow(500);
        for (std::size_t i = 0; i < slow.size(); ++i) {
            const std::string source =
                "127.0." + std::to_string(block) + "." + std::to_string(1 + int(i) % c.addresses);
            slow[i].fd = ConnectFrom(source, service.Port());
            ASSERT_GE(slow[i].fd, 0) << c.what << ": " << source;
            slow[i].opened = Clock::now();
            ASSERT_EQ(::send(slow[i].fd, c.start.data(), c.start.size(), MSG_NOSIGNAL), ssize_t(c.start.size()));
        }
        ++block;
        // The others are answered at once.
        AccountClient client(base, std::make_shared<TokenStore>(dir / "beside.cfg"));
        for (int i = 0; i < 5; ++i) {
            const auto before = Clock::now();
            EXPECT_FALSE(client.Login("alice", SmallService::PASSWORD).empty()) << c.what;
            EXPECT_LT(Clock::now() - before, std::chrono::seconds(1)) << c.what;
        }
        const auto crowded = MeasureSignIns(base, dir.Path(), 8, 25);
        EXPECT_EQ(crowded.failed, 0) << c.what;
        EXPECT_LT(crowded.p99, 1.0) << c.what;
        std::printf(
            "sign-ins beside 500 slow %s: %.0f/s, p50 %.0f ms, p99 %.0f ms, slowest %.0f ms "
            "(alone: %.0f/s, p50 %.0f ms, p99 %.0f ms)\n",
            c.what, crowded.perSecond, crowded.p50 * 1000, crowded.p99 * 1000, crowded.worst * 1000, quiet.perSecond,
            quiet.p50 * 1000, quiet.p99 * 1000);

        // A byte to each every half second, until the service has closed them all.
        const auto deadline = Clock::now() + requestSeconds + std::chrono::seconds(10);
        auto nextByte = Clock::now();
        std::size_t open = slow.size();
        while (open > 0 && Clock::now() < deadline) {
            if (Clock::now() >= nextByte) {
                for (auto& client : slow)
                    if (!client.closed) ::send(client.fd, "a", 1, MSG_NOSIGNAL);
                nextByte = Clock::now() + std::chrono::milliseconds(500);
            }
            std::vector<pollfd> waits;
            for (auto& client : slow)
                if (!client.closed) waits.push_back({client.fd, POLLIN, 0});
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextByte - Clock::now()).count();
            if (poll(waits.data(), waits.size(), int(std::max<long long>(0, wait))) <= 0) continue;
            for (auto& client : slow) {
                if (client.closed) continue;
                char buffer[1024];
                ssize_t n = recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
                if (n > 0) client.received.append(buffer, std::size_t(n));
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                    client.closed = true;
                    client.closedAt = Clock::now();
                    --open;
                }
            }
        }
        int refused = 0, timedOut = 0;
        for (auto& client : slow) {
            close(client.fd);
            EXPECT_TRUE(client.closed) << c.what << ": a slow request outlived its deadline";
            if (client.received.starts_with("HTTP/1.1 429")) {
                ++refused;
                continue;
            }
            EXPECT_TRUE(client.received.starts_with("HTTP/1.1 408")) << c.what << ": " << client.received;
            ++timedOut;
            // Held until the deadline, not dropped early, and not kept alive by the trickle.
            EXPECT_GE(client.closedAt - client.opened, requestSeconds - std::chrono::milliseconds(200)) << c.what;
        }
        EXPECT_EQ(refused, c.refused) << c.what;
        EXPECT_EQ(timedOut, 500 - c.refused) << c.what;
    }
}

}  // namespace
}  // namespace pv::account
