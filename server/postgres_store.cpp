// The ranking store on PostgreSQL through libpq: a pool of connections, each with every query
// prepared once. Any number of service processes may share one database.

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "server/leaderboard_cache.h"
#include "server/rankd_store.h"

namespace rankd {
namespace {

// PostgreSQL numbers its placeholders: the shared queries' `?` become $1, $2, ...
std::string numbered(const char* text) {
    // Replaces each `?` by position, even inside a quoted literal, so a query text may use `?`
    // only as a placeholder. "a = ? AND b = ?" becomes "a = $1 AND b = $2".
    std::string out;
    int index = 0;
    for (const char* c = text; *c; ++c) {
        if (*c == '?')
            out += "$" + std::to_string(++index);
        else
            out += *c;
    }
    return out;
}

// A query's index here is its statement name on the server, so whatever goes through run() or
// pipeline() has to be listed; other statements go through once() or exec().
const char* const kQueries[] = {sql::kInsertPlayer,  sql::kFindPlayer,    sql::kDeleteExpiredSessions,
                                sql::kInsertSession, sql::kSessionPlayer, sql::kSetName,
                                sql::kTakePlayTime,  sql::kUpsertScore,   sql::kReadScore,
                                sql::kLeaderboard,   sql::kPlayerPlace};

std::string statementName(const char* query) {
    for (std::size_t i = 0; i < std::size(kQueries); ++i) {
        // Compares addresses, not text: callers pass the same `sql::` constant that stands in the
        // table. sql::kDeleteExpiredSessions, at index 2, is "q2".
        if (kQueries[i] == query) return "q" + std::to_string(i);
    }
    throw StoreError("unknown query");
}

// Thrown by Connection::check apart from StoreError, so that a caller can give a duplicate its own
// meaning: a taken name in setDisplayName, a failed migration in migrate. A duplicate met inside
// pipeline() comes out as a plain StoreError.
struct UniqueViolation {};

class Result {
  public:
    explicit Result(PGresult* result) : result_(result) {}
    // The source is left null, which PQclear accepts, so the libpq result is freed exactly once.
    Result(Result&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
    ~Result() { PQclear(result_); }
    int rows() const { return PQntuples(result_); }
    // PQcmdTuples gives an empty string for commands that count no rows, and that reads as 0.
    int changed() const { return std::atoi(PQcmdTuples(result_)); }
    // A NULL column reads as 0 here, since libpq gives an empty string for it; text() tells the
    // two apart.
    std::int64_t integer(int row, int column) const {
        return std::strtoll(PQgetvalue(result_, row, column), nullptr, 10);
    }
    std::optional<std::string> text(int row, int column) const {
        if (PQgetisnull(result_, row, column)) return std::nullopt;
        return std::string(PQgetvalue(result_, row, column),
                           static_cast<std::size_t>(PQgetlength(result_, row, column)));
    }

  private:
    PGresult* result_;
};

class Connection {
  public:
    explicit Connection(const std::string& conninfo) : conn_(PQconnectdb(conninfo.c_str())) {
        if (PQstatus(conn_) != CONNECTION_OK) {
            // libpq returns a connection object even when connecting failed. Its message has to be
            // copied before PQfinish frees it, and PQfinish is called here because a constructor
            // that throws gets no destructor call.
            std::string message = PQerrorMessage(conn_);
            PQfinish(conn_);
            throw StoreError("PostgreSQL: " + message);
        }
    }
    ~Connection() { PQfinish(conn_); }

    void exec(const std::string& text) { Result ignored = check(PQexec(conn_, text.c_str())); }

    /// Runs a statement that is not kept prepared, with `?` placeholders.
    Result once(const char* text, const std::vector<std::string>& params) {
        // These pointers borrow from `params`, which outlives the call. Values travel as text and
        // the server infers their types.
        std::vector<const char*> values;
        for (const std::string& param : params) values.push_back(param.c_str());
        return check(PQexecParams(conn_, numbered(text).c_str(), static_cast<int>(values.size()), nullptr,
                                  values.data(), nullptr, nullptr, 0));
    }

