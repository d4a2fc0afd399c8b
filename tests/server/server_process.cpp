/*
 * Starts programs with fork and execv for tests and plays a small mail receiver on loopback. A
 * long-running child is started by a constructor that blocks until its first output line gives the
 * address, and is later ended by a signal and reaped. A one-shot run writes the input, drains both
 * outputs and then reaps. The mail receiver serves one client at a time on its own thread and
 * shares its mails and flags with the calling thread under mutex_.
 */
#include "server_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pv::test {

namespace {

// The pointers borrow from program and args, so both must outlive the result. It is built before
// fork, which leaves the child no allocation to do, and ends in the null pointer that execv
// requires.
std::vector<char*> Argv(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Retries when a signal interrupts the wait. An exit code comes back as it is and a fatal signal
// as its negative: exit(3) gives 3, SIGKILL gives -9.
int WaitStatus(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return -1;
}

}  // namespace

ServerProcess::ServerProcess(const std::string& program, const std::vector<std::string>& args,
                             std::filesystem::path log)
    : log_(std::move(log)) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    auto argv = Argv(program, args);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], 1);
        int err = open(log_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        dup2(err, 2);
        close(out[0]);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // With this copy open, read would not report the end of the pipe after a child that died
    // early, and the loop would run to its deadline.
    close(out[1]);
    std::string seen;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (seen.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) continue;
        char buffer[256];
        ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, std::size_t(n));
    }
    close(out[0]);
    const std::string prefix = "listening on ";
    auto at = seen.find(prefix);
    if (at == std::string::npos) {
        // The destructor does not run when a constructor throws, so the child has to be ended
        // here.
        Kill();
        throw std::runtime_error("the service did not start: " + seen + Log());
    }
    // With the prefix at 0 and the newline at 34, the length is 34 - 0 - 13 = 21 characters.
    baseUrl_ = seen.substr(at + prefix.size(), seen.find('\n', at) - at - prefix.size());
}

ServerProcess::~ServerProcess() {
    if (pid_ > 0) Kill();
}

int ServerProcess::Stop() {
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = WaitStatus(pid_);
    // The system may reuse a reaped id, so it is forgotten before a later Stop or Kill could
    // signal it.
    pid_ = -1;
    return status;
}

void ServerProcess::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    WaitStatus(pid_);
    pid_ = -1;
}

std::string ServerProcess::Log() const {
    std::ifstream in(log_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& input) {
    int in[2], out[2], err[2];
    // dup2 clears the close-on-exec flag on 0, 1 and 2, so the child keeps just those. Otherwise
    // it would hold the write end of its own input and not see that input end.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    auto argv = Argv(program, args);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {}
    close(in[1]);
    ProgramRun run;
    // Both pipes at once: a child that fills one while the other is read would never end.
    pollfd pipes[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* texts[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0) {
        if (poll(pipes, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (pipes[i].fd < 0 || !(pipes[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            ssize_t n = read(pipes[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, std::size_t(n));
                continue;
            }
            close(pipes[i].fd);
            // poll skips a negative descriptor, so a finished pipe no longer wakes the loop while
            // the other is drained.
            pipes[i].fd = -1;
            --open;
        }
    }
    run.status = WaitStatus(pid);
    return run;
}

SmtpSink::SmtpSink() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 8) != 0)
        throw std::runtime_error("the SMTP sink cannot listen");
    // Port 0 in the zeroed address lets the system choose, so the chosen port is read back here.
    // The thread starts afterwards, and Port() needs no lock.
    socklen_t size = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

SmtpSink::~SmtpSink() {
    {
        std::lock_guard lock(mutex_);
        // Set before the shutdown, so that Serve finds it when its accept fails. Serve looks at it
        // only then: the join waits for a client that is still connected.
        stopping_ = true;
    }
    shutdown(listener_, SHUT_RDWR);
    close(listener_);
    thread_.join();
}

std::vector<std::string> SmtpSink::Mails() const {
    std::lock_guard lock(mutex_);
    return mails_;
}

void SmtpSink::Refuse(bool refuse) {
    std::lock_guard lock(mutex_);
    refuse_ = refuse;
}

void SmtpSink::Serve() {
    for (;;) {
        int client = accept(listener_, nullptr, nullptr);
        if (client < 0) {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            continue;
        }
        auto send = [&](const std::string& line) { return ::send(client, line.data(), line.size(), MSG_NOSIGNAL); };
        send("220 sink ESMTP\r\n");
        std::string buffer, mail;
        bool inData = false;
        for (;;) {
            char chunk[4096];
            ssize_t n = recv(client, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            buffer.append(chunk, std::size_t(n));
            bool quit = false;
            // One recv may bring several commands or part of one. Complete ones are handled here
            // and the rest stays in buffer for the next recv.
            for (;;) {
                if (inData) {
                    // For "Hi\r\n.\r\nQUIT\r\n" the marker is at 2: the mail takes 4 characters, 7
                    // are erased, and "QUIT\r\n" is left as the next command.
                    auto end = buffer.find("\r\n.\r\n");
                    if (end == std::string::npos) break;
                    mail += buffer.substr(0, end + 2);
                    buffer.erase(0, end + 5);
                    inData = false;
                    std::lock_guard lock(mutex_);
                    if (refuse_) {
                        send("554 refused\r\n");
                    } else {
                        // Stored before the reply, so a client that has read "250 kept" will find
                        // its mail in Mails().
                        mails_.push_back(mail);
                        send("250 kept\r\n");
                    }
                    mail.clear();
                    continue;
                }
                auto end = buffer.find("\r\n");
                if (end == std::string::npos) break;
                std::string line = buffer.substr(0, end);
                buffer.erase(0, end + 2);
                std::string verb = line.substr(0, 4);
                for (auto& c : verb) c = char(toupper(c));
                if (verb == "EHLO")
                    send("250-sink\r\n250 8BITMIME\r\n");
                else if (verb == "HELO")
                    send("250 sink\r\n");
                else if (verb == "DATA") {
                    send("354 go on\r\n");
                    inData = true;
                } else if (verb == "QUIT") {
                    send("221 bye\r\n");
                    quit = true;
                    break;
                } else
                    send("250 ok\r\n");
            }
            if (quit) break;
        }
        close(client);
    }
}

}  // namespace pv::test
