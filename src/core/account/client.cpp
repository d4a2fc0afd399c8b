/*
 * Carries out the account service's requests over HTTP with libcurl: login, backups and the
 * pairing of a desktop. A public method fills a Request and hands it to Perform, which runs one
 * blocking transfer and returns the reply whatever its HTTP status. Check then turns statuses from
 * 400 up into exceptions, and ParseBody reads the JSON where it is needed. The token lives in the
 * shared TokenStore: Login writes it, Logout clears it, and requests marked withToken read it.
 * Transport trouble surfaces as ConnectionError, a refusal or an unexpected answer as
 * AccountError.
 */
#include "core/account/client.h"
#include "core/utils/strings.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include <curl/curl.h>

#include "core/utils/json_depth.h"

namespace pv::account {

namespace {
// A backup larger than this is refused rather than held in memory.
constexpr std::size_t MAX_BODY_BYTES = std::size_t(1) << 30;
// The pairing's replies are a few hundred bytes of JSON; a larger one is not read on (and never
// parsed, which would take several times its size).
constexpr std::size_t MAX_PAIRING_REPLY_BYTES = 64 * 1024;

// A string comes without its JSON quotes; other values come as JSON text, so null gives the word
// null. Callers that want null to be empty test for it first.
std::string AsText(const Json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

// The lambda takes unsigned char because tolower is undefined for negative values, which bytes
// above 0x7f can be as plain char.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// curl's global set-up must be finished before a handle is made; call_once makes threads that
// arrive together wait for the first.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Filled by the two callbacks below during a transfer and read by Perform afterwards.
// hasRetryAfter tells an empty header from an absent one.
struct Received {
    std::size_t limit = MAX_BODY_BYTES;
    std::string body;
    std::string retryAfter;
    bool hasRetryAfter = false;
    bool tooLarge = false;
};

std::size_t CollectBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* received = static_cast<Received*>(user);
    std::size_t n = size * count;
    // Tested before appending, so the body never grows past the limit. With a limit of 65536 and
    // 65000 bytes held, a piece of 536 still fits and one of 537 is refused.
    if (received->body.size() + n > received->limit) {
        received->tooLarge = true;
        // A count other than n makes curl abort the transfer; tooLarge lets Perform tell this from
        // a network failure.
        return 0;
    }
    received->body.append(data, n);
    return n;
}

std::size_t CollectHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* received = static_cast<Received*>(user);
    std::size_t n = size * count;
    std::string line(data, n);
    // A new status line (after a redirect or a 100 Continue) starts a new set of headers.
    if (line.starts_with("HTTP/")) {
        // Without this, the Retry-After of a redirect would be taken for that of the final reply.
        received->retryAfter.clear();
        received->hasRetryAfter = false;
        return n;
    }
    auto colon = line.find(':');
    // Header names are case-insensitive, hence the lower case. If the header is repeated, the last
    // one counts.
    if (colon != std::string::npos && Lower(line.substr(0, colon)) == "retry-after") {
        received->retryAfter = Trim(line.substr(colon + 1));
        received->hasRetryAfter = true;
    }
    return n;
}

// For example, "/user_data/" and 42 give "/user_data/42/".
std::string PkPath(const char* prefix, long long pk) { return prefix + std::to_string(pk) + "/"; }
}  // namespace

// what() reads like "401: not logged in", while message_ holds the bare text. The base class is
// built first, so it still sees message before the move empties it.
AccountError::AccountError(int status, std::string message)
    : std::runtime_error(std::to_string(status) + ": " + message), status_(status), message_(std::move(message)) {}

RateLimited::RateLimited(std::string message, std::optional<int> retryAfter)
    : AccountError(429, std::move(message)), retryAfter(retryAfter) {}

