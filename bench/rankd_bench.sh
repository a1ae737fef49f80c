#!/usr/bin/env bash
# The ranking service benchmark: 100,000 players with scores in the current month, on loopback.
# Figures: the top-30 leaderboard at 1,000 requests a second, statistics updates at 2,000 a
# second (latency percentiles from our own fixed-rate load program), the service's resident
# memory at that load, and wrk's top speed on the leaderboard; on SQLite, on PostgreSQL, and with
# two service processes sharing one PostgreSQL database (both loaded, wrk on each at once). Then
# hostile clients, each attack on a fresh SQLite service: endless chunked bodies, gzip bodies that
# inflate a thousandfold, 100 MB of header lines, a Content-Length past 2^64, an endless request
# line, all of these at once, and connections that drip a header line every 2 s; each with the
# attackers' answers, the service's peak resident memory and an honest client's top-30 latency
# meanwhile. Then the worst of them again with the service speaking HTTPS, and wrk's top speed over
# it. Not part of the test command.
#
#   bench/rankd_bench.sh [build-folder]        (default: build-rankd-bench, a Release build of the
#                                               service and its load program alone)
#   RANKD_BENCH_PLAYERS, RANKD_BENCH_SECONDS, RANKD_BENCH_BACKENDS ("sqlite postgres") change it.
#   RANKD_BENCH_ATTACKS ("chunked gzip headers length line mixed drip"; mixed: the five before at
#   once), RANKD_BENCH_ATTACK_CLIENTS (32),
#   RANKD_BENCH_DRIP_CLIENTS (40: more than the service's 32 request threads),
#   RANKD_BENCH_ATTACK_SECONDS (10) and RANKD_BENCH_ATTACK_BYTES (200000000 per chunked body or
#   request line) change the attacks. RANKD_BENCH_TLS_ATTACKS ("mixed drip") are the attacks
#   repeated over TLS (with a certificate made by the openssl program; left out without it).
#   RANKD_BENCH_SERVICE runs another service program (an older build, to compare).
#   RANKD_BENCH_PG_FOLDER puts the PostgreSQL cluster in another folder (/dev/shm: memory, no disk)
#   and RANKD_BENCH_PG_SETTINGS adds server settings ("-c synchronous_commit=off"): diagnostics of
#   where update latency comes from, not how the service runs.
# Pin it to the cores you measure on (taskset -c 5-8 bench/rankd_bench.sh): the service, the
# database and the load program inherit them.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-rankd-bench}"
players="${RANKD_BENCH_PLAYERS:-100000}"
seconds="${RANKD_BENCH_SECONDS:-15}"
backends="${RANKD_BENCH_BACKENDS:-sqlite postgres}"
attacks="${RANKD_BENCH_ATTACKS:-chunked gzip headers length line mixed drip}"
attack_clients="${RANKD_BENCH_ATTACK_CLIENTS:-32}"
drip_clients="${RANKD_BENCH_DRIP_CLIENTS:-40}"
attack_seconds="${RANKD_BENCH_ATTACK_SECONDS:-10}"
attack_bytes="${RANKD_BENCH_ATTACK_BYTES:-200000000}"
tls_attacks="${RANKD_BENCH_TLS_ATTACKS:-mixed drip}"

if ! command -v wrk >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends wrk >/dev/null
  else
    echo "wrk is missing (sudo apt-get install wrk); its figure is left out" >&2
  fi
fi
# Its own folder and build type: the game's build tree keeps its own settings and timestamps.
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGOLAZOR_BENCH=ON >/dev/null
fi
cmake --build "$build" --target golazor_rankd golazor_rankd_load >/dev/null
rankd="${RANKD_BENCH_SERVICE:-$build/server/golazor_rankd}"
load="$build/server/golazor_rankd_load"

work="$(mktemp -d /tmp/rankd-bench.XXXXXX)"
chmod 755 "$work"
pgfolder="$(mktemp -d "${RANKD_BENCH_PG_FOLDER:-$work}/rankd-bench-pg.XXXXXX")"
chmod 755 "$pgfolder"
pids=()
pgbin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
as_owner() { if [ "$(id -u)" -eq 0 ]; then su postgres -s /bin/sh -c "$1"; else sh -c "$1"; fi; }
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ -d "$pgfolder/data" ]; then as_owner "$pgbin/pg_ctl -D $pgfolder/data -m fast -s stop" || true; fi
  rm -rf "$work" "$pgfolder"
}
trap cleanup EXIT
head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n' >"$work/key"

