#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "platform/loop/service_queue.h"
#include "platform/services/api_ranking_service.h"

namespace golazor {

/// The ranking service from a browser, over its fetch API: the same requests and the same reading
/// of the answers as the desktop's HTTP client (RankingApi), with the browser as the transport.
/// A request runs while the frame loop goes on; requests go one after another, and each answer is
/// posted to `queue` with the ticket of the scene that asked, so its callback runs on the game
/// thread in a later frame, or not at all once that scene has been left. A request of a scene
/// that was left is given up (waiting, or in flight).
class WebRankingService : public ApiRankingService {
  public:
    /// `address` as "http://host:port/prefix" (the page's own origin with "/api" when the page's
    /// server passes the service on); `queue` must outlive this service. One at a time.
    WebRankingService(ServiceQueue& queue, std::string address, std::string game);
    /// Gives up the request in flight; no answer comes after this.
    ~WebRankingService() override;
    WebRankingService(const WebRankingService&) = delete;
    WebRankingService& operator=(const WebRankingService&) = delete;

    /// The page's own origin followed by "/api", or the page's "ranking" parameter when set.
    static std::string pageAddress();

    /// Milliseconds a request may take from start to its whole answer, within the ranking screen's
    /// 8 s wait (the desktop allows 2 s to connect and 5 s to answer).
    static constexpr int kTimeoutMilliseconds = 7000;

    /// The browser's side: the answer of request `id` came (`status`, `body`), or it failed
    /// (`why`, the browser's word). Called from the page's script only.
    void answered(int id, int status, const std::string& body);
    void failed(int id, const std::string& why);

  private:
    // A call and the scene that made it.
    struct Request {
        RankingCall call;
        ServiceQueue::SceneTicket scene = 0;
    };
    void submit(RankingCall call) override;
    void startNext();

    ServiceQueue& queue_;
    const std::string address_;
    std::deque<Request> waiting_;
    std::optional<Request> in_flight_;
    int in_flight_id_ = 0;
    int next_id_ = 1;
};

}  // namespace golazor
