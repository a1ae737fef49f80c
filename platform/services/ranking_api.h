#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/services/ranking_service.h"

namespace golazor {

/// One HTTP request of the ranking service's API (server/API.md), as any transport sends it.
struct RankingRequest {
    /// "GET" or "POST".
    std::string method;
    /// The path with its query ("/v1/leaderboard?game=golazor&stat=Classic_month&start=0&max=30").
    std::string path;
    /// Extra headers (the session ticket) as name and value.
    std::vector<std::pair<std::string, std::string>> headers;
    /// The JSON body of a POST; empty for a GET.
    std::string body;
};

/// What an answer of the service turns into: the value the game asked for, or why not.
template <class T>
using RankingResult = std::variant<T, RankingError>;

/// What a login answer carries that the client keeps.
struct RankingLogin {
    std::string player_id;
    /// The session ticket that goes with every write until the next login.
    std::string ticket;
};

/// The ranking API without a transport: how each call becomes a request, and how a status and a
/// body become the call's result. It keeps the session of the last login (its ticket goes with
/// every write, its player id asks for the own place), so a transport only sends and receives.
/// The HTTP client and a browser's fetch share it, so both send the same requests and read the
/// same answers the same way. Not thread-safe: one thread makes the requests and reads the answers.
class RankingApi {
  public:
    explicit RankingApi(std::string game) : game_(std::move(game)) {}

    RankingRequest login(const std::string& custom_id, bool create) const;
    RankingRequest updateStatistics(const std::vector<StatisticUpdate>& updates) const;
    RankingRequest updateDisplayName(const std::string& name) const;
    RankingRequest leaderboard(const std::string& statistic, int start, int max) const;
    /// The own place of the player of the last login.
    RankingRequest playerRank(const std::string& statistic) const;

    /// `status` is the HTTP status, `body` the answer's text. A successful login becomes the
    /// session of the requests that follow.
    RankingResult<RankingLogin> readLogin(int status, const std::string& body);
    static RankingResult<std::monostate> readStatistics(int status, const std::string& body);
    /// Success carries the name as the service stored it.
    static RankingResult<std::string> readDisplayName(int status, const std::string& body);
    static RankingResult<std::vector<RankingEntry>> readLeaderboard(int status, const std::string& body);
    /// A player without a score on that board is no failure: the result is empty.
    static RankingResult<std::optional<RankingPlace>> readPlayerRank(int status, const std::string& body);

    /// The failure of a request that never got an answer; `why` is the transport's own word.
    static RankingError unreachable(const std::string& why);

  private:
    std::string game_;
    RankingLogin session_;
};

}  // namespace golazor
