// Token buckets per key (an address, an account): each request takes one token; tokens come
// back at a steady rate up to the burst size. An empty bucket answers with the seconds until the
// next token, for the Retry-After header.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "server/config.h"

namespace pv::server {

class RateLimiter {
public:
    explicit RateLimiter(RateSettings settings) : settings_(settings) {}
    // None when the request may go on; otherwise the whole seconds to wait (at least 1).
    std::optional<int> Take(const std::string& key);

private:
    struct Bucket {
        double tokens = 0;
        std::chrono::steady_clock::time_point at;
    };
    RateSettings settings_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace pv::server
