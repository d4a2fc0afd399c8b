#include "server/connection_gate.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include <httplib.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

namespace pv::server {

namespace {

using Clock = std::chrono::steady_clock;

// A body on the way must keep coming at this rate on average (after the request's own
// deadline): a client that trickles a byte now and then loses its worker soon, while 100 MB at
// 128 kbit/s still goes through.
constexpr double SLOWEST_BODY_BYTES_PER_SECOND = 16 * 1024;

enum class Io { Done, WantRead, WantWrite, Closed, Failed };

// The bytes of one connection, plain or TLS, on a non-blocking socket, which it closes.
class Transport {
public:
    explicit Transport(int fd) : fd_(fd) {}
    virtual ~Transport() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
    }
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    int Fd() const { return fd_; }
    virtual Io Handshake() { return Io::Done; }
    // The bytes read or written (more than 0), or 0 and in `io` why not.
    virtual std::size_t Read(char* data, std::size_t size, Io& io) = 0;
    virtual std::size_t Write(const char* data, std::size_t size, Io& io) = 0;

protected:
    static Io Why(int error) {
        if (error == EAGAIN || error == EWOULDBLOCK) return Io::WantRead;
        return Io::Failed;
    }
    int fd_;
};

class PlainTransport : public Transport {
public:
    using Transport::Transport;

    std::size_t Read(char* data, std::size_t size, Io& io) override {
        for (;;) {
            ssize_t n = ::recv(fd_, data, size, 0);
            if (n > 0) return std::size_t(n);
            if (n == 0) {
                io = Io::Closed;
                return 0;
            }
            if (errno == EINTR) continue;
            io = Why(errno);
            return 0;
        }
    }
    std::size_t Write(const char* data, std::size_t size, Io& io) override {
        for (;;) {
            ssize_t n = ::send(fd_, data, size, MSG_NOSIGNAL);
            if (n > 0) return std::size_t(n);
            if (n < 0 && errno == EINTR) continue;
            io = n == 0 || errno == EAGAIN || errno == EWOULDBLOCK ? Io::WantWrite : Io::Failed;
            return 0;
        }
    }
};

class TlsTransport : public Transport {
public:
    TlsTransport(int fd, SSL_CTX* context) : Transport(fd), ssl_(SSL_new(context)) {
        if (!ssl_) return;
        SSL_set_fd(ssl_, fd);
        SSL_set_accept_state(ssl_);
        // A write that waits for the socket is retried with what is left, from wherever it is.
        SSL_set_mode(ssl_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    }
    ~TlsTransport() override {
        if (!ssl_) return;
        // One try at a clean close (the socket does not wait); none after a broken connection.
        if (handshaken_ && !failed_) SSL_shutdown(ssl_);
        SSL_free(ssl_);
    }

    Io Handshake() override {
        if (!ssl_) return Io::Failed;
        ERR_clear_error();
        int result = SSL_do_handshake(ssl_);
        if (result == 1) {
            handshaken_ = true;
            return Io::Done;
        }
        return Outcome(result);
    }
    std::size_t Read(char* data, std::size_t size, Io& io) override {
        ERR_clear_error();
        int n = SSL_read(ssl_, data, int(std::min<std::size_t>(size, INT_MAX)));
        if (n > 0) return std::size_t(n);
        io = Outcome(n);
        return 0;
    }
    std::size_t Write(const char* data, std::size_t size, Io& io) override {
        ERR_clear_error();
        int n = SSL_write(ssl_, data, int(std::min<std::size_t>(size, INT_MAX)));
        if (n > 0) return std::size_t(n);
        io = Outcome(n);
        return 0;
    }

private:
    Io Outcome(int result) {
        switch (SSL_get_error(ssl_, result)) {
        case SSL_ERROR_WANT_READ:
            return Io::WantRead;
        case SSL_ERROR_WANT_WRITE:
            return Io::WantWrite;
        case SSL_ERROR_ZERO_RETURN:
            return Io::Closed;
        default:
            failed_ = true;
            return Io::Failed;
        }
    }
    SSL* ssl_;
    bool handshaken_ = false;
    bool failed_ = false;
};

class Gate;

struct Connection {
    Gate* gate = nullptr;
    std::unique_ptr<Transport> transport;
    std::string address, localAddress;
    int port = 0, localPort = 0;
    std::string buffer;       // received and not yet handed on
    std::size_t taken = 0;    // of `buffer`: read by the library already
    std::size_t scanned = 0;  // of `buffer`: searched for the end of the head, in vain
    Clock::time_point waitingSince, deadline;
    std::uint32_t events = 0;  // what epoll waits for
    bool handshaken = false;
    bool started = false;  // the request's first byte is here
    int served = 0;
    ~Connection();
};

// What the head says of the body that follows it.
struct Body {
    bool streamed = false;  // on the way still when the worker starts: its length is unknown or large
    std::uint64_t length = 0;
};

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// The library reads and judges the head itself: this only needs to know how many bytes to wait
// for. Anything unusual in the length goes on as streamed, for the library to refuse.
Body BodyOf(std::string_view head, std::size_t smallBody) {
    Body body;
    std::size_t at = head.find('\n');
    while (at != std::string_view::npos && at + 1 < head.size()) {
        std::size_t end = head.find('\n', at + 1);
        std::string_view line = head.substr(at + 1, end == std::string_view::npos ? head.npos : end - at - 1);
        at = end;
        auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = Trimmed(line.substr(0, colon)), value = Trimmed(line.substr(colon + 1));
        if (SameName(name, "Transfer-Encoding")) body.streamed = true;
        if (SameName(name, "Content-Length")) {
            if (value.empty() || value.size() > 15 || value.find_first_not_of("0123456789") != value.npos) {
                body.streamed = true;
                continue;
            }
            body.length = std::stoull(std::string(value));
        }
    }
    if (body.length > smallBody) body.streamed = true;
    return body;
}

std::string Refusal(int status, const char* reason, const char* detail) {
    std::string json = std::string("{\"detail\":\"") + detail + "\"}";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " + std::to_string(json.size()) +
           "\r\n\r\n" + json;
}

// The library's view of a connection for one request: first the bytes the gate received, then
// the socket, within the request's deadline.
class GateStream : public httplib::Stream {
public:
    GateStream(Connection& connection, Clock::time_point deadline, Clock::duration io)
        : c_(connection), deadline_(deadline), io_(io) {}

