#pragma once
// The ranking service's HTTP interface (server/API.md): login, statistics, display names and
// leaderboards, as JSON over cpp-httplib. It holds no state beyond the store but its rate limits.

#include <httplib.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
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
    /// The answer to a leaderboard read from `client` with `query` (what follows the "?") when its
    /// page is in memory and the query is plain (no escapes, each known parameter once), counted
    /// by the client's rate limit; else null, and the read takes the routes' way, which answers it
    /// alike. The HTTP front sends it with no more work than its bytes.
    std::shared_ptr<const std::string> keptLeaderboard(std::string_view query, const std::string& client);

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
    /// The page's answer, made once for every read of it.
    static const std::string& answerOf(const LeaderboardPage& page, const Board& board, std::int64_t start);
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
