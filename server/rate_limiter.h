#pragma once
// Requests a second per client address, as a token bucket per address. Each service process
// counts its own clients: behind a load balancer the limit holds per process.

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace rankd {

class RateLimiter {
  public:
    /// `per_second` requests a second with bursts of twice that; 0 lets every request through.
    explicit RateLimiter(double per_second) : per_second_(per_second) {}
    /// True when `client` may make a request now; counts it.
    bool allow(const std::string& client);

  private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point last;
    };
    void forgetIdle(std::chrono::steady_clock::time_point now);

    double per_second_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    std::chrono::steady_clock::time_point last_sweep_{};
};

}  // namespace rankd
