// A stand-in download server on the loopback interface for the update tests: serves patch
// indexes, scripts and release manifests from a table of paths, with optional delays, and counts
// the requests of each path.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace pv::test {

struct Reply {
    Reply() = default;
    Reply(int status, std::string body, int delayMs = 0, std::string location = {}, int dripMs = 0)
        : status(status), body(std::move(body)), delayMs(delayMs), location(std::move(location)), dripMs(dripMs) {}
    int status = 200;
    std::string body;
    int delayMs = 0;       // waits this long before the first byte (a slow server)
    std::string location;  // a redirect to this address (status 302 unless given)
    int dripMs = 0;        // sends the body one byte at a time, this long apart (a dripping server)
};

class PatchServer {
public:
    PatchServer();
    ~PatchServer();
    PatchServer(const PatchServer&) = delete;
    PatchServer& operator=(const PatchServer&) = delete;

    // "http://127.0.0.1:PORT" followed by the path.
    std::string Url(const std::string& path) const;
    void Serve(const std::string& path, Reply reply);
    void Serve(const std::string& path, const std::string& body) { Serve(path, Reply{200, body}); }
    // Requests seen for a path.
    int Hits(const std::string& path) const;

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::map<std::string, Reply> replies_;
    std::map<std::string, int> hits_;
};

// Patch-script bodies for a database with a table `t(x)`.
// Takes the database from `from` to `from`+1 and adds the row `from`+1.
std::string GoodScript(int from);
// Adds a row and then fails on a missing table: nothing of it stays.
std::string FailingScript(int from);
// Adds a row and commits without changing user_version.
std::string StuckScript(int from);
// A database file with the table t(x) and the given user_version.
void MakeDatabase(const std::string& path, int version);
// Rows of t in the database, ascending.
std::string Rows(const std::string& path);

}  // namespace pv::test
