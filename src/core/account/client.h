// The client of the account service: sign-in, sign-up, sign-out, the cloud backups and the two
// calls of passkey pairing. Every failed reply becomes an AccountError (RateLimited for 429);
// a request that does not reach the service throws ConnectionError. No threads, no windows: the
// account dialog and the pairing call it on their workers.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/account/tokenstore.h"

namespace pv::account {

// A failed call: the HTTP status of the reply, or a local code (0: the service was not reached,
// -1: another local failure). what() is "<status>: <message>".
class AccountError : public std::runtime_error {
public:
    AccountError(int status, std::string message);
    int Status() const { return status_; }
    const std::string& Message() const { return message_; }

private:
    int status_;
    std::string message_;
};

// A 429 reply; `retryAfter` is its Retry-After header in whole seconds, absent when the header
// is missing, not a whole number or negative.
class RateLimited : public AccountError {
public:
    RateLimited(std::string message, std::optional<int> retryAfter);
    std::optional<int> retryAfter;
};

// The request did not reach the service (no connection, name not found, time-out, a dropped
// connection), or a success reply was not the JSON that the call expects.
class ConnectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One stored backup as the service lists it.
struct BackupRow {
    long long pk = 0;
    std::string file;
    std::string platform;
    std::string createdAt;
    bool operator==(const BackupRow&) const = default;
};

// The message of an error reply's body (see the implementation for the order of members).
std::string ExtractMessage(const std::string& body);
// A Retry-After header as whole seconds, absent for dates, negative or malformed values.
std::optional<int> ParseRetryAfter(const std::string& header);
// The scheme (lower case) and network location (as written) of an http or https address; absent
// for anything else.
std::optional<std::pair<std::string, std::string>> SchemeAndHost(const std::string& url);

class AccountClient {
public:
    static constexpr std::chrono::milliseconds DEFAULT_TIMEOUT{30000};

    // `baseUrl` loses its trailing slashes. The time-out bounds the connection set-up and each
    // wait for data, not a whole transfer.
    AccountClient(std::string baseUrl, std::shared_ptr<TokenStore> store,
                  std::chrono::milliseconds timeout = DEFAULT_TIMEOUT);

    // Signs in; stores the token and the user name (after emptying the store) and returns the token.
    std::string Login(const std::string& username, const std::string& password);
    // Asks for a new account; the service mails a confirmation to `email`. (`register` itself is
    // a reserved word.)
    void RegisterAccount(const std::string& email, const std::string& username, const std::string& password);
    // Signs out on the service; the token file is deleted whatever happens.
    void Logout();
    // Uploads the file as a multipart form (field `title`, file part `file` named `title`).
    Json Upload(const std::filesystem::path& file, const std::string& title);
    // The stored backups in the service's order, those of `platform` only when given.
    std::vector<BackupRow> ListBackups(const std::optional<std::string>& platform = std::nullopt);
    // The bytes of a stored backup.
    std::string Download(long long pk);
    void DeleteBackup(long long pk);
    // Passkey pairing: begins one (the reply checked: device_code, user_code and a
    // verification_url on this service's own scheme and host), and polls it.
    Json DesktopBegin();
    Json DesktopPoll(const std::string& deviceCode);

    const std::string& BaseUrl() const { return baseUrl_; }
    TokenStore& Store() const { return *store_; }

    // A reply as the transport gives it.
    struct Reply {
        long status = 0;
        std::string body;
        std::string retryAfter;
        bool hasRetryAfter = false;
    };

private:
    struct Request;
    Reply Perform(const Request& request) const;
    // The stored token, or AccountError 401 "not logged in".
    std::string RequireToken() const;
    // Throws RateLimited / AccountError for 429 and statuses of 400 and above.
    static void Check(const Reply& reply);
    // The reply body as JSON; ConnectionError when it is not JSON.
    static Json ParseBody(const Reply& reply);

    std::string baseUrl_;
    std::shared_ptr<TokenStore> store_;
    std::chrono::milliseconds timeout_;
};

}  // namespace pv::account
