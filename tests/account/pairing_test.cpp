// Passkey pairing against the stand-in service, with an injected clock and sleep: a test of ten
// minutes of pairing runs in milliseconds, and the spacing of the polls is measured on that clock.
#include <gtest/gtest.h>

#include <deque>

#include "account_server.h"
#include "core/account/pairing.h"
#include "core/threads/worker_group.h"
#include "test_support.h"

namespace pv::account {
namespace {

using test::AccountReply;
using test::AccountServer;

// Pairing runs here on an invented clock: the injected sleep only moves `now` forward, and a hook
// on the service notes `now` at each poll. The callbacks write what they receive to `events`, so a
// test queues poll replies, calls run() on its own thread, and then compares the events and the
// poll times. `mutex` guards the clock and the lists that the hook and the sleep touch.
class Pairing : public testing::Test {
protected:
    void SetUp() override {
        store = std::make_shared<TokenStore>(dir / "account.cfg");
        client = std::make_shared<AccountClient>(server.BaseUrl(), store);
        server.OnRequest([this](const std::string& path) {
            // Other requests, such as the one that begins the pairing, are left out so that
            // `polls` holds poll times only.
            if (path == "/api/passkeys/desktop/poll/") {
                std::lock_guard lock(mutex);
                polls.push_back(now);
            }
        });
    }
    // The hook uses `mutex` and `polls`, which are declared after the service and so are destroyed
    // before it. Removing the hook first keeps a late request from touching them.
    void TearDown() override { server.OnRequest({}); }

    // With `queue` set, callbacks wait in `queued` until the test runs them, like calls posted to
    // a UI thread; otherwise they run at once. The functions capture the fixture, so the session
    // must not outlive it.
    std::shared_ptr<PairingSession> Make(bool queue = false) {
        auto dispatcher = [this, queue](std::function<void()> call) {
            if (queue)
                queued.push_back(std::move(call));
            else
                call();
        };
        return PairingSession::Create(
            client, store,
            [this](const std::string& code, const std::string& url) {
                events.push_back("code " + code);
                verificationUrl = url;
                // The moment the code is shown is the zero point for the expected poll times.
                codeAt = now;
            },
            [this](const std::string& username) { events.push_back("done " + username); },
            [this](const std::string& reason, const std::optional<AccountError>& e) {
                // The error text is added only when there is one: "error expired" stands alone,
                // while a failure reads like "error failed 503: busy".
                events.push_back("error " + reason + (e ? " " + std::string(e->what()) : ""));
            },
            dispatcher, [this](double seconds) { Advance(seconds); },
            [this] {
                std::lock_guard lock(mutex);
                return now;
            });
    }
    // No real time passes; the length of each sleep is kept so that a test can check how it was
    // cut.
    void Advance(double seconds) {
        std::lock_guard lock(mutex);
        sleeps.push_back(seconds);
        now += seconds;
    }
    std::vector<double> PollTimes() {
        std::lock_guard lock(mutex);
        return polls;
    }
    std::string Last() const { return events.empty() ? "" : events.back(); }