    // The reply asked to close the connection (a refusal before the body was read, say).
    bool ClosingReply() const { return closing_; }

    bool is_readable() const override { return c_.taken < c_.buffer.size() || Wait(POLLIN, ReadLimit()); }
    bool is_writable() const override { return Wait(POLLOUT, Clock::now() + io_); }

    ssize_t read(char* data, size_t size) override {
        if (c_.taken < c_.buffer.size()) {
            std::size_t n = std::min(size, c_.buffer.size() - c_.taken);
            std::memcpy(data, c_.buffer.data() + c_.taken, n);
            c_.taken += n;
            return ssize_t(n);
        }
        for (;;) {
            Io io = Io::Done;
            std::size_t n = c_.transport->Read(data, size, io);
            if (n > 0) {
                fromSocket_ += n;
                return ssize_t(n);
            }
            if (io == Io::Closed) return 0;
            if (io == Io::Failed || !Wait(io == Io::WantWrite ? POLLOUT : POLLIN, ReadLimit())) return -1;
        }
    }

    ssize_t write(const char* data, size_t size) override {
        if (size > 9 && std::memcmp(data, "HTTP/1.1 ", 9) == 0 &&
            std::string_view(data, size).find("\r\nConnection: close\r\n") != std::string_view::npos)
            closing_ = true;
        for (;;) {
            Io io = Io::Done;
            std::size_t n = c_.transport->Write(data, size, io);
            if (n > 0) return ssize_t(n);
            if (io == Io::Failed || io == Io::Closed) return -1;
            if (!Wait(io == Io::WantRead ? POLLIN : POLLOUT, Clock::now() + io_)) return -1;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = c_.address;
        port = c_.port;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = c_.localAddress;
        port = c_.localPort;
    }
    socket_t socket() const override { return c_.transport->Fd(); }

private:
    // A read waits at most the io time, and not past the request's deadline, which grows with
    // every byte of a body that keeps coming.
    Clock::time_point ReadLimit() const {
        auto earned = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(double(fromSocket_) / SLOWEST_BODY_BYTES_PER_SECOND));
        return std::min(Clock::now() + io_, deadline_ + earned);
    }
    bool Wait(short events, Clock::time_point until) const {
        for (;;) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) return false;
            pollfd p{c_.transport->Fd(), events, 0};
            int ready = ::poll(&p, 1, int(std::min<long long>(left, INT_MAX)));
            if (ready > 0) return true;
            if (ready == 0 || errno != EINTR) return false;
        }
    }

