// The ranking service as the game meets it: the real program on loopback, on SQLite and on a
// throwaway PostgreSQL cluster, driven over HTTP.

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <atomic>
#include <memory>
#include <random>
#include <set>
#include <thread>

#include "server/rankd_crypto.h"
#include "server/rankd_store.h"
#include "tests/server/rankd_harness.h"
#include "tests/support/files.h"

namespace golazor::test {
namespace {

using nlohmann::json;

constexpr std::int64_t kLastMinuteOfNovember = 1796083140;  // 2026-11-30 23:59:00 UTC
constexpr std::int64_t kHour = 3600;

class RankdTest : public ::testing::TestWithParam<std::string> {
  protected:
    static void TearDownTestSuite() { cluster_.reset(); }

    void SetUp() override {
        if (GetParam() == "postgres") {
            if (!cluster_) cluster_ = std::make_unique<PostgresCluster>();
            if (!cluster_->running()) GTEST_SKIP() << "PostgreSQL tests skipped: " << cluster_->problem();
        }
        setClock(kLastMinuteOfNovember);
        start({});
    }

    // Starts (or restarts) the service with the test's clock, key and database plus `extra`.
    // The service's own time zone is far from UTC, so local time would show.
    void start(std::vector<std::string> extra) {
        service_.reset();
        service_ = std::make_unique<RankdProcess>(arguments(extra),
                                                  std::vector<std::string>{"TZ=Pacific/Kiritimati"});
        ASSERT_GT(service_->port(), 0) << "the service did not start";
        client_ = std::make_unique<httplib::Client>("127.0.0.1", service_->port());
    }
    std::vector<std::string> arguments(const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"--rate-limit",  "0",
                                         "--clock-file",  (folder_.path() / "clock").string(),
                                         "--secret-file", (folder_.path() / "key").string()};
        if (GetParam() == "postgres") {
            if (conninfo_.empty()) conninfo_ = cluster_->newDatabase("t" + std::to_string(++databases_));
            args.insert(args.end(), {"--postgres", conninfo_, "--db-connections", "4"});
        } else {
            args.insert(args.end(), {"--db", db().string()});
        }
        args.insert(args.end(), extra.begin(), extra.end());
        if (!std::filesystem::exists(folder_.path() / "key")) {
            std::ofstream(folder_.path() / "key") << kKey;
        }
        return args;
    }

    // Runs `statements` on the test's database as an operator would, beside the service; the first
    // column of the first row of the last one's answer ("" when none).
    std::string sql(const std::string& statements) {
        std::string answer;
        if (GetParam() == "postgres") {
            PGconn* conn = PQconnectdb(conninfo_.c_str());
            PGresult* result = PQexec(conn, statements.c_str());
            ExecStatusType status = PQresultStatus(result);
            EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) << PQerrorMessage(conn);
            if (status == PGRES_TUPLES_OK && PQntuples(result) > 0) answer = PQgetvalue(result, 0, 0);
            PQclear(result);
            PQfinish(conn);
            return answer;
        }
        sqlite3* connection = nullptr;
        sqlite3_open(db().c_str(), &connection);
        char* error = nullptr;
        auto first = [](void* out, int columns, char** values, char**) {
            auto& text = *static_cast<std::string*>(out);
            if (text.empty() && columns > 0 && values[0]) text = values[0];
            return 0;
        };
        EXPECT_EQ(sqlite3_exec(connection, statements.c_str(), first, &answer, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(connection);
        return answer;
    }
    // A database of its own for the test, with nothing in it.
    void emptyDatabase() {
        service_.reset();
        if (GetParam() == "postgres") {
            conninfo_ = cluster_->newDatabase("t" + std::to_string(++databases_));
        } else {
            for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db().string() + suffix);
        }
    }

    static constexpr const char* kKey = "0123456789abcdef0123456789abcdef-test-key";

    std::filesystem::path db() const { return folder_.path() / "rank.sqlite3"; }
    void setClock(std::int64_t now) {
        now_ = now;
        std::ofstream(folder_.path() / "clock") << now;
    }
    void advance(std::int64_t seconds) { setClock(now_ + seconds); }

    Answer post(const std::string& path, const json& body, const std::string& ticket = "") {
        httplib::Headers headers;
        if (!ticket.empty()) headers.emplace("Authorization", "Bearer " + ticket);
        return answerOf(client_->Post(path.c_str(), headers, body.dump(), "application/json"));
    }
    Answer get(const std::string& path) { return answerOf(client_->Get(path.c_str())); }

    struct Account {
        std::string player_id;
        std::string ticket;
    };
    Account login(const std::string& device, const std::string& game = "") {
        json body = {{"custom_id", device}, {"create", true}};
        if (!game.empty()) body["game"] = game;
        Answer answer = post("/v1/login", body);
        EXPECT_EQ(answer.status, 200) << answer.body.dump();
        if (answer.status != 200) return {};
        return {answer.body["player_id"], answer.body["ticket"]};
    }
    Answer sendStat(const Account& account, const std::string& stat, std::int64_t value) {
        return post("/v1/stats", {{"statistics", {{{"name", stat}, {"value", value}}}}}, account.ticket);
    }
    json board(const std::string& stat, const std::string& query = "") {
        Answer answer = get("/v1/leaderboard?stat=" + stat + query);
        EXPECT_EQ(answer.status, 200) << answer.body.dump();
        return answer.body["entries"];
    }

    static std::unique_ptr<PostgresCluster> cluster_;
    static int databases_;
    TempFolder folder_{"rankd-test"};
    std::string conninfo_;
    std::unique_ptr<RankdProcess> service_;
    std::unique_ptr<httplib::Client> client_;
    std::int64_t now_ = 0;
};

std::unique_ptr<PostgresCluster> RankdTest::cluster_;
int RankdTest::databases_ = 0;

TEST_P(RankdTest, LoginNamesStatsAndLeaderboardHaveTheShapesTheGameReads) {
    Answer first = post("/v1/login", {{"custom_id", "device-A"}, {"create", true}});
    ASSERT_EQ(first.status, 200);
    ASSERT_TRUE(first.body["player_id"].is_string());
    EXPECT_FALSE(first.body["player_id"].get<std::string>().empty());
    EXPECT_TRUE(first.body["created"].get<bool>());
    EXPECT_EQ(first.body.dump().find("device-A"), std::string::npos) << "the identifier is never returned";
    Answer again = post("/v1/login", {{"custom_id", "device-A"}});
    EXPECT_EQ(again.body["player_id"], first.body["player_id"]);
    EXPECT_FALSE(again.body["created"].get<bool>());
    Answer unknown = post("/v1/login", {{"custom_id", "device-never-seen"}, {"create", false}});
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.errorCode(), "account_not_found");
    EXPECT_FALSE(unknown.body["error"]["message"].get<std::string>().empty());

