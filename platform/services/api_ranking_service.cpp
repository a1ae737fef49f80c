/*
 * Turns each ranking operation into a RankingCall and hands it to the transport through submit().
 * Nothing is requested or parsed here at once: `make` builds the request when the transport asks
 * for it, and `read` later turns status and body into a callback without running it. All five
 * operations follow this path and differ in the API functions they use and in how they fit the
 * result to the caller's success handler.
 */
#include "platform/services/api_ranking_service.h"

#include <utility>
#include <variant>

namespace golazor {
namespace {

// The callback of a result: the success with its value, or the failure with its error.
template <class T, class Success>
std::function<void()> callbackOf(RankingResult<T> result, Success on_success,
                                 const RankingService::Failure& on_failure) {
    // The handler and the error are copied or moved into the returned closure, because it runs
    // after this function's arguments are gone.
    if (auto* error = std::get_if<RankingError>(&result))
        return [on_failure, error = std::move(*error)] { on_failure(error); };
    return [on_success, value = std::move(std::get<T>(result))] { on_success(value); };
}

}  // namespace

// Both steps capture `this`, since building the request and reading the answer go through api_,
// which keeps the session; the service must therefore outlive the submitted call.
void ApiRankingService::login(const std::string& custom_id, bool create, Success<std::string> on_success,
                              Failure on_failure) {
    RankingCall call{[this, custom_id, create] { return api_.login(custom_id, create); }, nullptr,
                     on_failure};
    // on_failure is copied here, not moved, because `call` already holds one copy for the
    // transport and `read` needs its own for an answer that holds an error.
    call.read = [this, on_success = std::move(on_success), on_failure](int status, const std::string& body) {
        RankingResult<RankingLogin> login = api_.readLogin(status, body);
        if (auto* error = std::get_if<RankingError>(&login))
            return callbackOf<std::string>(std::move(*error), on_success, on_failure);
        // Only the player's id goes on to the caller; an error was already passed on above,
        // re-wrapped as a result of the string type.
        return callbackOf<std::string>(std::get<RankingLogin>(login).player_id, on_success, on_failure);
    };
    submit(std::move(call));
}

void ApiRankingService::updateStatistics(const std::vector<StatisticUpdate>& updates, Done on_success,
                                         Failure on_failure) {
    RankingCall call{[this, updates] { return api_.updateStatistics(updates); }, nullptr, on_failure};
    // Success carries no value here, so an adapter drops the monostate and lets callbackOf() serve
    // a handler without arguments.
    call.read = [on_success = std::move(on_success), on_failure](int status, const std::string& body) {
        return callbackOf<std::monostate>(
            RankingApi::readStatistics(status, body), [on_success](std::monostate) { on_success(); },
            on_failure);
    };
    submit(std::move(call));
}

void ApiRankingService::updateDisplayName(const std::string& name, Success<std::string> on_success,
                                          Failure on_failure) {
    RankingCall call{[this, name] { return api_.updateDisplayName(name); }, nullptr, on_failure};
    call.read = [on_success = std::move(on_success), on_failure](int status, const std::string& body) {
        return callbackOf<std::string>(RankingApi::readDisplayName(status, body), on_success, on_failure);
    };
    submit(std::move(call));
}

void ApiRankingService::getLeaderboard(const std::string& statistic, int start, int max,
                                       Success<std::vector<RankingEntry>> on_success, Failure on_failure) {
    // The arguments are captured by value, as the caller's string may be gone by the time `make`
    // runs.
    RankingCall call{[this, statistic, start, max] { return api_.leaderboard(statistic, start, max); },
                     nullptr, on_failure};
    call.read = [on_success = std::move(on_success), on_failure](int status, const std::string& body) {
        return callbackOf<std::vector<RankingEntry>>(RankingApi::readLeaderboard(status, body), on_success,
                                                     on_failure);
    };
    submit(std::move(call));
}

void ApiRankingService::getPlayerRank(const std::string& statistic,
                                      Success<std::optional<RankingPlace>> on_success, Failure on_failure) {
    RankingCall call{[this, statistic] { return api_.playerRank(statistic); }, nullptr, on_failure};
    // An empty place is still a success: it reaches on_success as an empty optional, while
    // on_failure runs only for an error.
    call.read = [on_success = std::move(on_success), on_failure](int status, const std::string& body) {
        return callbackOf<std::optional<RankingPlace>>(RankingApi::readPlayerRank(status, body), on_success,
                                                       on_failure);
    };
    submit(std::move(call));
}

}  // namespace golazor
