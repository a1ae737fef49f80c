#pragma once
// Where the ranking service keeps players, sessions and scores. One interface, two back ends
// (SQLite for one machine, PostgreSQL for many service processes), the same schema and the same
// queries. The service keeps nothing else: every process behind a load balancer sees one state.
// Players, their names and their scores belong to one game; one service may keep several.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace rankd {

/// The store could not answer (connection lost, disk full); the request fails, nothing is half done.
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// The refusal to open a database that a later service has brought beyond the schema this one knows.
StoreError laterSchemaError(std::int64_t found, std::int64_t known);

struct Player {
    std::int64_t row = 0;  ///< internal key, never shown
    std::string id;        ///< the service id the game shows and stores
    std::optional<std::string> display_name;
    std::int64_t play_mark =
        0;             ///< Unix seconds of the last score, since which play time counts; 0 before one
    std::string game;  ///< the game whose account this is
};

struct LeaderboardEntry {
    std::string player_id;
    std::optional<std::string> display_name;
    std::int64_t value = 0;
    std::int64_t row = 0;  ///< the player's internal key, never shown
};

/// Entries of one page of a board, and the answer the service made of them once, for every read
/// of the same page while it stays as it is.
struct LeaderboardPage {
    explicit LeaderboardPage(std::vector<LeaderboardEntry> read) : entries(std::move(read)) {}
    std::vector<LeaderboardEntry> entries;
    mutable std::once_flag answered;
    mutable std::string answer;
};

/// A player's place on a board: how many entries come before theirs, and their entry.
struct PlayerPlace {
    std::int64_t position = 0;
    LeaderboardEntry entry;
};

enum class ScoreResult { Stored, TooFast };
enum class NameResult { Stored, Taken };

class Store {
  public:
    virtual ~Store() = default;
    /// Creates the tables when missing and brings a database of an earlier service up to date;
    /// its players and scores join the store's default game. Refuses a database of a later service.
    virtual void migrate() = 0;
    /// The player of an identifier hash in `game`; with `create`, a new one (id `new_id`) when there
    /// is none. Concurrent first logins of one identifier, from any process, make one player.
    virtual std::optional<Player> login(const std::string& game, const std::string& id_hash,
                                        const std::string& new_id, bool create, std::int64_t now,
                                        bool& created) = 0;
    /// Keeps a session ticket hash for `player_row` until `expires_at`; drops the player's expired ones.
    virtual void addSession(const std::string& ticket_hash, std::int64_t player_row, std::int64_t expires_at,
                            std::int64_t now) = 0;
    /// The player of a ticket hash; `expired` tells a known but expired ticket from an unknown one.
    virtual std::optional<Player> sessionPlayer(const std::string& ticket_hash, std::int64_t now,
                                                bool& expired) = 0;
    /// Stores a display name and its case-folded key unless another player of the game holds the key.
    virtual NameResult setDisplayName(std::int64_t player_row, const std::string& name,
                                      const std::string& key) = 0;
    /// Keeps the better of `value` and the stored value for (stat, period), provided the player's
    /// play mark is at least `play_seconds` old; then moves the mark to `now`. `best` is the value kept.
    virtual ScoreResult submitScore(const Player& player, const std::string& stat, const std::string& period,
                                    std::int64_t value, std::int64_t play_seconds, std::int64_t now,
                                    std::int64_t& best) = 0;
    /// Entries of (game, stat, period) from `start`, highest first, earlier achievers first among
    /// equals. The first pages come from memory until a change may touch them.
    virtual std::shared_ptr<const LeaderboardPage> leaderboard(const std::string& game,
                                                               const std::string& stat,
                                                               const std::string& period, std::int64_t start,
                                                               std::int64_t count) = 0;
    /// The same page when it is in memory now, else null: nothing is read.
    virtual std::shared_ptr<const LeaderboardPage> keptLeaderboard(const std::string& game,
                                                                   const std::string& stat,
                                                                   const std::string& period,
                                                                   std::int64_t start,
                                                                   std::int64_t count) = 0;
    /// The place of player `player_id` on (game, stat, period) in the leaderboard's order, or none
    /// when the player has no score there. Its cost does not grow with the number of players.
    virtual std::optional<PlayerPlace> place(const std::string& game, const std::string& stat,
                                             const std::string& period, const std::string& player_id) = 0;
};

/// Opens the SQLite store in `path` (WAL, created when missing) and migrates it; rows from before
/// games were kept join `default_game`.
std::unique_ptr<Store> openSqliteStore(const std::string& path, const std::string& default_game);
/// Opens the PostgreSQL store at `conninfo` with up to `connections` connections and migrates it.
std::unique_ptr<Store> openPostgresStore(const std::string& conninfo, int connections,
                                         const std::string& default_game);

/// The schema by versions: a database of version n reaches n + 1 by the statements of entry n, run
/// in one transaction. A `?` in them is the default game. The tables and queries are the same on
/// both back ends; only the way there differs where SQLite cannot alter a constraint.
using Migrations = std::vector<std::vector<const char*>>;
extern const Migrations kSqliteMigrations;
extern const Migrations kPostgresMigrations;

/// An account with a display name, as the name keys are made again (schema version 3 on).
struct NamedPlayer {
    std::int64_t row = 0;
    std::string game;
    std::string display_name;
};
/// The schema version from which name keys are NFC and fully case folded; a database reaching it
/// has every stored name's key made again by `nameKeys`.
inline constexpr std::int64_t kUnicodeNameKeysVersion = 3;
/// The unique key of each name (oldest accounts first), as the rules make it today; a name that
/// now collides with an older account's gets a key of its own, so every stored name still loads.
std::vector<std::pair<std::int64_t, std::string>> nameKeys(const std::vector<NamedPlayer>& players);

/// Queries with `?` placeholders; the PostgreSQL back end numbers them.
namespace sql {
extern const char* const kCreateVersion;
extern const char* const kReadVersion;
extern const char* const kClearVersion;
extern const char* const kWriteVersion;
extern const char* const kInsertPlayer;
extern const char* const kFindPlayer;
extern const char* const kDeleteExpiredSessions;
extern const char* const kInsertSession;
extern const char* const kSessionPlayer;
extern const char* const kSetName;
extern const char* const kTakePlayTime;
extern const char* const kUpsertScore;
extern const char* const kReadScore;
extern const char* const kLeaderboard;
extern const char* const kPlayerPlace;
/// Counts every score's place from nothing (an empty rank_counts), as after a bulk load.
extern const char* const kCountAllPlaces;
extern const char* const kNamedPlayers;
extern const char* const kClearNameKeys;
extern const char* const kSetNameKey;
}  // namespace sql

}  // namespace rankd
