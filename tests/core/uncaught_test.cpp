/*
 * Checks that an exception escaping from guarded work becomes one entry in the error log, with its
 * time, type, message and the stack of the throw. The log path is set before the guarded call and
 * cleared at the end, because the temporary folder goes away with the test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <thread>

#include "core/errors/uncaught.h"
#include "test_support.h"

namespace pv {

// External linkage, so the frame has a name in the exported symbol table.
[[gnu::noinline]] void FailDeepInsideAWorker() { throw std::runtime_error("worker failed"); }

namespace {

int CountEntries(const std::string& log) { return test::CountErrorLogEntries(log); }

TEST(Uncaught, TimestampHasMicroseconds) {
    using namespace std::chrono;
    // The fraction is fixed so its six digits can be matched exactly; the date and time are
    // matched by shape only.
    auto when = system_clock::time_point(seconds(1700000000)) + microseconds(123456);
    auto text = FormatLogTimestamp(when);
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.123456)"))) << text;
}

TEST(Uncaught, WorkerErrorAddsOneEntryWithTheThrowersStack) {
    test::TempDir dir;
    SetErrorLogPath(dir / "error.log");
    // The guard sits inside the thread function, since an exception leaving it would end the whole
    // process.
    std::thread worker([] { RunGuarded([] { FailDeepInsideAWorker(); }); });
    worker.join();
    std::string log = test::ReadText(dir / "error.log");
    EXPECT_EQ(CountEntries(log), 1);
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{6} Uncaught exception:\n)")))
        << log;
    EXPECT_NE(log.find("std::runtime_error: worker failed"), std::string::npos) << log;
    // The stack is the thrower's, recorded at the throw.
    EXPECT_NE(log.find("FailDeepInsideAWorker"), std::string::npos) << log;
    EXPECT_EQ(log.back(), '\n');

    // A thrown int has no message to log, so the entry carries only its type name. It is added
    // after the first entry, giving two.
    RunGuarded([] { throw 42; });  // not a std::exception
    log = test::ReadText(dir / "error.log");
    EXPECT_EQ(CountEntries(log), 2);
    EXPECT_NE(log.find("int: "), std::string::npos) << log;
    SetErrorLogPath({});
}

}  // namespace
}  // namespace pv
