/*
 * Turns HTTP requests into store calls and JSON answers. `install` sends five routes through
 * `handle`, which asks the rate limiter, reads the clock once and runs the operation. Helpers
 * report bad input by throwing `Refusal` from any depth, so the code after a check can rely on it.
 * `login` hands out a ticket and stores its hash; the two writing operations find their player
 * again through `requirePlayer`. Leaderboard reads also have a shorter way, `keptLeaderboard`,
 * which bypasses `handle` but uses the same limiter and the same page answer, so a default or
 * bound changed in one way must change in the other.
 */
#include "server/rankd_service.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>

#include "server/rankd_crypto.h"

namespace rankd {
namespace {

using nlohmann::json;

// Counted in bytes, not characters. `login` repeats the number in its refusal text, so the two
// must change together.
constexpr std::size_t kMaxIdentifier = 200;
// Written out as "1 to 3" in the refusal of `updateStatistics`, which has to follow any change
// here.
constexpr std::size_t kMaxStatistics = 3;
// This bound and the next hold for both ways of reading a leaderboard; `queryInteger` also builds
// its message from them.
constexpr std::int64_t kMaxEntries = 100;
constexpr std::int64_t kMaxStart = 1000000;
// 32 random bytes become 64 hex digits, the exact length `requirePlayer` demands. Changing this
// makes tickets already handed out fail that check.
constexpr std::size_t kTicketBytes = 32;
constexpr const char* kGameIdRule =
    "The game id must be 1 to 32 small letters, digits, '-' or '_', starting with a letter or digit.";

// An answered refusal; thrown from deep in a request, answered once in `handle`.
struct Refusal {
    ApiError error;
};

// Being `[[noreturn]]`, it lets callers use a checked value right after the `if`, and lets
// `gameOf` end without a return statement.
[[noreturn]] void refuse(int status, std::string code, std::string message) {
    throw Refusal{ApiError{status, std::move(code), std::move(message)}};
}

// Reads a JSON text and says whether any of its objects names a key twice: the parser keeps
// only one of the two, and which one a program sees differs from one parser to the next.
class DuplicateKeyFinder : public nlohmann::json_sax<json> {
  public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    // Each open object gets its own set of names, so {"a":{"a":1}} passes while {"a":1,"a":2} does
    // not. The stack's top is the innermost open object.
    bool start_object(std::size_t) override {
        keys_.emplace_back();
        return true;
    }
    // `insert` reports false for a name already in the set, and a false result stops the parse.
    // `back()` is valid because a key is reported only inside an object, after `start_object`.
    bool key(string_t& name) override { return keys_.back().insert(name).second; }
    bool end_object() override {
        keys_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    // Broken JSON ends the pass with the same false result as a repeated key, so `parseBody` gives
    // one refusal for both.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

  private:
    std::vector<std::set<string_t>> keys_;
};

// Reads the text twice: once to find repeated keys, which the finished `json` value can no longer
// show, and once to build that value. Callers get an object, possibly an empty one, and still have
// to check each field.
json parseBody(const httplib::Request& req) {
    DuplicateKeyFinder finder;
    // The last argument turns off the check for text after the first value, so `{} x` gets through
    // this pass; the strict parse below refuses it.
    if (!json::sax_parse(req.body, &finder, json::input_format_t::json, false))
        refuse(400, "invalid_json", "The request body is not a JSON object with each field once.");
    // With exceptions off, a failed parse gives a discarded value instead of throwing, hence the
    // `is_discarded` test.
    json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object())
        refuse(400, "invalid_json", "The request body is not a JSON object.");
    return body;
}

// The whole text must be the number: `from_chars` takes no leading space or "+", "12x" stops
// before the end, and an empty or overflowing text sets an error code. Leading zeros pass, so
// "007" is 7. Both bounds are inclusive.
std::optional<std::int64_t> wholeNumber(std::string_view text, std::int64_t low, std::int64_t high) {
    std::int64_t value = 0;
    auto [end, rc] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (rc != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// The fallback stands in only for an absent parameter. One that is present but empty, as in
// "max=", is refused.
std::int64_t queryInteger(const httplib::Request& req, const char* name, std::int64_t fallback,
                          std::int64_t low, std::int64_t high) {
    if (!req.has_param(name)) return fallback;
    std::optional<std::int64_t> value = wholeNumber(req.get_param_value(name), low, high);
    if (!value) {
        refuse(400, "invalid_parameter",
               std::string("The parameter ") + name + " must be a whole number from " + std::to_string(low) +
                   " to " + std::to_string(high) + ".");
    }
    return *value;
}

// A leaderboard read's parameters, in this order.
constexpr std::array<std::string_view, 5> kBoardParameters = {"game", "stat", "period", "start", "max"};
using BoardQuery = std::array<std::optional<std::string_view>, kBoardParameters.size()>;

// The values of a query made only of the leaderboard's parameters, each once, written plainly
// ("name=value", no escapes); false for any other query, which the HTTP library then reads.
bool readPlainQuery(std::string_view query, BoardQuery& values) {
    // For "game=a&stat=b" (13 characters) the pairs are 0 to 6 and 7 to 13; then `from` is 14 and
    // the loop ends. The `<=` makes an empty query or a trailing "&" yield one empty pair, which
    // has no "=" and gives false.
    for (std::size_t from = 0; from <= query.size();) {
        std::size_t to = std::min(query.find('&', from), query.size());
        std::string_view pair = query.substr(from, to - from);
        std::size_t equals = pair.find('=');
        if (equals == std::string_view::npos || pair.find_first_of("%+") != std::string_view::npos)
            return false;
        auto known = std::find(kBoardParameters.begin(), kBoardParameters.end(), pair.substr(0, equals));
        if (known == kBoardParameters.end()) return false;
        std::optional<std::string_view>& value =
            values[static_cast<std::size_t>(known - kBoardParameters.begin())];
        // A value already set means the parameter came twice. An empty value counts as set too,
        // since the optional holds an empty view.
        if (value) return false;
        value = pair.substr(equals + 1);
        from = to + 1;
    }
    return true;
}

// The ticket of an "Authorization: Bearer <ticket>" header; the scheme's name is compared without
// regard to case, as every HTTP authentication scheme is. Empty for any other header.
std::string bearerTicket(const std::string& header) {
    static constexpr std::string_view kBearer = "bearer ";
    if (header.size() < kBearer.size()) return "";
    for (std::size_t i = 0; i < kBearer.size(); ++i) {
        // The cast matters: `std::tolower` is undefined for a negative `char`, which a header byte
        // above 127 can be.
        if (std::tolower(static_cast<unsigned char>(header[i])) != kBearer[i]) return "";
    }
    return header.substr(kBearer.size());
}

// Gives the error code for refusals made by the HTTP layer. Statuses without a case fall back by
// class: 502 gives "internal_error", 418 gives "bad_request".
const char* reasonOf(int status) {
    switch (status) {
        case 400:
            return "bad_request";
        case 401:
            return "invalid_ticket";
        case 404:
            return "not_found";
        case 405:
            return "method_not_allowed";
        case 413:
            return "payload_too_large";
        case 414:
            return "uri_too_long";
        case 429:
            return "too_many_requests";
        case 503:
            return "storage_unavailable";
        default:
            return status >= 500 ? "internal_error" : "bad_request";
    }
}

}  // namespace

// Lives on the stack of `handle` for one operation and owns neither `req` nor `res`. `now` is read
// once, so the expiry, the period and the store calls of one request agree even across a second or
// month boundary.
struct Service::Request {
    const httplib::Request& req;
    httplib::Response& res;
    std::int64_t now;
};

void answerError(httplib::Response& res, const ApiError& error) {
    res.status = error.status;
    // Nested braces become a JSON object when every inner list is a pair starting with a string;
    // other lists become arrays.
    json body = {{"error", {{"code", error.code}, {"message", error.message}}}};
    res.set_content(body.dump(), "application/json");
}

// `limiter_` reads the member `settings_`, as the parameter has been moved from by then. This
// needs `settings_` to stay declared before `limiter_` in the class.
Service::Service(std::unique_ptr<Store> store, ServiceSettings settings)
    : store_(std::move(store)), settings_(std::move(settings)), limiter_(settings_.rate_limit) {}

// The handlers keep `this`, so the service has to outlive the server's use of them. The health
// route does not go through `handle` and so is not rate limited.
void Service::install(httplib::Server& server) {
    server.Post("/v1/login", [this](const auto& req, auto& res) { handle(req, res, &Service::login); });
    server.Post("/v1/stats",
                [this](const auto& req, auto& res) { handle(req, res, &Service::updateStatistics); });
    server.Post("/v1/name", [this](const auto& req, auto& res) { handle(req, res, &Service::updateName); });
    server.Get("/v1/leaderboard",
               [this](const auto& req, auto& res) { handle(req, res, &Service::leaderboard); });
    server.Get("/v1/rank", [this](const auto& req, auto& res) { handle(req, res, &Service::place); });
    server.Get("/v1/health",
               [](const auto&, auto& res) { res.set_content("{\"ok\":true}", "application/json"); });
    // Refusals made by the HTTP layer itself (unknown path, body too large, unreadable request)
    // get the same error body as the service's own.
    server.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            // The service's own refusals also have an error status and reach this handler; their
            // body is already written and must be left as it is.
            if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            std::string message = res.status == 404   ? "There is no such operation."
                                  : res.status == 413 ? "The request is too large."
                                                      : "The request could not be read.";
            answerError(res, ApiError{res.status, reasonOf(res.status), message});
            return httplib::Server::HandlerResponse::Handled;
        }));
    // Receives what `handle` does not catch, that is, exceptions other than `Refusal` and
    // `StoreError`.
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        answerError(res, ApiError{500, "internal_error", "The service failed; try again later."});
    });
}

