/*
 * Answers the HTTP requests of the backup service: accounts, sign-in, uploads and downloads, the
 * pairing of desktop programs, and passkeys. Mount ties each route to a handler and puts a common
 * gate for rates and sizes in front of them. A typical handler draws on a rate limit, parses the
 * body, works through accounts_ and files_, and writes its reply through Reply, Detail, FieldError
 * or Html. Helpers that return nothing or false after a failure have mostly written the reply
 * already, so their caller just returns. Pairings live in the account store, while passkey
 * ceremonies live in memory under a mutex and join a begin request to its complete request.
 */
#include "server/service.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <regex>
#include <set>

#include <httplib.h>
#include <sodium.h>
#include <nlohmann/json.hpp>

#include "core/utils/file_io.h"
#include "core/utils/json_depth.h"
#include "core/utils/utf8.h"
#include "server/backup_check.h"
#include "server/connection_gate.h"
#include "server/log.h"
#include "server/pages.h"
#include "server/secrets.h"
#include "server/webauthn.h"

namespace pv::server {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Wall-clock time, not a steady clock: token ages and the expiry times of confirmations and
// pairings go to the store and must still mean the same after a restart.
std::int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// UTC with milliseconds: sorts as text in time order.
std::string IsoNow() {
    // Seconds and milliseconds come from one reading, so they can't disagree at a second's edge:
    // 1700000000123 gives 2023-11-14T22:13:20 and then .123Z.
    std::int64_t ms = NowMs();
    std::time_t t = std::time_t(ms / 1000);
    std::tm tm{};
    // The reentrant form, because requests are handled on several threads and plain gmtime shares
    // one static result.
    gmtime_r(&t, &tm);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
    char out[48];
    std::snprintf(out, sizeof out, "%s.%03dZ", text, int(ms % 1000));
    return out;
}

// dump() throws on text that is not valid UTF-8, and the request would then end as a 500. Text
// from a client therefore has to pass IsValidUtf8 before it is stored or sent back.
void Reply(httplib::Response& response, int status, const json& body) {
    response.status = status;
    response.set_content(body.dump(), "application/json");
}
void Detail(httplib::Response& response, int status, const std::string& detail) {
    Reply(response, status, json{{"detail", detail}});
}
// The message sits in an array under the field's name, as in {"username": ["This field is
// required."]}, so a client can show it beside that field.
void FieldError(httplib::Response& response, int status, const std::string& field, const std::string& message) {
    Reply(response, status, json{{field, json::array({message})}});
}
void TooMany(httplib::Response& response, int seconds) {
    response.set_header("Retry-After", std::to_string(seconds));
    Detail(response, 429, "Request was throttled. Expected available in " + std::to_string(seconds) + " seconds.");
}
// Every HTML page goes out through here, so that none lacks these headers.
void Html(httplib::Response& response, int status, const std::string& html) {
    response.status = status;
    // Scripts load only from this origin, and inline ones don't run. That is why the passkey
    // script has a route of its own in Mount; a script block written into a page would stay dead.
    response.set_header("Content-Security-Policy",
                        "default-src 'none'; script-src 'self'; connect-src 'self'; style-src 'unsafe-inline'; "
                        "form-action 'self'; frame-ancestors 'none'");
    response.set_header("X-Frame-Options", "DENY");
    // "same-origin", not "no-referrer": under the latter a browser sends "Origin: null" with
    // the page's own form, and the pairing decision goes by that header.
    response.set_header("Referrer-Policy", "same-origin");
    // Pages can hold a pairing code or an e-mail address, which should not stay in a browser's or
    // proxy's cache.
    response.set_header("Cache-Control", "no-store");
    response.set_content(html, "text/html; charset=utf-8");
}

// The request's JSON object; none (and a 400 reply) for anything else. The size is checked
// here too, not only from the announced length: a parsed document takes several times its text.
std::optional<json> JsonObject(const httplib::Request& request, httplib::Response& response, std::size_t limit) {
    if (request.body.size() > limit) {
        Detail(response, 413, "Request body too large.");
        return std::nullopt;
    }
    try {
        // A parse failure falls through to the same 400 as a valid document that is an array, a
        // number or a text.
        json body = ParseJsonBounded<json>(request.body);
        if (body.is_object()) return body;
    } catch (const std::exception&) {}
    Detail(response, 400, "JSON parse error - expected a JSON object.");
    return std::nullopt;
}

// A member that must be text; empty when missing, none when of another type.
std::optional<std::string> TextMember(const json& body, const char* key) {
    // Three outcomes: a missing or null member gives "", a text gives itself, and a number or
    // other type gives none. So {"username": null} reads as an empty name, which Login reports as
    // required, while {"username": 5} is refused as a wrong type.
    auto it = body.find(key);
    if (it == body.end() || it->is_null()) return std::string();
    if (!it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// The limit counts bytes, not letters: a Thai letter takes three, so 50 of them fill the 150.
// CheckPassword refuses longer names by the same figure, so the two must change together.
bool ValidUsername(const std::string& name) {
    if (name.empty() || name.size() > 150 || !IsValidUtf8(name)) return false;
    // Bytes from 0x80 up pass because the text is already known to be valid UTF-8. The loop
    // variable is unsigned since std::isalnum is undefined for negative values.
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c >= 0x80 || c == '@' || c == '.' || c == '+' || c == '-' || c == '_')) return false;
    return true;
}

bool ValidEmail(const std::string& email) {
    // White space is excluded, line breaks among it, so an accepted address can't carry a second
    // line into a mail. The domain needs at least one dot. The pattern is built once and then only
    // read, which threads may do together.
    static const std::regex FORM(R"([^@\s<>"',;:\\()\[\]]+@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+)");
    // Length is tested first, so the regex engine, whose work and stack use can grow with the
    // input, never sees more than 254 characters.
    return email.size() <= 254 && std::regex_match(email, FORM);
}

// The exact form NewToken hands out; upper-case digits fail. It spares the store a look-up for
// text that can't be a token or code.
bool IsHex64(const std::string& text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Names the clients send are bare file names: a path, a parent step or a control character
// is refused rather than quietly repaired.
bool PlainFileName(const std::string& name) {
    if (name.empty()) return true;  // the title stands in for a missing file name
    // Two dots are refused anywhere, not just as a whole step, so "notes..old" fails as well as
    // "../notes".
    if (name.size() > 255 || !IsValidUtf8(name) || name.front() == '.' || name.find("..") != std::string::npos)
        return false;
    // The colon goes with the separators because on Windows it can introduce a drive or a stream.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':') return false;
    return true;
}

// The name a backup is listed under: the last component of what the client sent, without
// control characters or separators; "backup.pvz" when nothing usable is left.
std::string SafeFileName(const std::string& sent, const std::string& suffix) {
    std::string name = sent;
    // Both kinds of slash count, whatever system the client runs: "docs\old/my.pvz" becomes
    // "my.pvz".
    if (auto slash = name.find_last_of("/\\"); slash != std::string::npos) name = name.substr(slash + 1);
    std::string clean;
    for (unsigned char c : name)
        if (c >= 0x20 && c != 0x7f && c != '"' && c != ':' && c != '*' && c != '?' && c != '<' && c != '>' && c != '|')
            clean += char(c);
    while (!clean.empty() && (clean.front() == '.' || clean.front() == ' ')) clean.erase(0, 1);
    // A name that is too long is replaced whole rather than cut, since a cut could fall inside a
    // UTF-8 character. Upload lets through up to 255 bytes, so a name of 201 to 255 is listed as
    // "backup" plus the suffix.
    if (clean.size() > 200 || !IsValidUtf8(clean)) clean.clear();
    if (clean.empty()) clean = "backup" + suffix;
    return clean;
}

// The storage key and the digest are left out: clients address a backup by its pk alone.
json BackupItem(const BackupRecord& r) {
    return {{"model", "api.userdata"},
            {"pk", r.pk},
            {"fields",
             {{"file", r.file},
              {"title", r.title},
              {"platform", r.platform},
              {"size", r.size},
              {"created_at", r.createdAt}}}};
}

// Gives text to error replies that reach the error handler with no body, such as those the HTTP
// library makes itself. 404 is answered there before this is asked.
std::string StatusText(int status) {
    switch (status) {
    case 400:
        return "Bad request.";
    case 401:
        return "Authentication credentials were not provided.";
    case 403:
        return "Forbidden.";
    case 405:
        return "Method not allowed.";
    case 408:
        return "Request timeout.";
    case 411:
        return "A Content-Length is required.";
    case 413:
        return "Request body too large.";
    case 414:
        return "Request URI too long.";
    case 415:
        return "Unsupported media type.";
    case 416:
        return "Range not satisfiable.";
    case 431:
        return "Request header fields too large.";
    case 503:
        return "Service unavailable.";
    default:
        return "HTTP " + std::to_string(status);
    }
}

// One text for an unknown name and for a wrong password, so the reply doesn't tell which names
// exist.
constexpr const char* BAD_CREDENTIALS = "Unable to log in with provided credentials.";

}  // namespace

// The limiters are built from config_, not from the parameter, which has been moved from by then.
// Members are initialised in the order the class declares them, so config_ has to stay declared
// ahead of the limiters.
Service::Service(ServerConfig config, std::shared_ptr<AccountStore> accounts, std::shared_ptr<FileStore> files,
                 std::unique_ptr<Mailer> mailer)
    : config_(std::move(config)),
      accounts_(std::move(accounts)),
      files_(std::move(files)),
      mailer_(std::move(mailer)),
      perAddress_(config_.perAddress),
      perAccount_(config_.perAccount),
      signIn_(config_.signIn),
      // Password guessing against one account from many addresses.
      perUsername_(RateSettings{config_.signIn.perMinute, config_.signIn.burst}) {}

Service::~Service() = default;

// Gives the key for the per-address limits and the address in the log. The header counts only when
// the configuration says a proxy sets it; otherwise any client could pick a fresh address for each
// request.
std::string Service::Address(const httplib::Request& request) const {
    if (config_.trustForwardedFor) {
        // The proxy on this machine appends the address it saw last.
        std::string forwarded = request.get_header_value("X-Forwarded-For");
        if (!forwarded.empty()) {
            // Only the last entry is used, "b" in "a, b": the ones before it arrived with the
            // request and may be invented.
            auto comma = forwarded.rfind(',');
            std::string last = forwarded.substr(comma == std::string::npos ? 0 : comma + 1);
            while (!last.empty() && last.front() == ' ') last.erase(0, 1);
            // An empty or overlong entry falls back to the peer's address, which keeps limiter
            // keys and log lines short.
            if (!last.empty() && last.size() < 64) return last;
        }
    }
    return request.remote_addr;
}

bool Service::SignInAllowed(const httplib::Request& request, httplib::Response& response) {
    // Take yields the seconds to wait when the bucket is empty and nothing when the request may go
    // on. Each call draws once, so a handler should call this a single time, and before the costly
    // work.
    if (auto wait = signIn_.Take("sign-in " + Address(request))) {
        TooMany(response, *wait);
        return false;
    }
    return true;
}

// Turns the Authorization header into a user, or writes the 401 or 429 itself and returns none.
// Handlers call it first and work only with the id it returns.
std::optional<User> Service::Authenticate(const httplib::Request& request, httplib::Response& response) {
    std::string header = request.get_header_value("Authorization");
    if (header.empty()) {
        Detail(response, 401, "Authentication credentials were not provided.");
        return std::nullopt;
    }
    std::optional<User> user;
    // "Token " is six characters, so the token begins at position 6. It is hashed before the
    // look-up because the store knows only hashes.
    if (header.starts_with("Token ") && IsHex64(header.substr(6)))
        user = accounts_->UserOfToken(HashSecret(header.substr(6)), NowSeconds(), TokenLifetime());
    if (!user) {
        Detail(response, 401, "Invalid token.");
        return std::nullopt;
    }
    // Drawn only after the token has proved good: requests with a made-up token can't use up the
    // allowance of somebody's account.
    if (auto wait = perAccount_.Take("user " + std::to_string(user->id))) {
        TooMany(response, *wait);
        return std::nullopt;
    }
    return user;
}

// A lifetime of 30 days gives 2592000 seconds. Authenticate and IssueToken both use this value, so
// the sweep of old tokens and the check of a presented one follow the same limit.
std::int64_t Service::TokenLifetime() const { return std::int64_t(config_.tokenLifetimeDays * 86400); }

// The plain token exists only in the returned text, which the caller must put in its reply; the
// store gets the hash, and the token can't be recovered from that.
std::string Service::IssueToken(long long userId) {
    std::string token = NewToken();
    const std::int64_t now = NowSeconds();
    // Tokens of programs that stopped signing in (a lost laptop) would otherwise stay forever.
    accounts_->RemoveTokensUnusedSince(now - TokenLifetime());
    accounts_->AddToken(userId, HashSecret(token), now);
    return token;
}

// Returns the user for a correct name and password of a confirmed account. Otherwise error holds
// the message, except with status 429, where it holds the seconds to wait as digits; callers test
// for 429 before they convert or show it.
std::optional<User> Service::CheckPassword(const std::string& username, const std::string& password, std::string& error,
                                           int& status) {
    // Set before the checks, so each plain return below means wrong credentials with status 400.
    status = 400;
    error = BAD_CREDENTIALS;
    // Input that no account can have is refused before it costs a draw or a slow hash. The figures
    // match the limits of ValidUsername and CreateAccount.
    if (username.empty() || password.empty() || username.size() > 150 || password.size() > 4096) return std::nullopt;
    // Keyed as the look-up finds the account: "Alice" and "ALICE" draw on one bucket.
    if (auto wait = perUsername_.Take("login " + FoldedUsername(username))) {
        status = 429;
        error = std::to_string(*wait);
        return std::nullopt;
    }
    auto user = accounts_->FindUser(username);
    if (!user) {
        VerifyNothing(password);
        return std::nullopt;
    }
    if (!VerifyPassword(user->passwordHash, password)) return std::nullopt;
    // Tested after the password, so only someone who knows it learns that the account exists and
    // awaits confirmation.
    if (!user->confirmed) {
        error = "E-mail is not verified.";
        return std::nullopt;
    }
    return user;
}

// Shared by Login and PasskeyRegisterBegin. It draws on the sign-in limit before reading the JSON.
// Empty texts are passed on: Login names the empty field, and CheckPassword refuses the rest.
std::optional<Service::Credentials> Service::CredentialsOf(const httplib::Request& request,
                                                           httplib::Response& response) {
    if (!SignInAllowed(request, response)) return std::nullopt;
    auto body = JsonObject(request, response, config_.jsonBodyBytes);
    if (!body) return std::nullopt;
    auto username = TextMember(*body, "username"), password = TextMember(*body, "password");
    if (!username || !password) {
        Detail(response, 400, "username and password must be texts.");
        return std::nullopt;
    }
    return Credentials{*username, *password};
}

void Service::Login(const httplib::Request& request, httplib::Response& response) {
    auto given = CredentialsOf(request, response);
    if (!given) return;
    if (given->username.empty()) return FieldError(response, 400, "username", "This field is required.");
    if (given->password.empty()) return FieldError(response, 400, "password", "This field is required.");
    std::string error;
    int status = 0;
    auto user = CheckPassword(given->username, given->password, error, status);
    if (!user) {
        // std::stoi can't fail here, since with 429 the text is a number that CheckPassword wrote.
        if (status == 429) return TooMany(response, std::stoi(error));
        return Reply(response, status, json{{"non_field_errors", json::array({error})}});
    }
    Reply(response, 200, json{{"key", IssueToken(user->id)}});
    Log("signed in: " + user->username);
}

// Returns nothing on success, else the field at fault and a message, with the HTTP status in
// status. The field "detail" marks a failure that belongs to no field. Register and SignUpForm
// share these rules by both coming through here.
std::optional<std::pair<std::string, std::string>> Service::CreateAccount(const std::string& email,
                                                                          const std::string& username,
                                                                          const std::string& password1,
                                                                          const std::string& password2, int& status) {
    status = 400;
    if (email.empty()) return std::pair{"email", "This field is required."};
    if (!ValidEmail(email)) return std::pair{"email", "Enter a valid email address."};
    if (username.empty()) return std::pair{"username", "This field is required."};
    if (!ValidUsername(username))
        return std::pair{"username",
                         "Enter a valid username. This value may contain only letters, numbers, and @/./+/-/_ "
                         "characters."};
    if (password1.empty()) return std::pair{"password1", "This field is required."};
    if (password1 != password2) return std::pair{"password2", "The two password fields didn't match."};
    if (password1.size() < 8)
        return std::pair{"password1", "This password is too short. It must contain at least 8 characters."};
    // The same ceiling as in CheckPassword: a longer password accepted here could never sign in.
    if (password1.size() > 4096) return std::pair{"password1", "This password is too long."};
    if (password1 == username) return std::pair{"password1", "The password is too similar to the username."};

    long long id = 0;
    // The store decides on a taken name or address while it creates the user. A look-up beforehand
    // would let two simultaneous requests both find the name free.
    switch (accounts_->CreateUser(username, email, HashPassword(password1), false, &id)) {
    case NewUserResult::NameTaken:
        return std::pair{"username", "A user with that username already exists."};
    case NewUserResult::EmailTaken:
        return std::pair{"email", "A user is already registered with this e-mail address."};
    case NewUserResult::Created:
        break;
    }
    // The mail carries the code itself and the store its hash. The confirmation is recorded before
    // the mail leaves, so the link works the moment it arrives. A setting of 48 hours expires
    // 172800 seconds from now.
    std::string code = NewToken();
    accounts_->AddConfirmation(id, HashSecret(code), NowSeconds() + std::int64_t(config_.confirmationHours) * 3600);
    Mail mail{email, "Pothivan: ยืนยันอีเมลของคุณ",
              "สวัสดี " + username + "\n\nมีผู้สมัครบัญชี Pothivan ด้วยอีเมลนี้ ถ้าเป็นคุณ กรุณาเปิดลิงก์นี้เพื่อยืนยัน:\n\n" +
                  config_.BaseUrl() + "/confirm-email/" + code + "/\n\nลิงก์นี้ใช้ได้ " +
                  std::to_string(config_.confirmationHours) + " ชั่วโมง ถ้าคุณไม่ได้สมัคร ไม่ต้องทำอะไร บัญชีจะไม่ถูกใช้งาน\n"};
    try {
        mailer_->Send(mail);
    } catch (const std::exception& e) {
        // No confirmation can arrive: the name stays free for another try.
        accounts_->DeleteUser(id);
        Log("confirmation mail for " + username + " not sent: " + e.what());
        status = 503;
        return std::pair{"detail", "The confirmation e-mail could not be sent. Please try again later."};
    }
    Log("new account: " + username);
    return std::nullopt;
}

void Service::Register(const httplib::Request& request, httplib::Response& response) {
    if (!SignInAllowed(request, response)) return;
    auto body = JsonObject(request, response, config_.jsonBodyBytes);
    if (!body) return;
    // The two arrays run in step: fields[i] is the member called names[i], and the call below
    // relies on this order. The first member that isn't a text ends the request; missing ones
    // arrive empty and are reported by CreateAccount.
    std::optional<std::string> fields[4];
    const char* names[4] = {"email", "username", "password1", "password2"};
    for (int i = 0; i < 4; ++i) {
        fields[i] = TextMember(*body, names[i]);
        if (!fields[i]) return FieldError(response, 400, names[i], "Not a valid string.");
    }
    int status = 0;
    if (auto error = CreateAccount(*fields[0], *fields[1], *fields[2], *fields[3], status)) {
        // A failed mail has no field to blame, so it gets the "detail" form instead of the array
        // form.
        if (error->first == "detail") return Detail(response, status, error->second);
        return FieldError(response, status, error->first, error->second);
    }
    Detail(response, 201, "Verification e-mail sent.");
}

void Service::VerifyEmail(const httplib::Request& request, httplib::Response& response) {
    auto body = JsonObject(request, response, config_.jsonBodyBytes);
    if (!body) return;
    auto key = TextMember(*body, "key");
    // Malformed, unknown and expired keys share one 404. The order matters: the key is
    // dereferenced only once it is known to be present.
    if (!key || !IsHex64(*key) || !accounts_->Confirm(HashSecret(*key), NowSeconds()))
        return Detail(response, 404, "Not found.");
    Detail(response, 200, "ok");
}

void Service::ConfirmPage(const httplib::Request& request, httplib::Response& response) {
    // The route admits 1 to 128 characters between the slashes; IsHex64 then narrows that to the
    // 64 digits of a real code.
    std::string code = request.matches[1];
    if (!IsHex64(code) || !accounts_->Confirm(HashSecret(code), NowSeconds()))
        return Html(response, 404, Page("Pothivan", "<p>ลิงก์ยืนยันนี้ใช้ไม่ได้ อาจหมดอายุหรือถูกใช้ไปแล้ว</p>"));
    Html(response, 200, Page("Pothivan", "<p id=\"confirmed\">ยืนยันอีเมลแล้ว เข้าสู่ระบบในโปรแกรม Pothivan ได้เลย</p>"));
}

void Service::Logout(const httplib::Request& request, httplib::Response& response) {
    if (!Authenticate(request, response)) return;
    // Authenticate has just accepted this header, so it surely has "Token " and 64 digits. Only
    // the presented token goes; other devices of the account stay signed in.
    accounts_->RemoveToken(HashSecret(request.get_header_value("Authorization").substr(6)));
    Detail(response, 200, "Successfully logged out.");
}

// Takes the multipart body as a stream: the file goes to disk and through SHA-256 piece by piece
// and is never whole in memory. Then come the form checks, the content check, the commit to
// storage and the record, in that order.
void Service::Upload(const httplib::Request& request, httplib::Response& response,
                     const httplib::ContentReader& reader) {
    auto drain = [&] {
        // The client sends its whole body before it reads the reply: read it, so that the reply
        // reaches it instead of a reset connection.
        std::uint64_t seen = 0;
        // The library needs the pair of callbacks for a multipart body and the single one
        // otherwise. Both stop once more than the largest file plus 1 MiB has been read, so a
        // refused client can't send for ever.
        if (request.is_multipart_form_data())
            reader([](const httplib::MultipartFormData&) { return true; },
                   [&](const char*, std::size_t n) { return (seen += n) <= config_.maxFileBytes + (1u << 20); });
        else
            reader([&](const char*, std::size_t n) { return (seen += n) <= config_.maxFileBytes + (1u << 20); });
        // Reading may have stopped at the bound, and leftover bytes would be taken for the next
        // request on this connection.
        response.set_header("Connection", "close");
    };
    auto user = Authenticate(request, response);
    if (!user) return drain();
    if (!request.is_multipart_form_data()) {
        drain();
        return FieldError(response, 400, "file", "No file was submitted.");
    }
    // A snapshot for refusing early. Two uploads at once can both start from the same figure, so
    // AddBackup gets the quota again at the end.
    const std::uint64_t used = accounts_->UsedBytes(user->id);

    // The data callback receives bytes without a name, so the header callback notes here which
    // part they belong to.
    struct Part {
        std::string name, filename;
    } part;
    std::string title, platform = "pc", sentName;
    std::unique_ptr<IncomingFile> incoming;
    int parts = 0, files = 0;
    bool overQuota = false, tooLarge = false, badPart = false;
    crypto_hash_sha256_state sha;
    crypto_hash_sha256_init(&sha);
    bool read = reader(
        [&](const httplib::MultipartFormData& header) {
            part = {header.name, header.filename};
            // The comma expression sets the flag and returns false, which ends the reading. The
            // ninth part triggers it.
            if (++parts > 8) return badPart = true, false;
            // Data arrives in pieces that are appended, so the default has to go first; otherwise
            // "pc" would stand in front of the value sent. A repeated field replaces the earlier
            // one for the same reason.
            if (part.name == "platform") platform.clear();  // the default gives way to what is sent
            if (part.name == "title") title.clear();
            if (part.name == "file") {
                if (++files > 1) return badPart = true, false;
                sentName = header.filename;
            }
            return true;
        },
        [&](const char* data, std::size_t size) {
            // Checked for each piece, so that a shutdown doesn't wait for a long upload to finish.
            if (abandoned_) return false;
            if (part.name == "title" || part.name == "platform") {
                std::string& field = part.name == "title" ? title : platform;
                // Bounds what a text field can hold in memory before its proper length check,
                // which comes after the reading.
                if (field.size() + size > 512) return badPart = true, false;
                field.append(data, size);
                return true;
            }
            if (part.name != "file") return true;  // unknown fields are read and dropped
            // The file is opened at its first piece of data. A file part without any bytes never
            // gets here, and the null pointer is later reported as an empty file.
            if (!incoming) {
                // The platform field comes before the file when it is sent at all.
                auto suffix = SuffixOf(platform);
                if (!suffix) return badPart = true, false;
                incoming = files_->Begin(*suffix);
            }
            // Tested before writing, so the stored part never exceeds the limit, not even by one
            // piece.
            if (incoming->Size() + size > config_.maxFileBytes) return tooLarge = true, false;
            if (used + incoming->Size() + size > config_.quotaBytes) {
                overQuota = true;
                return true;  // read on, so that the client gets the reply
            }
            // Once a piece has been dropped, the later ones must be too. With 90 of 100 bytes used
            // and 8 written, a piece of 4 is refused; a following piece of 1 would fit again and
            // leave a file with a hole in it.
            if (overQuota) return true;
            incoming->Write(data, size);
            // Hashed right beside the write, in the same order, so the digest covers exactly the
            // bytes handed to the file.
            crypto_hash_sha256_update(&sha, reinterpret_cast<const unsigned char*>(data), size);
            return true;
        });
    // The particular causes are tested before the general one: a shutdown and an oversized file
    // also make the reader return false and would otherwise be reported as an invalid form.
    if (abandoned_) {
        response.set_header("Connection", "close");
        return Detail(response, 503, "The service is shutting down; please upload again later.");
    }
    if (tooLarge) {
        response.set_header("Connection", "close");
        // The shift turns bytes into units of 1048576: 104857600 is shown as 100.
        return FieldError(response, 413, "file",
                          "The file is larger than " + std::to_string(config_.maxFileBytes >> 20) + " MB.");
    }
    if (!read || badPart) {
        response.set_header("Connection", "close");
        return FieldError(response, 400, "file", "The upload is not a valid form.");
    }
    // No closing of the connection here: the body was read to its end, so the connection can serve
    // another request.
    if (overQuota) return Detail(response, 413, "Storage quota exceeded.");
    if (!incoming || incoming->Size() == 0) return FieldError(response, 400, "file", "The submitted file is empty.");
    if (title.empty() || !IsValidUtf8(title) || title.size() > 255)
        return FieldError(response, 400, "title", "This field is required.");
    if (!PlainFileName(title) || !PlainFileName(sentName))
        return FieldError(response, 400, "file", "Invalid file name.");

    // The content is checked while the file is still uncommitted, so one that can't be restored
    // never reaches the storage or the list.
    std::string problem = CheckBackup(platform, incoming->LocalPath(), config_.data / "scratch");
    if (!problem.empty()) {
        Log("upload of " + user->username + " refused: " + problem);
        return FieldError(response, 422, "file", "The file is not a backup that Pothivan can restore: " + problem);
    }
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&sha, digest);
    // Two hex digits for each of the 32 bytes and one place for the terminating zero, 65 in all.
    char hex[2 * crypto_hash_sha256_BYTES + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);

    BackupRecord record;
    record.userId = user->id;
    record.size = incoming->Size();
    record.title = title;
    record.platform = platform;
    record.file = "user_data/" + SafeFileName(sentName.empty() ? title : sentName, *SuffixOf(platform));
    record.sha256 = hex;
    record.createdAt = IsoNow();
    // Stored durably first, then recorded: a crash between the two leaves a file without a
    // record (removed at the next start), never a record without its file.
    record.storageKey = incoming->Commit();
    // Without a result the record didn't fit the quota, perhaps because another upload finished
    // meanwhile. The committed file is then removed, as no record would ever lead to it.
    auto pk = accounts_->AddBackup(record, config_.quotaBytes);
    if (!pk) {
        files_->Remove(record.storageKey);
        return Detail(response, 413, "Storage quota exceeded.");
    }
    record.pk = *pk;
    Log("stored backup " + std::to_string(*pk) + " of " + user->username + " (" + std::to_string(record.size) +
        " bytes)");
    Reply(response, 201,
          json{{"pk", record.pk},
               {"file", record.file},
               {"platform", record.platform},
               {"size", record.size},
               {"created_at", record.createdAt}});
}

void Service::List(const httplib::Request& request, httplib::Response& response) {
    auto user = Authenticate(request, response);
    if (!user) return;
    // A request without this parameter reads as an empty text, which means all platforms. A
    // platform nobody uses gives an empty list, not an error.
    std::string platform = request.get_param_value("platform");
    json items = json::array();
    for (const auto& record : accounts_->Backups(user->id))
        if (platform.empty() || record.platform == platform) items.push_back(BackupItem(record));
    Reply(response, 200, json{{"items", items}});
}

// Finds the backup among the caller's own and lets the library fetch it in pieces. A backup of
// somebody else gives the same 404 as one that doesn't exist.
void Service::Download(const httplib::Request& request, httplib::Response& response) {
    auto user = Authenticate(request, response);
    if (!user) return;
    // The match converts to a temporary string, and binding it to this const reference keeps it
    // alive to the end of the function.
    const std::string& digits = request.matches[1];
    // At most 15 digits reach std::stoll, well inside 64 bits, so it can't throw; the route admits
    // up to 18.
    auto record = digits.size() < 16 ? accounts_->FindBackup(user->id, std::stoll(digits)) : std::nullopt;
    if (!record) return Detail(response, 404, "Not found.");
    std::shared_ptr<StoredFile> file;
    try {
        file = files_->Open(record->storageKey);
    } catch (const std::exception& e) {
        Log("backup " + std::to_string(record->pk) + " has no file: " + e.what());
        return Detail(response, 404, "Not found.");
    }
    // Drops the "user_data/" that Upload puts in front. Without a slash rfind gives npos, and
    // adding 1 wraps to 0, which keeps the whole name.
    std::string name = record->file.substr(record->file.rfind('/') + 1);
    std::string ascii;
    // A quote or backslash would break the quoted header value, and bytes outside ASCII have no
    // agreed meaning there. Each such byte becomes "_", so a Thai letter of three bytes turns into
    // three.
    for (unsigned char c : name) ascii += c >= 0x20 && c < 0x7f && c != '"' && c != '\\' ? char(c) : '_';
    response.set_header("Content-Disposition", "attachment; filename=\"" + ascii + "\"");
    response.status = 200;
    // The library calls the provider after this function has returned, so the lambda holds its own
    // shared pointer to keep the file open. It is called again with a new offset until the whole
    // size is sent, at most 64 KiB each time.
    response.set_content_provider(std::size_t(file->Size()), "application/octet-stream",
                                  [this, file](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                      if (abandoned_) return false;
                                      char buffer[64 * 1024];
                                      std::size_t n = file->Read(offset, buffer, std::min(length, sizeof buffer));
                                      // An early end of the file breaks the transfer off;
                                      // returning true without progress would have the library ask
                                      // for the same offset again and again.
                                      if (n == 0) return false;
                                      return sink.write(buffer, n);
                                  });
}

void Service::Delete(const httplib::Request& request, httplib::Response& response) {
    auto user = Authenticate(request, response);
    if (!user) return;
    const std::string& digits = request.matches[1];
    auto record = digits.size() < 16 ? accounts_->FindBackup(user->id, std::stoll(digits)) : std::nullopt;
    // The result of the removal decides, not just the look-up: of two deletions at once, one gets
    // the 204 and the other a 404.
    if (!record || !accounts_->RemoveBackup(user->id, record->pk)) return Detail(response, 404, "Not found.");
    // The record goes before the file. If the process dies between the two, a file without a
    // record is left, which RemoveOrphans clears away; the other order could leave a listed backup
    // that can't be downloaded.
    files_->Remove(record->storageKey);
    Log("deleted backup " + std::to_string(record->pk) + " of " + user->username);
    response.status = 204;
}

// Opens a pairing with two codes: a long device code that only the program holds and polls with,
// and a short user code that a person enters on the device page.
void Service::PairingBegin(const httplib::Request& request, httplib::Response& response) {
    if (!SignInAllowed(request, response)) return;
    // Only the form of the body counts; nothing in it is used.
    if (!JsonObject(request, response, config_.jsonBodyBytes)) return;
    std::int64_t now = NowSeconds();
    // Clearing expired pairings first also frees their user codes for the search below.
    accounts_->RemoveExpiredPairings(now);
    std::string device = NewToken(), code;
    // A code already in use is drawn again. The loop gives up at its 22nd clash, when attempt is
    // 21, so a crowded table can't hold the request for ever.
    for (int attempt = 0;; ++attempt) {
        code = NewUserCode();
        if (!accounts_->PairingOfUserCode(code)) break;
        if (attempt > 20) return Detail(response, 503, "Too many pairings at once; try again shortly.");
    }
    PairingRecord pairing;
    // The device code is what later earns a token, so only its hash is stored. The user code stays
    // readable because the pairing is looked up by it.
    pairing.deviceHash = HashSecret(device);
    pairing.userCode = code;
    pairing.state = "pending";
    pairing.expiresAt = now + config_.pairingLifetime;
    // The opening counts as a poll, so the program has to wait one interval before its first
    // question too.
    pairing.lastPollMs = NowMs();
    pairing.interval = config_.pairingInterval;
    accounts_->AddPairing(pairing);
    Reply(response, 200,
          json{{"device_code", device},
               {"user_code", code},
               {"verification_url", config_.BaseUrl() + "/device/?code=" + code},
               {"interval", config_.pairingInterval},
               {"expires_in", config_.pairingLifetime}});
}

void Service::PairingPoll(const httplib::Request& request, httplib::Response& response) {
    auto body = JsonObject(request, response, config_.jsonBodyBytes);
    if (!body) return;
    auto device = TextMember(*body, "device_code");
    const char* unknown = "invalid or expired device code";
    if (!device || !IsHex64(*device)) return Detail(response, 400, unknown);
    std::string hash = HashSecret(*device);
    auto pairing = accounts_->PairingOfDevice(hash);
    if (!pairing) return Detail(response, 400, unknown);
    if (pairing->expiresAt <= NowSeconds()) {
        accounts_->RemovePairing(hash);
        return Detail(response, 400, unknown);
    }
    // Polls closer together than the interval (with half a second for the network) slow down.
    std::int64_t now = NowMs();
    // With an interval of 5 the bound is 4500 ms: a poll after 4400 is slowed down, one after 4500
    // goes through. A refused poll doesn't update the time, so the wait still runs from the last
    // accepted one.
    if (now - pairing->lastPollMs < std::int64_t(pairing->interval) * 1000 - 500) {
        response.set_header("Retry-After", std::to_string(pairing->interval));
        return Detail(response, 429, "slow_down");
    }
    accounts_->TouchPairing(hash, now);
    if (pairing->state == "pending") return Reply(response, 200, json{{"status", "pending"}});
    // A decided pairing is collected once; a second poll finds it gone.
    if (!accounts_->RemovePairing(hash)) return Detail(response, 400, unknown);
    // Whatever is neither pending nor denied goes on to receive a token, so a new state would have
    // to be handled above this point.
    if (pairing->state == "denied") return Reply(response, 200, json{{"status", "denied"}});
    // The account may have been removed since it approved the pairing.
    auto user = accounts_->FindUser(pairing->userId);
    if (!user) return Detail(response, 400, unknown);
    Log("paired a desktop program for " + user->username);
    // The token is made only now, when the program collects it, so an approval that is never
    // collected leaves no token behind.
    Reply(response, 200, json{{"status", "approved"}, {"key", IssueToken(user->id)}, {"username", user->username}});
}

void Service::DevicePage(const httplib::Request& request, httplib::Response& response) {
    std::string code = request.get_param_value("code");
    // The code merely fills in the form and is not looked up here. Real ones have 9 characters, so
    // anything over 16 is dropped.
    if (code.size() > 16) code.clear();
    Html(response, 200, DevicePageHtml(code, ""));
}

// Decides a pairing by a form with name and password. The origin is checked before the sign-in
// limit, so a form planted on another site can't use up the visitor's allowance.
void Service::DeviceDecision(const httplib::Request& request, httplib::Response& response) {
    // A form posted from another site (a page that makes the visitor's browser approve its own
    // pairing) carries that site's origin, or "null"; browsers send the header with every POST.
    if (request.get_header_value("Origin") != Origin())
        return Html(response, 403, DevicePageHtml("", "คำขอนี้ไม่ได้ส่งมาจากหน้าของบริการนี้ กรุณาเปิดลิงก์จากโปรแกรมอีกครั้ง"));
    if (!SignInAllowed(request, response)) return;
    std::string code = request.get_param_value("code"), action = request.get_param_value("action");
    // Accepts what people type: "abcdefgh" becomes "ABCDEFGH" and then "ABCD-EFGH", the nine
    // characters under which the pairing is stored.
    for (char& c : code) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (code.size() == 8 && code.find('-') == std::string::npos) code.insert(4, "-");
    auto pairing = code.size() == 9 ? accounts_->PairingOfUserCode(code) : std::nullopt;
    if (!pairing || pairing->state != "pending" || pairing->expiresAt <= NowSeconds())
        return Html(response, 400, DevicePageHtml(code, "ไม่พบคำขอของรหัสนี้ หรือคำขอหมดอายุแล้ว"));
    // An unknown action ends here, before the password costs a draw and a slow hash.
    if (action != "approve" && action != "deny") return Html(response, 400, DevicePageHtml(code, ""));
    // Denying is signed in as approving is: otherwise anyone who sees a code on a screen, or
    // guesses one, could end the pairing of someone else's program.
    std::string error;
    int status = 0;
    auto user = CheckPassword(request.get_param_value("username"), request.get_param_value("password"), error, status);
    if (!user) {
        if (status == 429) response.set_header("Retry-After", error);
        // Apart from throttling, each failure becomes a 401 with one text, that of an unconfirmed
        // account included.
        return Html(response, status == 429 ? 429 : 401,
                    DevicePageHtml(code, status == 429 ? "ลองผิดหลายครั้งเกินไป กรุณารอสักครู่" : "ชื่อผู้ใช้หรือรหัสผ่านไม่ถูกต้อง"));
    }
    const bool approve = action == "approve";
    // The state is settled again in the store: the pairing may have expired, or been decided
    // elsewhere, during the slow password check.
    if (!accounts_->DecidePairing(code, user->id, approve, NowSeconds()))
        return Html(response, 400, DevicePageHtml(code, "ไม่พบคำขอของรหัสนี้ หรือคำขอหมดอายุแล้ว"));
    if (!approve)
        return Html(response, 200,
                    Page("Pothivan", "<p id=\"denied\">ปฏิเสธคำขอแล้ว โปรแกรมบนคอมพิวเตอร์เครื่องนั้นจะไม่ได้เข้าสู่ระบบ</p>"));
    Html(response, 200, Page("Pothivan", "<p id=\"approved\">อนุญาตแล้ว กลับไปที่โปรแกรม Pothivan ได้เลย</p>"));
}

void Service::SignUpPage(const httplib::Request&, httplib::Response& response) {
    Html(response, 200, SignUpPageHtml(""));
}

void Service::SignUpForm(const httplib::Request& request, httplib::Response& response) {
    if (!SignInAllowed(request, response)) return;
    int status = 0;
    std::string email = request.get_param_value("email");
    // Unlike Register, the form shows only the message, so the name of the field is not used.
    if (auto error = CreateAccount(email, request.get_param_value("username"), request.get_param_value("password1"),
                                   request.get_param_value("password2"), status))
        return Html(response, status, SignUpPageHtml(error->second));
    // The address goes into HTML, and ValidEmail lets characters such as "&" through, so it has to
    // be escaped.
    Html(response, 201, Page("Pothivan", "<p id=\"sent\">ส่งอีเมลยืนยันไปยัง " + HtmlEscape(email) + " แล้ว</p>"));
}

void Service::InfoPage(const httplib::Request&, httplib::Response& response) {
    Html(response, 200, Page("Pothivan — ลืมรหัสผ่าน", "<p>ติดต่อผู้ดูแลบริการนี้เพื่อตั้งรหัสผ่านใหม่ หรือสมัครบัญชีใหม่</p>"));
}

void Service::PasskeysPage(const httplib::Request&, httplib::Response& response) {
    Html(response, 200, PasskeysPageHtml());
}

std::string Service::RpId() const {
    std::string url = config_.BaseUrl();
    std::string host = url.substr(url.find("://") + 3);
    host = host.substr(0, host.find('/'));
    // A bracketed IPv6 host holds colons itself and is cut at its bracket, before the port rule
    // below could cut it too early.
    if (host.starts_with('[')) return host.substr(0, host.find(']') + 1);
    return host.substr(0, host.find(':'));
}

std::string Service::Origin() const {
    std::string url = config_.BaseUrl();
    auto slash = url.find('/', url.find("://") + 3);
    return url.substr(0, slash);
}

// Keeps a challenge on the server and returns the random id under which the complete request takes
// it back. Ceremonies are held in memory only, so a restart ends those under way.
std::string Service::StartCeremony(Ceremony ceremony) {
    std::string id = NewToken();
    std::int64_t now = NowSeconds();
    // Five minutes, longer than the 120000 ms the browser is given, so an answer in time still
    // finds its ceremony.
    ceremony.expiresAt = now + 300;
    std::lock_guard lock(ceremoniesMutex_);
    for (auto it = ceremonies_.begin(); it != ceremonies_.end();)
        it = it->second.expiresAt <= now ? ceremonies_.erase(it) : std::next(it);
    // Caps the memory that begin requests can claim. The entry dropped is the first in the
    // container, which with random ids is not necessarily the oldest.
    if (ceremonies_.size() > 10000) ceremonies_.erase(ceremonies_.begin());
    ceremonies_[id] = std::move(ceremony);
    return id;
}

std::optional<Service::Ceremony> Service::TakeCeremony(const std::string& id) {
    std::lock_guard lock(ceremoniesMutex_);
    auto it = ceremonies_.find(id);
    if (it == ceremonies_.end()) return std::nullopt;
    Ceremony c = it->second;
    ceremonies_.erase(it);  // a challenge serves one answer
    // Tested after the erasure, so an expired ceremony is gone as well. A caller whose answer
    // fails has to begin anew.
    if (c.expiresAt <= NowSeconds()) return std::nullopt;
    return c;
}

namespace {
// Raw bytes, not hex: the browser gets them as base64url, and verification works on the bytes
// themselves.
std::string NewChallenge() {
    std::string challenge(32, '\0');
    randombytes_buf(challenge.data(), challenge.size());
    return challenge;
}

// The members of a WebAuthn answer, base64url-decoded; none (and a 400 reply) when one is
// missing or not base64url.
std::optional<std::map<std::string, std::string>> Decoded(const json& body, std::initializer_list<const char*> keys,
                                                          httplib::Response& response) {
    std::map<std::string, std::string> out;
    for (const char* key : keys) {
        auto text = TextMember(body, key);
        // A missing, mistyped, empty, overlong or undecodable member all end as none and share the
        // reply below, which names the member. Reading stops at the first one that fails.
        auto bytes = text && !text->empty() && text->size() < 65536 ? webauthn::Base64UrlDecode(*text) : std::nullopt;
        if (!bytes) {
            Detail(response, 400, std::string("missing or malformed ") + key);
            return std::nullopt;
        }
        out[key] = *bytes;
    }
    return out;
}
}  // namespace

// Adding a passkey takes the password, not a token: a passkey can later approve pairings on its
// own.
void Service::PasskeyRegisterBegin(const httplib::Request& request, httplib::Response& response) {
    auto given = CredentialsOf(request, response);
    if (!given) return;
    std::string error;
    int status = 0;
    auto user = CheckPassword(given->username, given->password, error, status);
    if (!user) {
        if (status == 429) return TooMany(response, std::stoi(error));
        return Detail(response, 400, error);
    }
    Ceremony ceremony;
    ceremony.challenge = NewChallenge();
    ceremony.userId = user->id;
    // Credentials the account already has are listed, so that an authenticator holding one refuses
    // to make another.
    json exclude = json::array();
    for (const auto& key : accounts_->PasskeysOf(user->id))
        exclude.push_back({{"type", "public-key"}, {"id", webauthn::Base64UrlEncode(key.credentialId)}});
    // Encoded before the next line moves the ceremony away.
    std::string challenge = webauthn::Base64UrlEncode(ceremony.challenge);
    std::string id = StartCeremony(std::move(ceremony));
    // The resident key is required because PasskeyApproveBegin names no credentials: the
    // authenticator must then find the passkey by itself.
    Reply(response, 200,
          json{{"ceremony", id},
               {"publicKey",
                {{"challenge", challenge},
                 {"rp", {{"id", RpId()}, {"name", "Pothivan"}}},
                 {"user",
                  {{"id", webauthn::Base64UrlEncode(std::to_string(user->id))},
                   {"name", user->username},
                   {"displayName", user->username}}},
                 {"pubKeyCredParams", json::array({{{"type", "public-key"}, {"alg", -7}},
                                                   {{"type", "public-key"}, {"alg", -8}},
                                                   {{"type", "public-key"}, {"alg", -257}}})},
                 {"timeout", 120000},
                 {"attestation", "none"},
                 {"excludeCredentials", exclude},
                 {"authenticatorSelection", {{"residentKey", "required"}, {"userVerification", "required"}}}}}});
}

void Service::PasskeyRegisterComplete(const httplib::Request& request, httplib::Response& response) {
    auto body = JsonObject(request, response, config_.jsonBodyBytes);
    if (!body) return;
    // Taken out before the other members are looked at, so even a malformed answer uses up its
    // challenge. A missing id becomes an empty text, under which nothing is stored.
    auto ceremony = TakeCeremony(TextMember(*body, "ceremony").value_or(""));
    // Both kinds of ceremony share one container. This kind has a user id and the approving kind a
    // user code, so an answer to one can't complete the other.
    if (!ceremony || !ceremony->userId) return Detail(response, 400, "unknown or expired ceremony");
    auto parts = Decoded(*body, {"clientDataJSON", "attestationObject"}, response);
    if (!parts) return;
    try {
        auto credential = webauthn::VerifyRegistration((*parts)["clientDataJSON"], (*parts)["attestationObject"],
                                                       {ceremony->challenge, Origin(), RpId(), true});
        if (accounts_->FindPasskey(credential.id)) return Detail(response, 400, "This passkey is already registered.");
        // The owner comes from the ceremony that the password opened, never from this request's
        // body.
        accounts_->AddPasskey({credential.id, ceremony->userId, credential.cosePublicKey, credential.signCount});
    } catch (const webauthn::WebAuthnError& e) {
        return Detail(response, 400, std::string("The passkey was not accepted: ") + e.what());
    }
    Log("passkey added for user " + std::to_string(ceremony->userId));
    Detail(response, 201, "Passkey added.");
}

void Service::PasskeyApproveBegin(const httplib::Request& request, httplib::Response& response) {
    if (!SignInAllowed(request, response)) return;
    auto body = JsonObject(request, response, config_.jsonBodyBytes);
    if (!body) return;
    std::string code = TextMember(*body, "code").value_or("");
    // Letters may come in either case, but the hyphen must be there: "abcd-efgh" is found, and
    // eight letters without it are not.
    for (char& c : code) c = char(std::toupper(static_cast<unsigned char>(c)));
    auto pairing = code.size() == 9 ? accounts_->PairingOfUserCode(code) : std::nullopt;
    if (!pairing || pairing->state != "pending" || pairing->expiresAt <= NowSeconds())
        return Detail(response, 400, "ไม่พบคำขอของรหัสนี้ หรือคำขอหมดอายุแล้ว");
    Ceremony ceremony;
    ceremony.challenge = NewChallenge();
    // The code is tied to the ceremony here, so the complete request can't switch to another
    // pairing.
    ceremony.userCode = code;
    std::string challenge = webauthn::Base64UrlEncode(ceremony.challenge);
    std::string id = StartCeremony(std::move(ceremony));
    // An empty list of credentials leaves the choice to the authenticator; who approves is known
    // only from the passkey that answers.
    Reply(response, 200,
          json{{"ceremony", id},
               {"publicKey",
                {{"challenge", challenge},
                 {"rpId", RpId()},
                 {"timeout", 120000},
                 {"userVerification", "required"},
                 {"allowCredentials", json::array()}}}});
}

void Service::PasskeyApproveComplete(const httplib::Request& request, httplib::Response& response) {
    auto body = JsonObject(request, response, config_.jsonBodyBytes);
    if (!body) return;
    auto ceremony = TakeCeremony(TextMember(*body, "ceremony").value_or(""));
    if (!ceremony || ceremony->userCode.empty()) return Detail(response, 400, "unknown or expired ceremony");
    auto parts = Decoded(*body, {"id", "clientDataJSON", "authenticatorData", "signature"}, response);
    if (!parts) return;
    // The credential id alone leads to the account, with no name or password sent. The signature
    // check below must succeed before that account is acted for.
    auto passkey = accounts_->FindPasskey((*parts)["id"]);
    if (!passkey) return Detail(response, 400, "This passkey is not registered here.");
    try {
        std::uint32_t count = webauthn::VerifyAssertion((*parts)["clientDataJSON"], (*parts)["authenticatorData"],
                                                        (*parts)["signature"], passkey->publicKey, passkey->signCount,
                                                        {ceremony->challenge, Origin(), RpId(), true});
        // The next assertion is checked against this counter, so it has to be saved after each
        // success.
        accounts_->SetSignCount(passkey->credentialId, count);
    } catch (const webauthn::WebAuthnError& e) {
        return Detail(response, 400, std::string("The passkey was not accepted: ") + e.what());
    }
    // Minutes may have passed since the begin request, so the store gets the present time and can
    // still refuse a pairing that has expired or been decided.
    if (!accounts_->DecidePairing(ceremony->userCode, passkey->userId, true, NowSeconds()))
        return Detail(response, 400, "ไม่พบคำขอของรหัสนี้ หรือคำขอหมดอายุแล้ว");
    Log("pairing approved with a passkey of user " + std::to_string(passkey->userId));
    Detail(response, 200, "approved");
}

void Service::ReleaseManifest(const httplib::Request&, httplib::Response& response) {
    // Read afresh for each request, so a replaced manifest counts at once without a restart.
    auto text = ReadFileIfExists(config_.updates / "latest.json");
    if (!text) return Detail(response, 404, "Not found.");
    response.status = 200;
    response.set_content(*text, "application/json");
}

// Removes stored files that no record names and returns their number. It must run while no upload
// is under way: a file just committed but not yet recorded looks exactly like an orphan.
int Service::RemoveOrphans() {
    auto recorded = accounts_->StorageKeys();
    std::set<std::string> known(recorded.begin(), recorded.end());
    int removed = 0;
    for (const auto& key : files_->Keys())
        if (!known.count(key)) {
            files_->Remove(key);
            ++removed;
        }
    return removed;
}

// Prepares the directories and sets up limits, hooks and routes on the server. The handlers keep a
// pointer to this object, so it has to outlive the server.
void Service::Mount(httplib::Server& server) {
    std::error_code ignored;
    // Leftovers of checks that an earlier run didn't finish. A failure to delete is ignored, but a
    // failure to create the directories throws and stops the start.
    fs::remove_all(config_.data / "scratch", ignored);
    fs::create_directories(config_.data / "scratch");
    // The mount point at the end needs an existing directory.
    fs::create_directories(config_.updates);

    // The extra 1 MiB leaves room for what a form adds around the file, its boundaries, part
    // headers and text fields.
    server.set_payload_max_length(std::size_t(config_.maxFileBytes + (1u << 20)));
    server.set_read_timeout(30);
    server.set_write_timeout(30);
    server.set_keep_alive_max_count(KEEP_ALIVE_REQUESTS);
    server.set_keep_alive_timeout(KEEP_ALIVE_SECONDS);

    // Runs ahead of routing for every request, static files and the health check included. Handled
    // ends the request with the reply written here; Unhandled passes it on.
    server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        using R = httplib::Server::HandlerResponse;
        if (auto wait = perAddress_.Take("address " + Address(request))) {
            response.set_header("Connection", "close");
            TooMany(response, *wait);
            return R::Handled;
        }
        std::size_t headerBytes = 0;
        // The 4 stands for the colon, space and line end that each header line has besides its
        // name and value.
        for (const auto& [name, value] : request.headers) headerBytes += name.size() + value.size() + 4;
        if (request.headers.size() > 100 || headerBytes > 32 * 1024) {
            response.set_header("Connection", "close");
            Detail(response, 431, "Request header fields too large.");
            return R::Handled;
        }
        if (request.target.size() > 4096) {
            response.set_header("Connection", "close");
            Detail(response, 414, "Request URI too long.");
            return R::Handled;
        }
        // The decoded path goes to the file system as a C string for the update files: a "%00"
        // would cut it short and serve another file than the one named.
        if (std::any_of(request.path.begin(), request.path.end(),
                        [](unsigned char c) { return c < 0x20 || c == 0x7f; })) {
            Detail(response, 400, "Bad request.");
            return R::Handled;
        }
        const bool upload = request.path == "/upload/";
        std::string length = request.get_header_value("Content-Length");
        // Without an announced length the size can't be judged here. Only the upload counts its
        // bytes as they come, so only it may do without one.
        if (request.has_header("Transfer-Encoding") && !upload) {
            response.set_header("Connection", "close");
            Detail(response, 411, "A Content-Length is required.");
            return R::Handled;
        }
        std::uint64_t limit = upload ? config_.maxFileBytes + 64 * 1024 : config_.jsonBodyBytes;
        // The tests stand in this order for std::stoull: at most 15 digits can't overflow it, and
        // the digit test refuses "-1", which it would otherwise wrap to a huge number.
        if (!length.empty() && (length.size() > 15 || length.find_first_not_of("0123456789") != std::string::npos ||
                                std::stoull(length) > limit)) {
            response.set_header("Connection", "close");
            Detail(response, 413, "Request body too large.");
            return R::Handled;
        }
        return R::Unhandled;
    });
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        // Replies that a handler has written keep their body; only bare errors get a text.
        if (!response.body.empty()) return;
        if (response.status == 404) return Detail(response, 404, "Not found.");
        Detail(response, response.status, StatusText(response.status));
    });
    server.set_exception_handler(
        [](const httplib::Request& request, httplib::Response& response, std::exception_ptr error) {
            std::string what = "unknown failure";
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {}
            // The cause goes to the log only, and the client gets a fixed text, since messages can
            // reveal paths or details of the store.
            Log("failure in " + request.method + " " + LoggablePath(request.path) + ": " + what);
            Detail(response, 500, "Internal error.");
        });
    server.set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        // The path is logged without its query, which can hold a pairing code.
        Log(Address(request) + " " + request.method + " " + LoggablePath(request.path) + " " +
            std::to_string(response.status));
    });

    // Wraps a member function of the usual two parameters as a handler. Upload has a third and
    // therefore gets its own lambda.
    auto bind = [this](auto method) {
        return [this, method](const httplib::Request& request, httplib::Response& response) {
            (this->*method)(request, response);
        };
    };
    server.Post("/rest-auth/login/", bind(&Service::Login));
    server.Post("/rest-auth/registration/", bind(&Service::Register));
    server.Post("/rest-auth/registration/verify-email/", bind(&Service::VerifyEmail));
    server.Get(R"(/confirm-email/([^/]{1,128})/)", bind(&Service::ConfirmPage));
    server.Post("/rest-auth/logout/", bind(&Service::Logout));
    // Registered with a content reader, so the library hands over the body in pieces instead of
    // collecting it in memory first.
    server.Post("/upload/", [this](const httplib::Request& request, httplib::Response& response,
                                   const httplib::ContentReader& reader) { Upload(request, response, reader); });
    server.Get("/user_data_list/", bind(&Service::List));
    server.Get(R"(/user_data/(\d{1,18})/)", bind(&Service::Download));
    server.Delete(R"(/user_data/(\d{1,18})/)", bind(&Service::Delete));
    server.Post("/api/passkeys/desktop/begin/", bind(&Service::PairingBegin));
    server.Post("/api/passkeys/desktop/poll/", bind(&Service::PairingPoll));
    server.Get("/device/", bind(&Service::DevicePage));
    server.Post("/device/", bind(&Service::DeviceDecision));
    server.Get("/signup/", bind(&Service::SignUpPage));
    server.Post("/signup/", bind(&Service::SignUpForm));
    server.Get("/password_reset/", bind(&Service::InfoPage));
    server.Get("/account/security/", bind(&Service::PasskeysPage));
    server.Post("/api/passkeys/register/begin/", bind(&Service::PasskeyRegisterBegin));
    server.Post("/api/passkeys/register/complete/", bind(&Service::PasskeyRegisterComplete));
    server.Post("/api/passkeys/approve/begin/", bind(&Service::PasskeyApproveBegin));
    server.Post("/api/passkeys/approve/complete/", bind(&Service::PasskeyApproveComplete));
    server.Get("/static/passkey.js", [](const httplib::Request&, httplib::Response& response) {
        // The browser may keep the script but has to ask again before using it, so a new one takes
        // effect with the next page.
        response.set_header("Cache-Control", "no-cache");
        response.set_content(PasskeyScript(), "application/javascript; charset=utf-8");
    });
    server.Get("/api/version.json", bind(&Service::ReleaseManifest));
    server.Get("/healthz", [](const httplib::Request&, httplib::Response& response) {
        Reply(response, 200, json{{"status", "ok"}});
    });
    // Patch index, patch scripts and the fallback release manifest, as files.
    server.set_file_extension_and_mimetype_mapping("toml", "text/plain; charset=utf-8");
    server.set_file_extension_and_mimetype_mapping("sql", "text/plain; charset=utf-8");
    server.set_mount_point("/data/pothivan", config_.updates.string());
}

}  // namespace pv::server