    // Preparing checks the queries against the tables, so the schema has to exist before this runs
    // on a connection.
    void prepareAll() {
        for (const char* query : kQueries) {
            Result ignored =
                check(PQprepare(conn_, statementName(query).c_str(), numbered(query).c_str(), 0, nullptr));
        }
    }

    // Works only on a connection that has been through prepareAll(); the parameters follow the
    // order of the `?` in the query.
    Result run(const char* query, const std::vector<std::string>& params) {
        std::vector<const char*> values;
        for (const std::string& param : params) values.push_back(param.c_str());
        return check(PQexecPrepared(conn_, statementName(query).c_str(), static_cast<int>(values.size()),
                                    values.data(), nullptr, nullptr, 0));
    }

    /// One query of a pipeline: a prepared query with its parameters, or BEGIN when `query` is null.
    struct Step {
        const char* query;
        std::vector<std::string> params;
    };

    /// Sends `steps` at once and reads all their answers: one round trip instead of one each.
    std::vector<Result> pipeline(const std::vector<Step>& steps) {
        // In pipeline mode the server works through the queued steps in order and, once one fails,
        // skips the others up to the sync. Result i belongs to step i.
        if (PQenterPipelineMode(conn_) != 1) throw StoreError("PostgreSQL: cannot enter pipeline mode");
        for (const Step& step : steps) {
            std::vector<const char*> values;
            for (const std::string& param : step.params) values.push_back(param.c_str());
            int sent =
                step.query
                    ? PQsendQueryPrepared(conn_, statementName(step.query).c_str(),
                                          static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0)
                    : PQsendQueryParams(conn_, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0);
            if (sent != 1) throw StoreError(std::string("PostgreSQL: ") + PQerrorMessage(conn_));
        }
        // The sync flushes what is queued and marks where the server resumes after an error;
        // without it the answers could stay unsent and the reads below would wait.
        if (PQpipelineSync(conn_) != 1) throw StoreError(std::string("PostgreSQL: ") + PQerrorMessage(conn_));
        std::vector<Result> results;
        std::string error;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            PGresult* raw = PQgetResult(conn_);
            if (!raw) throw StoreError(std::string("PostgreSQL: ") + PQerrorMessage(conn_));
            ExecStatusType status = PQresultStatus(raw);
            // Only the first failure is kept: the steps after it report merely that the pipeline
            // was aborted.
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && error.empty()) {
                error = PQresultErrorMessage(raw);
            }
            // The result takes ownership before anything else can throw, so failed answers are
            // freed too.
            results.emplace_back(raw);
            PQclear(PQgetResult(conn_));  // the end of this query's answers
        }
        // libpq refuses to leave pipeline mode while answers are unread. Four steps take nine
        // PQgetResult calls: an answer and a closing null for each, then the sync.
        PQclear(PQgetResult(conn_));  // the pipeline's end
        PQexitPipelineMode(conn_);
        // Thrown only after every answer is read and the mode is left, so the caller can still
        // send ROLLBACK on this connection.
        if (!error.empty()) throw StoreError("PostgreSQL: " + error);
        return results;
    }

    // Asks libpq for its last known state without a round trip; a connection lost while idle shows
    // up once a statement on it has failed.
    bool broken() const { return PQstatus(conn_) != CONNECTION_OK; }

  private:
    // Takes ownership of `raw` at once, so it is freed on each way out. A null result has the
    // status of a fatal error and ends in the StoreError below.
    Result check(PGresult* raw) {
        Result result(raw);
        ExecStatusType status = PQresultStatus(raw);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
        const char* state = raw ? PQresultErrorField(raw, PG_DIAG_SQLSTATE) : nullptr;
        if (state && std::string(state) == "23505") throw UniqueViolation();
        throw StoreError(std::string("PostgreSQL: ") + PQerrorMessage(conn_));
    }
    PGconn* conn_;
};

// Up to `capacity` connections, each with every query prepared once migrated; a request waits
// for one only when all are busy.
class Pool {
  public:
    // Opens nothing yet: connections are made one by one as acquire() finds none idle.
    Pool(std::string conninfo, int capacity) : conninfo_(std::move(conninfo)), capacity_(capacity) {}