void Service::handle(const httplib::Request& req, httplib::Response& res,
                     void (Service::*operation)(Request&)) {
    try {
        // Asked before the operation runs, so a refused request costs no parsing, hashing or store
        // call.
        if (!limiter_.allow(clientOf(req)))
            refuse(429, "too_many_requests", "Too many requests; wait a moment.");
        Request request{req, res, settings_.clock()};
        (this->*operation)(request);
    } catch (const Refusal& refusal) {
        answerError(res, refusal.error);
    } catch (const StoreError& error) {
        // The cause goes to the service's log only; the client gets a general message.
        std::fprintf(stderr, "rankd: store failure: %s\n", error.what());
        answerError(res, ApiError{503, "storage_unavailable",
                                  "The ranking is not available right now; try again later."});
    }
}

std::string Service::clientOf(const httplib::Request& req) const {
    if (settings_.trust_forwarded_for && req.has_header("X-Forwarded-For")) {
        // Each proxy appends the address it saw, so the last entry comes from the nearest one,
        // while earlier entries may be whatever the sender wrote. From "a, b" this takes " b" and
        // strips it to "b".
        std::string chain = req.get_header_value("X-Forwarded-For");
        std::size_t comma = chain.rfind(',');
        std::string last = comma == std::string::npos ? chain : chain.substr(comma + 1);
        last.erase(0, last.find_first_not_of(' '));
        return last;
    }
    return req.remote_addr;
}

