/*
 * Sends ranking requests one at a time from a worker thread, so submit() returns without waiting
 * for an answer. submit() queues a job under the mutex and wakes work(), which takes the oldest
 * one and runs it with the mutex released. The job builds the request, sends it and posts the
 * outcome to the queue under the ticket of the scene that asked.
 */
#include "platform/services/http_ranking_service.h"

#include <httplib.h>

#include <cstdlib>

#include "platform/build_config.h"
#include "platform/core/log.h"

namespace golazor {

std::string rankingAddressFromEnvironment() {
    const char* address = std::getenv("GOLAZOR_RANKING_URL");
    return address && *address ? address : kDefaultRankingAddress;
}

std::string rankingGameFromEnvironment() {
    const char* game = std::getenv("GOLAZOR_RANKING_GAME");
    // The quoted name is the environment variable, the bare one the build's macro.
    return game && *game ? game : GOLAZOR_RANKING_GAME;
}

HttpRankingService::HttpRankingService(ServiceQueue& queue, std::string address, std::string game)
    : ApiRankingService(std::move(game)),
      queue_(queue),
      address_(std::move(address)),
      client_(std::make_unique<httplib::Client>(address_)) {
    client_->set_connection_timeout(kConnectSeconds, 0);
    client_->set_read_timeout(kReadSeconds, 0);
    client_->set_write_timeout(kReadSeconds, 0);
    client_->set_keep_alive(true);
    // Started last, since the worker uses the client and the timeouts set above.
    worker_ = std::thread([this] { work(); });
}

HttpRankingService::~HttpRankingService() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    client_->stop();
    worker_.join();
}

void HttpRankingService::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            // Set under the same lock as the pop, so dropLeftScenes() finds a job either waiting
            // or in flight, never in between.
            in_flight_ = job.scene;
        }
        job.run();
        std::lock_guard lock(mutex_);
        in_flight_.reset();
    }
}

void HttpRankingService::dropLeftScenes(ServiceQueue::SceneTicket scene) {
    std::erase_if(jobs_, [scene](const Job& job) { return job.scene != scene; });
    // The answer could only be dropped when it came: the wait for it would hold up this scene's
    // own requests behind it.
    if (in_flight_ && *in_flight_ != scene) {
        Log::write("Ranking service: a request of a scene that was left is given up");
        client_->stop();
    }
}

void HttpRankingService::submit(RankingCall request) {
    // Taken here and not in the job: another scene may be active by the time the worker runs it.
    const ServiceQueue::SceneTicket scene = queue_.ticket();
    auto run = [this, scene, request = std::move(request)] {
        // Built only when its turn comes, after the answer before it was read, so a write queued
        // behind a login carries the new ticket.
        const RankingRequest http = request.make();
        const httplib::Headers headers(http.headers.begin(), http.headers.end());
        httplib::Result result = http.method == "POST"
                                     ? client_->Post(http.path, headers, http.body, "application/json")
                                     : client_->Get(http.path, headers);
        // Empty when no HTTP answer came, as after a timeout; a status such as 503 is an answer
        // and goes to read().
        if (!result) {
            const Failure& fail = request.on_failure;
            queue_.post(scene, [fail, error = RankingApi::unreachable(httplib::to_string(result.error()))] {
                fail(error);
            });
            return;
        }
        queue_.post(scene, request.read(result->status, result->body));
    };
    {
        std::lock_guard lock(mutex_);
        dropLeftScenes(scene);
        jobs_.push_back({scene, std::move(run)});
    }
    wake_.notify_one();
}

}  // namespace golazor
