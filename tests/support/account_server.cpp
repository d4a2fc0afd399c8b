/*
 * Plays an account service over HTTP on loopback, with its users, tokens and backups in memory.
 * GET, POST and DELETE requests go to one handler, which records the request, then gives the
 * failure planted for its path or else serves the route. A login or an approved poll adds a token,
 * and the logout and backup routes demand one. Tests steer and inspect the service from their own
 * thread while requests run on the HTTP library's, so the changing state is guarded by mutex_.
 */
#include "account_server.h"

#include <chrono>
#include <regex>
#include <stdexcept>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace pv::test {

using nlohmann::json;

// The other builders start from this and change what differs; fields not set here keep their
// defaults.
AccountReply AccountReply::Json(int status, std::string body) {
    AccountReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}
AccountReply AccountReply::BadRequest(std::string body) { return Json(400, std::move(body)); }
AccountReply AccountReply::Unauthorized() { return Json(401, R"({"detail": "Invalid token."})"); }
AccountReply AccountReply::NotFound() { return Json(404, R"({"detail": "Not found."})"); }
// Without a value the reply carries no Retry-After header, so a client has to choose its own wait.
AccountReply AccountReply::TooMany(std::optional<std::string> retryAfter) {
    AccountReply reply = Json(429, R"({"detail": "Request was throttled."})");
    reply.retryAfter = std::move(retryAfter);
    return reply;
}
AccountReply AccountReply::ServerErrorPage() {
    AccountReply reply = Json(500, "\n  <!doctype html>\n<html><body><h1>Server Error (500)</h1></body></html>\n");
    reply.contentType = "text/html";
    return reply;
}
// HTML under status 200: a client that goes by the status alone would try to parse it.
AccountReply AccountReply::NotJson() {
    AccountReply reply = Json(200, "<html>maintenance</html>");
    reply.contentType = "text/html";
    return reply;
}
// No status or body is needed, because the handler looks at drop before it uses either.
AccountReply AccountReply::Dropped() {
    AccountReply reply;
    reply.drop = true;
    return reply;
}
AccountReply AccountReply::Slow(int delayMs) {
    AccountReply reply = Json(200, "{}");
    reply.delayMs = delayMs;
    return reply;
}

AccountReply AccountServer::Pending() { return AccountReply::Json(200, R"({"status": "pending"})"); }
AccountReply AccountServer::Approved(const std::string& key, const std::string& username) {
    json body{{"status", "approved"}, {"key", key}, {"username", username}};
    return AccountReply::Json(200, body.dump());
}
AccountReply AccountServer::Denied() { return AccountReply::Json(200, R"({"status": "denied"})"); }