    Answer named = post("/v1/name", {{"display_name", "  striker7  "}}, first.body["ticket"]);
    ASSERT_EQ(named.status, 200) << named.body.dump();
    EXPECT_EQ(named.body["display_name"], "striker7") << "the name as stored, trimmed";
    Answer renamed = post("/v1/login", {{"custom_id", "device-A"}});
    EXPECT_EQ(renamed.body["display_name"], "striker7");

    // 35 players, scores 0..34; the game asks for 30 from position 0.
    std::vector<Account> players;
    for (int i = 0; i < 35; ++i) players.push_back(login("device-" + std::to_string(i)));
    advance(kHour);
    for (int i = 0; i < 35; ++i) {
        Answer sent = sendStat(players[i], "Classic_month", i);
        ASSERT_EQ(sent.status, 200) << sent.body.dump();
        EXPECT_EQ(sent.body["statistics"][0]["value"], i);
    }
    ASSERT_EQ(post("/v1/name", {{"display_name", "Top Scorer"}}, players[34].ticket).status, 200);
    json entries = board("Classic_month", "&start=0&max=30");
    ASSERT_EQ(entries.size(), 30u);
    for (std::size_t rank = 0; rank < entries.size(); ++rank) {
        EXPECT_EQ(entries[rank]["value"], 34 - static_cast<int>(rank));
        EXPECT_EQ(entries[rank]["position"], rank);
        EXPECT_EQ(entries[rank]["player_id"], players[34 - rank].player_id);
    }
    EXPECT_EQ(entries[0]["display_name"], "Top Scorer");
    EXPECT_FALSE(entries[1].contains("display_name")) << "a player with no name has no name field";
    json tail = board("Classic_month", "&start=30&max=30");
    ASSERT_EQ(tail.size(), 5u);
    EXPECT_EQ(tail[0]["position"], 30);
    EXPECT_EQ(get("/v1/leaderboard?stat=Classic_month&max=101").errorCode(), "invalid_parameter");
}

TEST_P(RankdTest, EachUtcMonthIsItsOwnPeriod) {
    Account player = login("device-month");
    advance(30);  // 23:59:30 on 30 November, UTC; already December where the service runs.
    ASSERT_EQ(sendStat(player, "Classic_month", 5).body["statistics"][0]["period"], "2026-11");
    advance(60);  // 00:00:30 on 1 December
    Answer december = sendStat(player, "Classic_month", 2);
    ASSERT_EQ(december.status, 200) << december.body.dump();
    EXPECT_EQ(december.body["statistics"][0]["period"], "2026-12");
    EXPECT_EQ(december.body["statistics"][0]["value"], 2) << "November's best does not carry over";
    EXPECT_EQ(board("Classic_month")[0]["value"], 2);
    EXPECT_EQ(board("Classic_month", "&period=2026-11")[0]["value"], 5) << "older months stay readable";
    EXPECT_TRUE(board("Classic_month", "&period=2027-01").empty());
    EXPECT_EQ(get("/v1/leaderboard?stat=Classic_month&period=2026-13").errorCode(), "invalid_parameter");
}

TEST_P(RankdTest, AStatisticKeepsTheBestOfThePeriod) {
    Account fast = login("device-fast");
    Account slow = login("device-slow");
    advance(kHour);
    EXPECT_EQ(sendStat(fast, "Classic_month", 5).body["statistics"][0]["value"], 5);
    advance(kHour);
    EXPECT_EQ(sendStat(fast, "Classic_month", 3).body["statistics"][0]["value"], 5)
        << "a worse run keeps the best";
    advance(kHour);
    EXPECT_EQ(sendStat(fast, "Classic_month", 7).body["statistics"][0]["value"], 7);
    // Inferno times arrive negated: the shorter run is the higher value and comes first.
    advance(kHour);
    EXPECT_EQ(sendStat(fast, "Inferno_month", -95).body["statistics"][0]["value"], -95);
    advance(kHour);
    EXPECT_EQ(sendStat(fast, "Inferno_month", -120).body["statistics"][0]["value"], -95);
    EXPECT_EQ(sendStat(slow, "Inferno_month", -600).status, 200);
    json inferno = board("Inferno_month");
    ASSERT_EQ(inferno.size(), 2u);
    EXPECT_EQ(inferno[0]["player_id"], fast.player_id);
    EXPECT_EQ(inferno[0]["value"], -95);
    EXPECT_EQ(inferno[1]["value"], -600);
    EXPECT_EQ(board("Classic_month").size(), 1u);
}

TEST_P(RankdTest, DisplayNamesAreUniqueWithoutRegardToCaseAndRefusedWithAReason) {
    Account a = login("device-a");
    Account b = login("device-b");
    ASSERT_EQ(post("/v1/name", {{"display_name", "Muñoz Striker"}}, a.ticket).status, 200);
    for (const char* taken : {"muñoz striker", "MUÑOZ STRIKER ", "mUñOz StRiKeR"}) {
        Answer answer = post("/v1/name", {{"display_name", taken}}, b.ticket);
        EXPECT_EQ(answer.status, 409) << taken;
        EXPECT_EQ(answer.errorCode(), "name_taken") << taken;
    }
    EXPECT_EQ(post("/v1/name", {{"display_name", "MUÑOZ STRIKER"}}, a.ticket).body["display_name"],
              "MUÑOZ STRIKER")
        << "a player may change the case of their own name";
    ASSERT_EQ(post("/v1/name", {{"display_name", "Łukasz Ÿ"}}, b.ticket).status, 200);
    EXPECT_EQ(post("/v1/name", {{"display_name", "łUKASZ ÿ"}}, a.ticket).errorCode(), "name_taken");
    struct Case {
        std::string name;
        const char* code;
    };
    for (const Case& refused : std::vector<Case>{{"ab", "name_too_short"},
                                                 {"     ", "name_too_short"},
                                                 {"  ab  ", "name_too_short"},
                                                 {std::string(26, 'x'), "name_too_long"},
                                                 {"tab\there", "name_not_printable"},
                                                 {"zero\u200bwidth", "name_not_printable"}}) {
        Answer answer = post("/v1/name", {{"display_name", refused.name}}, b.ticket);
        EXPECT_EQ(answer.status, 400) << refused.name;
        EXPECT_EQ(answer.errorCode(), refused.code) << refused.name;
        EXPECT_FALSE(answer.body["error"]["message"].get<std::string>().empty());
    }
    EXPECT_EQ(post("/v1/name", {{"display_name", std::string(25, 'x')}}, b.ticket).status, 200);
    EXPECT_EQ(post("/v1/name", {{"display_name", "abc"}}, b.ticket).status, 200);
}