    std::unique_ptr<Connection> acquire() {
        std::unique_lock lock(mutex_);
        // Waits for an idle connection or for room to open one; release() and a failed opening
        // both wake a waiter.
        available_.wait(lock, [&] { return !idle_.empty() || open_ < capacity_; });
        if (!idle_.empty()) {
            auto conn = std::move(idle_.back());
            idle_.pop_back();
            return conn;
        }
        // The place is counted before the lock is dropped, so other threads cannot open too many
        // while this one connects. With capacity 2 and one open, this makes it 2 and the next
        // caller waits.
        ++open_;
        lock.unlock();
        try {
            auto conn = std::make_unique<Connection>(conninfo_);
            conn->exec("SET client_min_messages = warning");
            if (prepared_) conn->prepareAll();
            return conn;
        } catch (...) {
            // A failed opening gives its place back and wakes a waiter; otherwise the pool would
            // shrink with every failure until acquire() blocked for good.
            std::lock_guard relock(mutex_);
            --open_;
            available_.notify_one();
            throw;
        }
    }

    void release(std::unique_ptr<Connection> conn) {
        std::lock_guard lock(mutex_);
        // A broken connection is not kept, only its place is freed. Either way one waiter can go
        // on, with the idle connection or by opening a new one.
        if (conn->broken()) {
            --open_;
        } else {
            idle_.push_back(std::move(conn));
        }
        available_.notify_one();
    }

    /// Prepares the queries on every connection opened from now on (the schema is there).
    void prepareQueries() {
        // Connections already open are not touched, so migrate() prepares the one it holds by
        // itself.
        std::lock_guard lock(mutex_);
        prepared_ = true;
    }

  private:
    const std::string conninfo_;
    const int capacity_;
    // Counts idle, leased and still connecting ones together; it stays within `capacity_`.
    int open_ = 0;
    bool prepared_ = false;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

// One connection for one operation; a broken one is dropped and a fresh one made next time.
class Lease {
  public:
    // The destructor returns the connection even when an exception passes through. An open
    // transaction would go back with it, so whoever sends BEGIN must end with COMMIT or ROLLBACK.
    explicit Lease(Pool& pool) : pool_(pool), conn_(pool.acquire()) {}
    ~Lease() { pool_.release(std::move(conn_)); }
    Connection* operator->() { return conn_.get(); }
    Connection& operator*() { return *conn_; }

  private:
    Pool& pool_;
    std::unique_ptr<Connection> conn_;
};

// Empties a cache whenever any process of the service changes a board or a name on it: the
// database tells of each such commit on the channel "rankd_boards". While its connection is down
// the cache keeps nothing, since word of other writes could be missed.
class BoardWatcher {
  public:
    BoardWatcher(std::string conninfo, LeaderboardCache& cache)
        : conninfo_(std::move(conninfo)), cache_(cache), thread_([this] { run(); }) {}
    ~BoardWatcher() {
        {
            // The flag is set under the mutex so that the wait in run() cannot miss it. The join
            // then lasts until run() next looks at the flag: at once during the pause, within
            // about 100 ms in watch(), or after a connection attempt under way.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        stop_.notify_one();
        thread_.join();
    }

  private:
    void run() {
        cache_.enable(false);
        while (!stopping()) {
            PGconn* conn = PQconnectdb(conninfo_.c_str());
            if (PQstatus(conn) == CONNECTION_OK && listen(conn)) {
                // Switched on only after LISTEN has succeeded: later commits are then announced,
                // and enable() empties the cache of anything older.
                cache_.enable(true);
                watch(conn);
                cache_.enable(false);
            }
            PQfinish(conn);
            std::unique_lock lock(mutex_);
            // Pauses a second before connecting again, so an unreachable database is not hammered;
            // the destructor cuts the pause short.
            stop_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_; });
        }
    }

    static bool listen(PGconn* conn) {
        PGresult* result = PQexec(conn, "LISTEN rankd_boards");
        bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
        return ok;
    }

    // Until the connection fails or the store closes.
    void watch(PGconn* conn) {
        while (!stopping()) {
            // The 100 ms limit is there for stopping(), not for the data: it lets the loop see the
            // flag on a silent channel. A lost connection is noticed by PQconsumeInput, which does
            // not block.
            pollfd socket{PQsocket(conn), POLLIN, 0};
            if (poll(&socket, 1, 100) < 0 && errno != EINTR) return;
            if (PQconsumeInput(conn) != 1) return;
            // One read may bring several notifications, so all are taken before polling again.
            while (PGnotify* note = PQnotifies(conn)) {
                heard(note->extra);
                PQfreemem(note);
            }
        }
    }