    Connection& c_;
    Clock::time_point deadline_;
    Clock::duration io_;
    std::uint64_t fromSocket_ = 0;
    bool closing_ = false;
};

struct Job {
    std::unique_ptr<Connection> connection;
    Clock::time_point deadline;
};

// Threads that take jobs in order.
class Workers {
public:
    Workers(int count, std::function<void(Job)> work) : work_(std::move(work)) {
        for (int i = 0; i < count; ++i) threads_.emplace_back([this] { Work(); });
    }
    ~Workers() { Stop(); }
    void Post(Job job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        ready_.notify_one();
    }
    // Runs what was posted, then joins.
    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_all();
        for (auto& thread : threads_)
            if (thread.joinable()) thread.join();
    }

private:
    void Work() {
        for (;;) {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            work_(std::move(job));
        }
    }
    std::function<void(Job)> work_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

class Gate {
public:
    using Serve = std::function<bool(httplib::Stream&, bool closeConnection, bool& connectionClosed)>;

    Gate(GateSettings settings, Serve serve, SSL_CTX* tls)
        : settings_(settings),
          serve_(std::move(serve)),
          tls_(tls),
          epoll_(epoll_create1(EPOLL_CLOEXEC)),
          wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
          ready_(std::max(1, settings.threads), [this](Job job) { ServeOne(std::move(job)); }),
          streamed_(std::max(1, settings.streamThreads), [this](Job job) { ServeOne(std::move(job)); }) {
        if (epoll_ < 0 || wake_ < 0) throw std::runtime_error("cannot wait for connections (epoll)");
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = wake_;
        epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &event);
        thread_ = std::thread([this] { Run(); });
    }
    ~Gate() {
        Stop();
        ::close(wake_);
        ::close(epoll_);
    }

    // From the accept loop: the connection is the gate's from now on.
    void Admit(int fd) {
        std::lock_guard lock(arrivalsMutex_);
        if (closed_) {
            ::close(fd);
            return;
        }
        newSockets_.push_back(fd);
        Wake();
    }

    // Connections waiting here are closed; requests being served finish (a kept-alive
    // connection is closed after its reply); then the threads are joined.
    void Stop() {
        if (stopped_.exchange(true)) return;
        stopping_ = true;
        Wake();
        if (thread_.joinable()) thread_.join();
        ready_.Stop();
        streamed_.Stop();
    }

    void Forget(const std::string& address) {
        std::lock_guard lock(countsMutex_);
        if (auto it = counts_.find(address); it != counts_.end() && --it->second == 0) counts_.erase(it);
        --total_;
    }