# Starts a service with the given store options; its port goes to `port`, its pid joins `pids`.
start_service() {
  local log="$work/rankd.$RANDOM.log"
  "$rankd" --port 0 --rate-limit 0 --threads 48 --db-connections 16 --secret-file "$work/key" "$@" >"$log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do
    if grep -q listening "$log"; then break; fi
    sleep 0.1
  done
  port=$(grep -o '[0-9]*$' "$log" | head -n 1)
}

resident() {  # peak resident memory of a process, MiB
  awk '/VmHWM/ { printf "%.1f MiB", $2 / 1024 }' "/proc/$1/status"
}

first_ticket=0  # each measurement's updates come from players who have not sent one yet
measure() {  # label, comma-separated ports, pids...
  local label="$1" ports="$2"
  shift 2
  echo "== $label"
  "$load" run --ports "$ports" --kind leaderboard --rate 1000 --seconds "$seconds" || true
  if [ -n "${conninfo:-}" ]; then psql "$conninfo" -qAtc "SELECT pg_stat_reset_shared('wal')" >/dev/null; fi
  "$load" run --ports "$ports" --kind stats --rate 2000 --seconds "$seconds" --tickets "$work/tickets" \
    --first-ticket "$first_ticket" --slow-log "$work/slow.txt" || true
  # A stall shows as many slow requests due within the same second.
  awk '{ n[int($1)]++; if (int($1) > last) last = int($1) }
    END { for (s = 0; s <= last; s++) if (n[s] > 100) printf "  slow updates (over 10 ms) due in second %d: %d\n", s, n[s] }' \
    "$work/slow.txt"
  if [ -n "${conninfo:-}" ]; then
    # Every commit waits for its WAL flush: their count and total time tell a slow disk from a slow service.
    psql "$conninfo" -qAtc "SELECT '  WAL flushes during the updates: ' || wal_sync || ', taking ' ||
      round(wal_sync_time::numeric) || ' ms in all; WAL ' || pg_size_pretty(wal_bytes) FROM pg_stat_wal"
  fi
  first_ticket=$((first_ticket + 2000 * seconds))
  if command -v wrk >/dev/null; then
    # Every process at once, each with its own wrk: their rates add up.
    local wrk_ports=() wrk_pids=() wrk_port
    IFS=, read -ra wrk_ports <<<"$ports"
    for wrk_port in "${wrk_ports[@]}"; do
      wrk -t2 -c16 -d5s --latency "http://127.0.0.1:$wrk_port/v1/leaderboard?stat=Classic_month&start=0&max=30" \
        >"$work/wrk.$wrk_port" &
      wrk_pids+=($!)
    done
    wait "${wrk_pids[@]}"
    for wrk_port in "${wrk_ports[@]}"; do
      grep -E "Requests/sec|  50%|  90%|  99%" "$work/wrk.$wrk_port" | sed "s/^/  wrk top speed, process on port $wrk_port: /"
    done
    if [ "${#wrk_ports[@]}" -gt 1 ]; then
      cat "${wrk_ports[@]/#/$work/wrk.}" | awk '/Requests\/sec/ { sum += $2 } END { printf "  wrk top speed, all processes: %.0f requests/s\n", sum }'
    fi
  fi
  for pid in "$@"; do echo "  resident memory of process $pid at peak: $(resident "$pid")"; done
}

sqlite_figures() {
  if [[ "$backends" != *sqlite* ]]; then return; fi
  echo "Seeding $players players on SQLite..."
  "$load" seed --db "$work/rank.sqlite3" --players "$players" --tickets "$work/tickets"
  start_service --db "$work/rank.sqlite3"
  measure "SQLite, one process" "$port" "${pids[-1]}"
  kill "${pids[-1]}"
}

