/*
 * Refills lazily: no timer runs, and each call to Take works out what its bucket has earned since
 * its last visit, under one mutex for the whole table.
 */
#include "server/rate_limiter.h"

#include <cmath>

namespace pv::server {

std::optional<int> RateLimiter::Take(const std::string& key) {
    if (settings_.perMinute <= 0) return std::nullopt;  // no limit
    // The burst is raised to at least 1, because a bucket that cannot hold a whole token would
    // refuse for ever.
    const double perSecond = settings_.perMinute / 60.0, burst = std::max(1.0, settings_.burst);
    auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    // Full buckets hold nothing worth keeping: drop them when the table grows (many addresses).
    if (buckets_.size() > 100000) {
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            double seconds = std::chrono::duration<double>(now - it->second.at).count();
            it = it->second.tokens + seconds * perSecond >= burst ? buckets_.erase(it) : std::next(it);
        }
    }
    auto [it, added] = buckets_.try_emplace(key, Bucket{burst, now});
    Bucket& b = it->second;
    double seconds = std::chrono::duration<double>(now - b.at).count();
    b.tokens = std::min(burst, b.tokens + seconds * perSecond);
    b.at = now;
    if (b.tokens >= 1) {
        b.tokens -= 1;
        return std::nullopt;
    }
    // At 30 per minute perSecond is 0.5, so a bucket holding 0.2 waits ceil(0.8 / 0.5) = 2
    // seconds.
    return std::max(1, int(std::ceil((1 - b.tokens) / perSecond)));
}

}  // namespace pv::server
