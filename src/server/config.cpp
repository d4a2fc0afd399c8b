/*
 * Fills the server's settings from a TOML file and checks them. LoadConfig starts from a default
 * ServerConfig and overwrites the values whose keys are present; SetListen splits the listen
 * address for it. LoadConfig does not call Validate, so the caller has to run Validate once the
 * settings are final and before using them. Settings that break a rule are reported as
 * ConfigError.
 */
#include "server/config.h"

#include <toml++/toml.h>

#include "core/utils/file_io.h"

namespace pv::server {

namespace fs = std::filesystem;

// Compares text and resolves nothing; an IPv6 address must come without brackets, as SetListen
// stores it.
bool IsLoopback(const std::string& host) { return host == "localhost" || host == "::1" || host.starts_with("127."); }

// Without a public_url the address is built from the listening side: host ::1, port 8080 and no
// TLS give http and [::1]:8080. Trailing slashes are removed, so a path beginning with "/" can be
// appended.
std::string ServerConfig::BaseUrl() const {
    std::string url = publicUrl;
    if (url.empty()) {
        // A colon means an IPv6 address, whose brackets keep it apart from the port.
        std::string shown = host.find(':') != std::string::npos ? "[" + host + "]" : host;
        url = std::string(Tls() ? "https" : "http") + "://" + shown + ":" + std::to_string(port);
    }
    while (url.ends_with('/')) url.pop_back();
    return url;
}

// `config` changes only after both parts have passed, so a refused address leaves it as it was.
void SetListen(ServerConfig& config, const std::string& listen) {
    std::string host, port;
    if (listen.starts_with('[')) {
        auto close = listen.find("]:");
        if (close == std::string::npos) throw ConfigError("listen: expected [ADDRESS]:PORT, not " + listen);
        host = listen.substr(1, close - 1);
        port = listen.substr(close + 2);
    } else {
        auto colon = listen.rfind(':');
        if (colon == std::string::npos) throw ConfigError("listen: expected HOST:PORT, not " + listen);
        host = listen.substr(0, colon);
        port = listen.substr(colon + 1);
    }
    // At most five characters and nothing but digits: std::stoi can then neither throw nor
    // overflow, and the last test bounds the value.
    if (host.empty() || port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(port) > 65535)
        throw ConfigError("listen: expected HOST:PORT, not " + listen);
    config.host = host;
    config.port = std::stoi(port);
}

namespace {

// A missing key leaves `value` alone, which is how defaults survive; a value of the wrong type
// throws. `where` is the section prefix for the message, such as "limits.".
template <class T>
void Read(const toml::table& table, const char* key, T& value, const std::string& where) {
    const toml::node* node = table.get(key);
    if (!node) return;
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, fs::path>) {
        auto text = node->value<std::string>();
        if (!text) throw ConfigError(where + key + ": expected a text");
        value = *text;
    } else if constexpr (std::is_same_v<T, bool>) {
        auto flag = node->value<bool>();
        if (!flag) throw ConfigError(where + key + ": expected true or false");
        value = *flag;
    } else {
        auto number = node->value<double>();
        if (!number || *number < 0) throw ConfigError(where + key + ": expected a number of at least 0");
        // An integer target drops the fraction, so 2.9 becomes 2.
        value = T(*number);
    }
}

void ReadMegabytes(const toml::table& table, const char* key, std::uint64_t& bytes, const std::string& where) {
    // Read refuses negative numbers, so -1 afterwards can only mean that the key is missing. A
    // setting of 0.5 becomes 524288 bytes.
    double mb = -1;
    Read(table, key, mb, where);
    if (mb >= 0) bytes = std::uint64_t(mb * 1024 * 1024);
}

}  // namespace

