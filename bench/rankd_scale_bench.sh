#!/usr/bin/env bash
# The ranking service at scale, beside bench/rankd_bench.sh: the size of the SQLite write-ahead log
# through and after a write storm, a player's own place among 1,000,000 players on one board (on
# SQLite and on PostgreSQL), and the top-30 read kept in memory against PostgreSQL's own speed
# for the same query. Not part of the test command.
#
#   bench/rankd_scale_bench.sh [build-folder]        (default: build-rankd-bench, a Release build of its own)
#   RANKD_BENCH_SECONDS (storm length), RANKD_SCALE_PLAYERS (1000000), RANKD_BENCH_BACKENDS
#   ("sqlite postgres") change it.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-rankd-bench}"
seconds="${RANKD_BENCH_SECONDS:-15}"
population="${RANKD_SCALE_PLAYERS:-1000000}"
backends="${RANKD_BENCH_BACKENDS:-sqlite postgres}"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGOLAZOR_BENCH=ON >/dev/null
fi
cmake --build "$build" --target golazor_rankd golazor_rankd_load golazor_rankd_place >/dev/null
rankd="$build/server/golazor_rankd"
load="$build/server/golazor_rankd_load"
place="$build/server/golazor_rankd_place"

work="$(mktemp -d /tmp/rankd-scale.XXXXXX)"
chmod 755 "$work"
pids=()
pgbin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
as_owner() { if [ "$(id -u)" -eq 0 ]; then su postgres -s /bin/sh -c "$1"; else sh -c "$1"; fi; }
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -d "$work/pg/data" ]; then as_owner "$pgbin/pg_ctl -D $work/pg/data -m fast -s stop" || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$work/key"

start_service() {  # store options...; sets port, adds the pid to pids
  local log="$work/rankd.$RANDOM.log"
  "$rankd" --port 0 --rate-limit 0 --threads 48 --db-connections 16 --secret-file "$work/key" "$@" >"$log" 2>&1 &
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
  places_and_top "PostgreSQL"
  "$place" database-top --postgres "$conninfo" --seconds 5
  # The same comparison with each side's own fast client: wrk for the service (fewer connections
  # than its 48 request threads, each of which holds one), pgbench for the database (the
  # leaderboard's query, prepared, on as many connections).
  if command -v wrk >/dev/null; then
    wrk -t8 -c32 -d5s "http://127.0.0.1:$port/v1/leaderboard?stat=Classic_month&start=0&max=30" |
      grep "Requests/sec" | sed 's/^/  wrk, top-30 through the service: /'
  fi
  period=$(date -u +%Y-%m)
  cat >"$work/top.sql" <<SQL
SELECT p.player_id, p.display_name, s.value FROM scores s JOIN players p ON p.row_id = s.player_row
 WHERE s.game = 'golazor' AND s.stat = 'Classic_month' AND s.period = '$period'
 ORDER BY s.value DESC, s.achieved_at, s.player_row LIMIT 30 OFFSET 0;
SQL
  "$pgbin/pgbench" -n -M prepared -c 32 -j 8 -T 5 -f "$work/top.sql" "$conninfo" 2>/dev/null |
    grep -E "^tps" | sed 's/^/  pgbench, the same query straight to PostgreSQL: /'
fi
