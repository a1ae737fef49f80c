#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/ranking_api.h"
#include "platform/services/ranking_service.h"

namespace golazor {

/// One call of the ranking API as a transport sends it: how to make its request and what turns
/// its answer (status and body) into the callback the game thread runs. Both run on the
/// transport's own thread, the one that uses the API and its session.
struct RankingCall {
    std::function<RankingRequest()> make;
    std::function<std::function<void()>(int status, const std::string& body)> read;
    RankingService::Failure on_failure;
};

/// The ranking service's calls made of RankingApi's requests and readings: a transport (HTTP on
/// the desktop, fetch in a browser) derives from it and only sends each call and posts its answer.
class ApiRankingService : public RankingService {
  public:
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

  protected:
    explicit ApiRankingService(std::string game) : api_(std::move(game)) {}
    /// Sends `call` and posts the callback its `read` makes for the scene active now.
    virtual void submit(RankingCall call) = 0;

  private:
    // Keeps the session of the last login; used by the calls' `make` and `read` only.
    RankingApi api_;
};

}  // namespace golazor
