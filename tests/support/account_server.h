// A stand-in of the account service on the loopback interface: password sign-in, sign-up,
// sign-out, uploads, the backup list, downloads, deletions and passkey pairing, with switches
// that make a path answer with an error, a body that is not JSON, a dropped connection or a slow
// reply.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace pv::test {

// A reply that replaces the service's own answer to a path.
struct AccountReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::optional<std::string> retryAfter;  // the Retry-After header
    bool drop = false;                      // the connection ends before the body
    int delayMs = 0;                        // waits this long before answering
    int times = -1;                         // for this many requests (-1: until cleared)

    static AccountReply Json(int status, std::string body);
    static AccountReply BadRequest(std::string body = R"({"detail": "Bad request."})");
    static AccountReply Unauthorized();
    static AccountReply NotFound();
    static AccountReply TooMany(std::optional<std::string> retryAfter);
    static AccountReply ServerErrorPage();
    static AccountReply NotJson();
    static AccountReply Dropped();
    static AccountReply Slow(int delayMs);
};

struct StoredBackup {
    long long pk = 0;
    std::string file;
    std::string platform;
    std::string createdAt;
    std::string bytes;
    std::string title;  // the upload's form field
};

class AccountServer {
public:
    AccountServer();
    ~AccountServer();
    AccountServer(const AccountServer&) = delete;
    AccountServer& operator=(const AccountServer&) = delete;

    // "http://127.0.0.1:PORT".
    std::string BaseUrl() const;

    void AddUser(const std::string& username, const std::string& password);
    // Every token issued so far stops being accepted.
    void RevokeTokens();

    // `path` answers with `reply` (its `times`), before the service's own handling.
    void Fail(const std::string& path, AccountReply reply);
    void ClearFailures();

    long long AddBackup(const std::string& platform, const std::string& file, const std::string& createdAt,
                        const std::string& bytes);
    std::vector<StoredBackup> Backups() const;
    // How the list is written: `items` as a text holding the array, and items without `fields`.
    void SetListForm(bool itemsAsText, bool flat);

    // The begin reply (the whole body); by default a valid pairing on this server.
    void SetBeginBody(std::string body);
    std::string DefaultBeginBody(int interval = 5, int expiresIn = 600) const;
    // Poll replies, one per poll; once used up, polls are "pending".
    void QueuePolls(std::vector<AccountReply> replies);
    static AccountReply Pending();
    static AccountReply Approved(const std::string& key, const std::string& username);
    static AccountReply Denied();

    // Requests of a path seen so far.
    int Hits(const std::string& path) const;
    // Everything the server received, in order: method, path, headers and body.
    std::string Transcript() const;
    // Called (on the server's thread) at each request, with its path.
    void OnRequest(std::function<void(const std::string& path)> callback);
    // The multipart field `title` and the file part's name of the last upload.
    std::string LastUploadTitle() const;
    std::string LastUploadFileName() const;
    std::string LastRegistration() const;

    static constexpr const char* DEVICE_CODE = "device-secret-7f3a";
    static constexpr const char* USER_CODE = "WDJB-MJHT";

private:
    void Handle(const httplib::Request& request, httplib::Response& response);
    bool Authorized(const httplib::Request& request) const;
    std::string ListBody() const;

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::map<std::string, std::string> users_;
    std::set<std::string> tokens_;
    int issued_ = 0;
    std::map<std::string, AccountReply> failures_;
    std::vector<StoredBackup> backups_;
    long long nextPk_ = 1;
    int uploads_ = 0;
    bool itemsAsText_ = false;
    bool flat_ = false;
    std::optional<std::string> beginBody_;
    std::vector<AccountReply> polls_;
    std::map<std::string, int> hits_;
    std::string transcript_;
    std::function<void(const std::string&)> onRequest_;
    std::string lastTitle_, lastFileName_, lastRegistration_;
};

}  // namespace pv::test
