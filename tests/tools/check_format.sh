#!/usr/bin/env bash
# Fails listing the C++ sources under the source root $1 that the root .clang-format would change.
# Exits 77 (skipped) when clang-format is not installed.
set -euo pipefail
root="$1"
if ! command -v clang-format >/dev/null; then
  echo "clang-format is not installed (tools/deps.sh installs it); the style check is skipped"
  exit 77
fi
cd "$root"
folders=()
for folder in app platform shell player classic course online ads tests bench; do
  if [ -d "$folder" ]; then folders+=("$folder"); fi
done
mapfile -d '' files < <(find "${folders[@]}" -type d -name 'build*' -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
# Each unformatted file is reported once per change, as "path:line:column: error: ..."; the
# paths are what matters here.
output=$(clang-format --style=file --dry-run -Werror "${files[@]}" 2>&1) && status=0 || status=$?
unformatted=$(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*clang-format-violations.*/\1/p' <<<"$output" | sort -u)
if [ -n "$unformatted" ]; then
  echo "These files are not formatted as .clang-format says; run clang-format -i on them:"
  echo "$unformatted"
  exit 1
fi
# Any other failure (a broken .clang-format, an unreadable file) shows as clang-format wrote it.
if [ "$status" -ne 0 ]; then
  echo "$output"
  exit 1
fi
echo "${#files[@]} files are formatted"