private:
    void Wake() {
        std::uint64_t one = 1;
        if (::write(wake_, &one, sizeof one) < 0) {}  // already signalled: the counter is above 0
    }

    void Run() {
        std::vector<epoll_event> events(256);
        auto swept = Clock::now();
        while (!stopping_) {
            int n = epoll_wait(epoll_, events.data(), int(events.size()), 100);
            for (int i = 0; i < n; ++i) {
                int fd = events[std::size_t(i)].data.fd;
                if (fd == wake_) {
                    std::uint64_t count = 0;
                    if (::read(wake_, &count, sizeof count) < 0) {}
                    TakeArrivals();
                    continue;
                }
                if (auto it = waiting_.find(fd); it != waiting_.end()) Step(it->second.get());
            }
            if (Clock::now() - swept >= std::chrono::milliseconds(100)) {
                Sweep();
                swept = Clock::now();
            }
        }
        std::vector<int> sockets;
        {
            std::lock_guard lock(arrivalsMutex_);
            closed_ = true;
            sockets.swap(newSockets_);
            returned_.clear();
        }
        for (int fd : sockets) ::close(fd);
        waiting_.clear();
    }

    void TakeArrivals() {
        // The connections back from their requests first: most of them have been closed by their
        // clients, and are counted off before new ones are counted in.
        TakeReturned();
        std::vector<int> sockets;
        {
            std::lock_guard lock(arrivalsMutex_);
            sockets.swap(newSockets_);
        }
        for (int fd : sockets) Welcome(fd);
    }

    void TakeReturned() {
        std::vector<std::unique_ptr<Connection>> back;
        {
            std::lock_guard lock(arrivalsMutex_);
            back.swap(returned_);
        }
        for (auto& connection : back) {
            Connection* c = connection.get();
            c->waitingSince = Clock::now();
            // Bytes of the next request that came with the last one (pipelining) start its clock.
            c->started = c->taken < c->buffer.size();
            c->deadline = c->waitingSince +
                          std::chrono::seconds(c->started ? settings_.requestSeconds : settings_.keepAliveSeconds);
            // Step at once: TLS may hold decrypted bytes that epoll knows nothing of.
            if (Watch(std::move(connection), EPOLLIN)) Step(c);
        }
    }

    static void Name(const sockaddr_storage& address, socklen_t size, std::string& host, int& port) {
        char text[NI_MAXHOST], service[NI_MAXSERV];
        if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), size, text, sizeof text, service, sizeof service,
                        NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
            host = text;
            port = std::atoi(service);
        }
    }

    void Welcome(int fd) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        auto c = std::make_unique<Connection>();
        c->transport = tls_ ? std::unique_ptr<Transport>(std::make_unique<TlsTransport>(fd, tls_))
                            : std::make_unique<PlainTransport>(fd);
        sockaddr_storage address{};
        socklen_t size = sizeof address;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            Name(address, size, c->address, c->port);
        size = sizeof address;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            Name(address, size, c->localAddress, c->localPort);
        bool full = false;
        // A client that closes each connection after its reply opens the next one before the
        // previous one is seen closed here: those are counted off before a refusal.
        for (int attempt = 0; attempt < 2 && !c->gate; ++attempt) {
            if (attempt > 0) TakeReturned();
            std::lock_guard lock(countsMutex_);
            int& count = counts_[c->address];
            full = settings_.perAddress > 0 && count >= settings_.perAddress;
            if (!full) {
                ++count;
                ++total_;
                c->gate = this;  // counted: its end is counted off
            }
        }
        if (full) return Refuse(std::move(c), 429, "Too Many Requests", "Too many connections from this address.");
        // At the limit the connection that has waited here longest makes room: a client whose
        // request takes that long is the one holding connections open, not the one arriving.
        if (total_ > settings_.connections && !EvictOldest())
            return Refuse(std::move(c), 503, "Service Unavailable", "Too many connections; try again shortly.");
        c->waitingSince = Clock::now();
        c->deadline = c->waitingSince + std::chrono::seconds(settings_.requestSeconds);
        Connection* raw = c.get();
        if (Watch(std::move(c), EPOLLIN)) Step(raw);
    }

    bool EvictOldest() {
        auto oldest = waiting_.end();
        for (auto it = waiting_.begin(); it != waiting_.end(); ++it)
            if (oldest == waiting_.end() || it->second->waitingSince < oldest->second->waitingSince) oldest = it;
        if (oldest == waiting_.end()) return false;
        Connection* c = oldest->second.get();
        if (c->started)
            Refuse(Release(c), 408, "Request Timeout", "Request timeout.");
        else
            waiting_.erase(oldest);
        return true;
    }

    // Adds the connection to those waited for (or changes what is waited for).
    bool Watch(std::unique_ptr<Connection> connection, std::uint32_t events) {
        epoll_event event{};
        event.events = events;
        event.data.fd = connection->transport->Fd();
        if (epoll_ctl(epoll_, EPOLL_CTL_ADD, event.data.fd, &event) != 0) return false;
        connection->events = events;
        waiting_[event.data.fd] = std::move(connection);
        return true;
    }
    void Rewatch(Connection* c, std::uint32_t events) {
        if (c->events == events) return;
        epoll_event event{};
        event.events = events;
        event.data.fd = c->transport->Fd();
        epoll_ctl(epoll_, EPOLL_CTL_MOD, event.data.fd, &event);
        c->events = events;
    }
    // Takes the connection out of those waited for.
    std::unique_ptr<Connection> Release(Connection* c) {
        auto it = waiting_.find(c->transport->Fd());
        std::unique_ptr<Connection> connection = std::move(it->second);
        waiting_.erase(it);
        epoll_ctl(epoll_, EPOLL_CTL_DEL, connection->transport->Fd(), nullptr);
        return connection;
    }
    void Close(Connection* c) { Release(c); }

    void Refuse(std::unique_ptr<Connection> c, int status, const char* reason, const char* detail) {
        // Best effort: the socket does not wait, and the connection closes after.
        std::string reply = Refusal(status, reason, detail);
        Io io = Io::Done;
        if (c->handshaken || !tls_) c->transport->Write(reply.data(), reply.size(), io);
    }

    void Step(Connection* c) {
        if (!c->handshaken) {
            Io io = c->transport->Handshake();
            if (io == Io::WantRead || io == Io::WantWrite) return Rewatch(c, io == Io::WantWrite ? EPOLLOUT : EPOLLIN);
            if (io != Io::Done) return Close(c);
            c->handshaken = true;
            Rewatch(c, EPOLLIN);
        }
        const std::size_t most = settings_.headBytes + settings_.smallBodyBytes;
        while (c->buffer.size() - c->taken < most) {
            char chunk[16 * 1024];
            Io io = Io::Done;
            std::size_t n = c->transport->Read(chunk, std::min(sizeof chunk, most - (c->buffer.size() - c->taken)), io);
            if (n == 0) {
                if (io == Io::WantRead) break;
                if (io == Io::WantWrite) {
                    Rewatch(c, EPOLLOUT);
                    return;
                }
                return Close(c);  // ended or broken
            }
            Rewatch(c, EPOLLIN);
            if (!c->started) {
                c->started = true;
                c->deadline = Clock::now() + std::chrono::seconds(settings_.requestSeconds);
            }
            c->buffer.append(chunk, n);
        }
        Decide(c);
    }

    // Hands the request on once its head, and a small body, are all here.
    void Decide(Connection* c) {
        std::size_t end = c->buffer.find("\r\n\r\n", std::max(c->taken, c->scanned >= 3 ? c->scanned - 3 : 0));
        if (end == std::string::npos) {
            c->scanned = c->buffer.size();
            if (c->buffer.size() - c->taken > settings_.headBytes)
                Refuse(Release(c), 431, "Request Header Fields Too Large", "Request header fields too large.");
            return;
        }
        end += 4;
        if (end - c->taken > settings_.headBytes)
            return Refuse(Release(c), 431, "Request Header Fields Too Large", "Request header fields too large.");
        Body body = BodyOf(std::string_view(c->buffer).substr(c->taken, end - c->taken), settings_.smallBodyBytes);
        if (!body.streamed && c->buffer.size() < end + body.length) return;  // the rest of a small body
        Job job{Release(c), Clock::now() + std::chrono::seconds(settings_.requestSeconds)};
        (body.streamed ? streamed_ : ready_).Post(std::move(job));
    }

    void Sweep() {
        const auto now = Clock::now();
        std::vector<Connection*> late;
        for (auto& [fd, c] : waiting_)
            if (c->deadline <= now) late.push_back(c.get());
        for (Connection* c : late) {
            if (c->started)
                Refuse(Release(c), 408, "Request Timeout", "Request timeout.");
            else
                Close(c);  // an idle kept-alive connection, or one that never sent a byte
        }
    }

    void ServeOne(Job job) {
        std::unique_ptr<Connection> c = std::move(job.connection);
        GateStream stream(*c, job.deadline, std::chrono::seconds(settings_.ioSeconds));
        const bool closeConnection = stopping_ || c->served + 1 >= settings_.keepAliveRequests;
        bool closed = false, ok = false;
        try {
            ok = serve_(stream, closeConnection, closed);
        } catch (const std::exception&) {
            ok = false;  // the library answers handler failures itself; this is its own
        }
        ++c->served;
        if (!ok || closed || closeConnection || stream.ClosingReply()) return;  // closed with `c`
        c->buffer.erase(0, c->taken);
        c->taken = c->scanned = 0;
        std::lock_guard lock(arrivalsMutex_);
        if (closed_ || stopping_) return;
        returned_.push_back(std::move(c));
        Wake();
    }

    GateSettings settings_;
    Serve serve_;
    SSL_CTX* tls_;
    int epoll_, wake_;
    std::atomic<bool> stopping_{false}, stopped_{false};

    std::mutex arrivalsMutex_;
    std::vector<int> newSockets_;
    std::vector<std::unique_ptr<Connection>> returned_;
    bool closed_ = false;

    std::mutex countsMutex_;
    std::unordered_map<std::string, int> counts_;
    std::atomic<int> total_{0};

    // Only the gate's thread touches these.
    std::unordered_map<int, std::unique_ptr<Connection>> waiting_;

    Workers ready_, streamed_;
    std::thread thread_;
};