    // One change, as the triggers write it (server/rankd_schema.cpp).
    void heard(const std::string& message) {
        std::vector<std::string> parts;
        std::size_t begin = 0;
        // Cuts at each newline and keeps empty fields. "score\ng\ns\np\n17\n250" gives six parts:
        // player row 17 now holds 250 on board (g, s, p).
        for (std::size_t end; (end = message.find('\n', begin)) != std::string::npos; begin = end + 1)
            parts.push_back(message.substr(begin, end - begin));
        parts.push_back(message.substr(begin));
        try {
            // The number of parts must match exactly. A field that itself contains a newline gives
            // too many parts and ends in clear(), as does a number std::stoll rejects.
            if (parts.size() == 6 && parts[0] == "score")
                return cache_.scoreChanged(parts[1], parts[2], parts[3], std::stoll(parts[4]),
                                           std::stoll(parts[5]));
            if (parts.size() == 2 && parts[0] == "name") return cache_.nameChanged(std::stoll(parts[1]));
        } catch (const std::exception&) {
            // not a message of ours: drop everything below
        }
        // Dropping too much costs only a new read, while ignoring an unknown message could leave
        // an outdated page in place.
        cache_.clear();
    }

    // Takes the mutex, so it must not be called with the mutex held; the wait in run() reads the
    // flag directly for that reason.
    bool stopping() {
        std::lock_guard lock(mutex_);
        return stopping_;
    }

    const std::string conninfo_;
    LeaderboardCache& cache_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    // Declared last because the thread starts inside the constructor and uses the members above at
    // once.
    std::thread thread_;
};

// Each operation leases a connection for its own duration, from `writes_` if it changes data and
// from `reads_` if not. Leaderboard pages go through `top_`, which this class tells of its own
// writes and the watcher of those the database announces.
class PostgresStore final : public Store {
  public:
    // `connections` applies to each pool, and the watcher has one more of its own: 4 means up to 9
    // to the database.
    PostgresStore(const std::string& conninfo, int connections, std::string default_game)
        : default_game_(std::move(default_game)),
          writes_(conninfo, connections),
          reads_(conninfo, connections),
          conninfo_(conninfo) {}

    void migrate() override {
        Lease lease(writes_);
        // Two processes starting at once must not both migrate: the second waits, then finds the
        // schema up to date.
        lease->exec("BEGIN");
        try {
            // Held until the transaction ends, so no unlock is needed. It comes before the version
            // is read, since a version read earlier could be outdated once the wait is over.
            lease->exec("SELECT pg_advisory_xact_lock(7316)");
            lease->exec(sql::kCreateVersion);
            Result read = lease->once(sql::kReadVersion, {});
            // No row means a new database: version 0, so all the steps run.
            std::int64_t version = read.rows() > 0 ? read.integer(0, 0) : 0;
            const auto latest = static_cast<std::int64_t>(kPostgresMigrations.size());
            if (version > latest) throw laterSchemaError(version, latest);
            // The version is the number of steps already applied: with 2 stored and 4 known, the
            // steps at index 2 and 3 run.
            for (auto step = version; step < latest; ++step) {
                for (const char* text : kPostgresMigrations[static_cast<std::size_t>(step)]) {
                    std::string_view view(text);
                    // Every `?` in a migration stands for the default game, and the server wants
                    // one value for each: a text with two gets the game twice.
                    auto count = static_cast<std::size_t>(std::count(view.begin(), view.end(), '?'));
                    lease->once(text, std::vector<std::string>(count, default_game_));
                }
            }
            if (version < kUnicodeNameKeysVersion) rekeyNames(*lease);
            if (version < latest) {
                // Written in the transaction that changes the schema, so a failure undoes both
                // together.
                lease->exec(sql::kClearVersion);
                lease->once(sql::kWriteVersion, {std::to_string(latest)});
            }
            lease->exec("COMMIT");
        } catch (const UniqueViolation&) {
            lease->exec("ROLLBACK");
            throw StoreError("PostgreSQL: the migration met a duplicate row");
        } catch (...) {
            // Without the rollback the pool would get back a connection whose failed transaction
            // rejects further statements. On a broken connection there is nothing to send, and the
            // server rolls back by itself.
            if (!lease->broken()) lease->exec("ROLLBACK");
            throw;
        }
        // This connection was opened before the pools were told to prepare, so it is done by hand.
        lease->prepareAll();  // goes back to the write pool
        writes_.prepareQueries();
        reads_.prepareQueries();
        // Started once the schema is there, since its triggers send the messages.
        if (!watcher_) watcher_ = std::make_unique<BoardWatcher>(conninfo_, top_);
    }