// The port is bound before the thread starts, so BaseUrl() is valid once this returns. The pattern
// matches each path, which gets unknown ones recorded too. The last loop waits at most 200 * 5 ms
// = 1 s for the server to run.
AccountServer::AccountServer() : server_(std::make_unique<httplib::Server>()) {
    auto handler = [this](const httplib::Request& request, httplib::Response& response) { Handle(request, response); };
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    server_->Delete(".*", handler);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the stand-in account service cannot bind a loopback port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    for (int i = 0; i < 200 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

AccountServer::~AccountServer() {
    // Set first, so that a delayed reply stops waiting and the join below does not sit out its
    // delay.
    stopping_ = true;
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string AccountServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

void AccountServer::AddUser(const std::string& username, const std::string& password) {
    std::lock_guard lock(mutex_);
    users_[username] = password;
}

void AccountServer::RevokeTokens() {
    std::lock_guard lock(mutex_);
    tokens_.clear();
}

// The path must match exactly, and a second call for the same path replaces the first reply.
// Planted failures come before the token check.
void AccountServer::Fail(const std::string& path, AccountReply reply) {
    std::lock_guard lock(mutex_);
    failures_[path] = std::move(reply);
}

void AccountServer::ClearFailures() {
    std::lock_guard lock(mutex_);
    failures_.clear();
}

long long AccountServer::AddBackup(const std::string& platform, const std::string& file, const std::string& createdAt,
                                   const std::string& bytes) {
    std::lock_guard lock(mutex_);
    // Uploads draw from the same counter, so a number is not given twice, even after a deletion.
    long long pk = nextPk_++;
    backups_.push_back({pk, file, platform, createdAt, bytes, {}});
    return pk;
}

std::vector<StoredBackup> AccountServer::Backups() const {
    std::lock_guard lock(mutex_);
    return backups_;
}

void AccountServer::SetListForm(bool itemsAsText, bool flat) {
    std::lock_guard lock(mutex_);
    itemsAsText_ = itemsAsText;
    flat_ = flat;
}

void AccountServer::SetBeginBody(std::string body) {
    std::lock_guard lock(mutex_);
    beginBody_ = std::move(body);
}

// Takes no lock, because Handle calls it while holding mutex_. The port it reads through BaseUrl()
// is fixed since construction.
std::string AccountServer::DefaultBeginBody(int interval, int expiresIn) const {
    json body{{"device_code", DEVICE_CODE},
              {"user_code", USER_CODE},
              {"verification_url", BaseUrl() + "/device/?code=" + USER_CODE},
              {"interval", interval},
              {"expires_in", expiresIn}};
    return body.dump();
}

// Replaces what was still queued. Polls take the replies from the front, and once none is left
// they are told "pending".
void AccountServer::QueuePolls(std::vector<AccountReply> replies) {
    std::lock_guard lock(mutex_);
    polls_ = std::move(replies);
}

int AccountServer::Hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

std::string AccountServer::Transcript() const {
    std::lock_guard lock(mutex_);
    return transcript_;
}

// The callback runs on a server thread with mutex_ released, so it may call the methods here that
// lock it.
void AccountServer::OnRequest(std::function<void(const std::string&)> callback) {
    std::lock_guard lock(mutex_);
    onRequest_ = std::move(callback);
}

std::string AccountServer::LastUploadTitle() const {
    std::lock_guard lock(mutex_);
    return lastTitle_;
}

std::string AccountServer::LastUploadFileName() const {
    std::lock_guard lock(mutex_);
    return lastFileName_;
}

std::string AccountServer::LastRegistration() const {
    std::lock_guard lock(mutex_);
    return lastRegistration_;
}

// The caller must hold mutex_. "Token " has 6 characters, so "Token abc" is looked up as "abc"; a
// missing header reads as empty text and fails the prefix test.
bool AccountServer::Authorized(const httplib::Request& request) const {
    std::string header = request.get_header_value("Authorization");
    return header.starts_with("Token ") && tokens_.count(header.substr(6));
}

// The caller must hold mutex_. The flat form puts pk beside the other fields, the other nests them
// under "fields".
std::string AccountServer::ListBody() const {
    json items = json::array();
    for (const auto& b : backups_) {
        json fields{{"file", b.file}, {"platform", b.platform}, {"created_at", b.createdAt}};
        if (flat_) {
            fields["pk"] = b.pk;
            items.push_back(fields);
        } else {
            items.push_back(json{{"model", "api.userdata"}, {"pk", b.pk}, {"fields", fields}});
        }
    }
    // In text form the array is itself dumped to a string, so the client must parse twice: an
    // empty list arrives as "[]" in quotes.
    json body{{"items", itemsAsText_ ? json(items.dump()) : items}};
    return body.dump();
}

void AccountServer::Handle(const httplib::Request& request, httplib::Response& response) {
    std::function<void(const std::string&)> onRequest;
    std::optional<AccountReply> failure;
    {
        // This first lock covers the recording and the copying of what is needed next. It is
        // released before the callback and a planted reply, so neither holds up other requests.
        std::lock_guard lock(mutex_);
        ++hits_[request.path];
        transcript_ += request.method + " " + request.path + "\n";
        for (const auto& [name, value] : request.headers) transcript_ += name + ": " + value + "\n";
        transcript_ += request.body + "\n";
        for (const auto& [name, file] : request.files)
            transcript_ += name + "=" + file.filename + " (" + file.content_type + ")\n";
        onRequest = onRequest_;
        if (auto it = failures_.find(request.path); it != failures_.end()) {
            failure = it->second;
            // With times at 2 the first request leaves 1 and the second reaches 0 and removes the
            // entry. Zero or less stays until ClearFailures. The reply was copied above because
            // erasing destroys it.
            if (it->second.times > 0 && --it->second.times == 0) failures_.erase(it);
        }
    }
    // Runs before the answer, so a change it makes to users or tokens already counts for this
    // request. A failure it plants counts from the next one, as the lookup is done.
    if (onRequest) onRequest(request.path);
    auto answer = [&](const AccountReply& reply) {
        // Sleeps in steps of 20 ms to notice stopping_ soon. The delay is rounded up: 50 ms takes
        // three steps, 60 ms.
        for (int waited = 0; waited < reply.delayMs && !stopping_; waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (reply.drop) {
            // Headers go out, then the connection ends with none of the promised body.
            response.status = 200;
            response.set_content_provider(100, "application/json",
                                          [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            return;
        }
        response.status = reply.status;
        if (reply.retryAfter) response.set_header("Retry-After", *reply.retryAfter);
        response.set_content(reply.body, reply.contentType.c_str());
    };
    if (failure) return answer(*failure);

    // Held until the function returns, so the routes below must not call a method that locks
    // mutex_ itself.
    std::lock_guard lock(mutex_);
    // A body that does not parse becomes a JSON null. The routes test is_object() first, since
    // value() throws on anything else.
    auto jsonBody = [&]() {
        try {
            return json::parse(request.body);
        } catch (const std::exception&) {
            return json();
        }
    };
    const std::string& path = request.path;
    const std::string& method = request.method;
    if (method == "POST" && path == "/rest-auth/login/") {
        json body = jsonBody();
        std::string user = body.is_object() ? body.value("username", "") : "";
        std::string password = body.is_object() ? body.value("password", "") : "";
        auto it = users_.find(user);
        if (it == users_.end() || it->second != password)
            return answer(
                AccountReply::BadRequest(R"({"non_field_errors": ["Unable to log in with provided credentials."]})"));
        // The running number makes each login's token different, and earlier tokens stay valid
        // beside it.
        std::string token = "tok" + std::to_string(++issued_) + "-9c1e5d";
        tokens_.insert(token);
        return answer(AccountReply::Json(200, json{{"key", token}}.dump()));
    }
    if (method == "POST" && path == "/rest-auth/registration/") {
        // Kept before the checks, so a refused registration can be inspected too. Nothing is added
        // to users_: the account can log in only after AddUser.
        lastRegistration_ = request.body;
        json body = jsonBody();
        if (!body.is_object() || body.value("password1", "") != body.value("password2", ""))
            return answer(AccountReply::BadRequest(R"({"password2": ["The two password fields didn't match."]})"));
        if (users_.count(body.value("username", "")))
            return answer(AccountReply::BadRequest(R"({"username": ["A user with that username already exists."]})"));
        return answer(AccountReply::Json(201, R"({"detail": "Verification e-mail sent."})"));
    }
    if (method == "POST" && path == "/api/passkeys/desktop/begin/")
        return answer(AccountReply::Json(200, beginBody_ ? *beginBody_ : DefaultBeginBody()));
    if (method == "POST" && path == "/api/passkeys/desktop/poll/") {
        json body = jsonBody();
        if (!body.is_object() || body.value("device_code", "") != DEVICE_CODE)
            return answer(AccountReply::BadRequest(R"({"detail": "invalid or expired device code"})"));
        if (polls_.empty()) return answer(Pending());
        // Copied before the erase, which destroys the queued element.
        AccountReply next = polls_.front();
        polls_.erase(polls_.begin());
        // An approval issues a token the service then accepts.
        json parsed = json::parse(next.body, nullptr, false);
        if (parsed.is_object() && parsed.value("status", "") == "approved" && parsed.contains("key") &&
            parsed["key"].is_string())
            tokens_.insert(parsed["key"].get<std::string>());
        return answer(next);
    }
    // The routes above are open. From here on a missing or revoked token gives 401, even for an
    // unknown path.
    if (!Authorized(request)) return answer(AccountReply::Unauthorized());
    if (method == "POST" && path == "/rest-auth/logout/") {
        tokens_.erase(request.get_header_value("Authorization").substr(6));
        return answer(AccountReply::Json(200, R"({"detail": "Successfully logged out."})"));
    }
    if (method == "POST" && path == "/upload/") {
        if (!request.has_file("file") || !request.has_file("title"))
            return answer(AccountReply::BadRequest(R"({"file": ["No file was submitted."]})"));
        auto file = request.get_file_value("file");
        lastTitle_ = request.get_file_value("title").content;
        lastFileName_ = file.filename;
        ++uploads_;
        char stamp[32];
        // The time comes from the upload count and not the clock, so runs repeat exactly and later
        // uploads look newer: the 75th is stamped 10:01:15. It wraps after 3600.
        std::snprintf(stamp, sizeof stamp, "2026-12-15T10:%02d:%02d.000Z", (uploads_ / 60) % 60, uploads_ % 60);
        long long pk = nextPk_++;
        backups_.push_back({pk, "user_data/" + file.filename, "pc", stamp, file.content, lastTitle_});
        return answer(AccountReply::Json(201, json{{"pk", pk}, {"file", "user_data/" + file.filename}}.dump()));
    }
    if (method == "GET" && path == "/user_data_list/") return answer(AccountReply::Json(200, ListBody()));
    static const std::regex ONE(R"(/user_data/(\d+)/)");
    std::smatch match;
    if (std::regex_match(path, match, ONE)) {
        long long pk = std::stoll(match[1]);
        for (auto it = backups_.begin(); it != backups_.end(); ++it) {
            if (it->pk != pk) continue;
            if (method == "GET") {
                response.status = 200;
                response.set_content(it->bytes, "application/octet-stream");
                return;
            }
            if (method == "DELETE") {
                // Erasing invalidates the iterator, so the function returns without taking another
                // step of the loop. Methods other than GET and DELETE fall through to the 404
                // below.
                backups_.erase(it);
                response.status = 204;
                return;
            }
        }
        return answer(AccountReply::NotFound());
    }
    answer(AccountReply::NotFound());
}

}  // namespace pv::test
