#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace golazor {

/// What a failed ranking call leaves: a sentence the game may show as it is, and what kind of
/// failure it was.
struct RankingError {
    enum class Kind {
        /// The service could not be reached, did not answer in time or failed on its side.
        Unavailable,
        /// The service answered something the game cannot read.
        Unreadable,
        /// The service read the request and said no to it (a name taken, a score it does not
        /// accept): asking again the same way gets the same answer.
        Refused,
    };
    RankingError() = default;
    RankingError(std::string report_text, Kind error_kind = Kind::Unavailable, std::string error_code = "")
        : report(std::move(report_text)), kind(error_kind), code(std::move(error_code)) {}

    std::string report;
    Kind kind = Kind::Unavailable;
    /// The service's own code for a refusal ("value_too_fast"); empty for the other kinds.
    std::string code;
};

/// One place of a leaderboard, in rank order.
struct RankingEntry {
    /// Missing for a player who never chose a display name.
    std::optional<std::string> display_name;
    /// The player's service id: public and stable.
    std::string player_id;
    int32_t value = 0;
};

/// Where one player stands on a leaderboard.
struct RankingPlace {
    /// Counted from 0, in the leaderboard's order.
    int position = 0;
    RankingEntry entry;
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
    /// Asks where the logged-in player stands on a statistic's leaderboard; success carries
    /// nothing when the player has no score there.
    virtual void getPlayerRank(const std::string& statistic, Success<std::optional<RankingPlace>> on_success,
                               Failure on_failure) = 0;
};

}  // namespace golazor
