// Passkeys end to end: headless Chromium with a virtual authenticator (driven through
// chromedriver's WebDriver interface) adds a passkey on the service's page, then approves the
// pairing of the program's own client with it; the paired token works until sign-out. Skipped
// when chromium or chromedriver is not installed.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "core/account/client.h"
#include "core/account/pairing.h"
#include "server_process.h"
#include "test_support.h"

namespace pv::account {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Binding to port 0, left from the zeroed address, makes the kernel pick an unused loopback port.
// The socket is closed before returning, so the process that is given the number can bind it
// itself.
int FreePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t size = sizeof a;
    // Reads back the port the kernel chose; without this the structure would still hold the 0
    // passed to bind.
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
    close(s);
    return ntohs(a.sin_port);
}

// Chromium is installed but cannot start a browser here (a chroot or container without what its
// renderer needs): the machine's limit, not the service's.
struct BrowserUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The WebDriver commands this test needs, over chromedriver's HTTP interface.
class Browser {
public:
    // Members are initialized in declaration order, so port_ must stay declared before http_,
    // which reads it.
    Browser() : port_(FreePort()), http_("127.0.0.1", port_) {
        pid_ = fork();
        if (pid_ == 0) {
            std::string port = "--port=" + std::to_string(port_);
            // Not the test's output: the browser would hold it open after the test.
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execl("/usr/bin/chromedriver", "chromedriver", port.c_str(), "--log-level=OFF", nullptr);
            // Reached when execl fails. _exit ends the child without running the test program's
            // exit handlers or flushing its copied output buffers.
            _exit(127);
        }
        // Up to 100 tries, 100 ms apart: about ten seconds plus the requests' own time. Running
        // out is not reported here; the session request below then fails and becomes
        // BrowserUnavailable.
        for (int i = 0; i < 100; ++i) {
            if (auto r = http_.Get("/status"); r && r->status == 200) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // Opening a session starts a whole browser before the reply comes, so one answer may take
        // up to a minute.
        http_.set_read_timeout(60);
        json caps = {
            {"capabilities",
             {{"alwaysMatch",
               {{"browserName", "chrome"},
                {"goog:chromeOptions",
                 {{"binary", "/usr/bin/chromium"},
                  {"args", {"--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage"}}}}}}}}};
        try {
            session_ = Call("POST", "/session", caps)["value"]["sessionId"];
        } catch (const std::exception& e) {
            // A constructor that throws gets no destructor call, so the child must be ended here.
            // session_ is still empty at this point, and Stop then sends no delete request.
            Stop();
            throw BrowserUnavailable(e.what());
        }
        // The authenticator has user consent and verification preset, so passkey prompts are
        // answered with nobody present. This call is outside the try block: a refusal here fails
        // the test instead of skipping it.
        Call("POST", Session("/webauthn/authenticator"),
             {{"protocol", "ctap2"},
              {"transport", "internal"},
              {"hasResidentKey", true},
              {"hasUserVerification", true},
              {"isUserConsenting", true},
              {"isUserVerified", true}});
    }
    ~Browser() { Stop(); }
    // Can run more than once, since it clears session_ and resets pid_. The session is deleted
    // first, while chromedriver can still answer; waitpid then reaps the child. The test on pid_
    // also matters because kill with -1 would signal every process the user may signal.
    void Stop() {
        if (!session_.empty()) http_.Delete("/session/" + session_);
        session_.clear();
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    void Open(const std::string& url) { Call("POST", Session("/url"), {{"url", url}}); }
    // The element is looked up anew for each command, because an element id from an earlier page
    // no longer holds after Open. The text is added to what the field already contains.
    void Type(const std::string& css, const std::string& text) {
        Call("POST", Session("/element/" + Find(css) + "/value"), {{"text", text}});
    }
    // The command needs a JSON object as its body, even an empty one; the default body of Call
    // would be sent as null.
    void Click(const std::string& css) { Call("POST", Session("/element/" + Find(css) + "/click"), json::object()); }
    // Waits for an element; its text, or none after `seconds`.
    std::optional<std::string> WaitFor(const std::string& css, int seconds = 30) {
        // Five tries a second, so 30 seconds means 150 tries. Presence is all that is waited for:
        // an element already on the page returns at once, with an empty string if it has no text.
        for (int i = 0; i < seconds * 5; ++i) {
            // Posts directly instead of through Find, whose Call throws on any status but 200.
            // Here a missing element just means trying again.
            auto r = http_.Post(Session("/element"), json{{"using", "css selector"}, {"value", css}}.dump(),
                                "application/json");
            if (r && r->status == 200) {
                // The value is an object with a single entry, whose key is a fixed WebDriver
                // identifier. Taking the first entry's value gives the element id without naming
                // that key.
                std::string id = json::parse(r->body)["value"].begin().value();
                return Call("GET", Session("/element/" + id + "/text"))["value"].get<std::string>();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return std::nullopt;
    }
    std::string Text(const std::string& css) {
        return Call("GET", Session("/element/" + Find(css) + "/text"))["value"].get<std::string>();
    }

private:
    std::string Session(const std::string& path) const { return "/session/" + session_ + path; }
    std::string Find(const std::string& css) {
        return Call("POST", Session("/element"), {{"using", "css selector"}, {"value", css}})["value"].begin().value();
    }
    // Any method but GET is sent as POST, and GET ignores the body. No answer, a status other than
    // 200 and a reply that is not JSON all throw something derived from std::exception, which the
    // constructor's catch relies on.
    json Call(const std::string& method, const std::string& path, const json& body = nullptr) {
        auto r = method == "GET" ? http_.Get(path) : http_.Post(path, body.dump(), "application/json");
        if (!r) throw std::runtime_error("chromedriver did not answer " + path);
        json reply = json::parse(r->body);
        if (r->status != 200) throw std::runtime_error(path + ": " + r->body);
        return reply;
    }
    int port_;
    pid_t pid_ = -1;
    httplib::Client http_;
    std::string session_;
};

TEST(PasskeyBrowser, AddAPasskeyThenApproveThePairingWithIt) {
    if (!fs::exists("/usr/bin/chromium") || !fs::exists("/usr/bin/chromedriver"))
        GTEST_SKIP() << "chromium and chromedriver are not installed";
    test::TempDir dir;
    // The port is chosen beforehand because public_url in the configuration must already contain
    // it.
    const int port = FreePort();
    // WebAuthn needs a host name for the relying party: localhost, not 127.0.0.1.
    const std::string base = "http://localhost:" + std::to_string(port);
    test::WriteText(dir / "server.toml", "data = \"" + (dir / "data").string() + "\"\nlisten = \"127.0.0.1:" +
                                             std::to_string(port) + "\"\npublic_url = \"" + base +
                                             "\"\n[pairing]\ninterval = 1\n[passwords]\nmemory_mb = 8\nops = 1\n");
    const std::string password = "passkey test password";
    ASSERT_EQ(test::RunProgram(POTHIVAN_SERVER,
                               {"--config", (dir / "server.toml").string(), "user", "add", "erin", "erin@example.org"},
                               password + "\n")
                  .status,
              0);
    test::ServerProcess server(POTHIVAN_SERVER, {"--config", (dir / "server.toml").string()}, dir / "server.log");
    ASSERT_EQ(server.BaseUrl(), base);
    // The pointer lets the browser be built inside the try block and live until the test ends.
    // Declared after the server, it is destroyed first.
    std::unique_ptr<Browser> started;
    try {
        started = std::make_unique<Browser>();
    } catch (const BrowserUnavailable& e) {
        GTEST_SKIP() << "chromium could not start a browser session on this machine: " << e.what();
    }
    Browser& browser = *started;

    // A wrong password adds nothing.
    browser.Open(base + "/account/security/");
    browser.Type("#username", "erin");
    browser.Type("#password", "not the password");
    browser.Click("#add-passkey");
    auto refused = browser.WaitFor("#message", 20);
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("Unable to log in"), std::string::npos) << *refused;

    browser.Open(base + "/account/security/");
    browser.Type("#username", "erin");
    browser.Type("#password", password);
    browser.Click("#add-passkey");
    auto added = browser.WaitFor("#added");
    ASSERT_TRUE(added) << browser.WaitFor("#message", 1).value_or("(no message)");

    auto store = std::make_shared<TokenStore>(dir / "account.cfg");
    auto client = std::make_shared<AccountClient>(base, store);
    std::optional<std::string> done, failed, approvedText;
    // The last argument runs each function at once on the calling thread, so no event loop is
    // needed and the captured results can be read as soon as Run returns.
    auto pairing = PairingSession::Create(
        client, store,
        [&](const std::string& code, const std::string& url) {
            browser.Open(url);
            EXPECT_EQ(browser.Text("#code").empty(), true);  // an input: its text is its value attribute's
            browser.Click("#passkey");
            approvedText = browser.WaitFor("#approved");
            (void)code;
        },
        [&](const std::string& username) { done = username; },
        [&](const std::string& reason, const std::optional<AccountError>& error) {
            failed = reason + (error ? std::string(" ") + error->what() : "");
        },
        [](std::function<void()> f) { f(); });
    pairing->Run();
    ASSERT_TRUE(approvedText) << browser.WaitFor("#message", 1).value_or("(no message)");
    ASSERT_FALSE(failed) << *failed;
    // An empty optional never equals a string, so this also proves that the success callback ran.
    EXPECT_EQ(done, "erin");
    EXPECT_TRUE(client->ListBackups().empty());
    // The token is copied before sign-out and put back afterwards, so the call below fails because
    // the service refuses the token, not because the store is empty.
    std::string token = store->Member("token");
    client->Logout();
    store->Set(token, "erin");
    EXPECT_THROW(client->ListBackups(), AccountError);
    EXPECT_EQ(server.Log().find(token), std::string::npos);
}

}  // namespace
}  // namespace pv::account
