/*
 * Runs each test against a freshly started service and its own database, so one test body can
 * cover both backends. SetUp writes the clock and calls start, which launches the service with the
 * flags from arguments and points an HTTP client at its port. Tests then go through post and get,
 * reach the tables with sql, move time with advance, and may call start again with other flags. A
 * restart within a test finds the same data, clock and key. Only the PostgreSQL cluster and the
 * counter that names its databases are shared between tests.
 */
#pragma once

// The fixture of the ranking service's suites: the real program on loopback, on SQLite and on a
// throwaway PostgreSQL cluster (one per suite), its clock and key in the test's own folder, and
// the requests the game makes.

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/server/rankd_harness.h"

namespace golazor::test {

using nlohmann::json;

// One minute before the month ends: advance(60) gives 1796083200, midnight UTC on 1 December. At
// UTC+14, the zone start sets, it is already 13:59 on 1 December, so a period taken from local
// time would fall in the wrong month.
inline constexpr std::int64_t kLastMinuteOfNovember = 1796083140;  // 2026-11-30 23:59:00 UTC
inline constexpr std::int64_t kHour = 3600;

// The parameter picks the database: exactly "postgres" for PostgreSQL, and SQLite for every other
// value.
class RankdTest : public ::testing::TestWithParam<std::string> {
  protected:
    static void TearDownTestSuite() { cluster_.reset(); }

    void SetUp() override {
        if (GetParam() == "postgres") {
            // Made by the first PostgreSQL test and kept for the suite. One that is not running is
            // kept too, so later tests skip without making another.
            if (!cluster_) cluster_ = std::make_unique<PostgresCluster>();
            if (!cluster_->running()) GTEST_SKIP() << "PostgreSQL tests skipped: " << cluster_->problem();
        }
        setClock(kLastMinuteOfNovember);
        start({});
    }

    // Starts (or restarts) the service with the test's clock, key and database plus `extra`.
    // The service's own time zone is far from UTC, so local time would show.
    void start(std::vector<std::string> extra) {
        // The old service must go first: make_unique would otherwise build the new one before the
        // assignment destroyed the old, and both would have the same database.
        service_.reset();
        service_ = std::make_unique<RankdProcess>(arguments(extra),
                                                  std::vector<std::string>{"TZ=Pacific/Kiritimati"});
        // A failure returns from start alone, before client_ is replaced. Under SetUp it also
        // keeps GoogleTest from running the test body.
        ASSERT_GT(service_->port(), 0) << "the service did not start";
        client_ = std::make_unique<httplib::Client>("127.0.0.1", service_->port());
    }
    std::vector<std::string> arguments(const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"--rate-limit",  "0",
                                         "--clock-file",  (folder_.path() / "clock").string(),
                                         "--secret-file", (folder_.path() / "key").string()};
        if (GetParam() == "postgres") {
            // Created once per test: a later start finds conninfo_ filled and returns to the same
            // data.
            if (conninfo_.empty()) conninfo_ = cluster_->newDatabase("t" + std::to_string(++databases_));
            args.insert(args.end(), {"--postgres", conninfo_, "--db-connections", "4"});
        } else {
            args.insert(args.end(), {"--db", db().string()});
        }
        args.insert(args.end(), extra.begin(), extra.end());
        // Written only when absent, so a key file that a test has replaced is still there after a
        // restart.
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
            // PQgetvalue points into the result, so the text is copied before PQclear frees it.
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
        // Stopped before its database is taken away, and left stopped: a test can fill the new
        // database through sql, then call start.
        service_.reset();
        if (GetParam() == "postgres") {
            conninfo_ = cluster_->newDatabase("t" + std::to_string(++databases_));
        } else {
            // The write-ahead log and its index go with the main file, as they belong to the old
            // data. Removing a file that does not exist is no error.
            for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db().string() + suffix);
        }
    }

    static constexpr const char* kKey = "0123456789abcdef0123456789abcdef-test-key";

    std::filesystem::path db() const { return folder_.path() / "rank.sqlite3"; }
    void setClock(std::int64_t now) {
        now_ = now;
        // The temporary stream truncates the file and closes it at the end of the statement, so
        // the whole number is on disk before the next request.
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
        // An empty Account carries an empty ticket, and post then sends no Authorization header.
        if (answer.status != 200) return {};
        return {answer.body["player_id"], answer.body["ticket"]};
    }
    Answer sendStat(const Account& account, const std::string& stat, std::int64_t value) {
        // The extra braces make a list of one object:
        // {"statistics":[{"name":"Classic_month","value":12}]}.
        return post("/v1/stats", {{"statistics", {{{"name", stat}, {"value", value}}}}}, account.ticket);
    }
    // The query is appended as it stands, so it must begin with "&", as in "&start=0&max=30".
    json board(const std::string& stat, const std::string& query = "") {
        Answer answer = get("/v1/leaderboard?stat=" + stat + query);
        EXPECT_EQ(answer.status, 200) << answer.body.dump();
        return answer.body["entries"];
    }

    static inline std::unique_ptr<PostgresCluster> cluster_;
    // Static like the cluster, so names never repeat between tests: t1, t2 and so on.
    static inline int databases_ = 0;
    // Declared before service_ so that it is destroyed after it: the folder outlasts the service
    // that uses its files.
    TempFolder folder_{"rankd-test"};
    std::string conninfo_;
    std::unique_ptr<RankdProcess> service_;
    std::unique_ptr<httplib::Client> client_;
    std::int64_t now_ = 0;
};

// The tables as the first service made them, before it kept games, and rows in them.
inline const char* const kFirstServiceDatabase = R"(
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

}  // namespace golazor::test