    std::optional<Player> login(const std::string& game, const std::string& id_hash,
                                const std::string& new_id, bool create, std::int64_t now,
                                bool& created) override {
        Lease lease(writes_);
        created = false;
        if (create) {
            // Fifteen hex digits are 60 bits, which always fit a positive 64-bit row number. An id
            // of thirteen zeros followed by "1f9" gives 0x1f, row 31.
            std::string row = std::to_string(std::stoll(new_id.substr(0, 15), nullptr, 16));
            std::string at = std::to_string(now);
            // An insert that changes no row leaves `created` false, and the lookup below returns
            // the player already there, if any.
            created = lease->run(sql::kInsertPlayer, {row, game, new_id, id_hash, at}).changed() > 0;
        }
        Result found = lease->run(sql::kFindPlayer, {game, id_hash});
        if (found.rows() == 0) return std::nullopt;
        // Columns 1 and 4 are dereferenced unchecked, so the query must never return NULL in them;
        // column 2 may be NULL.
        return Player{found.integer(0, 0), *found.text(0, 1), found.text(0, 2), found.integer(0, 3),
                      *found.text(0, 4)};
    }

    void addSession(const std::string& ticket_hash, std::int64_t player_row, std::int64_t expires_at,
                    std::int64_t now) override {
        Lease lease(writes_);
        lease->run(sql::kDeleteExpiredSessions, {std::to_string(player_row), std::to_string(now)});
        lease->run(sql::kInsertSession,
                   {ticket_hash, std::to_string(player_row), std::to_string(expires_at)});
    }

    std::optional<Player> sessionPlayer(const std::string& ticket_hash, std::int64_t now,
                                        bool& expired) override {
        Lease lease(reads_);
        Result found = lease->run(sql::kSessionPlayer, {ticket_hash});
        expired = false;
        if (found.rows() == 0) return std::nullopt;
        // A session ends at its expiry second: one that expires at 1000 is refused when `now` is
        // 1000. `expired` lets the caller tell this from an unknown ticket.
        if (found.integer(0, 5) <= now) {
            expired = true;
            return std::nullopt;
        }
        return Player{found.integer(0, 0), *found.text(0, 1), found.text(0, 2), found.integer(0, 3),
                      *found.text(0, 4)};
    }

    NameResult setDisplayName(std::int64_t player_row, const std::string& name,
                              const std::string& key) override {
        Lease lease(writes_);
        // The database's unique constraint decides, not a check beforehand, so two players asking
        // for one name at the same moment cannot both get it.
        try {
            lease->run(sql::kSetName, {name, key, std::to_string(player_row)});
        } catch (const UniqueViolation&) {
            return NameResult::Taken;
        }
        // Comes after the statement has committed: dropped earlier, a page could be read again
        // with the old name and kept.
        top_.nameChanged(player_row);
        return NameResult::Stored;
    }

