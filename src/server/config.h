// The service's settings: built from the command line alone (--data, --listen) or read from a
// TOML file. Plain http is accepted only on the loopback interface: anywhere else the service
// needs TLS of its own or a reverse proxy in front of it on this machine.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace pv::server {

struct SmtpSettings {
    std::string url;  // smtp://host:587 (STARTTLS) or smtps://host:465
    std::string username;
    std::string password;  // read from password_file
    std::string from;
};

struct RateSettings {
    double perMinute = 0;
    double burst = 0;
};

struct ServerConfig {
    std::filesystem::path data;
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string publicUrl;  // empty: http://host:port
    std::filesystem::path tlsCertificate, tlsKey;
    std::optional<SmtpSettings> smtp;
    std::filesystem::path updates;  // empty: data/updates

    std::uint64_t maxFileBytes = 100ull << 20;
    std::uint64_t quotaBytes = 500ull << 20;
    std::size_t jsonBodyBytes = 64u << 10;
    int threads = 64;
    // The head of a request (and a small body) must arrive within this from its first byte.
    int requestSeconds = 20;
    int connectionsPerAddress = 256;  // at once, from one client address
    int connections = 4096;           // at once, in all
    int pairingInterval = 5;
    int pairingLifetime = 600;
    int confirmationHours = 72;
    // A sign-in token not used for this long stops working; each use renews it.
    double tokenLifetimeDays = 90;
    int shutdownGraceSeconds = 20;

    RateSettings perAddress{600, 200};
    RateSettings perAccount{600, 200};
    RateSettings signIn{20, 10};  // sign-in, sign-up, pairing starts and approvals, per address
    bool trustForwardedFor = false;

    // Argon2id at 19 MiB and two passes (the smallest cost that OWASP recommends): a sign-in
    // then takes about 0.1 s of one processor, so a burst of sign-ins does not starve uploads.
    std::uint64_t argonOps = 2;
    std::size_t argonMemory = 19u << 20;
    int argonParallel = 0;  // hashes at once; 0: one per processor

    // The address clients use (no trailing slash).
    std::string BaseUrl() const;
    bool Tls() const { return !tlsCertificate.empty(); }
};

class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the TOML file over the defaults. Throws ConfigError naming the setting.
ServerConfig LoadConfig(const std::filesystem::path& file);
// "HOST:PORT" or "[V6]:PORT" into the config.
void SetListen(ServerConfig& config, const std::string& listen);
// Refuses settings the service must not run with (plain http off loopback, no data folder...).
void Validate(const ServerConfig& config);
bool IsLoopback(const std::string& host);

}  // namespace pv::server
