// The benchmark of a player's own place and of the top kept in memory (bench/rankd_bench.sh, its
// last section).
//
//   golazor_rankd_place populate (--db PATH | --postgres CONNINFO) --players N
//     puts N players on one board (Classic, the current month): values 0 to 60 and times spread
//     over the month, as a month of play leaves them, written by the database itself.
//   golazor_rankd_place places --port P --players N --rate R --seconds S
//     asks R places a second of players drawn at random, on a fixed schedule over 16 connections,
//     and prints the latency percentiles (counted from when each request was due).
//   golazor_rankd_place top --port P --seconds S
//     the top-30 read as fast as 16 connections can send it: requests a second. Each connection
//     sends the same bytes and reads each answer by its length, as little work as libpq's client
//     does on the other side, so the client's own cost hides neither server's.
//   golazor_rankd_place database-top --postgres CONNINFO --seconds S
//     the same query, straight to PostgreSQL over 16 connections: queries a second.

#include <arpa/inet.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "server/rankd_rules.h"
#include "server/rankd_store.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kConnections = 16;
constexpr std::int64_t kMonthSeconds = 28 * 86400;

std::map<std::string, std::string> parse(int argc, char** argv) {
    std::map<std::string, std::string> options;
    for (int i = 2; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
    return options;
}

// The service id of the n-th generated player.
std::string playerId(long n) {
    char id[32];
    std::snprintf(id, sizeof id, "%016lx", n);
    return id;
}

bool runSqlite(const std::string& path, const std::string& text) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    char* error = nullptr;
    bool ok = sqlite3_exec(db, text.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok) std::fprintf(stderr, "SQLite: %s\n", error ? error : "?");
    sqlite3_free(error);
    sqlite3_close(db);
    return ok;
}

bool runPostgres(const std::string& conninfo, const std::string& text) {
    PGconn* conn = PQconnectdb(conninfo.c_str());
    PGresult* result = PQexec(conn, text.c_str());
    bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    if (!ok) std::fprintf(stderr, "PostgreSQL: %s\n", PQerrorMessage(conn));
    PQclear(result);
    PQfinish(conn);
    return ok;
}

int populate(std::map<std::string, std::string>& options) {
    const std::string game = rankd::kDefaultGame;
    const long players = std::stol(options["--players"]);
    const std::int64_t now = std::time(nullptr);
    const std::string period = rankd::periodOf(now);
    const std::string start = std::to_string(now - kMonthSeconds);
    const std::string n = std::to_string(players);
    auto began = Clock::now();
    bool ok = false;
    const std::string month = std::to_string(kMonthSeconds);
    if (options.count("--postgres")) {
        const std::string& conninfo = options["--postgres"];
        rankd::openPostgresStore(conninfo, 1, game).reset();  // the schema
        // A million rows at once are counted faster in one pass than row by row.
        const std::string statements[] = {
            "ALTER TABLE scores DISABLE TRIGGER scores_rank",
            "INSERT INTO players(row_id, game, player_id, id_hash, created_at, play_mark) SELECT i, '" +
                game + "', lpad(to_hex(i), 16, '0'), 'place-bench-' || i, " + start +
                ", 0 FROM generate_series(1, " + n + ") AS i",
            "INSERT INTO scores(game, stat, period, player_row, value, achieved_at) SELECT '" + game +
                "', 'Classic_month', '" + period + "', i, floor(random() * 61)::bigint, " + start +
                " + floor(random() * " + month + ")::bigint FROM generate_series(1, " + n + ") AS i",
            "ALTER TABLE scores ENABLE TRIGGER scores_rank",
            rankd::sql::kCountAllPlaces,
            "VACUUM ANALYZE",
        };
        ok = std::all_of(std::begin(statements), std::end(statements),
                         [&](const std::string& text) { return runPostgres(conninfo, text); });
    } else {
        const std::string& path = options["--db"];
        rankd::openSqliteStore(path, game).reset();
        // Row by row through the service's own counting, in one transaction.
        ok = runSqlite(
            path, "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + n +
                      ") INSERT INTO players(row_id, game, player_id, id_hash, created_at, play_mark)"
                      " SELECT i, '" +
                      game + "', printf('%016x', i), 'place-bench-' || i, " + start +
                      ", 0 FROM n; INSERT INTO scores(game, stat, period, player_row, value, achieved_at)"
                      " SELECT '" +
                      game + "', 'Classic_month', '" + period + "', row_id, abs(random()) % 61, " + start +
                      " + abs(random()) % " + month +
                      " FROM players WHERE id_hash LIKE 'place-bench-%'; COMMIT; ANALYZE;");
    }
    std::printf("populated one board with %ld players in %.0f s\n", players,
                std::chrono::duration<double>(Clock::now() - began).count());
    return ok ? 0 : 1;
}

double percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0.0;
    return sorted[std::min(sorted.size() - 1,
                           static_cast<std::size_t>(p * static_cast<double>(sorted.size())))];
}

