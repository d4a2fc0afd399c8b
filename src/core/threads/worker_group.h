// Owned workers. A WorkerGroup starts threads, counts them, cancels their requests and joins
// them: nothing outlives the group that started it. A Request is the token of one piece of work
// (a search, a result page): the worker checks it to stop early, and its results are used only
// while the request is still the current one of its owner.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace pv {

// The token of one request. Cancelled by its owner when a newer request replaces it or the owner
// goes; read from any thread.
class Request {
public:
    void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    // The flag itself, for code that polls it (an SQLite progress handler).
    const std::atomic<bool>& Flag() const { return cancelled_; }

private:
    std::atomic<bool> cancelled_{false};
};

// The current request of one kind of work (searches of a model, pages of a model): Next cancels
// the previous request and makes a new one. Used on one thread (the UI thread).
class RequestSlot {
public:
    ~RequestSlot() { Cancel(); }
    std::shared_ptr<Request> Next() {
        Cancel();
        current_ = std::make_shared<Request>();
        return current_;
    }
    void Cancel() {
        if (current_) current_->Cancel();
    }
    // Cancels the previous request and makes `request` (a job's token) the current one.
    void Hold(std::shared_ptr<Request> request) {
        Cancel();
        current_ = std::move(request);
    }
    // Whether `request` is the current, uncancelled request.
    bool IsCurrent(const std::shared_ptr<Request>& request) const {
        return request && request == current_ && !request->Cancelled();
    }
    const std::shared_ptr<Request>& Current() const { return current_; }

private:
    std::shared_ptr<Request> current_;
};

class WorkerGroup {
public:
    WorkerGroup() = default;
    WorkerGroup(const WorkerGroup&) = delete;
    WorkerGroup& operator=(const WorkerGroup&) = delete;
    // Joins every worker (cancel their requests first so that they end soon).
    ~WorkerGroup();

    // Runs `job` on a new thread; an error that escapes it is reported (RunGuarded), and the
    // group goes on.
    void Start(std::function<void()> job);
    // Waits until every worker started so far has ended.
    void Join();
    // Waits at most `timeout` for every worker to end; returns whether they all did.
    bool WaitIdle(std::chrono::milliseconds timeout);
    // Workers started and not yet ended.
    int Running() const;

    // Workers of every group, started and not yet ended (tests check that none outlives its
    // owner).
    static int LiveWorkers();

private:
    struct Worker {
        std::thread thread;
        bool done = false;
    };
    // Joins the threads of ended workers; called with the lock held.
    void Reap(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    std::condition_variable ended_;
    std::list<Worker> workers_;
    int running_ = 0;
};

}  // namespace pv
