/*
 * Answers GET requests from a table of paths that tests fill while a background thread listens on
 * a free loopback port, and builds the SQLite files and patch scripts for the update tests. The
 * handler and the test thread share the reply table and the hit counts under one mutex. The stop
 * flag cuts delayed replies short, so destruction does not wait them out.
 */
#include "patch_server.h"

#include <chrono>
#include <memory>
#include <stdexcept>

#include <SQLiteCpp/SQLiteCpp.h>
#include <httplib.h>

namespace pv::test {

PatchServer::PatchServer() : server_(std::make_unique<httplib::Server>()) {
    server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        Reply reply{404, "not found"};
        {
            // The reply is copied out under the lock and the waiting is done without it, so a slow
            // reply does not hold up Serve, Hits or another request.
            std::lock_guard lock(mutex_);
            // Counted before the delay, so a test can see that a request has arrived while its
            // reply is still held back.
            ++hits_[request.path];
            auto it = replies_.find(request.path);
            if (it != replies_.end()) reply = it->second;
        }
        for (int waited = 0; waited < reply.delayMs && !stopping_; waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!reply.location.empty()) {
            response.set_redirect(reply.location, reply.status == 200 ? 302 : reply.status);
            return;
        }
        response.status = reply.status;
        if (reply.dripMs > 0) {
            auto body = std::make_shared<std::string>(reply.body);
            // The provider runs after this handler has returned, so a shared pointer keeps the
            // body alive. It is called with a growing offset until the full length is sent: 5
            // bytes at a dripMs of 20 take about 100 ms.
            response.set_content_provider(
                body->size(), "text/plain; charset=utf-8",
                [this, body, drip = reply.dripMs](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    for (int waited = 0; waited < drip && !stopping_; waited += 10)
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    if (stopping_) return false;
                    return sink.write(body->data() + offset, 1);
                });
            return;
        }
        response.set_content(reply.body, "text/plain; charset=utf-8");
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the stand-in server cannot bind a loopback port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    for (int i = 0; i < 200 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

PatchServer::~PatchServer() {
    // Set before stop() so that handlers leave their delay loops; the join then comes before the
    // members they use are destroyed.
    stopping_ = true;
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string PatchServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void PatchServer::Serve(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(reply);
}

int PatchServer::Hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

std::string GoodScript(int from) {
    std::string to = std::to_string(from + 1);
    return "BEGIN;\nINSERT INTO t VALUES(" + to + ");\nPRAGMA user_version = " + to + ";\nCOMMIT;\n";
}

std::string FailingScript(int from) {
    std::string to = std::to_string(from + 1);
    return "BEGIN;\nINSERT INTO t VALUES(" + to +
           ");\nINSERT INTO missing VALUES(1);\n"
           "PRAGMA user_version = " +
           to + ";\nCOMMIT;\n";
}

std::string StuckScript(int from) {
    return "BEGIN;\nINSERT INTO t VALUES(" + std::to_string(from + 1) + ");\nCOMMIT;\n";
}

// The file must not hold a table t yet, or CREATE TABLE throws.
void MakeDatabase(const std::string& path, int version) {
    SQLite::Database db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE t(x INTEGER)");
    db.exec("INSERT INTO t VALUES(1)");
    db.exec("PRAGMA user_version = " + std::to_string(version));
}

std::string Rows(const std::string& path) {
    SQLite::Database db(path, SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT x FROM t ORDER BY x");
    std::string out;
    while (q.executeStep()) out += (out.empty() ? "" : ",") + q.getColumn(0).getString();
    return out;
}

}  // namespace pv::test
