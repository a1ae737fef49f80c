#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/loop/service_queue.h"
#include "platform/services/api_ranking_service.h"
#include "platform/services/ranking_api.h"

namespace httplib {
class Client;
}

namespace golazor {

/// The address the game uses when nothing else is set: the ranking service that the play command
/// starts beside the game.
inline constexpr const char* kDefaultRankingAddress = "http://127.0.0.1:8080";

/// The ranking service's address: GOLAZOR_RANKING_URL when set and not empty, else the default.
std::string rankingAddressFromEnvironment();
/// The game id the service keeps this game under: GOLAZOR_RANKING_GAME when set and not empty,
/// else the build's (GOLAZOR_RANKING_GAME in CMake, "golazor" unless changed).
std::string rankingGameFromEnvironment();

/// The ranking service over HTTP (the API of server/API.md). Requests run one after another on a
/// worker thread of its own; each answer is posted to `queue` with the ticket of the scene that
/// asked, so its callback runs on the game thread in a later frame, or not at all once that scene
/// has been left. A request of a scene that was left is given up (waiting, or in flight), so a
/// service that never answers holds up no later scene. The requests and the reading of their
/// answers are RankingApi's; this class is their transport.
class HttpRankingService : public ApiRankingService {
  public:
    /// `address` as "http://host:port"; `queue` must outlive this service.
    HttpRankingService(ServiceQueue& queue, std::string address,
                       std::string game = rankingGameFromEnvironment());
    /// Stops the request in flight and drops those waiting; their answers never come.
    ~HttpRankingService() override;
    HttpRankingService(const HttpRankingService&) = delete;
    HttpRankingService& operator=(const HttpRankingService&) = delete;

    /// Seconds a connection may take to open, and an answer to come: together within the
    /// ranking screen's 8 s wait.
    static constexpr int kConnectSeconds = 2;
    static constexpr int kReadSeconds = 5;

  private:
    struct Job {
        ServiceQueue::SceneTicket scene = 0;
        std::function<void()> run;
    };
    // Runs `request` on the worker and posts its answer for the scene active now.
    void submit(RankingCall request) override;
    // Drops the waiting requests of other scenes than `scene` and stops one in flight (the
    // mutex held).
    void dropLeftScenes(ServiceQueue::SceneTicket scene);
    void work();

    ServiceQueue& queue_;
    const std::string address_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    // The scene of the request in flight, if any.
    std::optional<ServiceQueue::SceneTicket> in_flight_;
    bool stopping_ = false;
    std::unique_ptr<httplib::Client> client_;
    std::thread worker_;
};

}  // namespace golazor
