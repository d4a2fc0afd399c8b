// The connections of the service before and between their requests. cpp-httplib gives each
// connection a thread of its own from accept to close, and bounds only each read: a client that
// sends a byte now and then holds its thread for ever, and 64 such clients stop the service.
// Here one thread waits for every connection at once (epoll), until the whole head of a request
// (and a small body) has arrived within a total deadline; only then does a worker run the
// library's request handling on the bytes received, and a kept-alive connection comes back
// here between its requests. Bodies still on the way (uploads) get workers of their own, with a
// deadline from their size, so slow uploads cannot take the workers of sign-ins either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "server/config.h"

namespace httplib {
class Server;
}

namespace pv::server {

// How long, and for how many requests, a connection is kept open between requests (the gate
// keeps to them; the library writes them in its Keep-Alive header).
constexpr int KEEP_ALIVE_SECONDS = 10;
constexpr int KEEP_ALIVE_REQUESTS = 100;

struct GateSettings {
    int threads = 64;                           // workers for requests whose bytes have all arrived
    int streamThreads = 16;                     // workers for requests whose body is still arriving
    int requestSeconds = 20;                    // from a request's first byte to the end of its head (and small body)
    int keepAliveSeconds = KEEP_ALIVE_SECONDS;  // a kept-alive connection's wait for its next request
    int keepAliveRequests = KEEP_ALIVE_REQUESTS;
    int ioSeconds = 30;  // one read or write of a worker's
    std::size_t headBytes = 40 * 1024;
    std::size_t smallBodyBytes = 64 * 1024;
    std::uint64_t largestBody = 0;  // the deadline of a body of unknown length
    int perAddress = 256;           // connections of one client address at once; 0: any number
    int connections = 4096;         // at once in all
};

GateSettings GateSettingsOf(const ServerConfig& config);

// The server of the configuration (http, or https with its certificate) whose connections pass
// through the gate. Throws ConfigError when the certificate or key cannot be loaded.
std::unique_ptr<httplib::Server> MakeGatedServer(const ServerConfig& config);

}  // namespace pv::server
