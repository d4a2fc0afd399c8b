/*
 * Runs short-lived threads in a worker group and checks when they are counted, waited for and
 * joined. An atomic flag holds workers back, so the running count is read at a known point. A
 * worker's exception goes to the error log while the group stays usable. The request tokens are
 * tested without threads, since replacing or cancelling one takes effect at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/errors/uncaught.h"
#include "core/threads/worker_group.h"
#include "test_support.h"

namespace pv {
namespace {

using namespace std::chrono_literals;

TEST(WorkerGroup, CountsJoinsAndOutlivesNoWorker) {
    std::atomic<int> done{0};
    std::atomic<bool> release{false};
    {
        // Declared after the counter and the flag that its workers use by reference, so its
        // destructor joins them while both still exist.
        WorkerGroup group;
        for (int i = 0; i < 4; ++i)
            group.Start([&] {
                while (!release) std::this_thread::sleep_for(1ms);
                ++done;
            });
        EXPECT_EQ(group.Running(), 4);
        EXPECT_FALSE(group.WaitIdle(20ms));
        release = true;
        EXPECT_TRUE(group.WaitIdle(10s));
        EXPECT_EQ(group.Running(), 0);
        // Sleeps so that it is most likely still running when the scope closes: a total of 5, four
        // held workers plus this one, then shows that the destructor waited.
        group.Start([&] {
            std::this_thread::sleep_for(50ms);
            ++done;
        });
    }  // the group's end joins the last worker
    EXPECT_EQ(done, 5);
    EXPECT_EQ(WorkerGroup::LiveWorkers(), 0);
}

TEST(WorkerGroup, AFailingWorkerIsReportedAndTheGroupGoesOn) {
    test::TempDir dir;
    SetErrorLogPath(dir / "error.log");
    WorkerGroup group;
    group.Start([] { throw std::runtime_error("worker failed"); });
    group.Join();
    std::atomic<bool> ran{false};
    group.Start([&] { ran = true; });
    group.Join();
    EXPECT_TRUE(ran);
    std::string log = test::ReadText(dir / "error.log");
    EXPECT_EQ(test::CountErrorLogEntries(log), 1);
    EXPECT_NE(log.find("std::runtime_error: worker failed"), std::string::npos) << log;
    SetErrorLogPath({});
}

TEST(RequestSlot, ANewRequestCancelsTheOneBefore) {
    RequestSlot slot;
    auto first = slot.Next();
    EXPECT_TRUE(slot.IsCurrent(first));
    auto second = slot.Next();
    EXPECT_TRUE(first->Cancelled());
    EXPECT_FALSE(slot.IsCurrent(first));
    EXPECT_TRUE(slot.IsCurrent(second));
    slot.Cancel();
    EXPECT_TRUE(second->Cancelled());
    EXPECT_FALSE(slot.IsCurrent(second));

    // A job's token held in the slot: current until the next one replaces it.
    auto held = std::make_shared<Request>();
    slot.Hold(held);
    EXPECT_TRUE(slot.IsCurrent(held));
    auto next = std::make_shared<Request>();
    slot.Hold(next);
    EXPECT_TRUE(held->Cancelled());
    EXPECT_FALSE(next->Cancelled());
    EXPECT_TRUE(slot.IsCurrent(next));
}

}  // namespace
}  // namespace pv
