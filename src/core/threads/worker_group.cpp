#include "core/threads/worker_group.h"

#include <vector>

#include "core/errors/uncaught.h"

namespace pv {

namespace {
std::atomic<int> g_liveWorkers{0};
}  // namespace

WorkerGroup::~WorkerGroup() { Join(); }

void WorkerGroup::Start(std::function<void()> job) {
    std::unique_lock lock(mutex_);
    Reap(lock);
    auto& worker = workers_.emplace_back();
    ++running_;
    g_liveWorkers.fetch_add(1);
    Worker* self = &worker;
    // The thread is started under the lock, so it cannot mark itself done before it is stored.
    worker.thread = std::thread([this, self, job = std::move(job)] {
        RunGuarded(job);
        std::lock_guard done(mutex_);
        self->done = true;
        --running_;
        g_liveWorkers.fetch_sub(1);
        ended_.notify_all();
    });
}

void WorkerGroup::Reap(std::unique_lock<std::mutex>& lock) {
    std::vector<std::thread> ended;
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->done) {
            ended.push_back(std::move(it->thread));
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
    // An ended worker only has its last unlock to do: joining it is quick.
    lock.unlock();
    for (auto& thread : ended) thread.join();
    lock.lock();
}

void WorkerGroup::Join() {
    std::list<Worker> all;
    {
        std::unique_lock lock(mutex_);
        ended_.wait(lock, [this] { return running_ == 0; });
        all.swap(workers_);
    }
    for (auto& worker : all)
        if (worker.thread.joinable()) worker.thread.join();
}

bool WorkerGroup::WaitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return ended_.wait_for(lock, timeout, [this] { return running_ == 0; });
}

int WorkerGroup::Running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

int WorkerGroup::LiveWorkers() { return g_liveWorkers.load(); }

}  // namespace pv
