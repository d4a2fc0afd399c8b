/*
 * Runs one pairing attempt as a blocking sequence on a worker: begin, show the code, then poll
 * until a final answer or the deadline. Results go through Deliver, which hands them to the
 * dispatcher of the current run and tests the cancellation flag both before posting and when the
 * call executes. That flag is the state shared between threads; it also ends the wait between
 * polls. The token is written inside a delivered call, so a cancel that comes before that call
 * runs leaves the store untouched.
 */
#include "core/account/pairing.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <typeinfo>

#include "core/threads/window_jobs.h"
#include "core/threads/worker_group.h"

namespace pv::account {

WorkerGroup& Workers() {
    // Built on the first call and destroyed at program exit; initialisation of a function-local
    // static is thread-safe.
    static WorkerGroup group;
    return group;
}

namespace {
// A whole number above 0 from a reply member, else the default.
int PositiveWhole(const Json& object, const char* key, int fallback) {
    // Missing, non-numeric, fractional and out-of-range values all give the fallback. A float with
    // a whole value counts: 5.0 gives 5, 2.5 the fallback. The upper bound of 1000000 keeps the
    // conversion to int in range.
    auto it = object.find(key);
    if (it == object.end()) return fallback;
    if (it->is_number_integer()) {
        long long n = it->get<long long>();
        return n > 0 && n <= 1000000 ? int(n) : fallback;
    }
    if (it->is_number_float()) {
        double d = it->get<double>();
        return d >= 1 && d <= 1000000 && std::floor(d) == d ? int(d) : fallback;
    }
    return fallback;
}

std::string Text(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    // Non-string values come back as their JSON text, so a number 42 reads as "42"; a missing or
    // null member reads as empty.
    return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string Description(const std::exception& e) {
    std::string what = e.what();
    return what.empty() ? typeid(e).name() : what;
}
}  // namespace

std::shared_ptr<PairingSession> PairingSession::Create(std::shared_ptr<AccountClient> client,
                                                       std::shared_ptr<TokenStore> store, OnCode onCode, OnDone onDone,
                                                       OnError onError, Dispatcher dispatcher, Sleep sleep,
                                                       Clock clock) {
    // The constructor is private, so make_shared cannot reach it. Ownership by a shared_ptr is
    // required, because Start and Deliver call shared_from_this.
    return std::shared_ptr<PairingSession>(
        new PairingSession(std::move(client), std::move(store), std::move(onCode), std::move(onDone),
                           std::move(onError), std::move(dispatcher), std::move(sleep), std::move(clock)));
}

PairingSession::PairingSession(std::shared_ptr<AccountClient> client, std::shared_ptr<TokenStore> store, OnCode onCode,
                               OnDone onDone, OnError onError, Dispatcher dispatcher, Sleep sleep, Clock clock)
    : client_(std::move(client)),
      store_(std::move(store)),
      onCode_(std::move(onCode)),
      onDone_(std::move(onDone)),
      onError_(std::move(onError)),
      dispatcher_(std::move(dispatcher)),
      sleep_(std::move(sleep)),
      clock_(std::move(clock)) {
    // Without a dispatcher, callbacks run directly on the thread that calls Run.
    if (!dispatcher_) dispatcher_ = [](std::function<void()> call) { call(); };
    if (!clock_)
        clock_ = [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
}

void PairingSession::Start(WindowJobs& jobs) {
    // The attempt reports through its callbacks; the job's own outcome tells nothing more.
    jobs.Start(
        [self = shared_from_this()](JobContext& job) {
            // The captured self keeps the session alive for the whole job, even if the creator
            // drops its pointer. The posting function refers to job, so it is valid only during
            // this call.
            self->RunWith([&job](std::function<void()> call) { job.Post(std::move(call)); });
        },
        [](const JobResult<JobDone>&) {});
}

void PairingSession::Cancel() {
    {
        // The flag is atomic, yet it is set under the mutex so that the change cannot fall between
        // a waiter's test of the flag and its going to sleep, which would lose the wake-up.
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    wake_.notify_all();
}

void PairingSession::WaitCancellable(double seconds) {
    std::unique_lock lock(mutex_);
    // Returns at once if the cancel came first; the predicate also keeps spurious wake-ups from
    // shortening the pause.
    wake_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return cancelled_.load(); });
}

void PairingSession::Run() { RunWith(dispatcher_); }

void PairingSession::RunWith(const Dispatcher& dispatch) {
    // Points at the caller's dispatcher, which outlives this call; it is cleared at the end so
    // that no dangling pointer remains.
    dispatch_ = &dispatch;
    try {
        // Handshake handles the expected service errors itself. What still escapes is reported as
        // FAILED with status -1 instead of leaving the worker.
        Handshake();
    } catch (const std::exception& e) {
        DeliverError(FAILED, AccountError(-1, Description(e)));
    } catch (...) {
        DeliverError(FAILED, AccountError(-1, "unknown failure"));
    }
    dispatch_ = nullptr;
}

void PairingSession::Deliver(std::function<void()> call) {
    if (cancelled_) return;
    (*dispatch_)([self = shared_from_this(), call = std::move(call)] {
        if (!self->cancelled_) call();
    });
}

void PairingSession::DeliverError(const std::string& reason, std::optional<AccountError> error) {
    Deliver([this, reason, error = std::move(error)] {
        if (onError_) onError_(reason, error);
    });
}

void PairingSession::Handshake() {
    Json begin;
    try {
        begin = client_->DesktopBegin();
    } catch (const AccountError& e) {
        DeliverError(FAILED, e);
        return;
    } catch (const ConnectionError& e) {
        DeliverError(FAILED, AccountError(0, Description(e)));
        return;
    }
    int interval = PositiveWhole(begin, "interval", DEFAULT_INTERVAL);
    // The lifetime counts from the arrival of the reply, on the session's own clock.
    double deadline = clock_() + PositiveWhole(begin, "expires_in", DEFAULT_EXPIRES_IN);
    std::string deviceCode = Text(begin, "device_code");
    std::string userCode = Text(begin, "user_code");
    std::string url = Text(begin, "verification_url");
    // Posted before polling begins, since the user needs the code while Poll blocks this thread.
    Deliver([this, userCode, url] {
        if (onCode_) onCode_(userCode, url);
    });
    Poll(deviceCode, interval, deadline);
}

void PairingSession::Poll(const std::string& deviceCode, int interval, double deadline) {
    double wait = interval;
    int failures = 0;
    std::optional<AccountError> lastError;
    while (true) {
        // The pause is cut at the deadline: with a wait of 5 and 3 seconds left it is 3, and the
        // attempt then expires without another request.
        double pause = std::max(0.0, std::min(wait, deadline - clock_()));
        if (sleep_)
            sleep_(pause);
        else
            WaitCancellable(pause);
        if (cancelled_) return;
        if (clock_() >= deadline) {
            DeliverError(EXPIRED, std::nullopt);
            return;
        }
        Json reply;
        bool replied = false;
        try {
            reply = client_->DesktopPoll(deviceCode);
            // RateLimited derives from AccountError, so its handler must come first. A 429 leaves
            // the failure count alone and waits the longer of interval and Retry-After, up to
            // MAX_WAIT: with an interval of 5, 30 gives 30 and 120 gives 60.
            replied = true;
        } catch (const RateLimited& e) {
            wait = std::min(std::max(interval, e.retryAfter.value_or(0)), MAX_WAIT);
            continue;
        } catch (const AccountError& e) {
            // A 400 is taken as the end of the pairing and is not retried; other statuses count as
            // failures that may pass.
            if (e.Status() == 400) {
                DeliverError(EXPIRED, std::nullopt);
                return;
            }
            ++failures;
            lastError = e;
        } catch (const ConnectionError& e) {
            ++failures;
            lastError = AccountError(0, Description(e));
        }
        if (replied) {
            auto statusIt = reply.find("status");
            std::string status = statusIt != reply.end() && statusIt->is_string() ? statusIt->get<std::string>() : "";
            if (status == "pending") {
                wait = interval;
                // Only failures without a pending reply between them add up to the limit.
                failures = 0;
                continue;
            }
            if (status == "denied") {
                DeliverError(DENIED, std::nullopt);
                return;
            }
            std::string key = Text(reply, "key");
            std::string username = Text(reply, "username");
            // An approval that lacks the key or the user name falls through to the
            // unexpected-response error.
            if (status == "approved" && !key.empty() && !username.empty()) {
                Approve(key, username);
                return;
            }
            // Distinguishes the cases in the message: None for a missing status, quotes around a
            // string, plain JSON for other types.
            std::string shown = statusIt == reply.end() ? "None"
                                : statusIt->is_string() ? "'" + status + "'"
                                                        : statusIt->dump();
            DeliverError(FAILED, AccountError(200, "unexpected pairing response: status=" + shown));
            return;
        }
        if (failures >= MAX_FAILURES) {
            DeliverError(FAILED, lastError);
            return;
        }
        // Doubles with each failure: an interval of 5 waits 10 seconds after the first and 20
        // after the second; the third ends the attempt above.
        wait = std::min(double(interval) * std::pow(2.0, failures), double(MAX_WAIT));
    }
}

void PairingSession::Approve(const std::string& key, const std::string& username) {
    // Storing happens inside the delivered call, on the dispatcher's thread. The store is emptied
    // before the new pair is set, and onDone_ runs only once both steps succeed; an exception from
    // either is reported as FAILED instead.
    Deliver([this, key, username] {
        try {
            store_->Clear();
            store_->Set(key, username);
        } catch (const std::exception& e) {
            if (onError_) onError_(FAILED, AccountError(-1, Description(e)));
            return;
        }
        if (onDone_) onDone_(username);
    });
}

}  // namespace pv::account
