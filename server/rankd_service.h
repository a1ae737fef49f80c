#pragma once
// The ranking service's HTTP interface (server/API.md): login, statistics, display names and
// leaderboards, as JSON over cpp-httplib. It holds no state beyond the store but its rate limits.

#include <httplib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/rankd_rules.h"
#include "server/rankd_store.h"
#include "server/rate_limiter.h"

namespace rankd {

struct ServiceSettings {
    std::vector<std::string> games{kDefaultGame};  ///< the games served; the first is the default
    std::string secret;                            ///< key of the identifier hashes
    std::int64_t ticket_seconds = 86400;           ///< how long a session ticket lasts
    double rate_limit = 20.0;                      ///< requests a second per client; 0: no limit
    bool trust_forwarded_for = false;     ///< take the client address from X-Forwarded-For (behind a proxy)
    std::function<std::int64_t()> clock;  ///< Unix seconds now
};

class Service {
  public:
    Service(std::unique_ptr<Store> store, ServiceSettings settings);
    /// Adds the routes, limits and error answers to `server`.
    void install(httplib::Server& server);

  private:
    struct Request;
    void login(Request& request);
    void updateStatistics(Request& request);
    void updateName(Request& request);
    void leaderboard(Request& request);
    void place(Request& request);
    /// The board a read names: game, statistic and period, with their defaults and checks.
    struct Board {
        std::string game;
        std::string stat;
        std::string period;
    };
    Board boardOf(Request& request) const;
    Player requirePlayer(Request& request);
    /// The game a request names (`requested`, none for the default game), or its refusal.
    const std::string& gameOf(const std::string* requested, int unknown_status) const;
    std::string clientOf(const httplib::Request& req) const;
    void handle(const httplib::Request& req, httplib::Response& res, void (Service::*operation)(Request&));

    std::unique_ptr<Store> store_;
    ServiceSettings settings_;
    RateLimiter limiter_;
};

/// Writes the error body {"error": {"code", "message"}} with `error.status`.
void answerError(httplib::Response& res, const ApiError& error);

}  // namespace rankd
