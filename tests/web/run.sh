#!/usr/bin/env bash
# Runs the page's tests in Debian's Chromium: builds the web app if needed (tools/web/build.sh),
# installs playwright-core from the lock file (never a browser of its own), then every
# tests/web/*.test.mjs. The ranking test uses the desktop build's service (build/server/golazor_rankd).
set -euo pipefail
cd "$(dirname "$0")"
../../tools/web/build.sh
if [[ ! -d node_modules/playwright-core ]]; then
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund
fi
exec node --test "$@" ./*.test.mjs