// Checks all the fields before it touches the store. The store is given a keyed hash of the
// identifier, not the identifier itself.
void Service::login(Request& request) {
    json body = parseBody(request.req);
    auto id = body.find("custom_id");
    if (id == body.end() || !id->is_string() || id->get_ref<const std::string&>().empty() ||
        id->get_ref<const std::string&>().size() > kMaxIdentifier) {
        refuse(400, "invalid_identifier", "The identifier must be a text of 1 to 200 bytes.");
    }
    auto create = body.find("create");
    if (create != body.end() && !create->is_boolean())
        refuse(400, "bad_request", "The field create must be true or false.");
    bool may_create = create != body.end() && create->get<bool>();
    auto named = body.find("game");
    if (named != body.end() && !named->is_string()) refuse(400, "invalid_game", kGameIdRule);
    // `named` points into `body`, but the result refers to the service's own list of games, so it
    // does not depend on the request.
    const std::string& game =
        gameOf(named == body.end() ? nullptr : &named->get_ref<const std::string&>(), 400);
    std::string id_hash = toHex(hmacSha256(settings_.secret, id->get_ref<const std::string&>()));
    bool created = false;
    std::optional<Player> player =
        store_->login(game, id_hash, toHex(randomBytes(8)), may_create, request.now, created);
    if (!player) refuse(404, "account_not_found", "No account has this identifier.");
    // The plain ticket exists only here and in the answer. The store gets its SHA-256, which
    // `requirePlayer` computes again from the header to find the session.
    std::string ticket = toHex(randomBytes(kTicketBytes));
    std::int64_t expires_at = request.now + settings_.ticket_seconds;
    store_->addSession(toHex(sha256(ticket)), player->row, expires_at, request.now);
    json answer = {
        {"player_id", player->id}, {"ticket", ticket}, {"expires_at", expires_at}, {"created", created}};
    if (player->display_name) answer["display_name"] = *player->display_name;
    request.res.set_content(answer.dump(), "application/json");
}