// Finds the most telling text in an error body: "detail" first, then the first of
// "non_field_errors", then the first field holding a string or a non-empty array. {"email":
// ["taken"]} gives taken. A body that does not parse is returned unchanged.
std::string ExtractMessage(const std::string& body) {
    Json data;
    try {
        data = ParseJsonBounded<Json>(body);
    } catch (const std::exception&) {
        return body;
    }
    if (data.is_object()) {
        if (auto it = data.find("detail"); it != data.end()) return AsText(*it);
        if (auto it = data.find("non_field_errors"); it != data.end() && it->is_array() && !it->empty())
            return AsText(it->front());
        for (const auto& [key, value] : data.items()) {
            if (value.is_array() && !value.empty()) return AsText(value.front());
            if (value.is_string()) return value.get<std::string>();
        }
    }
    // Reached by arrays, plain values and objects with no usable field: the whole JSON serves as
    // the message.
    return AsText(data);
}

// Reads the header's form in whole seconds: "+30" gives 30, while "-5", "1.5" and the HTTP date
// form give nothing.
std::optional<int> ParseRetryAfter(const std::string& header) {
    std::string text = Trim(header);
    if (!text.empty() && text[0] == '+') text.erase(0, 1);
    // At most nine characters: 999999999 fits a 32-bit int, so stoi below cannot overflow.
    if (text.empty() || text.size() > 9) return std::nullopt;
    if (!std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); })) return std::nullopt;
    return std::stoi(text);
}

// Gives the lower-case scheme and the text up to the first slash, question mark or hash. That text
// includes a port if there is one and keeps its case, so comparing two results compares ports too.
std::optional<std::pair<std::string, std::string>> SchemeAndHost(const std::string& url) {
    auto sep = url.find("://");
    if (sep == std::string::npos) return std::nullopt;
    std::string scheme = Lower(url.substr(0, sep));
    if (scheme != "http" && scheme != "https") return std::nullopt;
    // Blanks and control characters have no place in an address the browser is sent to.
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; }))
        return std::nullopt;
    auto rest = url.substr(sep + 3);
    // With no such character, end is npos and substr takes all that remains.
    auto end = rest.find_first_of("/?#");
    std::string host = rest.substr(0, end);
    if (host.empty()) return std::nullopt;
    return std::make_pair(scheme, host);
}

// One call to the service. Perform sends json if set, else file, so a request carries one kind of
// body; uploads and pairing set the remaining fields after construction.
struct AccountClient::Request {
    Request(std::string method, std::string path, bool withToken, std::optional<Json> json = std::nullopt)
        : method(std::move(method)), path(std::move(path)), withToken(withToken), json(std::move(json)) {}
    std::string method;
    std::string path;
    bool withToken = false;
    std::optional<Json> json;
    // Multipart upload: the form's title and the file sent as part `file`.
    std::optional<std::filesystem::path> file;
    std::string title;
    std::size_t maxReply = MAX_BODY_BYTES;
};

// Request paths begin with a slash, so trailing ones are taken off the base address to avoid a
// double slash in the joined URL.
AccountClient::AccountClient(std::string baseUrl, std::shared_ptr<TokenStore> store, std::chrono::milliseconds timeout)
    : baseUrl_(std::move(baseUrl)), store_(std::move(store)), timeout_(timeout) {
    while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
}

// Fails with the same 401 the service would use for a bad token, but before anything is sent.
std::string AccountClient::RequireToken() const {
    std::string token = store_->Member("token");
    if (token.empty()) throw AccountError(401, "not logged in");
    return token;
}