// Names that show blank, hide characters or differ only in how Unicode writes them are refused or
// taken; a name is kept in its composed form.
TEST_P(RankdTest, NamesThatLookAlikeOrShowBlankAreRefusedOrTaken) {
    Account a = login("device-a");
    Account b = login("device-b");
    Account c = login("device-c");
    Answer composed = post("/v1/name", {{"display_name", "Mun\u0303oz7"}}, a.ticket);
    ASSERT_EQ(composed.status, 200);
    EXPECT_EQ(composed.body["display_name"], "Mu\u00f1oz7");
    ASSERT_EQ(post("/v1/name", {{"display_name", "Stra\u00dfe Kid"}}, c.ticket).status, 200);
    for (const char* taken : {"Mu\u00f1oz7", "MUN\u0303OZ7", "Mu\u00f1oz7\u2003", "\u3000mu\u00f1oz7",
                              "STRASSE KID", "strasse\u2003kid", "Strasse  Kid"}) {
        EXPECT_EQ(post("/v1/name", {{"display_name", taken}}, b.ticket).errorCode(), "name_taken") << taken;
    }
    struct Case {
        const char* name;
        const char* code;
    };
    const Case refused[] = {
        {"\u2003\u2003\u2003", "name_too_short"},      // em spaces
        {"\u3164\u3164\u3164", "name_not_printable"},  // Hangul fillers
        {"\u2800\u2800\u2800", "name_blank"},          // braille blanks
        {"ab\U000E0041c", "name_not_printable"},       // a tag character
        {"ab\u034fcd", "name_not_printable"},          // the grapheme joiner
        {"ab\ufdd0cd", "name_not_printable"},          // a noncharacter
        {"ab\ue000cd", "name_not_printable"},          // private use
        {"ab\u0378cd", "name_not_printable"},          // unassigned
        {"ab\u2066cd", "name_not_printable"},          // a direction isolate
        {"\u0301\u0301\u0301", "name_blank"},          // accents on nothing
    };
    for (const Case& name : refused) {
        EXPECT_EQ(post("/v1/name", {{"display_name", name.name}}, b.ticket).errorCode(), name.code)
            << name.name;
    }
    for (const char* fine : {"\u5f20\u4f1f\u4e50", "\ud55c\uad6d\uc778", "Z\u00fcrich \u2603"}) {
        EXPECT_EQ(post("/v1/name", {{"display_name", fine}}, b.ticket).status, 200) << fine;
    }
}

// The scheme of the Authorization header is read without regard to case, and a body that names a
// field twice is refused rather than read one way or the other.
TEST_P(RankdTest, SchemesAreCaseInsensitiveAndDuplicateFieldsAreRefused) {
    Account player = login("device-headers");
    for (const char* scheme : {"Bearer ", "bearer ", "BEARER "}) {
        httplib::Headers headers{{"Authorization", scheme + player.ticket}};
        Answer answer = answerOf(
            client_->Post("/v1/name", headers, R"({"display_name": "Header Kid"})", "application/json"));
        EXPECT_EQ(answer.status, 200) << scheme << answer.body.dump();
    }
    httplib::Headers headers{{"Authorization", "Bearer " + player.ticket}};
    for (const char* body : {R"({"display_name": "First", "display_name": "Second"})",
                             R"({"statistics": [{"name": "Classic_month", "value": 3, "value": 60}]})"}) {
        Answer answer = answerOf(client_->Post("/v1/name", headers, body, "application/json"));
        EXPECT_EQ(answer.errorCode(), "invalid_json") << body;
    }
    EXPECT_EQ(answerOf(client_->Post("/v1/login", R"({"custom_id": "a", "custom_id": "b", "create": true})",
                                     "application/json"))
                  .errorCode(),
              "invalid_json");
}

// A player's own place is the position the full leaderboard gives them, on boards with many
// equal values, scores made in the same second and scores far apart in time, before and after
// some players improve; players without a score on the board have no place.
TEST_P(RankdTest, APlayersPlaceIsTheirPositionOnTheLeaderboard) {
    constexpr std::int64_t kFirstOfDecember = kLastMinuteOfNovember + 60;
    setClock(kFirstOfDecember);
    std::mt19937 random(27);
    struct Scorer {
        Account account;
        const char* stat;
    };
    std::vector<Scorer> scorers;
    for (int i = 0; i < 120; ++i) {
        const char* stat = i % 3 == 0 ? "Inferno_month" : "Classic_month";
        Account account = login("device-place-" + std::to_string(i));
        std::int64_t value = stat[0] == 'I' ? -5 - static_cast<std::int64_t>(random() % 400) : random() % 8;
        ASSERT_EQ(sendStat(account, stat, value).status, 200);
        scorers.push_back({account, stat});
        // Often the same second or within a few minutes, now and then days later.
        std::int64_t step[] = {0, 0, 1, 90, 300, 200000};
        advance(step[random() % std::size(step)]);
    }
    auto checkPlaces = [&](const std::string& when) {
        for (const char* stat : {"Classic_month", "Inferno_month"}) {
            json all = json::array();
            for (int start = 0;; start += 100) {
                json page = board(stat, "&period=2026-12&max=100&start=" + std::to_string(start));
                all.insert(all.end(), page.begin(), page.end());
                if (page.size() < 100) break;
            }
            for (const json& entry : all) {
                Answer place = get(std::string("/v1/rank?period=2026-12&stat=") + stat +
                                   "&player_id=" + entry["player_id"].get<std::string>());
                ASSERT_EQ(place.status, 200) << when << " " << place.body.dump();
                EXPECT_EQ(place.body["position"], entry["position"]) << when << " " << stat;
                EXPECT_EQ(place.body["value"], entry["value"]) << when << " " << stat;
            }
        }
    };
    checkPlaces("first scores");
    advance(kHour);
    for (std::size_t i = 0; i < scorers.size(); i += 4) {
        scorers[i].account = login("device-place-" + std::to_string(i));  // the first ticket has expired
        ASSERT_EQ(sendStat(scorers[i].account, scorers[i].stat, scorers[i].stat[0] == 'I' ? -5 : 12).status,
                  200);
        advance(i % 8 == 0 ? 0 : 300);
    }
    checkPlaces("after improvements");
    EXPECT_EQ(sql("SELECT count(*) FROM rank_counts WHERE entries <= 0"), "0")
        << "counts of nothing are kept";

    Account named = login("device-place-1");
    ASSERT_EQ(post("/v1/name", {{"display_name", "Placed Kid"}}, named.ticket).status, 200);
    Answer mine = get("/v1/rank?stat=Classic_month&period=2026-12&game=golazor&player_id=" + named.player_id);
    EXPECT_EQ(mine.body["display_name"], "Placed Kid");
    EXPECT_EQ(mine.body["game"], "golazor");
    EXPECT_EQ(mine.body["stat"], "Classic_month");
    EXPECT_EQ(mine.body["period"], "2026-12");
    EXPECT_EQ(mine.body["player_id"], named.player_id);

    struct Refused {
        std::string query;
        int status;
        const char* code;
    };
    const Refused refused[] = {
        {"stat=Endless_month&period=2026-12&player_id=" + named.player_id, 404, "not_ranked"},
        {"stat=Classic_month&period=2026-11&player_id=" + named.player_id, 404, "not_ranked"},
        {"stat=Classic_month&period=2026-12&player_id=ffffffffffffffff", 404, "not_ranked"},
        {"stat=Classic_month&player_id=" + scorers[0].account.player_id, 404,
         "not_ranked"},  // an Inferno player
        {"stat=Classic_month", 400, "invalid_parameter"},
        {"stat=Golf_month&player_id=" + named.player_id, 404, "unknown_statistic"},
        {"player_id=" + named.player_id, 400, "invalid_parameter"},
        {"stat=Classic_month&period=2026-13&player_id=" + named.player_id, 400, "invalid_parameter"},
        {"stat=Classic_month&game=futsal&player_id=" + named.player_id, 404, "unknown_game"},
    };
    for (const Refused& query : refused) {
        Answer answer = get("/v1/rank?" + query.query);
        EXPECT_EQ(answer.status, query.status) << query.query;
        EXPECT_EQ(answer.errorCode(), query.code) << query.query;
    }
}