# Each attack meets a fresh service on the seeded SQLite database (or an empty one), so each
# peak is its own.
attack_db() { if [ -f "$work/rank.sqlite3" ]; then echo "$work/rank.sqlite3"; else echo "$work/attack.sqlite3"; fi; }
attack_round() {  # kind, extra attack options, service options...
  local kind="$1" extra="$2" clients="$attack_clients"
  shift 2
  if [ "$kind" = drip ]; then clients="$drip_clients"; fi
  # As deployed: the default number of request threads.
  start_service --db "$(attack_db)" --threads 32 "$@"
  "$load" attack --port "$port" --kind "$kind" --clients "$clients" --seconds "$attack_seconds" \
    --bytes "$attack_bytes" $extra | sed 's/^/  /' || true
  if kill -0 "${pids[-1]}" 2>/dev/null; then
    echo "    service peak resident memory: $(resident "${pids[-1]}")"
    kill "${pids[-1]}"
  else
    echo "    the service did not survive the attack"
  fi
}

attack_figures() {
  if [ -z "$attacks" ]; then return; fi
  echo "== Hostile clients, $attack_seconds s each (peak memory of the service during the attack)"
  local kind
  for kind in $attacks; do attack_round "$kind" ""; done
}

# The same front reads HTTPS: the handshake and the requests within the same limits.
tls_figures() {
  if [ -z "$tls_attacks" ]; then return; fi
  if ! command -v openssl >/dev/null; then
    echo "openssl is missing (for the test certificate); the attacks over TLS are left out"
    return
  fi
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj /CN=localhost -days 1 \
    -keyout "$work/tls.key" -out "$work/tls.crt" 2>/dev/null
  local tls=(--tls-cert "$work/tls.crt" --tls-key "$work/tls.key") kind
  echo "== Over TLS: hostile clients, $attack_seconds s each"
  for kind in $tls_attacks; do attack_round "$kind" "--tls 1" "${tls[@]}"; done
  if command -v wrk >/dev/null; then
    start_service --db "$(attack_db)" "${tls[@]}"
    wrk -t2 -c16 -d5s --latency "https://127.0.0.1:$port/v1/leaderboard?stat=Classic_month&start=0&max=30" |
      grep -E "Requests/sec|  50%|  99%" | sed 's/^/  wrk top speed over TLS: /'
    echo "  resident memory at peak: $(resident "${pids[-1]}")"
    kill "${pids[-1]}"
  fi
}

postgres_figures() {
  if [[ "$backends" != *postgres* ]]; then return; fi
  if [ -z "$pgbin" ]; then
    echo "PostgreSQL is not installed (tools/deps.sh installs it); its figures are left out"
    return
  fi
  if [ "$(id -u)" -eq 0 ]; then chown postgres "$pgfolder"; fi
  as_owner "$pgbin/initdb -D $pgfolder/data -A trust -U rankd >/dev/null && \
    $pgbin/pg_ctl -D $pgfolder/data -o \"-k $pgfolder -c listen_addresses='' -p 5432 -c shared_buffers=128MB \
    -c track_wal_io_timing=on ${RANKD_BENCH_PG_SETTINGS:-}\" -l $pgfolder/log -w -s start"
  conninfo="host=$pgfolder port=5432 user=rankd dbname=postgres"
  echo "PostgreSQL cluster in $pgfolder${RANKD_BENCH_PG_SETTINGS:+ with $RANKD_BENCH_PG_SETTINGS}"
  echo "Seeding $players players on PostgreSQL..."
  # Filling the table needs no durability of each row; the service's own commits keep theirs.
  "$load" seed --postgres "$conninfo options='-c synchronous_commit=off'" --players "$players" --tickets "$work/tickets"
  # As a live database would be: vacuumed and analysed, the filling's writes on disk.
  psql "$conninfo" -qc "VACUUM ANALYZE" -c CHECKPOINT
  first_ticket=0
  start_service --postgres "$conninfo"
  local first=$port
  measure "PostgreSQL, one process" "$port" "${pids[-1]}"
  start_service --postgres "$conninfo"
  measure "PostgreSQL, two processes" "$first,$port" "${pids[-2]}" "${pids[-1]}"
}

sqlite_figures
attack_figures
tls_figures
postgres_figures

# ---- At scale: the SQLite log through a storm, a player's own place among a million, the top kept
# in memory against PostgreSQL's own speed. Its own script, run after the figures above.
bench/rankd_scale_bench.sh "$build"
