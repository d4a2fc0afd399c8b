// Work a window waits for: its value or its typed failure reaches the UI thread, partial results
// on the same terms, and nothing reaches a window that has gone or a job that was cancelled;
// no worker outlives its owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "core/threads/ui_post.h"
#include "core/threads/window_jobs.h"
#include "ui_queue.h"

namespace pv {
namespace {

using namespace std::chrono_literals;

class WindowJobsTest : public testing::Test {
protected:
    void SetUp() override {
        SetUiPoster([this](std::function<void()> call) { queue_.Post(std::move(call)); });
    }
    void TearDown() override {
        queue_.Take();
        SetUiPoster({});
        EXPECT_EQ(WorkerGroup::LiveWorkers(), 0) << "a worker outlived its owner";
    }
    test::UiQueue queue_;
};

// A failure kind of a window's own, told apart by the error the work raised.
struct NamedFailure {
    enum class Kind { Refused, Other } kind;
    std::string message;
    static NamedFailure FromCurrentException() {
        try {
            throw;
        } catch (const std::invalid_argument& e) {
            return {Kind::Refused, e.what()};
        } catch (const std::exception& e) {
            return {Kind::Other, e.what()};
        }
    }
};

TEST_F(WindowJobsTest, ValuesFailuresAndPartialResultsReachTheUiThread) {
    WindowJobs jobs;
    std::vector<std::string> seen;
    jobs.Start(
        [](JobContext& context) {
            context.Post([] {});  // a partial result, before the value
            return 42;
        },
        [&](JobResult<int> result) { seen.push_back(result.Ok() ? std::to_string(result.Value()) : "failed"); });
    jobs.Start([](JobContext&) { throw std::runtime_error("disk full"); },
               [&](JobResult<JobDone> result) {
                   ASSERT_FALSE(result.Ok());
                   seen.push_back(result.Failure().message);
                   EXPECT_TRUE(result.Failure().error);
               });
    jobs.Start<NamedFailure>([](JobContext&) -> std::string { throw std::invalid_argument("no such user"); },
                             [&](JobResult<std::string, NamedFailure> result) {
                                 ASSERT_FALSE(result.Ok());
                                 EXPECT_EQ(result.Failure().kind, NamedFailure::Kind::Refused);
                                 seen.push_back(result.Failure().message);
                             });
    jobs.Start<NamedFailure>(
        [](JobContext&) {},
        [&](JobResult<JobDone, NamedFailure> result) { seen.push_back(result.Ok() ? "done" : "failed"); });
    // Outcomes arrive only through the UI thread's queue.
    EXPECT_TRUE(seen.empty());
    ASSERT_TRUE(queue_.RunUntil([&] { return seen.size() == 4 && jobs.Running() == 0; }));
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"42", "disk full", "done", "no such user"}));
}

TEST_F(WindowJobsTest, AWindowThatGoesMidWorkHearsNothingAndJoinsItsWorker) {
    struct Case {
        const char* name;
        bool sharedGroup;
    };
    WorkerGroup shared;  // a service's group, outliving the window
    for (const Case c : {Case{"own workers", false}, Case{"shared workers", true}}) {
        std::atomic<bool> release{false}, stopped{false};
        auto calls = std::make_shared<int>(0);
        {
            auto jobs = c.sharedGroup ? std::make_unique<WindowJobs>(shared) : std::make_unique<WindowJobs>();
            jobs->Start(
                [&, calls](JobContext& context) {
                    context.Post([calls] { ++*calls; });
                    // Own workers stop when told; a shared group's work runs on (a network call).
                    while (!release && !(context.Cancelled() && !c.sharedGroup)) std::this_thread::sleep_for(1ms);
                    stopped = context.Cancelled();
                    context.Post([calls] { ++*calls; });
                    return 1;
                },
                [calls](JobResult<int>) { ++*calls; });
            auto guarded = jobs->Guard([calls] { ++*calls; });
            queue_.Post(guarded);
            // The window goes while the work runs, with its partial result still queued.
        }
        release = true;
        shared.Join();
        EXPECT_TRUE(stopped) << c.name;
        for (auto& call : queue_.Take()) call();
        EXPECT_EQ(*calls, 0) << c.name;
        EXPECT_EQ(WorkerGroup::LiveWorkers(), 0) << c.name;
    }
}

TEST_F(WindowJobsTest, ACancelledJobIsDroppedAndTheOthersGoOn) {
    WindowJobs jobs;
    std::atomic<bool> release{false};
    std::vector<int> seen;
    auto first = jobs.Start(
        [&](JobContext& context) {
            while (!release) std::this_thread::sleep_for(1ms);
            context.Post([&] { seen.push_back(-1); });
            return 1;
        },
        [&](JobResult<int> result) { seen.push_back(result.Value()); });
    jobs.Start([](JobContext&) { return 2; }, [&](JobResult<int> result) { seen.push_back(result.Value()); });
    first->Cancel();
    release = true;
    ASSERT_TRUE(queue_.RunUntil([&] { return jobs.Running() == 0 && queue_.Size() == 0; }));
    EXPECT_EQ(seen, std::vector<int>{2});
    // CancelAll drops an outcome already on its way.
    jobs.Start([](JobContext&) { return 3; }, [&](JobResult<int> result) { seen.push_back(result.Value()); });
    while (jobs.Running() > 0) std::this_thread::sleep_for(1ms);
    jobs.CancelAll();
    for (auto& call : queue_.Take()) call();
    EXPECT_EQ(seen, std::vector<int>{2});
}

}  // namespace
}  // namespace pv