// Turns the session ticket into its player or refuses with 401. Writing operations call it before
// reading the body, so a request with both a bad ticket and a bad body gets the ticket's refusal.
Player Service::requirePlayer(Request& request) {
    std::string header = request.req.get_header_value("Authorization");
    if (header.empty()) refuse(401, "missing_ticket", "Log in first: the request carries no session ticket.");
    std::string ticket = bearerTicket(header);
    // Only 64 lowercase hex digits, the form `login` hands out, go to the store. Another scheme's
    // header gives an empty ticket here and ends as "invalid_ticket".
    bool well_formed = ticket.size() == kTicketBytes * 2 &&
                       ticket.find_first_not_of("0123456789abcdef") == std::string::npos;
    bool expired = false;
    std::optional<Player> player;
    if (well_formed) player = store_->sessionPlayer(toHex(sha256(ticket)), request.now, expired);
    // Tested before `player`, so that an expired session gets its own code rather than
    // "invalid_ticket".
    if (expired) refuse(401, "ticket_expired", "The session has expired; log in again.");
    if (!player) refuse(401, "invalid_ticket", "The session ticket is not valid; log in again.");
    gameOf(&player->game, 400);  // a game this service no longer keeps takes no writes
    return *player;
}

// Null means the default game, which needs `settings_.games` not to be empty. A malformed id is a
// 400 everywhere; `unknown_status` applies to a well-formed id not in the list: 404 for a board
// read, 400 for a login or a write. The result refers to the settings' string, not to `requested`.
const std::string& Service::gameOf(const std::string* requested, int unknown_status) const {
    if (!requested) return settings_.games.front();
    if (!isGameId(*requested)) refuse(400, "invalid_game", kGameIdRule);
    for (const std::string& game : settings_.games) {
        if (game == *requested) return game;
    }
    refuse(unknown_status, "unknown_game", "This ranking service keeps no leaderboards for that game.");
}

