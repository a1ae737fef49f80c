#include "server/rankd_store.h"

namespace rankd {
namespace {

// The tables as the first service made them, before it kept more than one game. Every statement
// is "IF NOT EXISTS", so on a database of that service they change nothing.
const std::vector<const char*> kFirstTables = {
    "CREATE TABLE IF NOT EXISTS players ("
    " row_id BIGINT PRIMARY KEY,"
    " player_id TEXT NOT NULL UNIQUE,"
    " id_hash TEXT NOT NULL UNIQUE,"
    " display_name TEXT,"
    " name_key TEXT UNIQUE,"
    " created_at BIGINT NOT NULL,"
    " play_mark BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS sessions ("
    " ticket_hash TEXT PRIMARY KEY,"
    " player_row BIGINT NOT NULL REFERENCES players(row_id),"
    " expires_at BIGINT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS sessions_by_player ON sessions(player_row, expires_at)",
    "CREATE TABLE IF NOT EXISTS scores ("
    " stat TEXT NOT NULL,"
    " period TEXT NOT NULL,"
    " player_row BIGINT NOT NULL REFERENCES players(row_id),"
    " value BIGINT NOT NULL,"
    " achieved_at BIGINT NOT NULL,"
    " PRIMARY KEY (stat, period, player_row))",
    "CREATE INDEX IF NOT EXISTS scores_top ON scores(stat, period, value DESC, achieved_at, player_row)",
};

}  // namespace

// Identifier hashes and ticket hashes are hexadecimal text, so both back ends store them alike.
// Accounts, names and scores belong to one game: an identifier has an account per game, names are
// unique within a game, and the top of a game's period is the first rows of scores_top (no scan,
// no sort). The rows of a database from before games join the service's default game (the `?`).
const Migrations kSqliteMigrations = {
    kFirstTables,
    {
        // SQLite cannot change a table's UNIQUE constraints in place: the players table is copied
        // into one of the new shape, which then takes the old one's name (and its references).
        "CREATE TABLE players_by_game ("
        " row_id BIGINT PRIMARY KEY,"
        " game TEXT NOT NULL,"
        " player_id TEXT NOT NULL UNIQUE,"
        " id_hash TEXT NOT NULL,"
        " display_name TEXT,"
        " name_key TEXT,"
        " created_at BIGINT NOT NULL,"
        " play_mark BIGINT NOT NULL,"
        " UNIQUE (game, id_hash),"
        " UNIQUE (game, name_key))",
        "INSERT INTO players_by_game(row_id, game, player_id, id_hash, display_name, name_key, created_at,"
        " play_mark) SELECT row_id, ?, player_id, id_hash, display_name, name_key, created_at, play_mark"
        " FROM players",
        "DROP TABLE players",
        "ALTER TABLE players_by_game RENAME TO players",
        "ALTER TABLE scores ADD COLUMN game TEXT NOT NULL DEFAULT ''",
        "UPDATE scores SET game = ?",
        "DROP INDEX scores_top",
        "CREATE INDEX scores_top ON scores(game, stat, period, value DESC, achieved_at, player_row)",
    },
};

const Migrations kPostgresMigrations = {
    kFirstTables,
    {
        "ALTER TABLE players ADD COLUMN game TEXT NOT NULL DEFAULT ''",
        "UPDATE players SET game = ?",
        "ALTER TABLE players ALTER COLUMN game DROP DEFAULT,"
        " DROP CONSTRAINT players_id_hash_key, DROP CONSTRAINT players_name_key_key,"
        " ADD CONSTRAINT players_game_id_hash_key UNIQUE (game, id_hash),"
        " ADD CONSTRAINT players_game_name_key_key UNIQUE (game, name_key)",
        "ALTER TABLE scores ADD COLUMN game TEXT NOT NULL DEFAULT ''",
        "UPDATE scores SET game = ?",
        "ALTER TABLE scores ALTER COLUMN game DROP DEFAULT",
        "DROP INDEX scores_top",
        "CREATE INDEX scores_top ON scores(game, stat, period, value DESC, achieved_at, player_row)",
    },
};

StoreError laterSchemaError(std::int64_t found, std::int64_t known) {
    return StoreError("the database has schema version " + std::to_string(found) +
                      ", made by a later service; this one knows versions up to " + std::to_string(known));
}

namespace sql {
const char* const kCreateVersion = "CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)";
const char* const kReadVersion = "SELECT version FROM schema_version";
const char* const kClearVersion = "DELETE FROM schema_version";
const char* const kWriteVersion = "INSERT INTO schema_version(version) VALUES (?)";

// The row id is drawn at random by the caller as part of the new player id, so neither back end
// needs its own sequence; a second login of the same identifier finds the first one's row.
// A new account's play mark is 0: its first score has nothing to count play time from (the
// account may be made only when the player opens the ranking, long after the run began).
const char* const kInsertPlayer =
    "INSERT INTO players(row_id, game, player_id, id_hash, created_at, play_mark) VALUES (?, ?, ?, ?, ?, 0)"
    " ON CONFLICT (game, id_hash) DO NOTHING";
const char* const kFindPlayer =
    "SELECT row_id, player_id, display_name, play_mark, game FROM players WHERE game = ? AND id_hash = ?";
const char* const kDeleteExpiredSessions = "DELETE FROM sessions WHERE player_row = ? AND expires_at <= ?";
const char* const kInsertSession =
    "INSERT INTO sessions(ticket_hash, player_row, expires_at) VALUES (?, ?, ?)";
const char* const kSessionPlayer =
    "SELECT p.row_id, p.player_id, p.display_name, p.play_mark, p.game, s.expires_at"
    " FROM sessions s JOIN players p ON p.row_id = s.player_row WHERE s.ticket_hash = ?";
const char* const kSetName = "UPDATE players SET display_name = ?, name_key = ? WHERE row_id = ?";
const char* const kTakePlayTime = "UPDATE players SET play_mark = ? WHERE row_id = ? AND play_mark <= ?";
const char* const kUpsertScore =
    "INSERT INTO scores(game, stat, period, player_row, value, achieved_at) VALUES (?, ?, ?, ?, ?, ?)"
    " ON CONFLICT (stat, period, player_row) DO UPDATE SET value = excluded.value, achieved_at = "
    "excluded.achieved_at"
    " WHERE excluded.value > scores.value";
const char* const kReadScore = "SELECT value FROM scores WHERE stat = ? AND period = ? AND player_row = ?";
const char* const kLeaderboard =
    "SELECT p.player_id, p.display_name, s.value FROM scores s JOIN players p ON p.row_id = s.player_row"
    " WHERE s.game = ? AND s.stat = ? AND s.period = ?"
    " ORDER BY s.value DESC, s.achieved_at, s.player_row LIMIT ? OFFSET ?";
}  // namespace sql

}  // namespace rankd
