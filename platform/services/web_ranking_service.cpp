#include "platform/services/web_ranking_service.h"

#include <emscripten.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/core/log.h"

namespace golazor {
namespace {

// The one service the page's answers go to.
WebRankingService* active_service = nullptr;

// clang-format off
// Starts request `id`; its answer comes back through golazor_ranking_answered or _failed. Headers
// come as a JSON object of names and values.
EM_JS(void, webFetchStart, (int id, const char* method, const char* url, const char* headers,
                            const char* body, int timeout_ms), {
    const requests = Module.golazorRequests = Module.golazorRequests || {};
    const abort = new AbortController();
    requests[id] = abort;
    const timer = setTimeout(() => abort.abort(), timeout_ms);
    const init = {method: UTF8ToString(method), headers: JSON.parse(UTF8ToString(headers)),
                  signal: abort.signal, cache: "no-store"};
    if (init.method === "POST") {
        init.body = UTF8ToString(body);
        init.headers["Content-Type"] = "application/json";
    }
    const done = (report) => {
        clearTimeout(timer);
        if (!requests[id]) return;
        delete requests[id];
        report();
    };
    fetch(UTF8ToString(url), init)
        .then((response) => response.text().then((text) => done(() => {
            const status = response.status;
            withStackSave(() => Module._golazor_ranking_answered(id, status, allocateUTF8OnStack(text)));
        })))
        .catch((error) => done(() => {
            const why = abort.signal.aborted ? "timed out" : String(error && error.message || error);
            withStackSave(() => Module._golazor_ranking_failed(id, allocateUTF8OnStack(why)));
        }));
});

// Gives up request `id`: its answer is never reported.
EM_JS(void, webFetchAbort, (int id), {
    const requests = Module.golazorRequests || {};
    const abort = requests[id];
    delete requests[id];
    if (abort) abort.abort();
});

EM_JS(char*, webRankingAddress, (), {
    const given = new URLSearchParams(location.search).get("ranking");
    let address = given || new URL("api", location.href).href;
    while (address.endsWith("/")) address = address.slice(0, -1);
    return allocateUTF8(address);
});
// clang-format on

// The callback of a result: the success with its value, or the failure with its error.
template <class T, class Success>
std::function<void()> callbackOf(RankingResult<T> result, Success on_success,
                                 const RankingService::Failure& on_failure) {
    if (auto* error = std::get_if<RankingError>(&result))
        return [on_failure, error = std::move(*error)] { on_failure(error); };
    return [on_success, value = std::move(std::get<T>(result))] { on_success(value); };
}

std::string headersJson(const RankingRequest& request) {
    nlohmann::json headers = nlohmann::json::object();
    for (const auto& [name, value] : request.headers) headers[name] = value;
    return headers.dump();
}

}  // namespace

std::string WebRankingService::pageAddress() {
    char* address = webRankingAddress();
    std::string text = address;
    std::free(address);
    return text;
}

WebRankingService::WebRankingService(ServiceQueue& queue, std::string address, std::string game)
    : queue_(queue), address_(std::move(address)), api_(std::move(game)) {
    active_service = this;
}

WebRankingService::~WebRankingService() {
    if (in_flight_) webFetchAbort(in_flight_id_);
    if (active_service == this) active_service = nullptr;
}

void WebRankingService::submit(Request request) {
    request.scene = queue_.ticket();
    std::erase_if(waiting_, [&request](const Request& r) { return r.scene != request.scene; });
    // The answer could only be dropped when it came: the wait for it would hold up this scene's
    // own requests behind it.
    if (in_flight_ && in_flight_->scene != request.scene) {
        Log::write("Ranking service: a request of a scene that was left is given up");
        webFetchAbort(in_flight_id_);
        in_flight_.reset();
    }
    waiting_.push_back(std::move(request));
    startNext();
}

void WebRankingService::startNext() {
    if (in_flight_ || waiting_.empty()) return;
    in_flight_ = std::move(waiting_.front());
    waiting_.pop_front();
    in_flight_id_ = next_id_++;
    const RankingRequest http = in_flight_->make();
    webFetchStart(in_flight_id_, http.method.c_str(), (address_ + http.path).c_str(),
                  headersJson(http).c_str(), http.body.c_str(), kTimeoutMilliseconds);
}

void WebRankingService::answered(int id, int status, const std::string& body) {
    if (!in_flight_ || id != in_flight_id_) return;
    Request request = std::move(*in_flight_);
    in_flight_.reset();
    queue_.post(request.scene, request.read(status, body));
    startNext();
}

void WebRankingService::failed(int id, const std::string& why) {
    if (!in_flight_ || id != in_flight_id_) return;
    Request request = std::move(*in_flight_);
    in_flight_.reset();
    queue_.post(request.scene,
                [fail = request.on_failure, error = RankingApi::unreachable(why)] { fail(error); });
    startNext();
}

void WebRankingService::login(const std::string& custom_id, bool create, Success<std::string> on_success,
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

void WebRankingService::updateStatistics(const std::vector<StatisticUpdate>& updates, Done on_success,
                                         Failure on_failure) {
    Request request{[this, updates] { return api_.updateStatistics(updates); }, nullptr, on_failure};
    request.read = [on_success = std::move(on_success), on_failure](int status, const std::string& body) {
        return callbackOf<std::monostate>(
            RankingApi::readStatistics(status, body), [on_success](std::monostate) { on_success(); },
            on_failure);
    };
    submit(std::move(request));
}

void WebRankingService::updateDisplayName(const std::string& name, Success<std::string> on_success,
                                          Failure on_failure) {
    Request request{[this, name] { return api_.updateDisplayName(name); }, nullptr, on_failure};
    request.read = [on_success = std::move(on_success), on_failure](int status, const std::string& body) {
        return callbackOf<std::string>(RankingApi::readDisplayName(status, body), on_success, on_failure);
    };
    submit(std::move(request));
}

void WebRankingService::getLeaderboard(const std::string& statistic, int start, int max,
                                       Success<std::vector<RankingEntry>> on_success, Failure on_failure) {
    Request request{[this, statistic, start, max] { return api_.leaderboard(statistic, start, max); },
                    nullptr, on_failure};
    request.read = [on_success = std::move(on_success), on_failure](int status, const std::string& body) {
        return callbackOf<std::vector<RankingEntry>>(RankingApi::readLeaderboard(status, body), on_success,
                                                     on_failure);
    };
    submit(std::move(request));
}

void WebRankingService::getPlayerRank(const std::string& statistic,
                                      Success<std::optional<RankingPlace>> on_success, Failure on_failure) {
    Request request{[this, statistic] { return api_.playerRank(statistic); }, nullptr, on_failure};
    request.read = [on_success = std::move(on_success), on_failure](int status, const std::string& body) {
        return callbackOf<std::optional<RankingPlace>>(RankingApi::readPlayerRank(status, body), on_success,
                                                       on_failure);
    };
    submit(std::move(request));
}

}  // namespace golazor

extern "C" EMSCRIPTEN_KEEPALIVE void golazor_ranking_answered(int id, int status, const char* body) {
    if (golazor::active_service) golazor::active_service->answered(id, status, body);
}

extern "C" EMSCRIPTEN_KEEPALIVE void golazor_ranking_failed(int id, const char* why) {
    if (golazor::active_service) golazor::active_service->failed(id, why);
}