// Each process keeps the top of a board in memory; a score or a name written through another
// process on the same database still shows on the next reads.
TEST_P(RankdTest, TheTopKeptInMemoryFollowsWritesOfEveryProcess) {
    if (GetParam() != "postgres") GTEST_SKIP() << "one SQLite file has one service process";
    RankdProcess other(arguments({}), {"TZ=Pacific/Kiritimati"});
    ASSERT_GT(other.port(), 0);
    httplib::Client writer("127.0.0.1", other.port());
    auto writeThroughOther = [&](const std::string& path, const json& body, const std::string& ticket) {
        httplib::Headers headers{{"Authorization", "Bearer " + ticket}};
        return answerOf(writer.Post(path.c_str(), headers, body.dump(), "application/json")).status;
    };
    Account first = login("device-top-1");
    ASSERT_EQ(sendStat(first, "Classic_month", 3).status, 200);
    ASSERT_EQ(board("Classic_month").size(), 1u);  // now kept by this process
    // Login through either process: the accounts are in the one database.
    Answer second = answerOf(writer.Post(
        "/v1/login", json{{"custom_id", "device-top-2"}, {"create", true}}.dump(), "application/json"));
    std::string ticket = second.body["ticket"];
    ASSERT_EQ(
        writeThroughOther("/v1/stats", {{"statistics", {{{"name", "Classic_month"}, {"value", 9}}}}}, ticket),
        200);
    ASSERT_EQ(writeThroughOther("/v1/name", {{"display_name", "Elsewhere"}}, ticket), 200);
    // Word of the other process's commit comes within milliseconds.
    json top;
    for (int wait = 0; wait < 100; ++wait) {
        top = board("Classic_month");
        if (top.size() == 2 && top[0].value("display_name", "") == "Elsewhere") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(top.size(), 2u) << top.dump();
    EXPECT_EQ(top[0]["value"], 9);
    EXPECT_EQ(top[0]["display_name"], "Elsewhere");
}

TEST_P(RankdTest, ConcurrentFirstLoginsOfOneIdentifierMakeOneAccount) {
    constexpr int kClients = 16;
    std::vector<std::string> ids(kClients);
    std::vector<int> statuses(kClients, 0);
    std::atomic<int> created{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) {
        threads.emplace_back([&, i] {
            httplib::Client client("127.0.0.1", service_->port());
            // A slow answer on a loaded machine is not a second account: wait for it.
            client.set_connection_timeout(30, 0);
            client.set_read_timeout(30, 0);
            Answer answer =
                answerOf(client.Post("/v1/login", json{{"custom_id", "device-race"}, {"create", true}}.dump(),
                                     "application/json"));
            statuses[i] = answer.status;
            if (answer.status != 200) return;
            ids[i] = answer.body["player_id"];
            if (answer.body["created"].get<bool>()) ++created;
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int i = 0; i < kClients; ++i) EXPECT_EQ(statuses[i], 200) << "login " << i;
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 1u);
    EXPECT_FALSE(ids[0].empty());
    EXPECT_EQ(created.load(), 1);
}

TEST_P(RankdTest, TicketsExpireAndAreRefusedWithAReason) {
    start({"--ticket-hours", "1"});
    Account player = login("device-expiring");
    advance(kHour - 1);
    EXPECT_EQ(sendStat(player, "Classic_month", 1).status, 200);
    advance(1);
    Answer late = sendStat(player, "Classic_month", 1);
    EXPECT_EQ(late.status, 401);
    EXPECT_EQ(late.errorCode(), "ticket_expired");
    EXPECT_EQ(post("/v1/name", {{"display_name", "latecomer"}}, player.ticket).errorCode(), "ticket_expired");
    EXPECT_EQ(post("/v1/name", {{"display_name", "nobody"}}).errorCode(), "missing_ticket");
    EXPECT_EQ(post("/v1/name", {{"display_name", "nobody"}}, std::string(64, 'a')).errorCode(),
              "invalid_ticket");
    EXPECT_EQ(post("/v1/name", {{"display_name", "nobody"}}, "x' OR 1=1 --").errorCode(), "invalid_ticket");
    Account renewed = login("device-expiring");
    EXPECT_EQ(renewed.player_id, player.player_id);
    advance(60);
    EXPECT_EQ(sendStat(renewed, "Classic_month", 1).status, 200);
}

TEST_P(RankdTest, ATicketWritesOnlyItsOwnPlayer) {
    Account a = login("device-owner");
    Account b = login("device-victim");
    advance(kHour);
    ASSERT_EQ(sendStat(b, "Classic_month", 2).status, 200);
    ASSERT_EQ(post("/v1/name", {{"display_name", "victim"}}, b.ticket).status, 200);
    // The request names the other player every way it could; the ticket alone decides.
    json forged = {{"player_id", b.player_id},
                   {"custom_id", "device-victim"},
                   {"statistics", {{{"name", "Classic_month"}, {"value", 9}, {"player_id", b.player_id}}}}};
    ASSERT_EQ(post("/v1/stats", forged, a.ticket).status, 200);
    ASSERT_EQ(post("/v1/name", {{"display_name", "owner"}, {"player_id", b.player_id}}, a.ticket).status,
              200);
    json entries = board("Classic_month");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]["player_id"], a.player_id);
    EXPECT_EQ(entries[0]["display_name"], "owner");
    EXPECT_EQ(entries[0]["value"], 9);
    EXPECT_EQ(entries[1]["player_id"], b.player_id);
    EXPECT_EQ(entries[1]["display_name"], "victim");
    EXPECT_EQ(entries[1]["value"], 2);
}