// Works in two passes: the first checks every update, the second submits them, so a bad third item
// is refused before the first one reaches the store.
void Service::updateStatistics(Request& request) {
    Player player = requirePlayer(request);
    json body = parseBody(request.req);
    auto list = body.find("statistics");
    if (list == body.end() || !list->is_array() || list->empty() || list->size() > kMaxStatistics) {
        refuse(400, "bad_request", "The field statistics must be a list of 1 to 3 updates.");
    }
    struct Update {
        const StatisticRule* rule;
        std::int64_t value;
    };
    std::vector<Update> updates;
    std::int64_t play_seconds = 0;
    for (const json& item : *list) {
        // The order of the tests matters: on a const `json`, `[]` needs an object that has the
        // key. `is_number_integer` refuses 5.0 as well as 5.5.
        if (!item.is_object() || !item.contains("name") || !item["name"].is_string() ||
            !item.contains("value") || !item["value"].is_number_integer()) {
            refuse(400, "bad_request", "Each update needs a text name and a whole number value.");
        }
        const StatisticRule* rule = findStatistic(item["name"].get_ref<const std::string&>());
        if (!rule) refuse(400, "unknown_statistic", "There is no statistic of that name.");
        // Compared as unsigned before the conversion below, which would wrap a huge value:
        // 18446744073709551615 would become -1. Negative values skip this test and go to
        // `checkValue`.
        if (item["value"].is_number_unsigned() &&
            item["value"].get<std::uint64_t>() > std::numeric_limits<std::int32_t>::max()) {
            refuse(400, "value_out_of_range", "The value is not a 32-bit whole number.");
        }
        std::int64_t value = item["value"].get<std::int64_t>();
        if (auto error = checkValue(*rule, value)) throw Refusal{*error};
        for (const Update& earlier : updates) {
            // Compares pointers, which relies on `findStatistic` giving the same rule object each
            // time for one statistic.
            if (earlier.rule == rule) refuse(400, "bad_request", "A statistic appears twice in one update.");
        }
        updates.push_back({rule, value});
        // The updates of one request share their playing time, so the longest need counts, not the
        // sum: needs of 60 and 90 seconds give 90.
        play_seconds = std::max(play_seconds, playSecondsFor(*rule, value));
    }
    std::string period = periodOf(request.now);
    json answer = {{"statistics", json::array()}};
    for (const Update& update : updates) {
        std::int64_t best = 0;
        std::string name(update.rule->name);
        if (store_->submitScore(player, name, period, update.value, play_seconds, request.now, best) ==
            ScoreResult::TooFast) {
            refuse(429, "value_too_fast",
                   "This score needs more playing time than has passed since your last one; play a "
                   "full run first.");
        }
        // The first submission carried the whole need; the others pass 0 so that the same time is
        // not asked for twice.
        play_seconds = 0;
        // `value` is the figure the store put in `best`, which need not be the one just sent.
        answer["statistics"].push_back({{"name", name}, {"period", period}, {"value", best}});
    }
    request.res.set_content(answer.dump(), "application/json");
}

void Service::updateName(Request& request) {
    Player player = requirePlayer(request);
    json body = parseBody(request.req);
    auto typed = body.find("display_name");
    if (typed == body.end() || !typed->is_string())
        refuse(400, "bad_request", "The field display_name must be a text.");
    DisplayName name;
    // Fills `name` on success. From here on `name.text` is stored and answered, not the text as
    // typed, and `name.key` goes to the store with it.
    if (auto error = checkDisplayName(typed->get_ref<const std::string&>(), name)) throw Refusal{*error};
    if (store_->setDisplayName(player.row, name.text, name.key) == NameResult::Taken) {
        refuse(409, "name_taken", "Another player already uses this name.");
    }
    request.res.set_content(json{{"display_name", name.text}}.dump(), "application/json");
}

// Takes game, statistic and period in that order, so the first bad one decides the refusal. The
// result holds copies and does not depend on the request.
Service::Board Service::boardOf(Request& request) const {
    const httplib::Request& req = request.req;
    std::string named = req.has_param("game") ? req.get_param_value("game") : "";
    // A "game" parameter that is present but empty is checked as an id; only an absent one means
    // the default game.
    const std::string& game = gameOf(req.has_param("game") ? &named : nullptr, 404);
    if (!req.has_param("stat")) refuse(400, "invalid_parameter", "The parameter stat names the statistic.");
    const StatisticRule* rule = findStatistic(req.get_param_value("stat"));
    if (!rule) refuse(404, "unknown_statistic", "There is no statistic of that name.");
    std::string period = periodOf(request.now);
    if (req.has_param("period")) {
        period = req.get_param_value("period");
        if (!isPeriod(period))
            refuse(400, "invalid_parameter", "The parameter period must be a month written YYYY-MM.");
    }
    return Board{game, std::string(rule->name), period};
}

