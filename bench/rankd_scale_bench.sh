#!/usr/bin/env bash
# The ranking service at scale, beside bench/rankd_bench.sh: the size of the SQLite write-ahead log
# through and after a write storm, a player's own place among 1,000,000 players on one board (on
# SQLite and on PostgreSQL), and the top-30 read kept in memory against PostgreSQL's own speed
# for the same query. Not part of the test command.
#
#   bench/rankd_scale_bench.sh [build-folder]        (default: build-rankd-bench, a Release build of its own)
#   RANKD_BENCH_SECONDS (storm length), RANKD_SCALE_PLAYERS (1000000), RANKD_BENCH_BACKENDS
#   ("sqlite postgres") change it. RANKD_BENCH_SERVICE runs another service program.
#   The top-30 comparison runs RANKD_TOP_ROUNDS rounds (3), the service and PostgreSQL in turn, so
#   their figures sit side by side. RANKD_TOP_CORES (say 2,3) pins the service and PostgreSQL to
#   those cores, RANKD_CLIENT_CORES (say 4-9) the clients to others: each side then has the same
#   cores. RANKD_TOP_COMPARE names a second service program (an older build) that joins each round.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-rankd-bench}"
seconds="${RANKD_BENCH_SECONDS:-15}"
population="${RANKD_SCALE_PLAYERS:-1000000}"
backends="${RANKD_BENCH_BACKENDS:-sqlite postgres}"
rounds="${RANKD_TOP_ROUNDS:-3}"
server_cores="${RANKD_TOP_CORES:-}"
client_cores="${RANKD_CLIENT_CORES:-}"
compare="${RANKD_TOP_COMPARE:-}"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGOLAZOR_BENCH=ON >/dev/null
fi
cmake --build "$build" --target golazor_rankd golazor_rankd_load golazor_rankd_place >/dev/null
rankd="${RANKD_BENCH_SERVICE:-$build/server/golazor_rankd}"
load="$build/server/golazor_rankd_load"
place="$build/server/golazor_rankd_place"

work="$(mktemp -d /tmp/rankd-scale.XXXXXX)"
chmod 755 "$work"
pids=()
pgbin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
# The servers (the service, PostgreSQL) on their cores, the clients on theirs, when given. The
# service starts with the prefix itself, so the pid of its background job is the program's.
server_pin=()
if [ -n "$server_cores" ]; then server_pin=(taskset -c "$server_cores"); fi
on_server_cores() { "${server_pin[@]}" "$@"; }
on_client_cores() { if [ -n "$client_cores" ]; then taskset -c "$client_cores" "$@"; else "$@"; fi; }
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then on_server_cores su postgres -s /bin/sh -c "$1"; else on_server_cores sh -c "$1"; fi
}
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -d "$work/pg/data" ]; then as_owner "$pgbin/pg_ctl -D $work/pg/data -m fast -s stop" || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$work/key"

start_service() {  # store options...; sets port, adds the pid to pids (RANKD_PROGRAM: another program)
  local log="$work/rankd.$RANDOM.log"
  "${server_pin[@]}" "${RANKD_PROGRAM:-$rankd}" --port 0 --rate-limit 0 --threads 48 --db-connections 16 --secret-file "$work/key" "$@" >"$log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do
    if grep -q listening "$log"; then break; fi
    sleep 0.1
  done
  port=$(grep -o '[0-9]*$' "$log" | head -n 1)
}
size_of() { if [ -f "$1" ]; then stat -c %s "$1"; else echo 0; fi; }
mib() { awk -v b="$1" 'BEGIN { printf "%.1f MiB", b / 1048576 }'; }

places_and_top() {  # label
  echo "== $1, $population players on one board"
  "$place" places --port "$port" --players "$population" --rate 500 --seconds 10 || true
  "$place" top --port "$port" --seconds 5
}

requests_per_second() { grep -o '[0-9]* \(requests\|queries\)/s' | grep -o '^[0-9]*' || echo 0; }

