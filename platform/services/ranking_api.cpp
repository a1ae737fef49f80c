/*
 * Turns ranking calls into HTTP requests and the answers into typed results, without sending
 * anything itself. The request builders fill in the game id and the session, and the readers hand
 * status and body to readAnswer(), which yields either the value or a RankingError. Readers signal
 * a malformed body by letting the JSON library throw, and readAnswer() catches that in one place.
 * readLogin() is the one reader that changes state: the session it stores feeds the later writes
 * and playerRank().
 */
#include "platform/services/ranking_api.h"

#include <nlohmann/json.hpp>

#include "platform/core/text.h"
#include "platform/loop/log.h"

namespace golazor {

using nlohmann::json;

namespace {

const char* kUnreadable = "The ranking service sent an answer the game cannot read.";

RankingRequest post(std::string path, const json& body, const std::string& ticket) {
    RankingRequest request{"POST", std::move(path), {}, body.dump()};
    // A login passes an empty ticket and so goes without the header, as does a write made before
    // any login.
    if (!ticket.empty()) request.headers.emplace_back("Authorization", "Bearer " + ticket);
    return request;
}

// A path with its query; every value is escaped, so a name may hold any character.
std::string withQuery(std::string path, const std::vector<std::pair<std::string, std::string>>& params) {
    char separator = '?';
    for (const auto& [name, value] : params) {
        path += separator + name + "=" + escapeUrl(value);
        separator = '&';
    }
    return path;
}

// The error of an answer that is not a success. A refusal is the service's own word: an answer
// below 500 with its code; anything else (a proxy's page, a failing service) is unavailability.
RankingError errorOf(int status, const std::string& body) {
    // With exceptions off, a body that is not JSON parses to a discarded value, which is no
    // object, so the check below returns the plain status error.
    const json answer = json::parse(body, nullptr, false);
    RankingError error{"The ranking service answered with status " + std::to_string(status) + ".",
                       RankingError::Kind::Unavailable, ""};
    if (!answer.is_object() || !answer.contains("error") || !answer["error"].is_object()) return error;
    const json& message = answer["error"].value("message", json());
    if (message.is_string() && !message.get<std::string>().empty()) error.report = message.get<std::string>();
    const json& code = answer["error"].value("code", json());
    // The message is kept for any status, but the code only for 400 to 499: a 409 with a code
    // becomes Refused, while a 503 with the same body stays Unavailable with an empty code.
    if (status >= 400 && status < 500 && code.is_string() && !code.get<std::string>().empty()) {
        error.kind = RankingError::Kind::Refused;
        error.code = code.get<std::string>();
    }
    return error;
}

// Throws a json::exception when the field is missing or not a string; call it only inside a reader
// run by readAnswer().
std::string textField(const json& object, const char* name) {
    return object.at(name).get<std::string>();
}

RankingEntry entryOf(const json& item) {
    RankingEntry entry;
    entry.player_id = textField(item, "player_id");
    entry.value = item.at("value").get<int32_t>();
    // Only an absent field means no name: a null one throws and makes the whole answer unreadable.
    if (item.contains("display_name")) entry.display_name = textField(item, "display_name");
    return entry;
}

// Reads a successful answer with `read`, or gives the failure the status or the body stands for.
template <class T, class Read>
RankingResult<T> readAnswer(int status, const std::string& body, Read read) {
    // A 204 with an empty body passes this check, then fails to parse and ends as Unreadable.
    if (status < 200 || status >= 300) return errorOf(status, body);
    try {
        return read(json::parse(body));
    } catch (const json::exception& e) {
        Log::write(std::string("Ranking service: unreadable answer: ") + e.what());
        return RankingError{kUnreadable, RankingError::Kind::Unreadable, ""};
    }
}

}  // namespace

RankingRequest RankingApi::login(const std::string& custom_id, bool create) const {
    return post("/v1/login", json{{"custom_id", custom_id}, {"create", create}, {"game", game_}}, "");
}

RankingRequest RankingApi::updateStatistics(const std::vector<StatisticUpdate>& updates) const {
    // Made an array from the start, so that an empty list of updates is sent as [] and not as
    // null.
    json statistics = json::array();
    for (const StatisticUpdate& update : updates)
        statistics.push_back({{"name", update.name}, {"value", update.value}});
    return post("/v1/stats", json{{"statistics", std::move(statistics)}}, session_.ticket);
}

RankingRequest RankingApi::updateDisplayName(const std::string& name) const {
    return post("/v1/name", json{{"display_name", name}}, session_.ticket);
}

// Reading a board needs no session: the game id goes in the query and no ticket is sent.
RankingRequest RankingApi::leaderboard(const std::string& statistic, int start, int max) const {
    return {"GET",
            withQuery("/v1/leaderboard", {{"game", game_},
                                          {"stat", statistic},
                                          {"start", std::to_string(start)},
                                          {"max", std::to_string(max)}}),
            {},
            ""};
}

// The player id is empty until a login has succeeded, so this call belongs after one.
RankingRequest RankingApi::playerRank(const std::string& statistic) const {
    return {"GET",
            withQuery("/v1/rank", {{"game", game_}, {"stat", statistic}, {"player_id", session_.player_id}}),
            {},
            ""};
}

RankingResult<RankingLogin> RankingApi::readLogin(int status, const std::string& body) {
    RankingResult<RankingLogin> result = readAnswer<RankingLogin>(status, body, [](const json& answer) {
        return RankingLogin{textField(answer, "player_id"), textField(answer, "ticket")};
    });
    // Only a success replaces the session; after a failed login the earlier ticket and player id
    // stay in use.
    if (const RankingLogin* login = std::get_if<RankingLogin>(&result)) session_ = *login;
    return result;
}

RankingResult<std::monostate> RankingApi::readStatistics(int status, const std::string& body) {
    return readAnswer<std::monostate>(status, body, [](const json& answer) {
        // Thrown as the library's own exception type so that readAnswer() reports it as Unreadable
        // like any other malformed body.
        if (!answer.at("statistics").is_array())
            throw json::type_error::create(302, "statistics is not a list", &answer);
        return std::monostate{};
    });
}

RankingResult<std::string> RankingApi::readDisplayName(int status, const std::string& body) {
    return readAnswer<std::string>(status, body,
                                   [](const json& answer) { return textField(answer, "display_name"); });
}

RankingResult<std::vector<RankingEntry>> RankingApi::readLeaderboard(int status, const std::string& body) {
    return readAnswer<std::vector<RankingEntry>>(status, body, [](const json& answer) {
        std::vector<RankingEntry> entries;
        // One malformed entry throws and fails the whole board; no partial list is returned.
        for (const json& item : answer.at("entries")) entries.push_back(entryOf(item));
        return entries;
    });
}

RankingResult<std::optional<RankingPlace>> RankingApi::readPlayerRank(int status, const std::string& body) {
    // A 404 has two meanings: with the code "not_ranked" it is a success without a place, and with
    // any other body it stays an error. It must be sorted out before readAnswer(), which would
    // make both an error.
    if (status == 404) {
        const RankingError error = errorOf(status, body);
        if (error.code == "not_ranked") return std::optional<RankingPlace>();
        return error;
    }
    return readAnswer<std::optional<RankingPlace>>(status, body, [](const json& answer) {
        // The position stands beside the entry's own fields in the same object, so entryOf() reads
        // the answer itself.
        return std::optional<RankingPlace>(RankingPlace{answer.at("position").get<int>(), entryOf(answer)});
    });
}

RankingError RankingApi::unreachable(const std::string& why) {
    return {"The ranking service cannot be reached (" + why + ").", RankingError::Kind::Unavailable, ""};
}

}  // namespace golazor
