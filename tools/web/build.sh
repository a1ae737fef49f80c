#!/usr/bin/env bash
# Builds the game's page into build-web/site/ (the libraries first, once: tools/web/build-libs.sh).
set -euo pipefail
cd "$(dirname "$0")/../.."
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
cache="$(tools/web/build-libs.sh | tail -n1)"
if [[ ! -f build-web/build.ninja ]]; then
  emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DGOLAZOR_WEB_CACHE="$cache" >/dev/null
fi
cmake --build build-web -j"${GOLAZOR_WEB_JOBS:-4}"
