/*
 * Sends ranking requests through the browser's fetch, one at a time and without a thread. submit()
 * queues a call and startNext() starts the oldest one when none is in flight. The page's script
 * later calls one of the two exported C functions, which pass the outcome to the service in
 * active_service. answered() or failed() then posts the callback under the asking scene's ticket
 * and starts the next request.
 */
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
        // Set for a POST only, because fetch rejects a GET that has a body.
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

// Without the parameter, "api" is resolved against the page's own URL, so a page at
// /play/index.html gives /play/api. Trailing slashes are cut because the request paths begin with
// one. The string is allocated on the heap and the caller frees it.
EM_JS(char*, webRankingAddress, (), {
    const given = new URLSearchParams(location.search).get("ranking");
    let address = given || new URL("api", location.href).href;
    while (address.endsWith("/")) address = address.slice(0, -1);
    return allocateUTF8(address);
});
// clang-format on

std::string headersJson(const RankingRequest& request) {
    // Starts as an object so that a request without headers gives {} and not null: the script adds
    // Content-Type to the parsed value.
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
    : ApiRankingService(std::move(game)), queue_(queue), address_(std::move(address)) {
    active_service = this;
}

WebRankingService::~WebRankingService() {
    if (in_flight_) webFetchAbort(in_flight_id_);
    // A service created later may have taken the pointer over, so it is cleared only when it is
    // still this one.
    if (active_service == this) active_service = nullptr;
}

void WebRankingService::submit(RankingCall call) {
    Request request{std::move(call), queue_.ticket()};
    // What waits for a scene that was left goes first, so that startNext() cannot pick it.
    std::erase_if(waiting_, [&request](const Request& r) { return r.scene != request.scene; });
    // The answer could only be dropped when it came: the wait for it would hold up this scene's
    // own requests behind it.
    if (in_flight_ && in_flight_->scene != request.scene) {
        Log::write("Ranking service: a request of a scene that was left is given up");
        // The script forgets the id before it aborts, so failed() is not called for this request
        // and the slot has to be emptied here.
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
    // Built at its start and not in submit(), so that it carries the session of a login answered
    // in the meantime.
    const RankingRequest http = in_flight_->call.make();
    // The temporary strings need to live only for this call: the script copies them before it
    // returns.
    webFetchStart(in_flight_id_, http.method.c_str(), (address_ + http.path).c_str(),
                  headersJson(http).c_str(), http.body.c_str(), kTimeoutMilliseconds);
}

void WebRankingService::answered(int id, int status, const std::string& body) {
    // Ignores an answer that is not for the request in flight.
    if (!in_flight_ || id != in_flight_id_) return;
    Request request = std::move(*in_flight_);
    in_flight_.reset();
    // Read before startNext(), whose request may need the ticket a login answer has just brought.
    // The slot is emptied first, or startNext() would return at once.
    queue_.post(request.scene, request.call.read(status, body));
    startNext();
}

void WebRankingService::failed(int id, const std::string& why) {
    if (!in_flight_ || id != in_flight_id_) return;
    Request request = std::move(*in_flight_);
    in_flight_.reset();
    queue_.post(request.scene,
                [fail = request.call.on_failure, error = RankingApi::unreachable(why)] { fail(error); });
    // A failure does not hold up the queue: the next waiting request is tried all the same.
    startNext();
}

}  // namespace golazor

// The text lies on the script's stack and is valid only during this call; answered() receives it
// as a std::string copy.
extern "C" EMSCRIPTEN_KEEPALIVE void golazor_ranking_answered(int id, int status, const char* body) {
    if (golazor::active_service) golazor::active_service->answered(id, status, body);
}

extern "C" EMSCRIPTEN_KEEPALIVE void golazor_ranking_failed(int id, const char* why) {
    if (golazor::active_service) golazor::active_service->failed(id, why);
}
