#include "platform/services/http_ranking_service.h"

#include <httplib.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/build_config.h"
#include "platform/loop/log.h"

namespace golazor {

using nlohmann::json;

// One call of the API: what to send, and how to turn a successful answer into the callback that
// the game thread runs. `accept` runs on the worker and throws on an answer it cannot read.
struct HttpRankingService::Request {
    bool post = true;
    std::string path;
    json body;
    std::function<std::function<void()>(const json&)> accept;
    Failure on_failure;
};

namespace {

const char* kUnreadable = "The ranking service sent an answer the game cannot read.";

// The error of an answer that is not a success: the service's own sentence when it sent one.
RankingError errorOf(const httplib::Response& response) {
    const json body = json::parse(response.body, nullptr, false);
    if (body.is_object() && body.contains("error") && body["error"].is_object()) {
        const json& message = body["error"].value("message", json());
        if (message.is_string() && !message.get<std::string>().empty()) return {message.get<std::string>()};
    }
    return {"The ranking service answered with status " + std::to_string(response.status) + "."};
}

std::string textField(const json& object, const char* name) {
    return object.at(name).get<std::string>();
}

std::vector<RankingEntry> entriesOf(const json& answer) {
    std::vector<RankingEntry> entries;
    for (const json& item : answer.at("entries")) {
        RankingEntry entry;
        entry.player_id = textField(item, "player_id");
        entry.value = item.at("value").get<int32_t>();
        if (item.contains("display_name")) entry.display_name = textField(item, "display_name");
        entries.push_back(std::move(entry));
    }
    return entries;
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
      game_(std::move(game)),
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
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

void HttpRankingService::submit(Request request) {
    const ServiceQueue::SceneTicket scene = queue_.ticket();
    auto job = [this, scene, request = std::move(request)] {
        httplib::Headers headers;
        if (!ticket_.empty()) headers.emplace("Authorization", "Bearer " + ticket_);
        httplib::Result result =
            request.post ? client_->Post(request.path, headers, request.body.dump(), "application/json")
                         : client_->Get(request.path, headers);
        const Failure& fail = request.on_failure;
        auto failWith = [&](RankingError error) {
            queue_.post(scene, [fail, error = std::move(error)] { fail(error); });
        };
        if (!result) {
            failWith({"The ranking service cannot be reached (" + httplib::to_string(result.error()) + ")."});
            return;
        }
        if (result->status < 200 || result->status >= 300) {
            failWith(errorOf(*result));
            return;
        }
        try {
            queue_.post(scene, request.accept(json::parse(result->body)));
        } catch (const json::exception& e) {
            Log::write(std::string("Ranking service: unreadable answer to ") + request.path + ": " +
                       e.what());
            failWith({kUnreadable});
        }
    };
    {
        std::lock_guard lock(mutex_);
        jobs_.emplace_back(std::move(job));
    }
    wake_.notify_one();
}

void HttpRankingService::login(const std::string& custom_id, bool create, Success<std::string> on_success,
                               Failure on_failure) {
    Request request{true, "/v1/login", json{{"custom_id", custom_id}, {"create", create}, {"game", game_}},
                    nullptr, std::move(on_failure)};
    request.accept = [this, on_success = std::move(on_success)](const json& answer) -> std::function<void()> {
        std::string player_id = textField(answer, "player_id");
        ticket_ = textField(answer, "ticket");
        return [on_success, player_id = std::move(player_id)] { on_success(player_id); };
    };
    submit(std::move(request));
}

void HttpRankingService::updateStatistics(const std::vector<StatisticUpdate>& updates, Done on_success,
                                          Failure on_failure) {
    json statistics = json::array();
    for (const StatisticUpdate& update : updates)
        statistics.push_back({{"name", update.name}, {"value", update.value}});
    Request request{true, "/v1/stats", json{{"statistics", std::move(statistics)}}, nullptr,
                    std::move(on_failure)};
    request.accept = [on_success = std::move(on_success)](const json& answer) -> std::function<void()> {
        if (!answer.at("statistics").is_array())
            throw json::type_error::create(302, "statistics is not a list", &answer);
        return on_success;
    };
    submit(std::move(request));
}

void HttpRankingService::updateDisplayName(const std::string& name, Success<std::string> on_success,
                                           Failure on_failure) {
    Request request{true, "/v1/name", json{{"display_name", name}}, nullptr, std::move(on_failure)};
    request.accept = [on_success = std::move(on_success)](const json& answer) -> std::function<void()> {
        std::string stored = textField(answer, "display_name");
        return [on_success, stored = std::move(stored)] { on_success(stored); };
    };
    submit(std::move(request));
}

void HttpRankingService::getLeaderboard(const std::string& statistic, int start, int max,
                                        Success<std::vector<RankingEntry>> on_success, Failure on_failure) {
    const httplib::Params params{
        {"game", game_}, {"stat", statistic}, {"start", std::to_string(start)}, {"max", std::to_string(max)}};
    Request request{false, httplib::append_query_params("/v1/leaderboard", params), json(), nullptr,
                    std::move(on_failure)};
    request.accept = [on_success = std::move(on_success)](const json& answer) -> std::function<void()> {
        std::vector<RankingEntry> entries = entriesOf(answer);
        return [on_success, entries = std::move(entries)] { on_success(entries); };
    };
    submit(std::move(request));
}

}  // namespace golazor
