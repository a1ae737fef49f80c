#!/usr/bin/env bash
# Fails when the program named by $1 loads Bullet, SDL or an OpenGL library; then runs it with the
# remaining arguments.
set -euo pipefail
libs=$(ldd "$1")
if grep -Ei 'libBullet|libLinearMath|libSDL2|libGL|libEGL|libepoxy' <<<"$libs"; then
  echo "$1 links a library the engine core must not need" >&2
  exit 1
fi
"$@"
