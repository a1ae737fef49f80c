#include "server/rankd_store.h"

namespace rankd {

// Identifier hashes and ticket hashes are hexadecimal text, so both back ends store them alike.
const char* const kSchema[] = {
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
    // The top of a period is the first rows of this index: no scan, no sort.
    "CREATE INDEX IF NOT EXISTS scores_top ON scores(stat, period, value DESC, achieved_at, player_row)",
    nullptr,
};

namespace sql {
// The row id is drawn at random by the caller as part of the new player id, so neither back end
// needs its own sequence; a second login of the same identifier finds the first one's row.
const char* const kInsertPlayer =
    "INSERT INTO players(row_id, player_id, id_hash, created_at, play_mark) VALUES (?, ?, ?, ?, ?)"
    " ON CONFLICT (id_hash) DO NOTHING";
const char* const kFindPlayer =
    "SELECT row_id, player_id, display_name, play_mark FROM players WHERE id_hash = ?";
const char* const kDeleteExpiredSessions = "DELETE FROM sessions WHERE player_row = ? AND expires_at <= ?";
const char* const kInsertSession =
    "INSERT INTO sessions(ticket_hash, player_row, expires_at) VALUES (?, ?, ?)";
const char* const kSessionPlayer =
    "SELECT p.row_id, p.player_id, p.display_name, p.play_mark, s.expires_at"
    " FROM sessions s JOIN players p ON p.row_id = s.player_row WHERE s.ticket_hash = ?";
const char* const kSetName = "UPDATE players SET display_name = ?, name_key = ? WHERE row_id = ?";
const char* const kTakePlayTime = "UPDATE players SET play_mark = ? WHERE row_id = ? AND play_mark <= ?";
const char* const kUpsertScore =
    "INSERT INTO scores(stat, period, player_row, value, achieved_at) VALUES (?, ?, ?, ?, ?)"
    " ON CONFLICT (stat, period, player_row) DO UPDATE SET value = excluded.value, achieved_at = "
    "excluded.achieved_at"
    " WHERE excluded.value > scores.value";
const char* const kReadScore = "SELECT value FROM scores WHERE stat = ? AND period = ? AND player_row = ?";
const char* const kLeaderboard =
    "SELECT p.player_id, p.display_name, s.value FROM scores s JOIN players p ON p.row_id = s.player_row"
    " WHERE s.stat = ? AND s.period = ? ORDER BY s.value DESC, s.achieved_at, s.player_row LIMIT ? OFFSET ?";
}  // namespace sql

}  // namespace rankd