Connection::~Connection() {
    transport.reset();
    if (gate) gate->Forget(address);
}

// The library's accept loop hands each socket to a task queue; this one gives it to the gate
// at once, and the end of the loop stops the gate.
class GateQueue : public httplib::TaskQueue {
public:
    explicit GateQueue(Gate& gate) : gate_(gate) {}
    void enqueue(std::function<void()> task) override { task(); }
    void shutdown() override { gate_.Stop(); }

private:
    Gate& gate_;
};

template <class Base>
class GatedServer : public Base {
public:
    template <class... Args>
    explicit GatedServer(const GateSettings& settings, Args&&... args) : Base(std::forward<Args>(args)...) {
        SSL_CTX* tls = nullptr;
        if constexpr (std::is_same_v<Base, httplib::SSLServer>) tls = this->ssl_context();
        gate_ = std::make_unique<Gate>(
            settings,
            [this](httplib::Stream& stream, bool closeConnection, bool& connectionClosed) {
                return this->process_request(stream, closeConnection, connectionClosed, nullptr);
            },
            tls);
        this->new_task_queue = [this] {
            // Called once, on the bound socket, before the first accept. The library listens with
            // a backlog of 5: a burst of clients (or of slow ones) would wait for the SYN to be
            // sent again, a second and more later.
            ::listen(this->svr_sock_, SOMAXCONN);
            return new GateQueue(*gate_);
        };
    }
    ~GatedServer() override { gate_->Stop(); }

private:
    bool process_and_close_socket(socket_t sock) override {
        gate_->Admit(sock);
        return true;
    }
    std::unique_ptr<Gate> gate_;
};

}  // namespace

GateSettings GateSettingsOf(const ServerConfig& config) {
    GateSettings settings;
    settings.threads = config.threads;
    settings.streamThreads = config.threads;
    settings.requestSeconds = config.requestSeconds;
    settings.smallBodyBytes = config.jsonBodyBytes;
    // Behind a proxy every connection comes from the proxy: the proxy limits its clients.
    settings.perAddress = config.trustForwardedFor ? 0 : config.connectionsPerAddress;
    settings.connections = config.connections;
    return settings;
}

std::unique_ptr<httplib::Server> MakeGatedServer(const ServerConfig& config) {
    const GateSettings settings = GateSettingsOf(config);
    if (!config.Tls()) return std::make_unique<GatedServer<httplib::Server>>(settings);
    auto server = std::make_unique<GatedServer<httplib::SSLServer>>(settings, config.tlsCertificate.c_str(),
                                                                    config.tlsKey.c_str());
    if (!server->is_valid()) throw ConfigError("the TLS certificate or key cannot be loaded");
    return server;
}

}  // namespace pv::server
