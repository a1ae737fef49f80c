#include "platform/services/http_ranking_service.h"

#include <httplib.h>

#include <cstdlib>

#include "platform/build_config.h"
#include "platform/loop/log.h"

namespace golazor {

// One call: how to make its request, and what turns its answer (status and body) into the
// callback that the game thread runs. Both run on the worker, the one thread that uses the API
// and its session.
struct HttpRankingService::Request {
    std::function<RankingRequest()> make;
    std::function<std::function<void()>(int status, const std::string& body)> read;
    Failure on_failure;
};

namespace {

// The callback of a result: the success with its value, or the failure with its error.
template <class T, class Success>
std::function<void()> callbackOf(RankingResult<T> result, Success on_success,
                                 const RankingService::Failure& on_failure) {
    if (auto* error = std::get_if<RankingError>(&result))
        return [on_failure, error = std::move(*error)] { on_failure(error); };
    return [on_success, value = std::move(std::get<T>(result))] { on_success(value); };
}

}  // namespace

std::string rankingAddressFromEnvironment() {
    const char* address = std::getenv("GOLAZOR_RANKING_URL");
    return address && *address ? address : kDefaultRankingAddress;
}

std::string rankingGameFromEnvironment() {
    const char* game = std::getenv("GOLAZOR_RANKING_GAME");
    return game && *game ? game : GOLAZOR_RANKING_GAME;
}

HttpRankingService::HttpRankingService(ServiceQueue& queue, std::string address, std::string game)
    : queue_(queue),
      address_(std::move(address)),
      api_(std::move(game)),
      client_(std::make_unique<httplib::Client>(address_)) {
    client_->set_connection_timeout(kConnectSeconds, 0);
    client_->set_read_timeout(kReadSeconds, 0);
    client_->set_write_timeout(kReadSeconds, 0);
    client_->set_keep_alive(true);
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

void HttpRankingService::submit(Request request) {
    const ServiceQueue::SceneTicket scene = queue_.ticket();
    auto run = [this, scene, request = std::move(request)] {
        const RankingRequest http = request.make();
        const httplib::Headers headers(http.headers.begin(), http.headers.end());
        httplib::Result result = http.method == "POST"
                                     ? client_->Post(http.path, headers, http.body, "application/json")
                                     : client_->Get(http.path, headers);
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

void HttpRankingService::login(const std::string& custom_id, bool create, Success<std::string> on_success,
                               Failure on_failure) {
    Request request{[this, custom_id, create] { return api_.login(custom_id, create); }, nullptr, on_failure};
    request.read = [this, on_success = std::move(on_success), on_failure](int status,
                                                                          const std::string& body) {
        RankingResult<RankingLogin> login = api_.readLogin(status, body);
        if (auto* error = std::get_if<RankingError>(&login))
            return callbackOf<std::string>(std::move(*error), on_success, on_failure);
        return callbackOf<std::string>(std::get<RankingLogin>(login).player_id, on_success, on_failure);
    };
    submit(std::move(request));
}

void HttpRankingService::updateStatistics(const std::vector<StatisticUpdate>& updates, Done on_success,
                                          Failure on_failure) {
    Request request{[this, updates] { return api_.updateStatistics(updates); }, nullptr, on_failure};
    request.read = [on_success = std::move(on_success), on_failure](int status, const std::string& body) {
        return callbackOf<std::monostate>(
            RankingApi::readStatistics(status, body), [on_success](std::monostate) { on_success(); },
            on_failure);
    };
    submit(std::move(request));
}

void HttpRankingService::updateDisplayName(const std::string& name, Success<std::string> on_success,
                                           Failure on_failure) {
    Request request{[this, name] { return api_.updateDisplayName(name); }, nullptr, on_failure};
    request.read = [on_success = std::move(on_success), on_failure](int status, const std::string& body) {
        return callbackOf<std::string>(RankingApi::readDisplayName(status, body), on_success, on_failure);
    };
    submit(std::move(request));
}

void HttpRankingService::getLeaderboard(const std::string& statistic, int start, int max,
                                        Success<std::vector<RankingEntry>> on_success, Failure on_failure) {
    Request request{[this, statistic, start, max] { return api_.leaderboard(statistic, start, max); },
                    nullptr, on_failure};
    request.read = [on_success = std::move(on_success), on_failure](int status, const std::string& body) {
        return callbackOf<std::vector<RankingEntry>>(RankingApi::readLeaderboard(status, body), on_success,
                                                     on_failure);
    };
    submit(std::move(request));
}

void HttpRankingService::getPlayerRank(const std::string& statistic,
                                       Success<std::optional<RankingPlace>> on_success, Failure on_failure) {
    Request request{[this, statistic] { return api_.playerRank(statistic); }, nullptr, on_failure};
    request.read = [on_success = std::move(on_success), on_failure](int status, const std::string& body) {
        return callbackOf<std::optional<RankingPlace>>(RankingApi::readPlayerRank(status, body), on_success,
                                                       on_failure);
    };
    submit(std::move(request));
}

}  // namespace golazor
