#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Unless GOLAZOR_RANKING_URL names
# another ranking service, the local one runs beside the game (its SQLite database in the game's
# data folder) and stops with it. With --web it builds the web app instead and serves its page on
# loopback (port GOLAZOR_WEB_PORT, 8000 unless set) beside the service, printing the address.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
web=0
if [[ "${1:-}" == "--web" ]]; then
  web=1
  shift
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target golazor golazor_rankd -j"$(nproc)"

serve_page() {
  echo "Open the address below on this machine (or forward its port to a phone); Ctrl-C stops it."
  node tools/web/serve.mjs --site build-web/site --port "${GOLAZOR_WEB_PORT:-8000}" "$@"
}
[[ $web -eq 1 ]] && tools/web/build.sh
if [[ -n "${GOLAZOR_RANKING_URL:-}" ]]; then
  [[ $web -eq 1 ]] && { serve_page --ranking "$GOLAZOR_RANKING_URL"; exit; }
  exec build/golazor "$@"
fi

# The same folder as the game's preferences: XDG_DATA_HOME when it is absolute, else ~/.local/share.
data="${XDG_DATA_HOME:-}"
[[ "$data" == /* ]] || data="$HOME/.local/share"
data="$data/golazor"
mkdir -p "$data"

# The service picks a free loopback port and says which on its first line.
log="$(mktemp -t golazor-rankd.XXXXXX)"
games=()
[[ -n "${GOLAZOR_RANKING_GAME:-}" ]] && games=(--games "$GOLAZOR_RANKING_GAME")
build/server/golazor_rankd --db "$data/ranking.sqlite3" --port 0 "${games[@]}" >"$log" 2>&1 &
rankd=$!
# The service's own end (killed by us) is no failure of the game's: the game's status stands.
trap 'kill "$rankd" 2>/dev/null; wait "$rankd" 2>/dev/null || true; rm -f "$log"' EXIT
port=""
for _ in $(seq 100); do
  port="$(sed -n 's/^rankd: listening on .*:\([0-9]*\)$/\1/p' "$log")"
  [[ -n "$port" ]] && break
  kill -0 "$rankd" 2>/dev/null || break
  sleep 0.05
done
# The web app: its page served on loopback by a small server that passes /api/ on to the local
# service, so the page and the service share one origin. GOLAZOR_WEB_PORT picks the page's port.
if [[ $web -eq 1 ]]; then
  if [[ -n "$port" ]]; then
    serve_page --ranking "http://127.0.0.1:$port"
  else
    echo "The local ranking service did not start; the page runs without it:" >&2
    cat "$log" >&2
    serve_page
  fi
  exit
fi
if [[ -z "$port" ]]; then
  echo "The local ranking service did not start; the game runs without it:" >&2
  cat "$log" >&2
  build/golazor "$@"
  exit
fi
GOLAZOR_RANKING_URL="http://127.0.0.1:$port" build/golazor "$@"
