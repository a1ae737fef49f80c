#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: once in a normal build
# (warnings are errors), then the game's page in Chromium, then under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
jobs="$(nproc)"

# Some tests draw in a window of the test process itself; without a display the whole run gets an
# Xvfb of its own (the other picture tests then use it too instead of starting their own).
run_tests() {
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
    xvfb-run -a -s '-screen 0 1280x720x24' "$@"
  else
    "$@"
  fi
}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
run_tests ctest --test-dir build --output-on-failure -j"$jobs"

# The game as a web page in Debian's Chromium (its build, then its tests; tests/web/run.sh).
GOLAZOR_WEB_JOBS="$jobs" tests/web/run.sh

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGOLAZOR_SANITIZE=ON -DGOLAZOR_BENCH=OFF >/dev/null
cmake --build build-sanitize -j"$jobs"
run_tests env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j"$jobs"
