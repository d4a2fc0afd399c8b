// Passkey pairing against the stand-in service, with an injected clock and sleep: a test of ten
// minutes of pairing runs in milliseconds, and the spacing of the polls is measured on that clock.
#include <gtest/gtest.h>

#include <deque>

#include "account_server.h"
#include "core/account/pairing.h"
#include "core/threads/ui_post.h"
#include "core/threads/window_jobs.h"
#include "core/threads/worker_group.h"
#include "test_support.h"

namespace pv::account {
namespace {

using test::AccountReply;
using test::AccountServer;

// Runs PairingSession through whole attempts on a clock that moves only when the session sleeps. A
// server hook stamps each poll with now_, so PollTimes shows the spacing the session chose. The
// session's callbacks append short texts to events_, through a dispatcher that runs them at once
// or holds them in queued_. A test queues the server's replies, runs an attempt, then compares
// events, poll times and the token store. Two tests start the session as a window job on the
// worker group instead of calling Run themselves, and one of these uses real time.
class Pairing : public testing::Test {
protected:
    void SetUp() override {
        store_ = std::make_shared<TokenStore>(dir_ / "account.cfg");
        client_ = std::make_shared<AccountClient>(server_.BaseUrl(), store_);
        // The hook runs while the session's own thread waits for the reply, so now_ and polls_ are
        // touched under the mutex.
        server_.OnRequest([this](const std::string& path) {
            if (path == "/api/passkeys/desktop/poll/") {
                std::lock_guard lock(mutex_);
                polls_.push_back(now_);
            }
        });
    }
    // The hook uses mutex_, now_ and polls_, which are declared after server_ and so destroyed
    // before it. Unhooking first keeps a late request from reaching dead members.
    void TearDown() override { server_.OnRequest({}); }

    std::shared_ptr<PairingSession> Make(bool queue = false) {
        // With queue false the callbacks run inside Run, so events_ is complete when Run returns.
        // With queue true they wait in queued_ until the test calls them, as they would for a busy
        // UI thread.
        auto dispatcher = [this, queue](std::function<void()> call) {
            if (queue)
                queued_.push_back(std::move(call));
            else
                call();
        };
        return PairingSession::Create(
            client_, store_,
            [this](const std::string& code, const std::string& url) {
                events_.push_back("code " + code);
                verificationUrl_ = url;
                // The origin for the expected poll times. The clock starts at 1000 and nothing
                // sleeps before the code is shown, so a first poll after five seconds falls at
                // 1005.
                codeAt_ = now_;
            },
            [this](const std::string& username) { events_.push_back("done " + username); },
            [this](const std::string& reason, const std::optional<AccountError>& e) {
                // An outcome without an AccountError gives just "error expired" or "error denied";
                // one with it adds the status and message, as in "error failed 429: Request was
                // throttled."
                events_.push_back("error " + reason + (e ? " " + std::string(e->what()) : ""));
            },
            dispatcher, [this](double seconds) { Advance(seconds); },
            [this] {
                std::lock_guard lock(mutex_);
                return now_;
            });
    }
    // Stands in for the session's sleep: it returns at once, but the clock moves on by the full
    // time asked for, which is also kept so that a shortened sleep can be seen.
    void Advance(double seconds) {
        std::lock_guard lock(mutex_);
        sleeps_.push_back(seconds);
        now_ += seconds;
    }
    std::vector<double> PollTimes() {
        std::lock_guard lock(mutex_);
        return polls_;
    }
    std::string Last() const { return events_.empty() ? "" : events_.back(); }

