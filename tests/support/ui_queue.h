// What the UI thread would run, for presenter tests without windows: calls posted by workers are
// queued here and run by the test, in order or deliberately out of it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace pv::test {

class UiQueue {
public:
    void Post(std::function<void()> call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
        changed_.notify_all();
    }
    // Runs queued calls until `done` holds or about `limit` has passed.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < end) {
            std::function<void()> call;
            {
                std::unique_lock lock(mutex_);
                changed_.wait_for(lock, std::chrono::milliseconds(10), [&] { return !calls_.empty(); });
                if (calls_.empty()) continue;
                call = std::move(calls_.front());
                calls_.pop_front();
            }
            call();
        }
        return done();
    }
    // Runs queued calls until no worker runs and nothing is queued. The workers are asked first:
    // a worker posts before it ends, so once none runs, an empty queue stays empty.
    void Drain() {
        RunUntil([this] {
            bool idle = !busy || !busy();
            std::lock_guard lock(mutex_);
            return idle && calls_.empty();
        });
    }
    std::deque<std::function<void()>> Take() {
        std::lock_guard lock(mutex_);
        return std::exchange(calls_, {});
    }
    std::size_t Size() {
        std::lock_guard lock(mutex_);
        return calls_.size();
    }
    // Moves the first `count` queued calls behind the others, as if they had been posted last.
    void MoveFirstToBack(std::size_t count) {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < count && !calls_.empty(); ++i) {
            calls_.push_back(std::move(calls_.front()));
            calls_.pop_front();
        }
    }

    std::function<bool()> busy;  // whether a worker still runs; none when unset

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> calls_;
};

}  // namespace pv::test