# The top-30 through the service (kept in memory) and the same query straight to PostgreSQL, in
# turns, RANKD_TOP_ROUNDS times: a machine that gets busier weighs on both alike.
top_rounds() {  # conninfo
  local compare_port="" service db other
  if [ -n "$compare" ]; then
    local main_port=$port
    RANKD_PROGRAM="$compare" start_service --postgres "$1"
    compare_port=$port
    port=$main_port
  fi
  echo "== Top-30 from memory against PostgreSQL's own query, 16 connections each, 5 s a turn" \
    "${server_cores:+(servers on cores $server_cores, clients on ${client_cores:-any})}"
  "$place" top --port "$port" --seconds 2 >/dev/null  # warm: the first read fills the page
  for round in $(seq "$rounds"); do
    service=$(on_client_cores "$place" top --port "$port" --seconds 5 | requests_per_second)
    if [ -n "$compare_port" ]; then
      other=$(on_client_cores "$place" top --port "$compare_port" --seconds 5 | requests_per_second)
    fi
    db=$(on_client_cores "$place" database-top --postgres "$1" --seconds 5 | requests_per_second)
    awk -v r="$round" -v s="$service" -v o="${other:-}" -v d="$db" 'BEGIN {
      printf "  round %d: service %d/s", r, s
      if (o != "") printf ", compared program %d/s", o
      printf ", PostgreSQL %d/s: service %.2fx", d, (d > 0 ? s / d : 0)
      if (o != "") printf ", compared program %.2fx", (d > 0 ? o / d : 0)
      printf "\n" }'
  done
}

if [[ "$backends" == *sqlite* ]]; then
  echo "== SQLite write-ahead log through a storm of updates at 2,000 a second for $seconds s"
  "$load" seed --db "$work/storm.sqlite3" --players 100000 --tickets "$work/tickets" >/dev/null
  start_service --db "$work/storm.sqlite3"
  largest=0
  ( while sleep 0.25; do size_of "$work/storm.sqlite3-wal"; done ) >"$work/wal-sizes" &
  sampler=$!
  "$load" run --ports "$port" --kind stats --rate 2000 --seconds "$seconds" --tickets "$work/tickets" || true
  kill "$sampler"
  largest=$(sort -n "$work/wal-sizes" | tail -n 1)
  echo "  log at its largest: $(mib "${largest:-0}"); after the storm: $(mib "$(size_of "$work/storm.sqlite3-wal")");" \
    "database file: $(mib "$(size_of "$work/storm.sqlite3")")"
  kill "${pids[-1]}"

  "$place" populate --db "$work/place.sqlite3" --players "$population"
  start_service --db "$work/place.sqlite3"
  places_and_top "SQLite"
  kill "${pids[-1]}"
fi

if [[ "$backends" == *postgres* && -n "$pgbin" ]]; then
  mkdir -p "$work/pg"
  if [ "$(id -u)" -eq 0 ]; then chown postgres "$work/pg"; fi
  as_owner "$pgbin/initdb -D $work/pg/data -A trust -U rankd >/dev/null && \
    $pgbin/pg_ctl -D $work/pg/data -o \"-k $work/pg -c listen_addresses='' -p 5432 -c shared_buffers=128MB\" \
    -l $work/pg/log -w -s start"
  conninfo="host=$work/pg port=5432 user=rankd dbname=postgres"
  "$place" populate --postgres "$conninfo options='-c synchronous_commit=off'" --players "$population"
  psql "$conninfo" -qc CHECKPOINT
  start_service --postgres "$conninfo"
  echo "== PostgreSQL, $population players on one board"
  "$place" places --port "$port" --players "$population" --rate 500 --seconds 10 || true
  top_rounds "$conninfo"
  # The same comparison with each side's own fast client: wrk for the service (fewer connections
  # than its 48 request threads, each of which holds one), pgbench for the database (the
  # leaderboard's query, prepared, on as many connections).
  if command -v wrk >/dev/null; then
    on_client_cores wrk -t8 -c32 -d5s "http://127.0.0.1:$port/v1/leaderboard?stat=Classic_month&start=0&max=30" |
      grep "Requests/sec" | sed 's/^/  wrk, top-30 through the service: /'
  fi
  period=$(date -u +%Y-%m)
  cat >"$work/top.sql" <<SQL
SELECT p.player_id, p.display_name, s.value FROM scores s JOIN players p ON p.row_id = s.player_row
 WHERE s.game = 'golazor' AND s.stat = 'Classic_month' AND s.period = '$period'
 ORDER BY s.value DESC, s.achieved_at, s.player_row LIMIT 30 OFFSET 0;
SQL
  on_client_cores "$pgbin/pgbench" -n -M prepared -c 32 -j 8 -T 5 -f "$work/top.sql" "$conninfo" 2>/dev/null |
    grep -E "^tps" | sed 's/^/  pgbench, the same query straight to PostgreSQL: /'
fi
