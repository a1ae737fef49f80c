#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/ranking_service.h"

namespace golazor {

class Engine;

/// A ranking service without a network, for tests and the headless runner: it answers every call
/// from the values below, `delay_frames` frames after the call, through the engine's service queue
/// like the real one (so an answer for a scene that was left is dropped). It records every call.
class HeadlessRankingService : public RankingService {
  public:
    /// `engine` must outlive this service.
    explicit HeadlessRankingService(Engine& engine);

    /// One call as the service saw it: the operation ("login", "stats", "name", "leaderboard", "rank"),
    /// its text (the identifier, the statistic's name, the display name), its number (the
    /// statistic's value; the leaderboard's maximum) and the frame it was made in.
    struct Call {
        std::string operation;
        std::string text;
        int32_t number = 0;
        int64_t frame = 0;
    };
    std::vector<Call> calls;

    /// Frames from a call to its answer: 1 answers at the start of the next frame.
    int delay_frames = 1;
    std::string player_id = "1F2E3D4C5B6A7988";
    /// The display name as the service stores it; when empty, the name as it was sent.
    std::string stored_name;
    std::vector<RankingEntry> leaderboard;
    /// The player's place on every leaderboard; none: not ranked.
    std::optional<RankingPlace> place;
    /// When set, the calls of that operation fail with this error (a report alone is an
    /// unavailable service).
    std::optional<RankingError> login_error, stats_error, name_error, leaderboard_error, rank_error;

    void login(const std::string& custom_id, bool create, Success<std::string> on_success,
               Failure on_failure) override;
    void updateStatistics(const std::vector<StatisticUpdate>& updates, Done on_success,
                          Failure on_failure) override;
    void updateDisplayName(const std::string& name, Success<std::string> on_success,
                           Failure on_failure) override;
    void getLeaderboard(const std::string& statistic, int start, int max,
                        Success<std::vector<RankingEntry>> on_success, Failure on_failure) override;
    void getPlayerRank(const std::string& statistic, Success<std::optional<RankingPlace>> on_success,
                       Failure on_failure) override;

    /// The calls of one operation, in order.
    std::vector<Call> callsOf(const std::string& operation) const;

  private:
    // Records the call and posts `success`, or the failure when `error` is set.
    void answer(Call call, const std::optional<RankingError>& error, std::function<void()> success,
                const Failure& on_failure);

    Engine& engine_;
};

}  // namespace golazor