// Throws for a transfer that failed, not for an HTTP error status: callers pass the reply to Check
// for that.
AccountClient::Reply AccountClient::Perform(const Request& request) const {
    std::string url = baseUrl_ + request.path;
    auto origin = SchemeAndHost(url);
    if (!origin) throw ConnectionError("the account service address is not an http or https address");
    InitCurlOnce();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) throw ConnectionError("cannot start an HTTP request");
    CURL* h = curl.get();
    Received received;
    received.limit = request.maxReply;
    char error[CURL_ERROR_SIZE] = {0};
    // Rounded up, as curl counts this limit in whole seconds: 1500 ms gives 2 and 1000 ms gives 1.
    // The minimum of 1 matters because 0 would switch the stall check off.
    long seconds = std::max<long>(1, long((timeout_.count() + 999) / 1000));

    // curl keeps a pointer to the list rather than a copy, so its owner must live until the
    // transfer is over. The destructor also frees it when something below throws.
    struct HeaderList {
        curl_slist* list = nullptr;
        ~HeaderList() { curl_slist_free_all(list); }
        void Add(const std::string& header) {
            // On failure curl returns null and leaves the old list intact; overwriting the pointer
            // then would leak it.
            if (auto* longer = curl_slist_append(list, header.c_str())) list = longer;
        }
    } headers;
    if (request.withToken) headers.Add("Authorization: Token " + RequireToken());
    headers.Add("Accept: application/json");
    headers.Add("Expect:");  // no 100-continue round trip before uploads

    // CURLOPT_POSTFIELDS does not copy its data, so the payload is declared out here to outlive
    // the transfer.
    std::string payload;
    std::unique_ptr<curl_mime, decltype(&curl_mime_free)> mime(nullptr, curl_mime_free);
    if (request.json) {
        payload = request.json->dump();
        headers.Add("Content-Type: application/json");
        // Setting this also switches the request from curl's default GET to POST.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, payload.c_str());
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(payload.size()));
    } else if (request.file) {
        mime.reset(curl_mime_init(h));
        curl_mimepart* title = curl_mime_addpart(mime.get());
        curl_mime_name(title, "title");
        curl_mime_data(title, request.title.c_str(), CURL_ZERO_TERMINATED);
        curl_mimepart* part = curl_mime_addpart(mime.get());
        curl_mime_name(part, "file");
        // The status -1 marks an error on this side, with no HTTP reply behind it.
        if (curl_mime_filedata(part, request.file->string().c_str()) != CURLE_OK)
            throw AccountError(-1, "cannot read " + request.file->string());
        // Must follow curl_mime_filedata, which sets the sent name from the local path; the title
        // replaces it.
        curl_mime_filename(part, request.title.c_str());
        curl_mime_type(part, "application/octet-stream");
        curl_easy_setopt(h, CURLOPT_MIMEPOST, mime.get());
    } else if (request.method == "POST") {
        // A POST without a body, such as the logout, still needs an empty one set, or curl would
        // send a GET.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE, 0L);
    }
    // Replaces just the method word; no body has been set for these requests.
    if (request.method == "DELETE") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, "DELETE");

    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.list);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects stay on https when the service is on https; curl never carries the
    // Authorization header to another host, port or scheme.
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, origin->first == "https" ? "https" : "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    // One redirect more than this ends the transfer with an error, thrown below as
    // ConnectionError.
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_UNRESTRICTED_AUTH, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate names the host being contacted.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps curl from using signals for its time-outs, which does not go well with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Limits the connection phase alone. There is no limit on the whole transfer, so a large
    // backup may take as long as it needs while data keeps flowing.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(timeout_.count()));
    // A wait for data longer than the time-out: fewer than one byte a second for that long.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, seconds);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, CollectHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &received);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Pothivan");
    CURLcode rc = curl_easy_perform(h);
    // Tested before rc, which in this case would report just a generic write error.
    if (received.tooLarge) throw ConnectionError("reply larger than the limit");
    // curl may leave the buffer empty, and then the general text for the code is used.
    if (rc != CURLE_OK) throw ConnectionError(error[0] ? std::string(error) : std::string(curl_easy_strerror(rc)));
    Reply reply;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
    reply.body = std::move(received.body);
    reply.retryAfter = std::move(received.retryAfter);
    reply.hasRetryAfter = received.hasRetryAfter;
    return reply;
}

// Statuses below 400 pass. 429 is picked out first because the general case would lose the waiting
// time.
void AccountClient::Check(const Reply& reply) {
    if (reply.status == 429)
        throw RateLimited(ExtractMessage(reply.body),
                          reply.hasRetryAfter ? ParseRetryAfter(reply.retryAfter) : std::nullopt);
    if (reply.status >= 400) throw AccountError(int(reply.status), ExtractMessage(reply.body));
}