TEST_P(RankdTest, GamesKeepTheirOwnAccountsNamesAndBoards) {
    start({"--games", "golazor,futsal"});
    Account ours = login("device-both");
    Account theirs = login("device-both", "futsal");
    EXPECT_NE(theirs.player_id, ours.player_id) << "one device has an account in each game";
    EXPECT_EQ(login("device-both", "golazor").player_id, ours.player_id) << "no game named is the first game";
    Account rival = login("device-rival");

    ASSERT_EQ(post("/v1/name", {{"display_name", "Striker7"}}, ours.ticket).status, 200);
    EXPECT_EQ(post("/v1/name", {{"display_name", "STRIKER7"}}, theirs.ticket).status, 200)
        << "a name is taken only within its game";
    EXPECT_EQ(post("/v1/name", {{"display_name", "striker7"}}, rival.ticket).errorCode(), "name_taken");

    advance(kHour);
    ASSERT_EQ(sendStat(ours, "Classic_month", 5).status, 200);
    ASSERT_EQ(sendStat(theirs, "Classic_month", 9).status, 200);
    ASSERT_EQ(sendStat(rival, "Classic_month", 7).status, 200);
    json home = board("Classic_month");
    ASSERT_EQ(home.size(), 2u);
    EXPECT_EQ(home[0]["player_id"], rival.player_id);
    EXPECT_EQ(home[1]["player_id"], ours.player_id);
    EXPECT_EQ(home[1]["display_name"], "Striker7");
    EXPECT_EQ(board("Classic_month", "&game=golazor"), home);
    Answer away = get("/v1/leaderboard?stat=Classic_month&game=futsal");
    EXPECT_EQ(away.body["game"], "futsal");
    ASSERT_EQ(away.body["entries"].size(), 1u);
    EXPECT_EQ(away.body["entries"][0]["player_id"], theirs.player_id);
    EXPECT_EQ(away.body["entries"][0]["display_name"], "STRIKER7");
    EXPECT_EQ(away.body["entries"][0]["value"], 9);
}

TEST_P(RankdTest, AnUnknownOrMalformedGameIsRefusedWithAReason) {
    struct Case {
        json game;
        int status;
        const char* code;
    };
    for (const Case& refused : std::vector<Case>{{"tennis", 400, "unknown_game"},
                                                 {"Golazor", 400, "invalid_game"},
                                                 {"", 400, "invalid_game"},
                                                 {"gol azor", 400, "invalid_game"},
                                                 {"-golazor", 400, "invalid_game"},
                                                 {std::string(33, 'g'), 400, "invalid_game"},
                                                 {7, 400, "invalid_game"},
                                                 {nullptr, 400, "invalid_game"}}) {
        Answer answer =
            post("/v1/login", {{"custom_id", "device-x"}, {"create", true}, {"game", refused.game}});
        EXPECT_EQ(answer.status, refused.status) << refused.game.dump();
        EXPECT_EQ(answer.errorCode(), refused.code) << refused.game.dump();
        EXPECT_FALSE(answer.body["error"]["message"].get<std::string>().empty());
    }
    for (const Case& refused : std::vector<Case>{{"tennis", 404, "unknown_game"},
                                                 {"GOLAZOR", 400, "invalid_game"},
                                                 {"", 400, "invalid_game"},
                                                 {"golazor%00", 400, "invalid_game"}}) {
        std::string game = refused.game;
        Answer answer = get("/v1/leaderboard?stat=Classic_month&game=" + game);
        EXPECT_EQ(answer.status, refused.status) << game;
        EXPECT_EQ(answer.errorCode(), refused.code) << game;
    }
    EXPECT_EQ(login("device-x").player_id.size(), 16u) << "no account was made by the refused logins";

    // A game the service stops keeping takes no more writes with its tickets.
    Account player = login("device-dropped");
    start({"--games", "futsal"});
    advance(kHour);
    EXPECT_EQ(sendStat(player, "Classic_month", 3).errorCode(), "unknown_game");
    EXPECT_EQ(get("/v1/leaderboard?stat=Classic_month&game=golazor").errorCode(), "unknown_game");
    EXPECT_EQ(RankdProcess(arguments({"--games", "futsal,Bad Id"})).port(), 0)
        << "a service told of a malformed game id does not start";
}

// The tables as the first service made them, before it kept games, and rows in them.
const char* const kFirstServiceDatabase = R"(
CREATE TABLE players (row_id BIGINT PRIMARY KEY, player_id TEXT NOT NULL UNIQUE,
  id_hash TEXT NOT NULL UNIQUE, display_name TEXT, name_key TEXT UNIQUE, created_at BIGINT NOT NULL,
  play_mark BIGINT NOT NULL);
CREATE TABLE sessions (ticket_hash TEXT PRIMARY KEY,
  player_row BIGINT NOT NULL REFERENCES players(row_id), expires_at BIGINT NOT NULL);
CREATE INDEX sessions_by_player ON sessions(player_row, expires_at);
CREATE TABLE scores (stat TEXT NOT NULL, period TEXT NOT NULL,
  player_row BIGINT NOT NULL REFERENCES players(row_id), value BIGINT NOT NULL,
  achieved_at BIGINT NOT NULL, PRIMARY KEY (stat, period, player_row));
CREATE INDEX scores_top ON scores(stat, period, value DESC, achieved_at, player_row);
INSERT INTO players VALUES (11, '00000000000000b0', '@OLD@', 'Old Striker', 'old striker', 1790000000, 1790000000),
  (22, '0000000000000160', '@KEEPER@', NULL, NULL, 1790000000, 1796000000);
INSERT INTO sessions VALUES ('@TICKET@', 11, 1796169540), ('@EXPIRED@', 22, 1796000000);
INSERT INTO scores VALUES ('Classic_month', '2026-11', 11, 12, 1795000000),
  ('Classic_month', '2026-11', 22, 9, 1796000000), ('Classic_month', '2026-10', 22, 30, 1793000000),
  ('Inferno_month', '2026-11', 11, -95, 1795500000);
)";

