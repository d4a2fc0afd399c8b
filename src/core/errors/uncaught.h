// Errors that nothing handles: one entry each in error.log (and on standard error), with the
// call stack where the error was thrown; the application goes on.
#pragma once

#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>

namespace pv {

// "2024-01-31 08:05:09.123456" in local time.
std::string FormatLogTimestamp(std::chrono::system_clock::time_point when);

// The call stack of the calling thread, innermost first, one frame a line.
std::string CaptureStackTrace(int skipFrames = 0);

// The report of an exception: its type and message, then the call stack at the point where it
// was thrown (or, when that was not recorded, at the point of the report).
std::string DescribeException(std::exception_ptr error);

// Sets the file that ReportUncaught appends to (UserDataPaths::errorLog).
void SetErrorLogPath(const std::filesystem::path& path);
// Appends "<time> Uncaught exception:\n<report>\n" to the error log and writes it to standard
// error. Never throws; safe from any thread.
void ReportUncaught(const std::string& report);
// Appends "<time> Note:\n<note>\n" to the error log (and standard error): what the program did
// on its own that a reader of the log may want to know (a clean-up after an interrupted import),
// which is no error. Never throws; safe from any thread.
void LogNote(const std::string& note);
// ReportUncaught(DescribeException(std::current_exception())): call it inside a catch block.
void ReportCurrentException();

// Runs a job, reporting any error that escapes it instead of ending the process. Workers run
// their bodies through this (threads/worker_group.h).
void RunGuarded(const std::function<void()>& job) noexcept;

// Installs a terminate handler that records the error before the process ends.
void InstallTerminateHandler();

}  // namespace pv