// A reply that is not JSON, say an HTML page from a proxy, becomes a ConnectionError that names
// the status.
Json AccountClient::ParseBody(const Reply& reply) {
    try {
        return ParseJsonBounded<Json>(reply.body);
    } catch (const std::exception&) {
        throw ConnectionError("the reply of the account service is not JSON (HTTP " + std::to_string(reply.status) +
                              ")");
    }
}

std::string AccountClient::Login(const std::string& username, const std::string& password) {
    Reply reply = Perform({"POST", "/rest-auth/login/", false, Json{{"username", username}, {"password", password}}});
    Check(reply);
    Json data = ParseBody(reply);
    std::string token;
    if (data.is_object())
        if (auto it = data.find("key"); it != data.end() && it->is_string()) token = it->get<std::string>();
    // A success status without a usable key counts as a failed login, and the stored token is
    // still untouched here.
    if (token.empty()) throw AccountError(int(reply.status), "login response missing token");
    // Cleared first so that nothing kept for an earlier login stays beside the new token.
    store_->Clear();
    store_->Set(token, username);
    return token;
}

void AccountClient::RegisterAccount(const std::string& email, const std::string& username,
                                    const std::string& password) {
    // The password goes out in both fields; comparing what the user typed twice is left to the
    // caller.
    Json body{{"email", email}, {"username", username}, {"password1", password}, {"password2", password}};
    // The reply's body is not read and no token is stored, so registering does not log in.
    Check(Perform({"POST", "/rest-auth/registration/", false, body}));
}

// The local token is dropped even when the service cannot be reached, and the error still goes to
// the caller. Clearing comes after the request, which needs the token.
void AccountClient::Logout() {
    if (!store_->IsLoggedIn()) return;
    try {
        Reply reply = Perform({"POST", "/rest-auth/logout/", true});
        // 401 means the service no longer accepts the token, which is as good as logged out.
        if (reply.status != 401) Check(reply);
    } catch (...) {
        store_->Clear();
        throw;
    }
    store_->Clear();
}

// The title is sent twice: as a form field and as the file's name. The result is a null Json when
// the service answers without a body.
Json AccountClient::Upload(const std::filesystem::path& file, const std::string& title) {
    Request request{"POST", "/upload/", true};
    request.file = file;
    request.title = title;
    Reply reply = Perform(request);
    Check(reply);
    // A success without a body says nothing more than its status.
    if (Trim(reply.body).empty()) return Json();
    return ParseBody(reply);
}

// Without a platform, rows of every platform are returned. One malformed row is skipped rather
// than failing the list.
std::vector<BackupRow> AccountClient::ListBackups(const std::optional<std::string>& platform) {
    Reply reply = Perform({"GET", "/user_data_list/", true});
    Check(reply);
    Json data = ParseBody(reply);
    // Starts as an empty array, so a reply with "items" absent or null gives an empty list.
    Json items = Json::array();
    if (data.is_object())
        if (auto it = data.find("items"); it != data.end() && !it->is_null()) items = *it;
    // The rows may also arrive as a string that itself holds JSON, which needs a second parse.
    if (items.is_string()) {
        try {
            items = ParseJsonBounded<Json>(items.get<std::string>());
        } catch (const std::exception&) {
            throw ConnectionError("the backup list of the account service is not JSON");
        }
    }
    if (!items.is_array()) throw AccountError(int(reply.status), "unexpected backup list");
    // An absent or null field gives an empty string; a number gives its digits.
    auto text = [](const Json& object, const char* key) {
        auto it = object.find(key);
        return it == object.end() || it->is_null() ? std::string() : AsText(*it);
    };
    auto number = [](const Json& object, const char* key) -> std::optional<long long> {
        auto it = object.find(key);
        if (it == object.end()) return std::nullopt;
        if (it->is_number_integer()) return it->get<long long>();
        if (it->is_string()) {
            auto s = it->get<std::string>();
            // At most 18 digits, which fit a long long, so stoll cannot overflow. "42" gives 42;
            // "-1" and "4.2" give nothing.
            if (!s.empty() && s.size() < 19 &&
                std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); }))
                return std::stoll(s);
        }
        return std::nullopt;
    };
    std::vector<BackupRow> rows;
    for (const Json& item : items) {
        if (!item.is_object()) continue;
        auto fieldsIt = item.find("fields");
        // Takes both row shapes, {"pk": 7, "fields": {"file": ...}} and a flat {"pk": 7, "file":
        // ...}; a flat row serves as its own fields.
        const Json& fields = fieldsIt != item.end() && fieldsIt->is_object() ? *fieldsIt : item;
        auto pk = number(item, "pk");
        if (!pk) pk = number(fields, "pk");
        // A row without a key could be neither downloaded nor deleted.
        if (!pk) continue;
        BackupRow row{*pk, text(fields, "file"), text(fields, "platform"), text(fields, "created_at")};
        // An exact match: a row without a platform has an empty one here and drops out when a
        // named platform is asked for.
        if (platform && row.platform != *platform) continue;
        rows.push_back(std::move(row));
    }
    return rows;
}