TEST_P(RankdTest, ADatabaseFromBeforeGamesKeepsEveryRowInTheDefaultGame) {
    emptyDatabase();
    const std::string ticket(64, 'c');
    std::string fixture = kFirstServiceDatabase;
    auto fill = [&](const std::string& mark, const std::string& value) {
        fixture.replace(fixture.find(mark), mark.size(), value);
    };
    fill("@OLD@", rankd::toHex(rankd::hmacSha256(kKey, "device-old")));
    fill("@KEEPER@", rankd::toHex(rankd::hmacSha256(kKey, "device-keeper")));
    fill("@TICKET@", rankd::toHex(rankd::sha256(ticket)));
    fill("@EXPIRED@", rankd::toHex(rankd::sha256(std::string(64, 'e'))));
    sql(fixture);
    const std::string counts =
        "SELECT (SELECT count(*) FROM players) || ' ' || (SELECT count(*) FROM sessions) || ' ' || "
        "(SELECT count(*) FROM scores)";
    ASSERT_EQ(sql(counts), "2 2 4");

    start({});
    EXPECT_EQ(sql(counts), "2 2 4");
    EXPECT_EQ(sql("SELECT count(*) FROM players WHERE game = 'golazor'"), "2");
    EXPECT_EQ(sql("SELECT count(*) FROM scores WHERE game = 'golazor'"), "4");
    json november = board("Classic_month");
    ASSERT_EQ(november.size(), 2u);
    EXPECT_EQ(november[0]["player_id"], "00000000000000b0");
    EXPECT_EQ(november[0]["display_name"], "Old Striker");
    EXPECT_EQ(november[0]["value"], 12);
    EXPECT_EQ(november[1]["player_id"], "0000000000000160");
    EXPECT_EQ(board("Classic_month", "&period=2026-10")[0]["value"], 30);
    EXPECT_EQ(board("Inferno_month")[0]["value"], -95);

    // The players still log in, keep their names and tickets, and names stay unique.
    Answer again = post("/v1/login", {{"custom_id", "device-old"}});
    EXPECT_EQ(again.body["player_id"], "00000000000000b0");
    EXPECT_EQ(again.body["display_name"], "Old Striker");
    EXPECT_EQ(sendStat({"00000000000000b0", ticket}, "Classic_month", 14).status, 200);
    EXPECT_EQ(sendStat({"0000000000000160", std::string(64, 'e')}, "Classic_month", 1).errorCode(),
              "ticket_expired");
    EXPECT_EQ(post("/v1/name", {{"display_name", "OLD STRIKER"}}, login("device-new").ticket).errorCode(),
              "name_taken");
    EXPECT_EQ(sql(counts), "3 4 4");

    // A restart finds the schema current and changes nothing.
    start({});
    EXPECT_EQ(sql(counts), "3 4 4");
    EXPECT_EQ(board("Classic_month")[0]["value"], 14);
    if (GetParam() == "sqlite") {
        service_.reset();
        EXPECT_EQ(integrityOf(db()), "ok");
        EXPECT_EQ(sql("PRAGMA foreign_key_check"), "");
    }

    // A database that a later service has moved on is left alone.
    service_.reset();
    sql("UPDATE schema_version SET version = 99");
    EXPECT_EQ(RankdProcess(arguments({})).port(), 0) << "the service started on a schema it does not know";
    EXPECT_EQ(sql(counts), "3 4 4");
}

// Names an earlier service let in, two of which players cannot tell apart today (the second
// "Muñoz" is written with a combining tilde), keys made by its
// simpler folding, an account that never scored, and scores with no place counts yet.
const char* const kEarlierNames = R"(
INSERT INTO players VALUES (33, '0000000000000210', 'h33', 'Muñoz', 'muñoz', 1790000000, 1790000000),
  (44, '00000000000002c0', 'h44', 'Muñoz', 'muñoz', 1790000100, 1790000100),
  (55, '0000000000000370', 'h55', 'STRASSE', 'strasse', 1790000200, 1790000200),
  (66, '0000000000000420', 'h66', 'Straße', 'straße', 1790000300, 1790000300),
  (77, '00000000000004d0', 'h77', 'ΣΟΦΙΑ', 'ΣΟΦΙΑ', 1790000400, 1790000400);
INSERT INTO scores VALUES ('Classic_month', '2026-11', 33, 9, 1795000000),
  ('Classic_month', '2026-11', 44, 20, 1795000001), ('Classic_month', '2026-11', 55, 9, 1794000000);
)";

TEST_P(RankdTest, NamesAndPlacesOfAnEarlierDatabaseStillLoad) {
    emptyDatabase();
    sql(std::string(kFirstServiceDatabase) + kEarlierNames);
    start({});
    json november = board("Classic_month");
    ASSERT_EQ(november.size(), 5u) << november.dump();
    std::set<std::string> shown;
    for (const json& entry : november) {
        shown.insert(entry.value("display_name", ""));
        Answer place = get("/v1/rank?stat=Classic_month&player_id=" + entry["player_id"].get<std::string>());
        EXPECT_EQ(place.body["position"], entry["position"]) << place.body.dump();
    }
    EXPECT_TRUE(shown.count("Mu\u00f1oz") && shown.count("Mun\u0303oz") && shown.count("STRASSE"));
    Account newcomer = login("device-newcomer");
    for (const char* taken : {"MUÑOZ", "muñoz", "straße", "Strasse", "σοφια"}) {
        EXPECT_EQ(post("/v1/name", {{"display_name", taken}}, newcomer.ticket).errorCode(), "name_taken")
            << taken;
    }
    EXPECT_EQ(sql("SELECT play_mark FROM players WHERE row_id = 66"), "0") << "it never scored";
    EXPECT_EQ(sql("SELECT play_mark FROM players WHERE row_id = 33"), "1790000000");
}

TEST_P(RankdTest, ValuesARunCannotMakeAreRefusedWithAReason) {
    Account player = login("device-cheat");
    advance(kHour);
    struct Case {
        json update;
        const char* code;
    };
    std::vector<Case> cases = {
        {{{"name", "Classic_month"}, {"value", -1}}, "value_out_of_range"},
        {{{"name", "Classic_month"}, {"value", 61}}, "value_out_of_range"},
        {{{"name", "Inferno_month"}, {"value", -4}}, "value_out_of_range"},
        {{{"name", "Inferno_month"}, {"value", 95}}, "value_out_of_range"},
        {{{"name", "Endless_month"}, {"value", 10001}}, "value_out_of_range"},
        {{{"name", "Endless_month"}, {"value", 18446744073709551566ull}}, "value_out_of_range"},
        {{{"name", "Classic_month"}, {"value", "5"}}, "bad_request"},
        {{{"name", "Classic_month"}, {"value", 2.5}}, "bad_request"},
        {{{"name", "Golf_month"}, {"value", 1}}, "unknown_statistic"},
    };
    for (const Case& refused : cases) {
        Answer answer = post("/v1/stats", {{"statistics", {refused.update}}}, player.ticket);
        EXPECT_EQ(answer.status, 400) << refused.update.dump();
        EXPECT_EQ(answer.errorCode(), refused.code) << refused.update.dump();
        // The sentence is the player's: it names the mode, never the statistic.
        std::string message = answer.body["error"].value("message", "");
        EXPECT_EQ(message.find("_month"), std::string::npos) << message;
    }
    // A run of 40 goals takes minutes of play: right after another score it cannot be real.
    ASSERT_EQ(sendStat(player, "Classic_month", 4).status, 200);
    advance(60);
    Answer too_fast = sendStat(player, "Classic_month", 40);
    EXPECT_EQ(too_fast.status, 429);
    EXPECT_EQ(too_fast.errorCode(), "value_too_fast");
    advance(kHour);
    EXPECT_EQ(sendStat(player, "Classic_month", 40).status, 200);
    EXPECT_EQ(board("Classic_month")[0]["value"], 40);
}