ServerConfig LoadConfig(const fs::path& file) {
    toml::table doc;
    try {
        doc = toml::parse_file(file.string());
    } catch (const toml::parse_error& e) {
        throw ConfigError(file.string() + ": " + std::string(e.description()));
    }
    ServerConfig c;
    // Read into a local text first: without the key, the default host and port stay.
    std::string listen;
    Read(doc, "data", c.data, "");
    Read(doc, "listen", listen, "");
    if (!listen.empty()) SetListen(c, listen);
    Read(doc, "public_url", c.publicUrl, "");
    Read(doc, "updates", c.updates, "");
    if (auto* tls = doc["tls"].as_table()) {
        Read(*tls, "certificate", c.tlsCertificate, "tls.");
        Read(*tls, "key", c.tlsKey, "tls.");
    }
    if (auto* smtp = doc["smtp"].as_table()) {
        // Filled apart and assigned at the end, so c.smtp is set only from a section that passed
        // the checks.
        SmtpSettings s;
        fs::path passwordFile;
        Read(*smtp, "url", s.url, "smtp.");
        Read(*smtp, "username", s.username, "smtp.");
        Read(*smtp, "password_file", passwordFile, "smtp.");
        Read(*smtp, "from", s.from, "smtp.");
        if (s.url.empty() || s.from.empty()) throw ConfigError("smtp: url and from are needed");
        if (!s.url.starts_with("smtp://") && !s.url.starts_with("smtps://"))
            throw ConfigError("smtp.url: expected smtp://HOST:PORT or smtps://HOST:PORT");
        // The password stays out of the configuration file, which is often world-readable.
        if (!passwordFile.empty()) {
            s.password = ReadWholeFile(passwordFile);
            // Text editors often end a file with a newline that is not part of the password;
            // trailing spaces are kept, since they may be.
            while (!s.password.empty() && (s.password.back() == '\n' || s.password.back() == '\r'))
                s.password.pop_back();
        }
        c.smtp = s;
    }
    if (auto* limits = doc["limits"].as_table()) {
        ReadMegabytes(*limits, "max_file_mb", c.maxFileBytes, "limits.");
        ReadMegabytes(*limits, "quota_mb", c.quotaBytes, "limits.");
        double kb = -1;
        Read(*limits, "json_body_kb", kb, "limits.");
        if (kb >= 0) c.jsonBodyBytes = std::size_t(kb * 1024);
        Read(*limits, "threads", c.threads, "limits.");
        Read(*limits, "request_seconds", c.requestSeconds, "limits.");
        Read(*limits, "connections_per_address", c.connectionsPerAddress, "limits.");
        Read(*limits, "connections", c.connections, "limits.");
        Read(*limits, "shutdown_grace_seconds", c.shutdownGraceSeconds, "limits.");
    }
    if (auto* rate = doc["rate"].as_table()) {
        Read(*rate, "address_per_minute", c.perAddress.perMinute, "rate.");
        Read(*rate, "address_burst", c.perAddress.burst, "rate.");
        Read(*rate, "account_per_minute", c.perAccount.perMinute, "rate.");
        Read(*rate, "account_burst", c.perAccount.burst, "rate.");
        Read(*rate, "sign_in_per_minute", c.signIn.perMinute, "rate.");
        Read(*rate, "sign_in_burst", c.signIn.burst, "rate.");
        Read(*rate, "trust_forwarded_for", c.trustForwardedFor, "rate.");
    }
    if (auto* pairing = doc["pairing"].as_table()) {
        Read(*pairing, "interval", c.pairingInterval, "pairing.");
        Read(*pairing, "lifetime", c.pairingLifetime, "pairing.");
    }
    if (auto* tokens = doc["tokens"].as_table()) Read(*tokens, "lifetime_days", c.tokenLifetimeDays, "tokens.");
    if (auto* passwords = doc["passwords"].as_table()) {
        double mb = -1;
        Read(*passwords, "memory_mb", mb, "passwords.");
        if (mb >= 0) c.argonMemory = std::size_t(mb * 1024 * 1024);
        Read(*passwords, "ops", c.argonOps, "passwords.");
        Read(*passwords, "parallel", c.argonParallel, "passwords.");
    }
    return c;
}

void Validate(const ServerConfig& c) {
    if (c.data.empty()) throw ConfigError("no data folder (--data DIR or data = \"DIR\")");
    // Tls() and the presence of a key must agree: both or neither.
    if (c.Tls() != !c.tlsKey.empty()) throw ConfigError("tls: both certificate and key are needed");
    // Behind a reverse proxy the host stays on loopback, and public_url can name the outside
    // address.
    if (!c.Tls() && !IsLoopback(c.host))
        throw ConfigError("plain http is served only on the loopback interface (127.0.0.1 or ::1); listening on " +
                          c.host + " needs [tls] certificate and key, or a reverse proxy on this machine");
    if (c.threads < 2) throw ConfigError("limits.threads: at least 2");
    if (c.requestSeconds < 1) throw ConfigError("limits.request_seconds: at least 1");
    if (c.connections < 16) throw ConfigError("limits.connections: at least 16");
    if (c.tokenLifetimeDays * 86400 < 60) throw ConfigError("tokens.lifetime_days: at least a minute");
    if (c.pairingInterval < 1 || c.pairingLifetime < 10) throw ConfigError("pairing: interval >= 1, lifetime >= 10");
    // argonMemory is in bytes here: a memory_mb of 0.005 gives 5242 and is refused, 0.01 gives
    // 10485 and passes.
    if (c.argonMemory < 8192 || c.argonOps < 1) throw ConfigError("passwords: memory_mb or ops too small");
    // An address built by BaseUrl begins with http or https, so this really tests a configured
    // public_url. Without "://" the whole text is taken as the scheme, so "myhost:8080" is
    // refused.
    auto scheme = c.BaseUrl().substr(0, c.BaseUrl().find("://"));
    if (scheme != "http" && scheme != "https") throw ConfigError("public_url: expected an http or https address");
}

}  // namespace pv::server