    test::TempDir dir_;
    AccountServer server_;
    std::shared_ptr<TokenStore> store_;
    std::shared_ptr<AccountClient> client_;
    std::mutex mutex_;
    double now_ = 1000;
    double codeAt_ = -1;
    std::vector<double> sleeps_;
    std::vector<double> polls_;
    std::vector<std::string> events_;
    std::deque<std::function<void()>> queued_;
    std::string verificationUrl_;
};

TEST_F(Pairing, ApprovalStoresTheTokenAfterPollsOneIntervalApart) {
    server_.QueuePolls({AccountServer::Pending(), AccountServer::Pending(), AccountServer::Approved("tok-pk", "monk")});
    store_->SetLastUpload("2026-01-01T00:00:00");
    Make()->Run();
    EXPECT_EQ(events_, (std::vector<std::string>{std::string("code ") + AccountServer::USER_CODE, "done monk"}));
    EXPECT_EQ(verificationUrl_, server_.BaseUrl() + "/device/?code=" + AccountServer::USER_CODE);
    // The session waits one interval before the first poll too, so three replies take 15 seconds
    // and not 10.
    EXPECT_EQ(PollTimes(), (std::vector<double>{codeAt_ + 5, codeAt_ + 10, codeAt_ + 15}));
    EXPECT_EQ(store_->Member("token"), "tok-pk");
    EXPECT_EQ(store_->Member("username"), "monk");
    EXPECT_EQ(store_->Member("last_upload"), "");  // a new sign-in empties the store
    EXPECT_NE(server_.Transcript().find(std::string(R"({"device_code":")") + AccountServer::DEVICE_CODE),
              std::string::npos);
}

TEST_F(Pairing, UnusableIntervalAndLifetimeFallBackToDefaults) {
    // Zero, text, a negative number and a fraction are all unusable. The body names no lifetime
    // either, so both defaults apply: polls 5 seconds apart and an end after 600.
    for (const char* extra : {R"("interval": 0)", R"("interval": "soon")", R"("interval": -3)", R"("interval": 2.5)"}) {
        server_.SetBeginBody(std::string(R"({"device_code": ")") + AccountServer::DEVICE_CODE +
                             R"(", "user_code": "C", "verification_url": ")" + server_.BaseUrl() + R"(/d/", )" + extra +
                             "}");
        // Starting from 0 lets the times below be written as plain seconds since the code was
        // shown.
        now_ = 0;
        {
            std::lock_guard lock(mutex_);
            polls_.clear();
        }
        events_.clear();
        Make()->Run();
        auto times = PollTimes();
        // 600 / 5 makes 120 sleeps, but the last one ends on the deadline itself and is not
        // followed by a poll, which leaves 119.
        ASSERT_EQ(times.size(), 119u) << extra;  // every 5 s until 600 s: 5 .. 595
        EXPECT_EQ(times.front(), 5);
        EXPECT_EQ(times.back(), 595);
        EXPECT_EQ(now_, 600);
        EXPECT_EQ(Last(), "error expired");
    }
}

TEST_F(Pairing, BeginFailuresEndTheAttemptWithoutACode) {
    std::string base = server_.BaseUrl();
    // An address outside the service's own must not be shown to the user. The single event proves
    // that the code callback did not run; the status is 200 because the reply as such succeeded.
    server_.SetBeginBody(
        R"({"device_code": "d", "user_code": "C", "verification_url": "https://elsewhere.example/d/"})");
    Make()->Run();
    EXPECT_EQ(events_, (std::vector<std::string>{"error failed 200: unexpected verification_url"}));

    events_.clear();
    server_.SetBeginBody(R"({"device_code": "d", "verification_url": ")" + base + R"(/d/"})");
    Make()->Run();
    EXPECT_EQ(events_, (std::vector<std::string>{"error failed 200: pairing response missing user_code"}));

    events_.clear();
    // A rate limit on the begin request ends the attempt, whereas one on a poll only changes the
    // wait.
    server_.Fail("/api/passkeys/desktop/begin/", AccountReply::TooMany("30"));
    Make()->Run();
    EXPECT_EQ(events_, (std::vector<std::string>{"error failed 429: Request was throttled."}));

    events_.clear();
    // Make passes client_ as it is at the call, so the next session gets the unreachable client.
    // With no HTTP reply the status is 0, and only the start of the message is compared, since the
    // rest may vary.
    client_ = std::make_shared<AccountClient>("http://127.0.0.1:1", store_);
    Make()->Run();
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_TRUE(events_[0].starts_with("error failed 0: ")) << events_[0];
    // Holds for all four attempts above, as the count was not reset between them.
    EXPECT_EQ(server_.Hits("/api/passkeys/desktop/poll/"), 0);
    EXPECT_FALSE(store_->IsLoggedIn());
}

TEST_F(Pairing, FailedPollsBackOffAndThreeInARowEndIt) {
    auto error = AccountReply::ServerErrorPage();
    server_.QueuePolls({error, error, error});
    Make()->Run();
    // Each failure doubles the wait: 5 to the first poll, then 10 to reach 15, then 20 to reach
    // 35, where the third failure ends the attempt.
    EXPECT_EQ(PollTimes(), (std::vector<double>{codeAt_ + 5, codeAt_ + 15, codeAt_ + 35}));
    EXPECT_EQ(Last(), "error failed 500: " + error.body);

    // Two failures, a pending reply, one more failure: the attempt goes on.
    events_.clear();
    {
        std::lock_guard lock(mutex_);
        // The clock runs on from the first attempt and polls_ would keep its times; codeAt_ is set
        // anew when the next code is shown.
        polls_.clear();
    }
    server_.QueuePolls({error, AccountReply::Dropped(), AccountServer::Pending(), AccountReply::Json(502, ""),
                        AccountServer::Approved("t", "monk")});
    Make()->Run();
    // The dropped connection at 15 counts as a failure like the error page at 5. The pending reply
    // at 35 resets both count and wait, so the next poll is at 40, and the 502 there is a first
    // failure again, with a wait of 10.
    EXPECT_EQ(PollTimes(), (std::vector<double>{codeAt_ + 5, codeAt_ + 15, codeAt_ + 35, codeAt_ + 40, codeAt_ + 50}));
    EXPECT_EQ(Last(), "done monk");
}

TEST_F(Pairing, LongIntervalsAreCappedAtOneMinute) {
    server_.SetBeginBody(server_.DefaultBeginBody(20));
    auto error = AccountReply::Json(503, R"({"detail": "busy"})");
    server_.QueuePolls({error, error, error});
    Make()->Run();
    // The interval is 20, so the first failure gives a wait of 40. The second would give 80 but is
    // held to 60, which puts the third poll at 120.
    EXPECT_EQ(PollTimes(), (std::vector<double>{codeAt_ + 20, codeAt_ + 60, codeAt_ + 120}));
    EXPECT_EQ(Last(), "error failed 503: busy");
}

TEST_F(Pairing, RateLimitsSetTheSpacingWithoutCountingAsFailures) {
    auto error = AccountReply::ServerErrorPage();
    // A rate limit neither adds to the failure count nor clears it: the second server error still
    // gets the longer wait of 20, and the third ends the attempt although two limited replies came
    // before it.
    server_.QueuePolls({error, AccountReply::TooMany("120"), error, AccountReply::TooMany(std::nullopt),
                        AccountReply::TooMany("7"), error});
    Make()->Run();
    // 5: failure (wait 10); 15: limited, Retry-After 120 -> 60; 75: second failure (wait 20);
    // 95: limited without header -> 5; 100: limited 7 -> 7; 107: third failure ends it.
    EXPECT_EQ(PollTimes(), (std::vector<double>{codeAt_ + 5, codeAt_ + 15, codeAt_ + 75, codeAt_ + 95, codeAt_ + 100,
                                                codeAt_ + 107}));
    EXPECT_TRUE(Last().starts_with("error failed 500")) << Last();
}

TEST_F(Pairing, OutcomesOfAPoll) {
    // An empty last marks a reply that is not final, so that polling must go on.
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
        events_.clear();
        {
            std::lock_guard lock(mutex_);
            polls_.clear();
        }
        // The second reply ends the one case that polls again. In the others it stays unread, so
        // the loop counts on QueuePolls replacing what is left over; otherwise that Denied would
        // answer the next case's first poll.
        server_.QueuePolls({c.reply, AccountServer::Denied()});
        Make()->Run();
        if (c.last.empty()) {
            EXPECT_EQ(PollTimes().size(), 2u);
            EXPECT_EQ(Last(), "error denied");
        } else {
            EXPECT_EQ(PollTimes().size(), 1u) << c.last;  // nothing after the final reply
            EXPECT_EQ(Last(), c.last);
        }
        // An approval that lacks its key or its user name must not sign in halfway.
        EXPECT_FALSE(store_->IsLoggedIn());
    }
}

TEST_F(Pairing, DeadlineDuringASleepExpiresWithoutALastPoll) {
    server_.SetBeginBody(server_.DefaultBeginBody(5, 12));
    Make()->Run();
    EXPECT_EQ(PollTimes(), (std::vector<double>{codeAt_ + 5, codeAt_ + 10}));
    // Of the 12 seconds, 10 are used after the second poll, so the third sleep is cut from 5 to
    // the remaining 2 and no poll follows it.
    EXPECT_EQ(sleeps_.back(), 2);
    EXPECT_EQ(Last(), "error expired");
}

TEST_F(Pairing, CancelWhileTheApprovalIsQueuedStoresNothing) {
    server_.QueuePolls({AccountServer::Approved("tok-late", "monk")});
    auto session = Make(true);
    session->Run();
    // Run has finished, yet the token must still be unstored: storing it belongs to the queued
    // approval call.
    ASSERT_EQ(queued_.size(), 2u);  // the code and the approval, not yet run on the UI thread
    queued_.front()();
    queued_.pop_front();
    EXPECT_EQ(events_.size(), 1u);
    session->Cancel();
    // The approval call still runs after Cancel, so it has to notice the cancellation itself and
    // then neither report nor store.
    queued_.front()();
    EXPECT_EQ(events_.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(store_->Path()));
}

TEST_F(Pairing, AsAWindowsJobItReachesTheWindowOnlyWhileItLives) {
    // The attempt runs as the dialog's job; its callbacks wait in the UI thread's queue. Run
    // while the dialog lives they sign in; once the dialog has gone none runs, and the
    // approval's token is not stored.
    for (bool gone : {false, true}) {
        events_.clear();
        // The first round signs in; its token would make the IsLoggedIn check of the second round
        // fail.
        store_->Clear();
        server_.QueuePolls({AccountServer::Approved("tok-job", "monk")});
        std::mutex m;
        std::deque<std::function<void()>> ui;
        SetUiPoster([&](std::function<void()> call) {
            std::lock_guard lock(m);
            ui.push_back(std::move(call));
        });
        // The poster refers to m and ui. Declared after them, this guard removes it before they
        // go, also when an ASSERT leaves the test early.
        struct Unposter {
            ~Unposter() { SetUiPoster({}); }
        } unposter;
        auto jobs = std::make_unique<WindowJobs>(Workers());
        // The only pointer to the session held here ends with this statement, so the started job
        // must keep the session alive.
        Make()->Start(*jobs);
        ASSERT_TRUE(Workers().WaitIdle(std::chrono::seconds(10))) << gone;
        ASSERT_GE(ui.size(), 2u) << gone;  // the code and the approval at least
        // The work is done and its calls are already queued when the dialog goes. Each call must
        // therefore find out when it runs that its window is gone.
        if (gone) jobs.reset();
        for (auto& call : ui) call();
        if (gone) {
            EXPECT_TRUE(events_.empty());
            EXPECT_FALSE(store_->IsLoggedIn());
        } else {
            EXPECT_EQ(events_,
                      (std::vector<std::string>{std::string("code ") + AccountServer::USER_CODE, "done monk"}));
            EXPECT_EQ(store_->Member("token"), "tok-job");
        }
    }
}

TEST_F(Pairing, CancelWakesTheWorkerAndEndsTheAttempt) {
    // The default sleep and clock: the worker waits five real seconds between polls unless woken.
    std::mutex m;
    std::condition_variable shown;
    bool gotCode = false;
    std::vector<std::string> seen;
    // Without the last two arguments the session uses its own sleep and clock. The dispatcher
    // calls straight through, so the callbacks run on the worker thread and share their data with
    // the test under m.
    auto session = PairingSession::Create(
        client_, store_,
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
    // A poll made in spite of the cancellation would be approved and leave a user name in seen and
    // a token in the store.
    server_.QueuePolls({AccountServer::Approved("t", "monk")});
    WindowJobs jobs(Workers());
    session->Start(jobs);
    {
        std::unique_lock lock(m);
        // Cancel should meet an attempt that has got past its begin request. The flag covers a
        // notification that comes before this wait starts.
        ASSERT_TRUE(shown.wait_for(lock, std::chrono::seconds(10), [&] { return gotCode; }));
    }
    session->Cancel();
    // Two seconds is less than the five between polls, so a worker that slept on to the end would
    // miss this limit.
    EXPECT_TRUE(Workers().WaitIdle(std::chrono::seconds(2)));
    EXPECT_EQ(server_.Hits("/api/passkeys/desktop/poll/"), 0);
    std::lock_guard lock(m);
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(store_->IsLoggedIn());
}

TEST_F(Pairing, TheDeviceCodeIsNeverShown) {
    // Every text that reaches a callback, across failures of each kind.
    server_.QueuePolls({AccountReply::ServerErrorPage(), AccountReply::Dropped(), AccountReply::NotJson()});
    Make()->Run();
    server_.QueuePolls({AccountReply::Json(200, R"({"status": 1})")});
    Make()->Run();
    for (auto& e : events_) EXPECT_EQ(e.find(AccountServer::DEVICE_CODE), std::string::npos) << e;
}

}  // namespace
}  // namespace pv::account