// Runs the game's own players have made: the fastest Inferno wins of the bot (scaled time, slow
// motion counting a tenth), its best Classic match and Endless run. Each is the first score of an
// account made at that moment, as when the player first logs in on the ranking screen after a
// run the service never saw begin.
TEST_P(RankdTest, EveryRunTheGameCanMakeIsKeptEvenAsAnAccountsFirstScore) {
    struct Run {
        const char* stat;
        std::int64_t value;
    };
    const Run runs[] = {{"Inferno_month", -16}, {"Inferno_month", -20}, {"Inferno_month", -34},
                        {"Inferno_month", -61}, {"Classic_month", 6},   {"Endless_month", 30}};
    int device = 0;
    for (const Run& run : runs) {
        Account fresh = login("device-first-" + std::to_string(++device));
        Answer answer = sendStat(fresh, run.stat, run.value);
        EXPECT_EQ(answer.status, 200) << run.stat << " " << run.value << ": " << answer.body.dump();
    }
    // A second run right after the first still has to fit in the time since.
    Account player = login("device-second");
    ASSERT_EQ(sendStat(player, "Inferno_month", -20).status, 200);
    advance(10);
    EXPECT_EQ(sendStat(player, "Inferno_month", -16).errorCode(), "value_too_fast");
    advance(10);
    EXPECT_EQ(sendStat(player, "Inferno_month", -16).status, 200);
}

TEST_P(RankdTest, HttpFailuresCarryACodeAndAReport) {
    struct Case {
        Answer answer;
        int status;
        const char* code;
    };
    httplib::Headers none;
    std::vector<Case> cases = {
        {get("/v1/nothing"), 404, "not_found"},
        {answerOf(client_->Post("/v1/login", std::string(64 * 1024, '{'), "application/json")), 413,
         "payload_too_large"},
        {answerOf(client_->Post("/v1/login", "not json", "application/json")), 400, "invalid_json"},
        {post("/v1/login", json::array()), 400, "invalid_json"},
        {post("/v1/login", {{"custom_id", ""}}), 400, "invalid_identifier"},
        {post("/v1/login", {{"custom_id", std::string(201, 'd')}}), 400, "invalid_identifier"},
        {get("/v1/leaderboard"), 400, "invalid_parameter"},
        {get("/v1/leaderboard?stat=Golf_month"), 404, "unknown_statistic"},
        {get("/v1/leaderboard?stat=Classic_month&start=-1"), 400, "invalid_parameter"},
        {get("/v1/leaderboard?stat=Classic_month&max=1e3"), 400, "invalid_parameter"},
    };
    for (const Case& failure : cases) {
        EXPECT_EQ(failure.answer.status, failure.status) << failure.code;
        EXPECT_EQ(failure.answer.errorCode(), failure.code);
        if (failure.answer.body.contains("error")) {
            EXPECT_FALSE(failure.answer.body["error"]["message"].get<std::string>().empty()) << failure.code;
        }
    }
}

TEST_P(RankdTest, RequestsBeyondAClientsRateAreRefused) {
    start({"--rate-limit", "5"});
    int refused = 0;
    for (int i = 0; i < 30; ++i) {
        Answer answer = get("/v1/leaderboard?stat=Classic_month");
        if (answer.status == 429) {
            EXPECT_EQ(answer.errorCode(), "too_many_requests");
            ++refused;
        }
    }
    EXPECT_GE(refused, 10);
    EXPECT_LT(refused, 30);
}

// Ten thousand malformed requests of every kind; the service stays up and the store unchanged.
TEST_P(RankdTest, FuzzPassLeavesTheServiceUpAndTheStoreIntact) {
    std::vector<Account> players;
    for (int i = 0; i < 5; ++i) players.push_back(login("device-fuzz-" + std::to_string(i)));
    advance(kHour);
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(sendStat(players[i], "Classic_month", 10 + i).status, 200);
        ASSERT_EQ(post("/v1/name", {{"display_name", "fuzz player " + std::to_string(i)}}, players[i].ticket)
                      .status,
                  200);
    }
    json before = board("Classic_month");

    std::mt19937 random(20261230);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    auto bytes = [&](std::size_t n) {
        std::string text(n, '\0');
        for (char& c : text) c = static_cast<char>(random());
        return text;
    };
    const std::vector<std::string> paths = {"/v1/login",
                                            "/v1/stats",
                                            "/v1/name",
                                            "/v1/leaderboard",
                                            "/v1/",
                                            "/",
                                            "/v1/login/../stats",
                                            "/v1/leaderboard?stat=%00",
                                            "/v1/leaderboard?stat=Classic_month&game=%ff",
                                            "/%ff%fe"};
    const std::vector<std::string> bodies = {
        "{",
        "[]",
        "null",
        "{\"custom_id\":5}",
        "{\"custom_id\":null,\"create\":\"yes\"}",
        "{\"custom_id\":\"x\",\"game\":{\"id\":\"golazor\"}}",
        "{\"statistics\":{}}",
        "{\"statistics\":[1,2,3,4]}",
        "{\"statistics\":[{\"name\":5,\"value\":\"x\"}]}",
        "{\"statistics\":[{\"name\":\"Classic_month\",\"value\":1e308}]}",
        "{\"statistics\":[{\"name\":\"Classic_month\",\"value\":-9223372036854775808}]}",
        "{\"display_name\":[\"a\"]}",
        "{\"display_name\":\"\\u0000\\u0000\\u0000\"}",
        "{\"display_name\":\"\\ud800abc\"}",
        "{\"a\":" + std::string(3000, '[') + "}"};
    const std::vector<std::string> queries = {"stat=Classic_month&start=99999999999999999999",
                                              "stat=Classic_month&max=0",
                                              "stat=Classic_month&period=9999-99",
                                              "stat=Classic_month&max=-5",
                                              "stat=Classic_month&start=1&start=2&max=abc",
                                              "stat=" + bytes(20)};
    // A request cut short by a stray line break leaves the service waiting for the rest; the client
    // gives up on it early and goes on with a new connection.
    client_->set_read_timeout(0, 300000);
    int answered = 0;
    for (int i = 0; i < 10000; ++i) {
        httplib::Headers headers;
        switch (pick(4)) {
            case 0:
                headers.emplace("Authorization", "Bearer " + bytes(pick(80)));
                break;
            case 1:
                headers.emplace("Authorization", players[pick(5)].ticket);
                break;  // no "Bearer "
            case 2:
                headers.emplace("Authorization", "Bearer " + std::string(64, "0123456789abcdef"[pick(16)]));
                break;
            default:
                break;
        }
        std::string body = pick(2) ? bodies[pick(bodies.size())] : bytes(pick(600));
        auto send = [&]() -> httplib::Result {
            switch (pick(4)) {
                case 0:
                    return client_->Post(paths[pick(paths.size())].c_str(), headers, body,
                                         "application/json");
                case 1:
                    return client_->Get(("/v1/leaderboard?" + queries[pick(queries.size())]).c_str(),
                                        headers);
                case 2:
                    return client_->Put(paths[pick(paths.size())].c_str(), headers, body, "text/plain");
                default:
                    return client_->Post("/v1/stats", headers, body, bytes(pick(30)).c_str());
            }
        };
        httplib::Result result = send();
        if (!result) continue;
        ++answered;
        EXPECT_GE(result->status, 400) << "request " << i << " was accepted";
        if (result->status < 400) break;
    }
    EXPECT_GT(answered, 9000);
    ASSERT_TRUE(service_->alive()) << "the service crashed during the fuzz pass";
    EXPECT_EQ(board("Classic_month"), before);
    EXPECT_EQ(login("device-fuzz-3").player_id, players[3].player_id);
    EXPECT_TRUE(service_->stop()) << "the service did not end cleanly";
    if (GetParam() == "sqlite") {
        EXPECT_EQ(integrityOf(db()), "ok");
    }
}