// Returns the bytes as received, without parsing, held in memory up to MAX_BODY_BYTES.
std::string AccountClient::Download(long long pk) {
    Reply reply = Perform({"GET", PkPath("/user_data/", pk), true});
    Check(reply);
    // The move is spelled out because a member of a local is not moved by return on its own, and
    // the body can be large.
    return std::move(reply.body);
}

void AccountClient::DeleteBackup(long long pk) { Check(Perform({"DELETE", PkPath("/user_data/", pk), true})); }

namespace {
// Check 1 of the pairing replies: a JSON object.
Json PairingObject(const AccountClient::Reply& reply, const Json& data) {
    if (!data.is_object()) throw AccountError(int(reply.status), "unexpected pairing response");
    return data;
}
}  // namespace

// Starts a pairing without a token. The caller gets an object in which the three fields below are
// present and not empty, and whose address belongs to the service itself.
Json AccountClient::DesktopBegin() {
    Request request{"POST", "/api/passkeys/desktop/begin/", false, Json::object()};
    request.maxReply = MAX_PAIRING_REPLY_BYTES;
    Reply reply = Perform(request);
    Check(reply);
    // Tested before parsing, so an empty body is reported as an AccountError with its status and
    // not as broken JSON.
    if (Trim(reply.body).empty()) throw AccountError(int(reply.status), "unexpected pairing response");
    Json data = PairingObject(reply, ParseBody(reply));
    for (const char* key : {"device_code", "user_code", "verification_url"}) {
        auto it = data.find(key);
        // Values other than strings pass here; the address alone has its type checked, further
        // down.
        if (it == data.end() || it->is_null() || (it->is_string() && it->get<std::string>().empty()))
            throw AccountError(int(reply.status), std::string("pairing response missing ") + key);
    }
    // On a non-const Json, operator[] would add a missing key as null; the loop above has made
    // sure it exists.
    const Json& url = data["verification_url"];
    // The order matters: get would throw on a value that is not a string, and two addresses that
    // both fail to parse would compare equal as empty optionals. A different scheme, host or port
    // is refused.
    if (!url.is_string() || !SchemeAndHost(url.get<std::string>()) ||
        SchemeAndHost(url.get<std::string>()) != SchemeAndHost(baseUrl_))
        throw AccountError(int(reply.status), "unexpected verification_url");
    return data;
}

// Asks once and returns the object uninterpreted; repeating and waiting are up to the caller, who
// gets a 429 as RateLimited.
Json AccountClient::DesktopPoll(const std::string& deviceCode) {
    Request request{"POST", "/api/passkeys/desktop/poll/", false, Json{{"device_code", deviceCode}}};
    request.maxReply = MAX_PAIRING_REPLY_BYTES;
    Reply reply = Perform(request);
    Check(reply);
    if (Trim(reply.body).empty()) throw AccountError(int(reply.status), "unexpected pairing response");
    return PairingObject(reply, ParseBody(reply));
}

}  // namespace pv::account
