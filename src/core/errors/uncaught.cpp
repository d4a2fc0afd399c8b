/*
 * Turns exceptions into text reports and appends them to a log that threads share. A report is
 * built first, from the stack recorded at the throw and the exception's type and message, and then
 * goes through one function that stamps it, writes it to standard error and appends it to the log
 * file. Until a log path is set, entries reach standard error only. Guarded jobs carry on after a
 * report; the terminate handler reports and then aborts.
 */
#include "core/errors/uncaught.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <mutex>
#include <sstream>
#include <typeinfo>

#include "core/errors/throw_trace.h"
#include "core/utils/file_io.h"

namespace pv {

namespace {
// Guards g_logPath and also keeps the entries of two threads from mixing.
std::mutex g_logMutex;
std::filesystem::path g_logPath;

std::string Demangle(const char* name) {
    int status = 0;
    // The returned buffer comes from malloc, hence the std::free below; on failure it is null,
    // which free accepts, and the raw name is used.
    char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = (status == 0 && out) ? out : name;
    std::free(out);
    return result;
}

// backtrace_symbols gives "binary(mangled+0x12) [0x...]": show the demangled function.
std::string DescribeFrame(const char* symbol) {
    std::string s(symbol);
    // The search for '+' starts at the parenthesis, so one in the path ("libstdc++.so(name+0x12)")
    // is not taken for the offset. A frame without a name, "app(+0x12)", fails the test below and
    // is shown as it stands.
    auto open = s.find('('), plus = s.find('+', open == std::string::npos ? 0 : open);
    if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
        std::string mangled = s.substr(open + 1, plus - open - 1);
        return Demangle(mangled.c_str()) + "  [" + s.substr(0, open) + "]";
    }
    return s;
}

std::string FormatFrames(void* const* frames, int count, int skip) {
    std::ostringstream out;
    // One malloc block holds the array and its strings, so a single free releases both. When it is
    // null, the frames print as "?".
    char** symbols = backtrace_symbols(frames, count);
    for (int i = skip; i < count; ++i)
        out << "  #" << (i - skip) << " " << (symbols ? DescribeFrame(symbols[i]) : "?") << "\n";
    std::free(symbols);
    return out.str();
}
}  // namespace

std::string FormatLogTimestamp(std::chrono::system_clock::time_point when) {
    auto seconds = std::chrono::system_clock::to_time_t(when);
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(when.time_since_epoch()).count() % 1000000;
    if (micros < 0) micros += 1000000;
    std::tm local{};
    // localtime_r fills the caller's own struct, so threads can format times at once.
    localtime_r(&seconds, &local);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    char full[80];
    std::snprintf(full, sizeof full, "%s.%06lld", buffer, static_cast<long long>(micros));
    return full;
}

std::string CaptureStackTrace(int skipFrames) {
    void* frames[64];
    int count = backtrace(frames, 64);
    // The extra 1 drops this function's own frame.
    return FormatFrames(frames, count, skipFrames + 1);
}

std::string DescribeException(std::exception_ptr error) {
    std::string kind = "unknown error", message;
    try {
        // A null pointer skips the rethrow and stays "unknown error" with no message.
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        kind = Demangle(typeid(e).name());
        message = e.what();
    } catch (...) {
        // A thrown int, for example, is reported as "int: " with nothing after it.
        if (auto* type = abi::__cxa_current_exception_type()) kind = Demangle(type->name());
    }
    std::string stack;
    const ThrowTrace& trace = LastThrowTrace();
    // Frame 0 of a recorded trace is the __cxa_throw wrapper, so it is skipped.
    if (trace.count > 0)
        stack = FormatFrames(trace.frames, trace.count, 1);
    else
        stack = CaptureStackTrace(1);
    return "Call stack (most recent call first):\n" + stack + kind + ": " + message;
}

void SetErrorLogPath(const std::filesystem::path& path) {
    std::lock_guard lock(g_logMutex);
    g_logPath = path;
}

namespace {
void AppendLogEntry(const char* heading, const std::string& report) {
    try {
        std::string entry =
            FormatLogTimestamp(std::chrono::system_clock::now()) + " " + heading + ":\n" + report + "\n";
        std::lock_guard lock(g_logMutex);
        // Standard error comes first, so the entry is still seen if the file cannot be written.
        std::cerr << entry << std::flush;
        if (!g_logPath.empty()) AppendToFile(g_logPath, entry);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot write the error log: %s\n", e.what());
    } catch (...) {}
}
}  // namespace

void ReportUncaught(const std::string& report) { AppendLogEntry("Uncaught exception", report); }

void LogNote(const std::string& note) { AppendLogEntry("Note", note); }

void ReportCurrentException() {
    std::string report;
    try {
        // Building the report can itself throw, for want of memory say; a short report then takes
        // its place.
        report = DescribeException(std::current_exception());
    } catch (...) {
        report = "unknown error";
    }
    ReportUncaught(report);
}

void RunGuarded(const std::function<void()>& job) noexcept {
    try {
        job();
    } catch (...) {
        ReportCurrentException();
    }
}

void InstallTerminateHandler() {
    std::set_terminate([] {
        // There is no current exception when, for example, a joinable std::thread is destroyed.
        if (auto error = std::current_exception())
            ReportUncaught(DescribeException(error));
        else
            ReportUncaught("Call stack (most recent call first):\n" + CaptureStackTrace(1) +
                           "terminate called without an active exception");
        // A terminate handler must not return.
        std::abort();
    });
}

}  // namespace pv