    ScoreResult submitScore(const Player& player, const std::string& stat, const std::string& period,
                            std::int64_t value, std::int64_t play_seconds, std::int64_t now,
                            std::int64_t& best) override {
        Lease lease(writes_);
        std::string row = std::to_string(player.row);
        std::string at = std::to_string(now);
        // The whole update goes in one round trip, and its commit (or rollback) in a second.
        try {
            std::vector<Result> results = lease->pipeline(
                {{nullptr, {}},
                 {sql::kTakePlayTime, {at, row, std::to_string(now - play_seconds)}},
                 {sql::kUpsertScore, {player.game, stat, period, row, std::to_string(value), at}},
                 {sql::kReadScore, {stat, period, row}}});
            // All four steps have run by now, so the rollback also undoes the score.
            // `play_seconds` sets the bound passed to the step: at 1000 with 60 seconds it is 940.
            if (results[1].changed() == 0) {
                lease->exec("ROLLBACK");
                return ScoreResult::TooFast;
            }
            // Read back after the upsert in the same transaction, so `best` is what the board
            // holds, which need not be `value`.
            best = results[3].rows() > 0 ? results[3].integer(0, 0) : value;
            // The cache hears of the score only after this succeeds; a page read again before the
            // commit would still show the old one.
            lease->exec("COMMIT");
            // This process reads its own write at once; the others when the database tells them.
            top_.scoreChanged(player.game, stat, period, player.row, best);
        } catch (...) {
            if (!lease->broken()) lease->exec("ROLLBACK");
            throw;
        }
        return ScoreResult::Stored;
    }

    std::shared_ptr<const LeaderboardPage> keptLeaderboard(const std::string& game, const std::string& stat,
                                                           const std::string& period, std::int64_t start,
                                                           std::int64_t count) override {
        // Needs no connection, so it answers even when the pools are busy or the database is slow.
        return top_.kept(game, stat, period, start, count);
    }

    std::shared_ptr<const LeaderboardPage> leaderboard(const std::string& game, const std::string& stat,
                                                       const std::string& period, std::int64_t start,
                                                       std::int64_t count) override {
        // The lambda runs only when the page is not kept, and leases its connection just for that
        // query.
        return top_.page(game, stat, period, start, count, [&] {
            Lease lease(reads_);
            // `count` goes before `start` here, the reverse of the method's own order.
            Result found = lease->run(sql::kLeaderboard,
                                      {game, stat, period, std::to_string(count), std::to_string(start)});
            std::vector<LeaderboardEntry> entries;
            for (int i = 0; i < found.rows(); ++i)
                entries.push_back(
                    {*found.text(i, 0), found.text(i, 1), found.integer(i, 2), found.integer(i, 3)});
            return entries;
        });
    }

    std::optional<PlayerPlace> place(const std::string& game, const std::string& stat,
                                     const std::string& period, const std::string& player_id) override {
        Lease lease(reads_);
        // numbered() gives every `?` its own number, so the board is passed three times: ten
        // values with the player's id.
        Result found = lease->run(sql::kPlayerPlace,
                                  {player_id, game, stat, period, game, stat, period, game, stat, period});
        if (found.rows() == 0) return std::nullopt;
        return PlayerPlace{found.integer(0, 2), {player_id, found.text(0, 1), found.integer(0, 0)}};
    }

  private:
    // Makes every stored name's key again, within the migration's transaction.
    static void rekeyNames(Connection& conn) {
        Result read = conn.once(sql::kNamedPlayers, {});
        std::vector<NamedPlayer> named;
        for (int i = 0; i < read.rows(); ++i)
            named.push_back({read.integer(i, 0), *read.text(i, 1), *read.text(i, 2)});
        // All names are read and the old keys cleared before any new key is written, so a new key
        // cannot collide with an old one still held by another player.
        conn.once(sql::kClearNameKeys, {});
        for (const auto& [row, key] : nameKeys(named))
            conn.once(sql::kSetNameKey, {key, std::to_string(row)});
    }

    // Used only to fill the placeholders of migrations.
    const std::string default_game_;
    // Writes wait for their commit's WAL flush, which a busy disk can hold up for a long time;
    // reads never do, so they have connections of their own that a stalled flush cannot take.
    Pool writes_;
    Pool reads_;
    const std::string conninfo_;
    LeaderboardCache top_;
    std::unique_ptr<BoardWatcher> watcher_;  // last: it goes first, before the cache it empties
};

}  // namespace

std::unique_ptr<Store> openPostgresStore(const std::string& conninfo, int connections,
                                         const std::string& default_game) {
    // At least one connection per pool: with a capacity of 0, acquire() would wait forever.
    auto store = std::make_unique<PostgresStore>(conninfo, std::max(1, connections), default_game);
    // Has to succeed before the store is handed out, since the other methods rely on the prepared
    // queries.
    store->migrate();
    return store;
}

}  // namespace rankd
