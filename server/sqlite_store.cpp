// The ranking store on one SQLite file: write-ahead log, one connection behind a lock, prepared
// statements kept for the life of the store.

#include <sqlite3.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "server/leaderboard_cache.h"
#include "server/rankd_store.h"

namespace rankd {
namespace {

class Statement {
  public:
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    ~Statement() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Statement& bind(std::int64_t value) {
        check(sqlite3_bind_int64(stmt_, ++index_, value));
        return *this;
    }
    Statement& bind(const std::string& value) {
        check(sqlite3_bind_text(stmt_, ++index_, value.data(), static_cast<int>(value.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    /// True while a row is there to read.
    bool step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        if (rc == SQLITE_CONSTRAINT) throw ConstraintError();
        throw StoreError(std::string("SQLite: ") + sqlite3_errmsg(db_));
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    std::optional<std::string> text(int column) const {
        if (sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::nullopt;
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)),
                           static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
    }
    int changes() const { return sqlite3_changes(db_); }

    struct ConstraintError {};

  private:
    void check(int rc) {
        if (rc != SQLITE_OK) throw StoreError(std::string("SQLite bind: ") + sqlite3_errmsg(db_));
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_;
    int index_ = 0;
};

class SqliteStore final : public Store {
  public:
    SqliteStore(const std::string& path, std::string default_game) : default_game_(std::move(default_game)) {
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StoreError("cannot open " + path + ": " + message);
        }
        sqlite3_busy_timeout(db_, 5000);
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
        exec("PRAGMA foreign_keys=ON");
        // A thread of its own copies the log into the database file as it grows, on a connection
        // that has read the database (a checkpoint on one that never has does nothing), so the
        // copying and its flushes stay off the requests' path. The log can only start over from
        // its beginning when all of it has been copied at the moment a write begins, which a
        // steady stream of writes never leaves time for: that step is the writing connection's,
        // at the end of the commit that brings the log to about 4 MB, and by then there is little
        // left to copy. The file is cut back to 4 MB, so neither a burst of writes nor a full disk
        // leaves a large log behind.
        sqlite3_wal_hook(db_, &SqliteStore::afterCommit, this);
        exec("PRAGMA journal_size_limit=4194304");
        copier_ = std::thread([this, path] { copyLog(path); });
    }
    ~SqliteStore() override {
        {
            std::lock_guard lock(stop_mutex_);
            stopping_ = true;
        }
        stop_.notify_one();
        copier_.join();
        for (auto& [text, stmt] : statements_) sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }

    void migrate() override {
        std::lock_guard lock(mutex_);
        exec(sql::kCreateVersion);
        std::int64_t version = 0;
        {
            Statement read = prepare(sql::kReadVersion);
            if (read.step()) version = read.integer(0);
        }
        const auto latest = static_cast<std::int64_t>(kSqliteMigrations.size());
        if (version > latest) throw laterSchemaError(version, latest);
        if (version == latest) return;
        // The players table is copied and renamed on the way; references are checked once it
        // has its name back, before the commit.
        exec("PRAGMA foreign_keys=OFF");
        try {
            Transaction tx(*this);
            for (auto step = version; step < latest; ++step) {
                for (const char* text : kSqliteMigrations[static_cast<std::size_t>(step)]) runWithGame(text);
            }
            if (version < kUnicodeNameKeysVersion) rekeyNames();
            if (hasRows("PRAGMA foreign_key_check"))
                throw StoreError("SQLite: a score or session lost its player");
            exec(sql::kClearVersion);
            prepare(sql::kWriteVersion).bind(latest).step();
            tx.commit();
        } catch (...) {
            exec("PRAGMA foreign_keys=ON");
            throw;
        }
        exec("PRAGMA foreign_keys=ON");
    }

    std::optional<Player> login(const std::string& game, const std::string& id_hash,
                                const std::string& new_id, bool create, std::int64_t now,
                                bool& created) override {
        std::lock_guard lock(mutex_);
        created = false;
        if (create) {
            Transaction tx(*this);
            Statement insert = prepare(sql::kInsertPlayer);
            insert.bind(std::stoll(new_id.substr(0, 15), nullptr, 16))
                .bind(game)
                .bind(new_id)
                .bind(id_hash)
                .bind(now)
                .step();
            created = insert.changes() > 0;
            tx.commit();
        }
        Statement find = prepare(sql::kFindPlayer);
        find.bind(game).bind(id_hash);
        if (!find.step()) return std::nullopt;
        return Player{find.integer(0), *find.text(1), find.text(2), find.integer(3), *find.text(4)};
    }

    void addSession(const std::string& ticket_hash, std::int64_t player_row, std::int64_t expires_at,
                    std::int64_t now) override {
        std::lock_guard lock(mutex_);
        Transaction tx(*this);
        prepare(sql::kDeleteExpiredSessions).bind(player_row).bind(now).step();
        prepare(sql::kInsertSession).bind(ticket_hash).bind(player_row).bind(expires_at).step();
        tx.commit();
    }

    std::optional<Player> sessionPlayer(const std::string& ticket_hash, std::int64_t now,
                                        bool& expired) override {
        std::lock_guard lock(mutex_);
        Statement find = prepare(sql::kSessionPlayer);
        find.bind(ticket_hash);
        expired = false;
        if (!find.step()) return std::nullopt;
        if (find.integer(5) <= now) {
            expired = true;
            return std::nullopt;
        }
        return Player{find.integer(0), *find.text(1), find.text(2), find.integer(3), *find.text(4)};
    }

    NameResult setDisplayName(std::int64_t player_row, const std::string& name,
                              const std::string& key) override {
        std::lock_guard lock(mutex_);
        try {
            prepare(sql::kSetName).bind(name).bind(key).bind(player_row).step();
        } catch (const Statement::ConstraintError&) {
            return NameResult::Taken;
        }
        top_.nameChanged(player_row);
        return NameResult::Stored;
    }

    ScoreResult submitScore(const Player& player, const std::string& stat, const std::string& period,
                            std::int64_t value, std::int64_t play_seconds, std::int64_t now,
                            std::int64_t& best) override {
        std::lock_guard lock(mutex_);
        Transaction tx(*this);
        Statement take = prepare(sql::kTakePlayTime);
        take.bind(now).bind(player.row).bind(now - play_seconds).step();
        if (take.changes() == 0) return ScoreResult::TooFast;
        prepare(sql::kUpsertScore)
            .bind(player.game)
            .bind(stat)
            .bind(period)
            .bind(player.row)
            .bind(value)
            .bind(now)
            .step();
        {
            // Reset before the commit: a statement left on its row holds a read of the log open,
            // and a log that is being read cannot be checkpointed and start over.
            Statement read = prepare(sql::kReadScore);
            read.bind(stat).bind(period).bind(player.row);
            best = read.step() ? read.integer(0) : value;
        }
        tx.commit();
        top_.scoreChanged(player.game, stat, period, player.row, best);
        return ScoreResult::Stored;
    }

    std::shared_ptr<const LeaderboardPage> keptLeaderboard(const std::string& game, const std::string& stat,
                                                           const std::string& period, std::int64_t start,
                                                           std::int64_t count) override {
        return top_.kept(game, stat, period, start, count);
    }

    std::shared_ptr<const LeaderboardPage> leaderboard(const std::string& game, const std::string& stat,
                                                       const std::string& period, std::int64_t start,
                                                       std::int64_t count) override {
        return top_.page(game, stat, period, start, count, [&] {
            std::lock_guard lock(mutex_);
            Statement query = prepare(sql::kLeaderboard);
            query.bind(game).bind(stat).bind(period).bind(count).bind(start);
            std::vector<LeaderboardEntry> entries;
            while (query.step())
                entries.push_back({*query.text(0), query.text(1), query.integer(2), query.integer(3)});
            return entries;
        });
    }

    std::optional<PlayerPlace> place(const std::string& game, const std::string& stat,
                                     const std::string& period, const std::string& player_id) override {
        std::lock_guard lock(mutex_);
        Statement query = prepare(sql::kPlayerPlace);
        query.bind(player_id).bind(game).bind(stat).bind(period);
        for (int i = 0; i < 2; ++i) query.bind(game).bind(stat).bind(period);
        if (!query.step()) return std::nullopt;
        return PlayerPlace{query.integer(2), {player_id, query.text(1), query.integer(0)}};
    }

  private:
    // Makes every stored name's key again, within the migration's transaction.
    void rekeyNames() {
        std::vector<NamedPlayer> named;
        {
            Statement read = prepare(sql::kNamedPlayers);
            while (read.step()) named.push_back({read.integer(0), *read.text(1), *read.text(2)});
        }
        exec(sql::kClearNameKeys);
        for (const auto& [row, key] : nameKeys(named)) prepare(sql::kSetNameKey).bind(key).bind(row).step();
    }

    // Rolls back unless committed; the lock is already held.
    class Transaction {
      public:
        explicit Transaction(SqliteStore& store) : store_(store) { store_.exec("BEGIN IMMEDIATE"); }
        ~Transaction() {
            if (!done_) sqlite3_exec(store_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        void commit() {
            store_.exec("COMMIT");
            done_ = true;
        }

      private:
        SqliteStore& store_;
        bool done_ = false;
    };

    void exec(const char* text) {
        char* error = nullptr;
        if (sqlite3_exec(db_, text, nullptr, nullptr, &error) != SQLITE_OK) {
            std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            throw StoreError("SQLite: " + message);
        }
    }

    // A statement run once (the migrations), every `?` in it the default game.
    void runWithGame(const char* text) {
        Once once(*this, text);
        Statement statement(db_, once.stmt);
        for (int i = 0; i < sqlite3_bind_parameter_count(once.stmt); ++i) statement.bind(default_game_);
        try {
            while (statement.step()) {
            }
        } catch (const Statement::ConstraintError&) {
            throw StoreError(std::string("SQLite: ") + sqlite3_errmsg(db_));
        }
    }

    bool hasRows(const char* text) {
        Once once(*this, text);
        return sqlite3_step(once.stmt) == SQLITE_ROW;
    }

    // A statement prepared for one use, finalized when it goes.
    struct Once {
        Once(SqliteStore& store, const char* text) {
            if (sqlite3_prepare_v2(store.db_, text, -1, &stmt, nullptr) != SQLITE_OK) {
                throw StoreError(std::string("SQLite prepare: ") + sqlite3_errmsg(store.db_));
            }
        }
        ~Once() { sqlite3_finalize(stmt); }
        sqlite3_stmt* stmt = nullptr;
    };

    Statement prepare(const char* text) {
        auto found = statements_.find(text);
        if (found == statements_.end()) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v3(db_, text, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
                throw StoreError(std::string("SQLite prepare: ") + sqlite3_errmsg(db_));
            }
            found = statements_.emplace(text, stmt).first;
        }
        return Statement(db_, found->second);
    }

    // Copies what the log holds into the database file every 50 ms, beside the writer, never
    // blocking it (a passive checkpoint waits for nobody).
    void copyLog(const std::string& path) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) ==
            SQLITE_OK) {
            std::unique_lock lock(stop_mutex_);
            while (!stop_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stopping_; })) {
                std::lock_guard copying(checkpoint_mutex_);
                sqlite3_exec(db, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr);
                sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            }
        }
        sqlite3_close(db);
    }