void Service::place(Request& request) {
    Board board = boardOf(request);
    const httplib::Request& req = request.req;
    std::string player_id = req.has_param("player_id") ? req.get_param_value("player_id") : "";
    if (player_id.empty() || player_id.size() > 32)
        refuse(400, "invalid_parameter", "The parameter player_id names the player.");
    std::optional<PlayerPlace> found = store_->place(board.game, board.stat, board.period, player_id);
    if (!found) refuse(404, "not_ranked", "You have no score on this leaderboard for that month yet.");
    json answer = {{"game", board.game},     {"stat", board.stat},          {"period", board.period},
                   {"player_id", player_id}, {"position", found->position}, {"value", found->entry.value}};
    if (found->entry.display_name) answer["display_name"] = *found->entry.display_name;
    request.res.set_content(answer.dump(), "application/json");
}

void Service::leaderboard(Request& request) {
    const httplib::Request& req = request.req;
    Board board = boardOf(request);
    std::int64_t start = queryInteger(req, "start", 0, 0, kMaxStart);
    std::int64_t max = queryInteger(req, "max", 30, 1, kMaxEntries);
    // Holding the shared pointer keeps the page, and the answer inside it, alive until
    // `set_content` has copied the text.
    std::shared_ptr<const LeaderboardPage> page =
        store_->leaderboard(board.game, board.stat, board.period, start, max);
    request.res.set_content(answerOf(*page, board, start), "application/json");
}

// The first pages are asked for far more often than they change: each page's answer is made
// once and sent as it is while the page lasts.
const std::string& Service::answerOf(const LeaderboardPage& page, const Board& board, std::int64_t start) {
    std::call_once(page.answered, [&] {
        json entries = json::array();
        // Positions count from 0 and continue from `start`: a page read with start=30 begins at
        // position 30.
        std::int64_t position = start;
        for (const LeaderboardEntry& entry : page.entries) {
            json item = {{"position", position++}, {"player_id", entry.player_id}, {"value", entry.value}};
            if (entry.display_name) item["display_name"] = *entry.display_name;
            entries.push_back(std::move(item));
        }
        page.answer = json{{"game", board.game},
                           {"stat", board.stat},
                           {"period", board.period},
                           {"entries", std::move(entries)}}
                          .dump();
    });
    return page.answer;
}

// The same checks as the routes' way, in the same order of outcome: a read this refuses to
// answer is answered there, its refusal included.
std::shared_ptr<const std::string> Service::keptLeaderboard(std::string_view query,
                                                            const std::string& client) {
    BoardQuery values;
    if (!readPlainQuery(query, values)) return nullptr;
    auto [game_text, stat_text, period_text, start_text, max_text] = values;
    const std::vector<std::string>& games = settings_.games;
    auto game = game_text ? std::find(games.begin(), games.end(), *game_text) : games.begin();
    const StatisticRule* rule = stat_text ? findStatistic(*stat_text) : nullptr;
    if (game == games.end() || !rule || (period_text && !isPeriod(*period_text))) return nullptr;
    // These defaults and bounds must equal those in `leaderboard`, or the same query would get
    // different pages by the two ways.
    std::optional<std::int64_t> start = start_text ? wholeNumber(*start_text, 0, kMaxStart) : 0;
    std::optional<std::int64_t> max = max_text ? wholeNumber(*max_text, 1, kMaxEntries) : 30;
    if (!start || !max) return nullptr;
    Board board{*game, std::string(rule->name),
                period_text ? std::string(*period_text) : periodOf(settings_.clock())};
    std::shared_ptr<const LeaderboardPage> page =
        store_->keptLeaderboard(board.game, board.stat, board.period, *start, *max);
    // The limiter is asked last, once the page is found: a read that goes on to the routes' way is
    // counted there by `handle`, and asking earlier would count it twice.
    if (!page || !limiter_.allow(client)) return nullptr;
    // Points at the answer text but shares ownership of the page, so the text stays valid while
    // the caller holds the pointer, with no copy made.
    return std::shared_ptr<const std::string>(page, &answerOf(*page, board, *start));
}

}  // namespace rankd
