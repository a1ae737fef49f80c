/*
 * Refills a client's bucket for the time since its last request, then spends one token or refuses,
 * all under one lock.
 */
#include "server/rate_limiter.h"

#include <algorithm>

namespace rankd {

bool RateLimiter::allow(const std::string& client) {
    if (per_second_ <= 0.0) return true;
    auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    forgetIdle(now);
    double burst = 2.0 * per_second_;
    auto [found, added] = buckets_.try_emplace(client, Bucket{burst, now});
    Bucket& bucket = found->second;
    double elapsed = std::chrono::duration<double>(now - bucket.last).count();
    // At 5 a second the burst is 10: a bucket left with 3 tokens holds 5.5 half a second later.
    bucket.tokens = std::min(burst, bucket.tokens + elapsed * per_second_);
    bucket.last = now;
    if (bucket.tokens < 1.0) return false;
    bucket.tokens -= 1.0;
    return true;
}

// A bucket idle long enough to be full again holds nothing worth keeping.
void RateLimiter::forgetIdle(std::chrono::steady_clock::time_point now) {
    // The sweep visits every bucket while the caller holds the lock, so ten seconds must pass
    // between sweeps.
    if (now - last_sweep_ < std::chrono::seconds(10)) return;
    last_sweep_ = now;
    // The burst is twice the rate, so an empty bucket fills in two seconds at any rate; forgetting
    // it sooner would hand its client tokens early.
    auto refill = std::chrono::duration<double>(2.0);
    std::erase_if(buckets_, [&](const auto& entry) { return now - entry.second.last > refill; });
}

}  // namespace rankd