int places(std::map<std::string, std::string>& options) {
    const int port = std::stoi(options["--port"]);
    const long players = std::stol(options["--players"]);
    const double rate = std::stod(options["--rate"]);
    const long total = static_cast<long>(rate * std::stod(options["--seconds"]));
    std::atomic<long> next{0}, failures{0};
    std::mutex merge;
    std::vector<double> latencies;
    const Clock::time_point start = Clock::now() + std::chrono::milliseconds(500);
    std::vector<std::thread> workers;
    for (int c = 0; c < kConnections; ++c) {
        workers.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.Get("/v1/health");
            std::mt19937 random(static_cast<unsigned>(c));
            std::vector<double> mine;
            for (long k = next++; k < total; k = next++) {
                auto due = start + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(static_cast<double>(k) / rate));
                std::this_thread::sleep_until(due);
                std::string id =
                    playerId(1 + static_cast<long>(random() % static_cast<unsigned long>(players)));
                auto result = client.Get(("/v1/rank?stat=Classic_month&player_id=" + id).c_str());
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - due).count());
                if (!result || result->status != 200) ++failures;
            }
            std::lock_guard lock(merge);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    }
    for (std::thread& worker : workers) worker.join();
    std::sort(latencies.begin(), latencies.end());
    std::printf(
        "own place among %ld players: %zu requests at %.0f/s, failures %ld, latency ms p50 %.2f p95 %.2f "
        "p99 %.2f max %.2f\n",
        players, latencies.size(), rate, failures.load(), percentile(latencies, 0.5),
        percentile(latencies, 0.95), percentile(latencies, 0.99), latencies.empty() ? 0.0 : latencies.back());
    return failures.load() == 0 ? 0 : 1;
}

// Runs `once` on 16 threads for `seconds`, each with its own `open()` state; answers a second.
template <class Open, class Once>
double closedLoop(double seconds, Open open, Once once) {
    std::atomic<long> done{0}, failures{0};
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::thread> workers;
    for (int c = 0; c < kConnections; ++c) {
        workers.emplace_back([&] {
            auto state = open();
            while (Clock::now() < end) {
                if (once(*state))
                    ++done;
                else
                    ++failures;
            }
        });
    }
    for (std::thread& worker : workers) worker.join();
    if (failures.load() > 0) std::printf("  (%ld failed)\n", failures.load());
    return static_cast<double>(done.load()) / seconds;
}

// One kept-alive connection that asks the same thing again and again: each answer is read up to
// its Content-Length and only its status looked at. When the service ends the connection (after
// its most requests on one), the next one opens.
class RepeatedRead {
  public:
    RepeatedRead(int port, std::string request) : port_(port), request_(std::move(request)) { open(); }
    ~RepeatedRead() {
        if (fd_ >= 0) close(fd_);
    }
    RepeatedRead(const RepeatedRead&) = delete;
    RepeatedRead& operator=(const RepeatedRead&) = delete;

    /// True when a 200 answer came whole.
    bool once() {
        if (fd_ < 0 || send(fd_, request_.data(), request_.size(), MSG_NOSIGNAL) !=
                           static_cast<ssize_t>(request_.size()))
            return false;
        std::size_t head_end = std::string::npos, whole = std::string::npos;
        while (whole == std::string::npos || received_.size() < whole) {
            char buffer[16384];
            ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            received_.append(buffer, static_cast<std::size_t>(n));
            if (head_end != std::string::npos || (head_end = received_.find("\r\n\r\n")) == std::string::npos)
                continue;
            std::size_t length = received_.find("Content-Length: ");
            if (length == std::string::npos || length > head_end) return false;
            whole = head_end + 4 + std::strtoul(received_.c_str() + length + 16, nullptr, 10);
        }
        bool ok = received_.compare(0, 12, "HTTP/1.1 200") == 0;
        bool closing = received_.find("Connection: close") < head_end;
        received_.erase(0, whole);
        if (closing) {
            close(fd_);
            open();
        }
        return ok;
    }

  private:
    void open() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }

    int port_;
    int fd_ = -1;
    std::string request_;
    std::string received_;
};

int top(std::map<std::string, std::string>& options) {
    const int port = std::stoi(options["--port"]);
    double speed = closedLoop(
        std::stod(options["--seconds"]),
        [&] {
            return std::make_unique<RepeatedRead>(
                port,
                "GET /v1/leaderboard?stat=Classic_month&start=0&max=30 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        },
        [](RepeatedRead& read) { return read.once(); });
    std::printf("top-30 read through the service, 16 connections: %.0f requests/s\n", speed);
    return 0;
}

int databaseTop(std::map<std::string, std::string>& options) {
    const std::string conninfo = options["--postgres"];
    const std::string period = rankd::periodOf(std::time(nullptr));
    std::string query = rankd::sql::kLeaderboard;
    int index = 0;
    for (std::size_t at = query.find('?'); at != std::string::npos; at = query.find('?', at))
        query.replace(at, 1, std::string(1, '$').append(std::to_string(++index)));
    struct Conn {
        PGconn* conn = nullptr;
        ~Conn() { PQfinish(conn); }
    };
    double speed = closedLoop(
        std::stod(options["--seconds"]),
        [&] {
            auto c = std::make_unique<Conn>();
            c->conn = PQconnectdb(conninfo.c_str());
            PQclear(PQprepare(c->conn, "top", query.c_str(), 0, nullptr));
            return c;
        },
        [&](Conn& c) {
            const char* values[] = {rankd::kDefaultGame, "Classic_month", period.c_str(), "30", "0"};
            PGresult* result = PQexecPrepared(c.conn, "top", 5, values, nullptr, nullptr, 0);
            bool ok = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 30;
            PQclear(result);
            return ok;
        });
    std::printf("the same top-30 query straight to PostgreSQL, 16 connections: %.0f queries/s\n", speed);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: golazor_rankd_place populate|places|top|database-top [options]\n");
        return 2;
    }
    std::map<std::string, std::string> options = parse(argc, argv);
    const std::string command = argv[1];
    if (command == "populate") return populate(options);
    if (command == "places") return places(options);
    if (command == "top") return top(options);
    if (command == "database-top") return databaseTop(options);
    return 2;
}
