#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace golazor {

/// What a failed ranking call leaves: a sentence the game may show as it is.
struct RankingError {
    std::string report;
};

/// One place of a leaderboard, in rank order.
struct RankingEntry {
    /// Missing for a player who never chose a display name.
    std::optional<std::string> display_name;
    /// The player's service id: public and stable.
    std::string player_id;
    int32_t value = 0;
};

/// One statistic of the player, by name ("Classic_month"), and its new value.
struct StatisticUpdate {
    std::string name;
    int32_t value = 0;
};

/// The game's online ranking service. Every call returns at once; exactly one of its two
/// callbacks runs later, on the game thread, in the service phase of a later frame, and only while
/// the scene that made the call is still the active one (it is dropped with that scene).
class RankingService {
  public:
    template <class T>
    using Success = std::function<void(const T&)>;
    using Done = std::function<void()>;
    using Failure = std::function<void(const RankingError&)>;

    virtual ~RankingService() = default;

    /// Logs in with the device's identifier, making the account on first use when `create` is
    /// set. Success carries the player's service id. The identifier goes to the service only.
    virtual void login(const std::string& custom_id, bool create, Success<std::string> on_success,
                       Failure on_failure) = 0;
    /// Sends statistic updates of the logged-in player.
    virtual void updateStatistics(const std::vector<StatisticUpdate>& updates, Done on_success,
                                  Failure on_failure) = 0;
    /// Asks for a new display name; success carries the name as the service stored it.
    virtual void updateDisplayName(const std::string& name, Success<std::string> on_success,
                                   Failure on_failure) = 0;
    /// Asks for at most `max` places of a statistic's leaderboard from place `start` (0 the first).
    virtual void getLeaderboard(const std::string& statistic, int start, int max,
                                Success<std::vector<RankingEntry>> on_success, Failure on_failure) = 0;
};

}  // namespace golazor