    // After each commit of the writing connection, with the store's lock held: once the log holds
    // about 4 MB, the rest of it is copied here. While a pass of the copier is under way the
    // commit does not wait for it (only one checkpoint runs at a time): the first commit after
    // it copies what is left. No other reader is in the log then, so the next write starts it
    // over.
    static int afterCommit(void* self, sqlite3* db, const char*, int frames) {
        constexpr int kFramesBeforeRestart = 1000;
        std::unique_lock copying(static_cast<SqliteStore*>(self)->checkpoint_mutex_, std::try_to_lock);
        if (frames >= kFramesBeforeRestart && copying.owns_lock())
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return SQLITE_OK;
    }

    const std::string default_game_;
    sqlite3* db_ = nullptr;
    std::mutex mutex_;
    std::thread copier_;
    std::mutex checkpoint_mutex_;  // one checkpoint at a time: the copier's or the writer's
    std::mutex stop_mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    // This process is the only writer of its file, so its own writes are all that change a board.
    LeaderboardCache top_;
    std::map<const char*, sqlite3_stmt*> statements_;
};

}  // namespace

std::unique_ptr<Store> openSqliteStore(const std::string& path, const std::string& default_game) {
    auto store = std::make_unique<SqliteStore>(path, default_game);
    store->migrate();
    return store;
}

}  // namespace rankd
