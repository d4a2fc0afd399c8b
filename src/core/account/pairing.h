// Passkey sign-in by pairing: the service begins a pairing, the user approves it in the browser
// on the service's own site, and a job polls until the approval, a denial, the expiry or a
// cancel. Every callback goes to the UI thread (through the job's posts, or the creator's
// dispatcher when run directly) and is dropped once the attempt is cancelled; the token is
// stored only there.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/account/client.h"

namespace pv {
class WindowJobs;
class WorkerGroup;
}  // namespace pv

namespace pv::account {

inline constexpr const char* DENIED = "denied";
inline constexpr const char* EXPIRED = "expired";
inline constexpr const char* FAILED = "failed";
inline constexpr int DEFAULT_INTERVAL = 5;
inline constexpr int DEFAULT_EXPIRES_IN = 600;
inline constexpr int MAX_FAILURES = 3;
inline constexpr int MAX_WAIT = 60;

// The owned workers of the account code (pairings and the account dialog's operations); joined
// when the program ends.
WorkerGroup& Workers();

class PairingSession : public std::enable_shared_from_this<PairingSession> {
public:
    using Dispatcher = std::function<void(std::function<void()>)>;
    // Waits the given seconds; the default waits on the cancellation flag, so a cancel wakes it.
    using Sleep = std::function<void(double seconds)>;
    // Seconds on a monotonic clock.
    using Clock = std::function<double()>;
    using OnCode = std::function<void(const std::string& userCode, const std::string& verificationUrl)>;
    using OnDone = std::function<void(const std::string& username)>;
    // reason DENIED, EXPIRED or FAILED; the error comes with FAILED only.
    using OnError = std::function<void(const std::string& reason, const std::optional<AccountError>& error)>;

    static std::shared_ptr<PairingSession> Create(std::shared_ptr<AccountClient> client,
                                                  std::shared_ptr<TokenStore> store, OnCode onCode, OnDone onDone,
                                                  OnError onError, Dispatcher dispatcher, Sleep sleep = {},
                                                  Clock clock = {});

    // The whole attempt as a job of `jobs` (a window's, made on Workers()); returns at once. The
    // callbacks reach the UI thread through the job's posts instead of the dispatcher: none
    // reaches a window that has gone.
    void Start(WindowJobs& jobs);
    // The whole attempt on the calling thread, the callbacks through the dispatcher.
    void Run();
    // From any thread: no callback runs from now on (also none already dispatched) and no token
    // is stored. The service is not told.
    void Cancel();
    bool Cancelled() const { return cancelled_.load(); }

private:
    PairingSession(std::shared_ptr<AccountClient> client, std::shared_ptr<TokenStore> store, OnCode onCode,
                   OnDone onDone, OnError onError, Dispatcher dispatcher, Sleep sleep, Clock clock);
    // The attempt on the calling thread, the callbacks through `dispatch`.
    void RunWith(const Dispatcher& dispatch);
    void Handshake();
    void Poll(const std::string& deviceCode, int interval, double deadline);
    void Approve(const std::string& key, const std::string& username);
    // Hands `call` to the dispatcher, wrapped so that it does nothing once cancelled.
    void Deliver(std::function<void()> call);
    void DeliverError(const std::string& reason, std::optional<AccountError> error);
    void WaitCancellable(double seconds);

    std::shared_ptr<AccountClient> client_;
    std::shared_ptr<TokenStore> store_;
    OnCode onCode_;
    OnDone onDone_;
    OnError onError_;
    Dispatcher dispatcher_;
    const Dispatcher* dispatch_ = nullptr;  // of the attempt that runs; used on its thread alone
    Sleep sleep_;
    Clock clock_;
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
};

}  // namespace pv::account
