#include <set>

#include "server/rankd_rules.h"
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

// The place of a score on its board is counted, not scanned for. A score's order key is its value
// and the time it was made in one number, smaller first as the board reads (higher value, then
// earlier): (1048576 - value) << 34 | achieved_at, below 2^55 for every value a statistic allows.
// rank_counts holds, for each board, how many scores share each prefix of the key at six widths
// (the key shifted right by 8, 16, ... 48 bits). The scores ahead of a key are then at most 255
// prefixes of each width (those beside its own within the next wider one), plus the scores of the
// same value in the same 256 seconds: a few thousand rows at most, however many players there are.
#define RANK_KEY(row) "(((1048576 - " row ".value) << 34) | " row ".achieved_at)"

}  // namespace

const char* const sql::kCountAllPlaces =
    "INSERT INTO rank_counts(game, stat, period, level_shift, prefix, entries)"
    " SELECT s.game, s.stat, s.period, l.level_shift, " RANK_KEY("s") " >> l.level_shift, count(*)"
    " FROM scores s CROSS JOIN rank_levels l"
    " GROUP BY s.game, s.stat, s.period, l.level_shift, " RANK_KEY("s") " >> l.level_shift";

namespace {

const std::vector<const char*> kRankTables = {
    "CREATE TABLE rank_levels (level_shift INTEGER PRIMARY KEY)",
    "INSERT INTO rank_levels(level_shift) VALUES (8), (16), (24), (32), (40), (48)",
    "CREATE TABLE rank_counts ("
    " game TEXT NOT NULL,"
    " stat TEXT NOT NULL,"
    " period TEXT NOT NULL,"
    " level_shift INTEGER NOT NULL,"
    " prefix BIGINT NOT NULL,"
    " entries BIGINT NOT NULL,"
    " PRIMARY KEY (game, stat, period, level_shift, prefix))",
    sql::kCountAllPlaces,
    // An account that never scored gets its play mark back to 0: its first score has nothing to
    // count play time from.
    "UPDATE players SET play_mark = 0 WHERE play_mark = created_at"
    " AND NOT EXISTS (SELECT 1 FROM scores WHERE scores.player_row = players.row_id)",
};

// What one score's change does to the counts: -1 for each prefix of the old key, +1 for each of
// the new one, leaving out the prefixes the two share. In prefix order, so two writers meet on the
// same rows in the same order and never wait for each other in a circle.
#define RANK_CHANGES(old_rows, new_rows) \
    "INSERT INTO rank_counts(game, stat, period, level_shift, prefix, entries)"                       \
    " SELECT * FROM ("                                                                                \
    " SELECT OLD.game, OLD.stat, OLD.period, level_shift, " RANK_KEY("OLD") " >> level_shift AS prefix," \
    " -1 AS entries FROM rank_levels WHERE " old_rows                                                 \
    " UNION ALL"                                                                                      \
    " SELECT NEW.game, NEW.stat, NEW.period, level_shift, " RANK_KEY("NEW") " >> level_shift, 1"       \
    " FROM rank_levels WHERE " new_rows ") AS changes WHERE true ORDER BY 4, 5"                       \
    " ON CONFLICT (game, stat, period, level_shift, prefix) DO UPDATE SET"                            \
    " entries = rank_counts.entries + excluded.entries"
#define RANK_MOVED "(" RANK_KEY("OLD") " >> level_shift) <> (" RANK_KEY("NEW") " >> level_shift)"

// A prefix no score has any more is dropped: without it the counts would keep one row for every
// prefix a board ever had, a few more with every improved score.
#define RANK_DROP_EMPTY(shift)                                                                  \
    "DELETE FROM rank_counts WHERE game = OLD.game AND stat = OLD.stat AND period = OLD.period" \
    " AND level_shift = " #shift " AND prefix = " RANK_KEY("OLD") " >> " #shift " AND entries = 0; "
#define RANK_DROP_EMPTIES \
    RANK_DROP_EMPTY(8)    \
    RANK_DROP_EMPTY(16) RANK_DROP_EMPTY(24) RANK_DROP_EMPTY(32) RANK_DROP_EMPTY(40) RANK_DROP_EMPTY(48)

const std::vector<const char*> kSqliteRankTriggers = {
    "CREATE TRIGGER scores_rank_insert AFTER INSERT ON scores BEGIN "
    "INSERT INTO rank_counts(game, stat, period, level_shift, prefix, entries)"
    " SELECT NEW.game, NEW.stat, NEW.period, level_shift, " RANK_KEY("NEW") " >> level_shift, 1"
    " FROM rank_levels WHERE true"
    " ON CONFLICT (game, stat, period, level_shift, prefix) DO UPDATE SET"
    " entries = rank_counts.entries + excluded.entries; END",
    "CREATE TRIGGER scores_rank_update AFTER UPDATE OF value, achieved_at ON scores BEGIN " RANK_CHANGES(
        RANK_MOVED, RANK_MOVED) "; " RANK_DROP_EMPTIES "END",
    "CREATE TRIGGER scores_rank_delete AFTER DELETE ON scores BEGIN "
    "UPDATE rank_counts SET entries = entries - 1 WHERE game = OLD.game AND stat = OLD.stat"
    " AND period = OLD.period AND level_shift = 8 AND prefix = " RANK_KEY("OLD") " >> 8; "
    "UPDATE rank_counts SET entries = entries - 1 WHERE game = OLD.game AND stat = OLD.stat"
    " AND period = OLD.period AND level_shift = 16 AND prefix = " RANK_KEY("OLD") " >> 16; "
    "UPDATE rank_counts SET entries = entries - 1 WHERE game = OLD.game AND stat = OLD.stat"
    " AND period = OLD.period AND level_shift = 24 AND prefix = " RANK_KEY("OLD") " >> 24; "
    "UPDATE rank_counts SET entries = entries - 1 WHERE game = OLD.game AND stat = OLD.stat"
    " AND period = OLD.period AND level_shift = 32 AND prefix = " RANK_KEY("OLD") " >> 32; "
    "UPDATE rank_counts SET entries = entries - 1 WHERE game = OLD.game AND stat = OLD.stat"
    " AND period = OLD.period AND level_shift = 40 AND prefix = " RANK_KEY("OLD") " >> 40; "
    "UPDATE rank_counts SET entries = entries - 1 WHERE game = OLD.game AND stat = OLD.stat"
    " AND period = OLD.period AND level_shift = 48 AND prefix = " RANK_KEY("OLD") " >> 48; " RANK_DROP_EMPTIES
    "END",
};

// PostgreSQL runs the same change from one trigger function, and tells every service process
// (LISTEN rankd_boards) which score or name changed, so none keeps an old top: "score", game,
// statistic, period, player row and value, or "name" and the player row, a line each; an empty
// message for any other change.
const std::vector<const char*> kPostgresRankTriggers = {
    "CREATE FUNCTION rank_count_scores() RETURNS trigger LANGUAGE plpgsql AS $body$"
    " DECLARE width integer; edge bigint; BEGIN "
    RANK_CHANGES("TG_OP <> 'INSERT' AND (TG_OP = 'DELETE' OR " RANK_MOVED ")",
                 "TG_OP <> 'DELETE' AND (TG_OP = 'INSERT' OR " RANK_MOVED ")") "; "
    "IF TG_OP <> 'INSERT' THEN FOR width IN SELECT level_shift FROM rank_levels LOOP "
    "DELETE FROM rank_counts WHERE game = OLD.game AND stat = OLD.stat AND period = OLD.period"
    " AND level_shift = width AND prefix = " RANK_KEY("OLD") " >> width AND entries = 0; "
    "END LOOP; END IF; "
    // Only a score that reaches the first 100 places (those kept in memory) is told: a commit that
    // notifies holds a lock of the whole database until its flush, so notifying every score
    // would put all writers in one line. A written score is never lower than the one it
    // replaces, so a score that ends below the 100th place was below it before too.
    "IF TG_OP = 'DELETE' THEN PERFORM pg_notify('rankd_boards', ''); RETURN NULL; END IF; "
    "SELECT value INTO edge FROM scores WHERE game = NEW.game AND stat = NEW.stat AND period = NEW.period"
    " ORDER BY value DESC, achieved_at, player_row OFFSET 99 LIMIT 1; "
    "IF edge IS NULL OR NEW.value >= edge THEN"
    " PERFORM pg_notify('rankd_boards', 'score' || chr(10) || NEW.game || chr(10) || NEW.stat || chr(10)"
    " || NEW.period || chr(10) || NEW.player_row || chr(10) || NEW.value); END IF;"
    " RETURN NULL; END $body$",
    "CREATE TRIGGER scores_rank AFTER INSERT OR DELETE OR UPDATE OF value, achieved_at ON scores"
    " FOR EACH ROW EXECUTE FUNCTION rank_count_scores()",
    "CREATE FUNCTION rank_notify_names() RETURNS trigger LANGUAGE plpgsql AS $body$ BEGIN "
    "PERFORM pg_notify('rankd_boards', 'name' || chr(10) || NEW.row_id); RETURN NULL; END $body$",
    "CREATE TRIGGER players_name_shown AFTER UPDATE OF display_name ON players"
    " FOR EACH ROW EXECUTE FUNCTION rank_notify_names()",
};

std::vector<const char*> joined(std::vector<const char*> first, const std::vector<const char*>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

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
    joined(kRankTables, kSqliteRankTriggers),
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
    joined(kRankTables, kPostgresRankTriggers),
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
    "SELECT p.player_id, p.display_name, s.value, s.player_row FROM scores s JOIN players p ON p.row_id = "
    "s.player_row"
    " WHERE s.game = ? AND s.stat = ? AND s.period = ?"
    " ORDER BY s.value DESC, s.achieved_at, s.player_row LIMIT ? OFFSET ?";
// The player's score on a board and the number of scores ahead of it (see rank_counts).
// Each width's prefixes are summed by a range of rank_counts' key, one width at a time: a join of
// all six at once is planned by PostgreSQL as a scan of the whole board.
const char* const kPlayerPlace =
    "WITH me AS (SELECT s.value, s.achieved_at, s.player_row, p.display_name, " RANK_KEY("s") " AS k"
    " FROM players p JOIN scores s ON s.player_row = p.row_id"
    " WHERE p.player_id = ? AND p.game = ? AND s.stat = ? AND s.period = ?)"
    " SELECT me.value, me.display_name,"
    " (SELECT SUM((SELECT COALESCE(SUM(c.entries), 0) FROM rank_counts c"
    " WHERE c.game = ? AND c.stat = ? AND c.period = ? AND c.level_shift = l.level_shift"
    " AND c.prefix >= ((me.k >> (l.level_shift + 8)) << 8) AND c.prefix < (me.k >> l.level_shift)))"
    " FROM rank_levels l)"
    " + (SELECT count(*) FROM scores t WHERE t.game = ? AND t.stat = ? AND t.period = ?"
    " AND t.value = me.value AND t.achieved_at >= ((me.achieved_at >> 8) << 8)"
    " AND (t.achieved_at < me.achieved_at OR (t.achieved_at = me.achieved_at AND t.player_row < me.player_row)))"
    " FROM me";
const char* const kNamedPlayers =
    "SELECT row_id, game, display_name FROM players WHERE display_name IS NOT NULL ORDER BY created_at, "
    "row_id";
const char* const kClearNameKeys = "UPDATE players SET name_key = NULL";
const char* const kSetNameKey = "UPDATE players SET name_key = ? WHERE row_id = ?";
}  // namespace sql

std::vector<std::pair<std::int64_t, std::string>> nameKeys(const std::vector<NamedPlayer>& players) {
    std::set<std::pair<std::string, std::string>> taken;
    std::vector<std::pair<std::int64_t, std::string>> keys;
    for (const NamedPlayer& player : players) {
        std::string key = displayNameKey(player.display_name);
        // Two names of earlier services may now be one: the older account keeps it, the other
        // keeps its name on the boards under a key no typed name can have (a line break).
        if (!taken.insert({player.game, key}).second) key.append(1, '\n').append(std::to_string(player.row));
        keys.emplace_back(player.row, std::move(key));
    }
    return keys;
}

}  // namespace rankd