// A self-signed certificate for "localhost" and its key, as PEM files in `folder`.
void writeSelfSignedCertificate(const std::filesystem::path& folder) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"),
                               -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    FILE* out = std::fopen((folder / "cert.pem").c_str(), "w");
    PEM_write_X509(out, cert);
    std::fclose(out);
    out = std::fopen((folder / "key.pem").c_str(), "w");
    PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
    X509_free(cert);
    EVP_PKEY_free(key);
}

TEST_P(RankdTest, ServesHttpsOnlyWhenGivenACertificate) {
    writeSelfSignedCertificate(folder_.path());
    start({"--tls-cert", (folder_.path() / "cert.pem").string(), "--tls-key",
           (folder_.path() / "key.pem").string()});
    httplib::SSLClient secure("127.0.0.1", service_->port());
    secure.enable_server_certificate_verification(false);
    Answer answer = answerOf(secure.Post(
        "/v1/login", json{{"custom_id", "device-tls"}, {"create", true}}.dump(), "application/json"));
    EXPECT_EQ(answer.status, 200);
    EXPECT_TRUE(answer.body.contains("player_id"));
    client_->set_read_timeout(1, 0);
    EXPECT_EQ(get("/v1/health").status, 0) << "plain HTTP gets no answer from the HTTPS service";
}

// The top of a period comes straight from the index, in its order: no table scan, no sort.
TEST(RankdSqliteStore, TheTopOfAPeriodIsReadFromTheIndex) {
    TempFolder folder("rankd-index");
    std::filesystem::path db = folder.path() / "rank.sqlite3";
    rankd::openSqliteStore(db.string(), "golazor").reset();
    sqlite3* connection = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &connection), SQLITE_OK);
    sqlite3_stmt* plan = nullptr;
    std::string query = std::string("EXPLAIN QUERY PLAN ") + rankd::sql::kLeaderboard;
    ASSERT_EQ(sqlite3_prepare_v2(connection, query.c_str(), -1, &plan, nullptr), SQLITE_OK);
    for (int i = 1; i <= 5; ++i) sqlite3_bind_int64(plan, i, 1);
    std::string steps;
    while (sqlite3_step(plan) == SQLITE_ROW)
        steps += std::string(reinterpret_cast<const char*>(sqlite3_column_text(plan, 3))) + "\n";
    sqlite3_finalize(plan);
    sqlite3_close(connection);
    EXPECT_NE(steps.find("INDEX scores_top (game=? AND stat=? AND period=?)"), std::string::npos) << steps;
    EXPECT_EQ(steps.find("TEMP B-TREE"), std::string::npos) << steps;
    EXPECT_EQ(steps.find("SCAN s"), std::string::npos) << steps;
}

// Every update goes through the write-ahead log; the log is copied into the database and starts
// over as it goes, so months of updates leave it at a few megabytes, not one block per update.
TEST(RankdSqliteStore, TheLogStaysSmallThroughAHundredThousandUpdates) {
    TempFolder folder("rankd-wal");
    std::filesystem::path db = folder.path() / "rank.sqlite3";
    auto store = rankd::openSqliteStore(db.string(), "golazor");
    std::vector<rankd::Player> players;
    for (int i = 0; i < 50; ++i) {
        bool created = false;
        std::string id = rankd::toHex(rankd::randomBytes(8));
        players.push_back(*store->login("golazor", "device-" + std::to_string(i), id, true, 1000, created));
    }
    constexpr std::uintmax_t kFewMegabytes = 4u << 20;
    std::uintmax_t largest = 0;
    for (int i = 0; i < 100000; ++i) {
        std::int64_t best = 0;
        store->submitScore(players[i % players.size()], "Endless_month", "2026-11", i / 50, 0, 2000 + i,
                           best);
        if (i % 5000 == 0) largest = std::max(largest, std::filesystem::file_size(db.string() + "-wal"));
    }
    largest = std::max(largest, std::filesystem::file_size(db.string() + "-wal"));
    EXPECT_LT(largest, kFewMegabytes);
    EXPECT_EQ(store->leaderboard("golazor", "Endless_month", "2026-11", 0, 1).at(0).value, 1999);
}

// A disk that fills up refuses writes, and once space is back the writes go through again: the
// log was kept small, so freeing space is enough. The disk is a small memory file system of its
// own (mounting one needs root).
TEST(RankdSqliteStore, WritesComeBackOnceAFullDiskHasSpaceAgain) {
    TempFolder folder("rankd-full");
    std::string output;
    const std::string disk = folder.path().string();
    if (geteuid() != 0 || runShell("mount -t tmpfs -o size=6m tmpfs " + disk, output) != 0)
        GTEST_SKIP() << "no small file system of our own: " << output;
    struct Unmount {
        std::string disk;
        ~Unmount() {
            std::string ignored;
            runShell("umount " + disk, ignored);
        }
    } unmount{disk};
    {
        auto store = rankd::openSqliteStore(disk + "/rank.sqlite3", "golazor");
        std::vector<rankd::Player> players;
        for (int i = 0; i < 20; ++i) {
            bool created = false;
            players.push_back(*store->login("golazor", "device-" + std::to_string(i),
                                            rankd::toHex(rankd::randomBytes(8)), true, 1000, created));
        }
        std::int64_t now = 2000, best = 0;
        auto write = [&](int i) {
            return store->submitScore(players[i % players.size()], "Endless_month", "2026-11", i % 9000, 0,
                                      ++now, best);
        };
        for (int i = 0; i < 20000; ++i) write(i);
        std::ofstream filler(disk + "/filler", std::ios::binary);
        std::vector<char> block(1 << 16, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
        filler.close();
        // New accounts need new pages, which a full disk cannot give.
        int refused = 0;
        for (int i = 0; i < 20000 && refused == 0; ++i) {
            try {
                bool created = false;
                store->login("golazor", "newcomer-" + std::to_string(i) + std::string(200, 'n'),
                             rankd::toHex(rankd::randomBytes(8)), true, now, created);
                write(i);
            } catch (const rankd::StoreError&) {
                ++refused;
            }
        }
        EXPECT_GT(refused, 0) << "the disk never filled";
        std::filesystem::remove(disk + "/filler");
        EXPECT_EQ(write(1), rankd::ScoreResult::Stored);
        for (int i = 0; i < 20000; ++i) write(i);
        EXPECT_LT(std::filesystem::file_size(disk + "/rank.sqlite3-wal"), 4u << 20);
    }
    EXPECT_EQ(integrityOf(std::filesystem::path(disk) / "rank.sqlite3"), "ok");
}

INSTANTIATE_TEST_SUITE_P(Backends, RankdTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param == "sqlite" ? "SQLite" : "PostgreSQL"; });

}  // namespace
}  // namespace golazor::test
