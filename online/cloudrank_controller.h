#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/controller.h"
#include "platform/loop/sequence.h"
#include "platform/services/ranking_service.h"

namespace golazor {

/// The game's one client of the online ranking service, on "CloudrankController" in "Menu" and
/// "Ranking". It logs in with the device's identifier at every start of its scene; in "Ranking" it
/// sends the last run's pending score, registers the display name and fetches the leaderboards for
/// the ranking screen. Every answer comes back on the game thread in a later frame; it keeps no
/// state of its own between calls.
class CloudrankController : public Controller {
  public:
    void onStarted() override;

    /// Sends the login; the answer goes to OnLoginSuccess or OnFailure.
    void Login();
    /// Stores the service id, then goes on by scene: the score or the leaderboard in "Ranking",
    /// the id label in "Menu".
    void OnLoginSuccess(const std::string& player_id);
    /// Sends one statistic; a name holding "Inferno" gets the score negated (shorter is better).
    void SendStats(std::string leaderboardName, int score);
    /// The score was accepted: it is no longer pending, and the leaderboard follows in 3 s.
    void OnUpdatePlayerStatisticsSuccess();
    /// Sends the display-name update; a refusal returns the name form to its ready state.
    void SetUsername(std::string username);
    /// Asks for the first 30 places of a leaderboard ("Classic_month").
    void GetLeaderboard(std::string leaderboardName);
    /// Asks for the player's own place on a leaderboard, for the line under the table.
    void GetPlayerRank(std::string leaderboardName);
    /// Hands the places to the ranking screen.
    void OnGetLeaderboardSuccess(const std::vector<RankingEntry>& response);
    /// Shows the error panel with the service's report, in place of the name form; in "Menu",
    /// which has no error panel, only logs it.
    void OnFailure(const RankingError& error);

    /// Seconds of scaled time from an accepted score (or a login with nothing pending) to the
    /// leaderboard request.
    static constexpr float kRankingDelay = 3.0f;
    /// Seconds of scaled time the ranking screen's loading panel waits for the service at most.
    static constexpr float kLoadingDeadline = 8.0f;
    /// Seconds of real time the player is told that a score was refused.
    static constexpr float kRefusedNoticeSeconds = 5.0f;

  private:
    RankingService& service() const;
    // A refused score goes on to the leaderboard; any other failure is OnFailure.
    void OnUpdatePlayerStatisticsFailure(const RankingError& error);
    void OnUpdateDisplayNameSuccess(const std::string& display_name);
    void OnUpdateDisplayNameFailure(const RankingError& error);
    // Sends the pending score, or waits for the leaderboard when nothing is pending.
    void sendPendingScore(int score);
    // Wraps an answer so it runs as an entry point of this controller, and not at all once the
    // controller's object is gone.
    template <class... Args, class F>
    std::function<void(Args...)> answer(const char* entry, F&& call);
    Sequence LoadRankingTimeout();
    // Shows the error panel when the loading panel is still up after kLoadingDeadline.
    Sequence LoadingDeadline();
};

}  // namespace golazor
