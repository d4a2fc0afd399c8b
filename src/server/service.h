// The account service over HTTP: the requests of the program's account client (sign-up,
// confirmation, sign-in, sign-out, cloud backups, passkey pairing), the browser pages of the
// pairing, and the update files. It holds no state of its own beyond rate buckets: everything
// lives in the account store and the file store.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "server/account_store.h"
#include "server/config.h"
#include "server/file_store.h"
#include "server/mailer.h"
#include "server/rate_limiter.h"

namespace httplib {
class Server;
struct Request;
struct Response;
class ContentReader;
}  // namespace httplib

namespace pv::server {

class Service {
public:
    Service(ServerConfig config, std::shared_ptr<AccountStore> accounts, std::shared_ptr<FileStore> files,
            std::unique_ptr<Mailer> mailer);
    ~Service();

    // Registers every route, limit and handler on the server.
    void Mount(httplib::Server& server);
    // From now on uploads and downloads in progress stop; nothing half-received is kept.
    void Abandon() { abandoned_ = true; }
    // Removes stored files without a record (a crash between storing and recording).
    int RemoveOrphans();

    const ServerConfig& Config() const { return config_; }

private:
    struct Caller;
    std::string Address(const httplib::Request& request) const;
    // The user of the request's token; answers 401 (or 429) itself when there is none.
    std::optional<User> Authenticate(const httplib::Request& request, httplib::Response& response);
    bool SignInAllowed(const httplib::Request& request, httplib::Response& response);
    // The username and password texts of a sign-in's JSON body, once the sign-in limits allow
    // the request; absent when the request has been answered already (refused or malformed).
    struct Credentials {
        std::string username;
        std::string password;
    };
    std::optional<Credentials> CredentialsOf(const httplib::Request& request, httplib::Response& response);

    void Login(const httplib::Request& request, httplib::Response& response);
    void Register(const httplib::Request& request, httplib::Response& response);
    void VerifyEmail(const httplib::Request& request, httplib::Response& response);
    void ConfirmPage(const httplib::Request& request, httplib::Response& response);
    void Logout(const httplib::Request& request, httplib::Response& response);
    void Upload(const httplib::Request& request, httplib::Response& response, const httplib::ContentReader& reader);
    void List(const httplib::Request& request, httplib::Response& response);
    void Download(const httplib::Request& request, httplib::Response& response);
    void Delete(const httplib::Request& request, httplib::Response& response);
    void PairingBegin(const httplib::Request& request, httplib::Response& response);
    void PairingPoll(const httplib::Request& request, httplib::Response& response);
    void DevicePage(const httplib::Request& request, httplib::Response& response);
    void DeviceDecision(const httplib::Request& request, httplib::Response& response);
    void SignUpPage(const httplib::Request& request, httplib::Response& response);
    void SignUpForm(const httplib::Request& request, httplib::Response& response);
    void InfoPage(const httplib::Request& request, httplib::Response& response);
    void ReleaseManifest(const httplib::Request& request, httplib::Response& response);
    void PasskeysPage(const httplib::Request& request, httplib::Response& response);
    void PasskeyRegisterBegin(const httplib::Request& request, httplib::Response& response);
    void PasskeyRegisterComplete(const httplib::Request& request, httplib::Response& response);
    void PasskeyApproveBegin(const httplib::Request& request, httplib::Response& response);
    void PasskeyApproveComplete(const httplib::Request& request, httplib::Response& response);

    // A WebAuthn ceremony under way: its challenge and what it is for. Kept in memory only: a
    // restart asks the user to press the button again.
    struct Ceremony {
        std::string challenge;
        long long userId = 0;  // registration
        std::string userCode;  // approval of a pairing
        std::int64_t expiresAt = 0;
    };
    std::string StartCeremony(Ceremony ceremony);
    std::optional<Ceremony> TakeCeremony(const std::string& id);
    std::string RpId() const;
    std::string Origin() const;

    // Signs the user in with a password; the user, or none with the reason in `error`.
    std::optional<User> CheckPassword(const std::string& username, const std::string& password, std::string& error,
                                      int& status);
    // Makes the account and mails its confirmation. Empty on success, else (field, message).
    std::optional<std::pair<std::string, std::string>> CreateAccount(const std::string& email,
                                                                     const std::string& username,
                                                                     const std::string& password1,
                                                                     const std::string& password2, int& status);
    std::string IssueToken(long long userId);
    std::int64_t TokenLifetime() const;

    ServerConfig config_;
    std::shared_ptr<AccountStore> accounts_;
    std::shared_ptr<FileStore> files_;
    std::unique_ptr<Mailer> mailer_;
    RateLimiter perAddress_, perAccount_, signIn_, perUsername_;
    std::atomic<bool> abandoned_{false};
    std::mutex ceremoniesMutex_;
    std::map<std::string, Ceremony> ceremonies_;
};

}  // namespace pv::server