    test::TempDir dir;
    AccountServer server;
    std::shared_ptr<TokenStore> store;
    std::shared_ptr<AccountClient> client;
    std::mutex mutex;
    double now = 1000;
    double codeAt = -1;
    std::vector<double> sleeps;
    std::vector<double> polls;
    std::vector<std::string> events;
    std::deque<std::function<void()>> queued;
    std::string verificationUrl;
};

// The wait comes before the poll, so with an interval of 5 the first poll is at 5 seconds and not
// at 0. Queued replies are used one per poll, and the third one, the approval, ends the attempt.
TEST_F(Pairing, ApprovalStoresTheTokenAfterPollsOneIntervalApart) {
    server.QueuePolls({AccountServer::Pending(), AccountServer::Pending(), AccountServer::Approved("tok-pk", "monk")});
    store->set_last_upload("2026-01-01T00:00:00");
    Make()->run();
    EXPECT_EQ(events, (std::vector<std::string>{std::string("code ") + AccountServer::USER_CODE, "done monk"}));
    EXPECT_EQ(verificationUrl, server.BaseUrl() + "/device/?code=" + AccountServer::USER_CODE);
    EXPECT_EQ(PollTimes(), (std::vector<double>{codeAt + 5, codeAt + 10, codeAt + 15}));
    EXPECT_EQ(store->Member("token"), "tok-pk");
    EXPECT_EQ(store->Member("username"), "monk");
    EXPECT_EQ(store->Member("last_upload"), "");  // a new sign-in empties the store
    EXPECT_NE(server.Transcript().find(std::string(R"({"device_code":")") + AccountServer::DEVICE_CODE),
              std::string::npos);
}

// An interval that is zero, negative, fractional or text is replaced by 5 seconds, and a reply
// that names no lifetime gets 600. No poll replies are queued, and the attempt runs on to its
// deadline, so the service's own answer counts as still waiting.
TEST_F(Pairing, UnusableIntervalAndLifetimeFallBackToDefaults) {
    for (const char* extra : {R"("interval": 0)", R"("interval": "soon")", R"("interval": -3)", R"("interval": 2.5)"}) {
        server.SetBeginBody(std::string(R"({"device_code": ")") + AccountServer::DEVICE_CODE +
                            R"(", "user_code": "C", "verification_url": ")" + server.BaseUrl() + R"(/d/", )" + extra +
                            "}");
        // Starting from zero lets the poll times be compared as plain numbers. The poll that would
        // fall at 600 is not made, because that is the deadline.
        now = 0;
        {
            std::lock_guard lock(mutex);
            polls.clear();
        }
        events.clear();
        Make()->run();
        auto times = PollTimes();
        ASSERT_EQ(times.size(), 119u) << extra;  // every 5 s until 600 s: 5 .. 595
        EXPECT_EQ(times.front(), 5);
        EXPECT_EQ(times.back(), 595);
        EXPECT_EQ(now, 600);
        EXPECT_EQ(Last(), "error expired");
    }
}

// When the first request fails, the only event is the error: no code is shown and no poll is sent.
// A reply refused by the client's checks keeps status 200, and a service that cannot be reached is
// reported with status 0.
TEST_F(Pairing, BeginFailuresEndTheAttemptWithoutACode) {
    std::string base = server.BaseUrl();
    server.SetBeginBody(
        R"({"device_code": "d", "user_code": "C", "verification_url": "https://elsewhere.example/d/"})");
    Make()->run();
    EXPECT_EQ(events, (std::vector<std::string>{"error failed 200: unexpected verification_url"}));

    events.clear();
    server.SetBeginBody(R"({"device_code": "d", "verification_url": ")" + base + R"(/d/"})");
    Make()->run();
    EXPECT_EQ(events, (std::vector<std::string>{"error failed 200: pairing response missing user_code"}));

    events.clear();
    server.Fail("/api/passkeys/desktop/begin/", AccountReply::TooMany("30"));
    Make()->run();
    EXPECT_EQ(events, (std::vector<std::string>{"error failed 429: Request was throttled."}));

    events.clear();
    // Make reads this member, so the next session talks to an address where nothing is expected to
    // listen.
    client = std::make_shared<AccountClient>("http://127.0.0.1:1", store);
    Make()->run();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].starts_with("error failed 0: ")) << events[0];
    EXPECT_EQ(server.Hits("/api/passkeys/desktop/poll/"), 0);
    EXPECT_FALSE(store->is_logged_in());
}

// Each failure doubles the wait: 5, then 10, then 20 seconds, which puts the polls at 5, 15 and
// 35. The third failure in a row ends the attempt with that reply's error.
TEST_F(Pairing, FailedPollsBackOffAndThreeInARowEndIt) {
    auto error = AccountReply::ServerErrorPage();
    server.QueuePolls({error, error, error});
    Make()->run();
    EXPECT_EQ(PollTimes(), (std::vector<double>{codeAt + 5, codeAt + 15, codeAt + 35}));
    EXPECT_EQ(Last(), "error failed 500: " + error.body);

    // Two failures, a pending reply, one more failure: the attempt goes on.
    events.clear();
    {
        std::lock_guard lock(mutex);
        polls.clear();
    }
    // A dropped connection counts as a failure just like an error status. The pending reply at 35
    // resets both the count and the wait, so the next poll is at 40; its failure is a first one
    // again and waits 10 seconds, to 50.
    server.QueuePolls({error, AccountReply::Dropped(), AccountServer::Pending(), AccountReply::Json(502, ""),
                       AccountServer::Approved("t", "monk")});
    Make()->run();
    EXPECT_EQ(PollTimes(), (std::vector<double>{codeAt + 5, codeAt + 15, codeAt + 35, codeAt + 40, codeAt + 50}));
    EXPECT_EQ(Last(), "done monk");
}

// From an interval of 20 the waits would be 20, 40 and 80 seconds. The last is cut to 60, so the
// third poll comes at 120 instead of 140.
TEST_F(Pairing, LongIntervalsAreCappedAtOneMinute) {
    server.SetBeginBody(server.DefaultBeginBody(20));
    auto error = AccountReply::Json(503, R"({"detail": "busy"})");
    server.QueuePolls({error, error, error});
    Make()->run();
    EXPECT_EQ(PollTimes(), (std::vector<double>{codeAt + 20, codeAt + 60, codeAt + 120}));
    EXPECT_EQ(Last(), "error failed 503: busy");
}

// A rate limit neither adds to the count of failures nor resets it. The wait after a failure
// depends on that count alone, not on the wait before it, so the failure at 75 waits 20 seconds
// even though a 60-second pause came just before.
TEST_F(Pairing, RateLimitsSetTheSpacingWithoutCountingAsFailures) {
    auto error = AccountReply::ServerErrorPage();
    server.QueuePolls({error, AccountReply::TooMany("120"), error, AccountReply::TooMany(std::nullopt),
                       AccountReply::TooMany("7"), error});
    Make()->run();
    // 5: failure (wait 10); 15: limited, Retry-After 120 -> 60; 75: second failure (wait 20);
    // 95: limited without header -> 5; 100: limited 7 -> 7; 107: third failure ends it.
    EXPECT_EQ(PollTimes(),
              (std::vector<double>{codeAt + 5, codeAt + 15, codeAt + 75, codeAt + 95, codeAt + 100, codeAt + 107}));
    EXPECT_TRUE(Last().starts_with("error failed 500")) << Last();
}

// An approval counts only with both a token and a user name; without either it ends as an
// unexpected reply, as does an unknown or missing status. A 400 means that the code has expired.
// None of these outcomes may leave a token in the store.
TEST_F(Pairing, OutcomesOfAPoll) {
    struct Case {
        AccountReply reply;
        std::string last;
    } cases[] = {
        {AccountServer::Denied(), "error denied"},
        {AccountReply::BadRequest(), "error expired"},
        {AccountServer::Approved("t", ""), "error failed 200: unexpected pairing response: status='approved'"},
        {AccountReply::Json(200, R"({"status": "approved", "username": "monk"})"),
         "error failed 200: unexpected pairing response: status='approved'"},
        {AccountReply::Json(200, R"({"status": "later"})"),
         "error failed 200: unexpected pairing response: status='later'"},
        {AccountReply::Json(200, R"({"key": "t"})"), "error failed 200: unexpected pairing response: status=None"},
        {AccountReply::Json(200, R"([1])"), ""},  // not an object: a failed poll, retried
    };
    for (auto& c : cases) {
        events.clear();
        {
            std::lock_guard lock(mutex);
            polls.clear();
        }
        // The second reply ends an attempt that tries again, as after the list. In the other rows
        // it stays unused, and the following row still meets its own reply first, so queueing has
        // to replace what was left over.
        server.QueuePolls({c.reply, AccountServer::Denied()});
        Make()->run();
        if (c.last.empty()) {
            EXPECT_EQ(PollTimes().size(), 2u);
            EXPECT_EQ(Last(), "error denied");
        } else {
            EXPECT_EQ(PollTimes().size(), 1u) << c.last;  // nothing after the final reply
            EXPECT_EQ(Last(), c.last);
        }
        EXPECT_FALSE(store->is_logged_in());
    }
}

// With an interval of 5 and a lifetime of 12, polls fall at 5 and 10. Only 2 seconds remain then,
// so the sleep is cut to 2 and the attempt expires at 12 without asking again.
TEST_F(Pairing, DeadlineDuringASleepExpiresWithoutALastPoll) {
    server.SetBeginBody(server.DefaultBeginBody(5, 12));
    Make()->run();
    EXPECT_EQ(PollTimes(), (std::vector<double>{codeAt + 5, codeAt + 10}));
    EXPECT_EQ(sleeps.back(), 2);
    EXPECT_EQ(Last(), "error expired");
}

// The token is stored by the queued call and not by run(), and that call checks for a cancel when
// it runs. A user who cancels after the approval has arrived but before the UI handles it is
// therefore not signed in.
TEST_F(Pairing, CancelWhileTheApprovalIsQueuedStoresNothing) {
    server.QueuePolls({AccountServer::Approved("tok-late", "monk")});
    auto session = Make(true);
    session->run();
    ASSERT_EQ(queued.size(), 2u);  // the code and the approval, not yet run on the UI thread
    queued.front()();
    queued.pop_front();
    EXPECT_EQ(events.size(), 1u);
    session->cancel();
    queued.front()();
    EXPECT_EQ(events.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(store->Path()));
}

TEST_F(Pairing, CancelWakesTheWorkerAndEndsTheAttempt) {
    // The default sleep and clock: the worker waits five real seconds between polls unless woken.
    std::mutex m;
    // The callbacks run on the worker's thread here, so everything they touch is guarded by `m`,
    // and this condition tells the test that the code has arrived.
    std::condition_variable shown;
    bool gotCode = false;
    std::vector<std::string> seen;
    auto session = PairingSession::Create(
        client, store,
        [&](const std::string&, const std::string&) {
            std::lock_guard lock(m);
            gotCode = true;
            shown.notify_all();
        },
        [&](const std::string& user) {
            std::lock_guard lock(m);
            seen.push_back(user);
        },
        [&](const std::string& reason, const std::optional<AccountError>&) {
            std::lock_guard lock(m);
            seen.push_back(reason);
        },
        [](std::function<void()> call) { call(); });
    // The approval is ready in case a poll does happen: the sign-in would then show in `seen` and
    // in the store.
    server.QueuePolls({AccountServer::Approved("t", "monk")});
    // Unlike run(), start() returns at once and leaves the attempt to the worker group.
    session->start();
    {
        std::unique_lock lock(m);
        // The flag is tested as well as the signal, so a code that arrives before the wait begins
        // is not missed.
        ASSERT_TRUE(shown.wait_for(lock, std::chrono::seconds(10), [&] { return gotCode; }));
    }
    session->cancel();
    // The limit of 2 seconds is shorter than the 5 seconds between polls, so the worker can finish
    // in time only if cancel() wakes it.
    EXPECT_TRUE(Workers().WaitIdle(std::chrono::seconds(2)));
    EXPECT_EQ(server.Hits("/api/passkeys/desktop/poll/"), 0);
    std::lock_guard lock(m);
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(store->is_logged_in());
}

// The first attempt ends after three failures of different kinds, the second on a status that is
// not text. The events are not cleared in between, so the search covers the code, the errors and
// their messages from both.
TEST_F(Pairing, TheDeviceCodeIsNeverShown) {
    // Every text that reaches a callback, across failures of each kind.
    server.QueuePolls({AccountReply::ServerErrorPage(), AccountReply::Dropped(), AccountReply::NotJson()});
    Make()->run();
    server.QueuePolls({AccountReply::Json(200, R"({"status": 1})")});
    Make()->run();
    for (auto& e : events) EXPECT_EQ(e.find(AccountServer::DEVICE_CODE), std::string::npos) << e;
}

}  // namespace
}  // namespace pv::account
