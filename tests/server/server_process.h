// The service program run as a child process on the loopback interface, as an administrator
// would run it, and a small SMTP sink that keeps the mails it receives.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pv::test {

class ServerProcess {
public:
    // Starts `program args...` with standard error into `log`; waits for its "listening on" line.
    ServerProcess(const std::string& program, const std::vector<std::string>& args, std::filesystem::path log);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    const std::string& BaseUrl() const { return baseUrl_; }
    pid_t Pid() const { return pid_; }
    // SIGTERM and wait; the exit status (or -signal).
    int Stop();
    // SIGKILL and wait.
    void Kill();
    std::string Log() const;

private:
    pid_t pid_ = -1;
    std::string baseUrl_;
    std::filesystem::path log_;
};

// Runs the program to its end with `input` on standard input; exit status, standard output and
// standard error.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input);

class SmtpSink {
public:
    SmtpSink();
    ~SmtpSink();
    int Port() const { return port_; }
    std::vector<std::string> Mails() const;
    // Refuses every mail from now on (SMTP 554), for the failure path.
    void Refuse(bool refuse);

private:
    void Serve();
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> mails_;
    bool refuse_ = false;
    bool stopping_ = false;
};

}  // namespace pv::test
