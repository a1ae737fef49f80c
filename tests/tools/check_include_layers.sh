#!/usr/bin/env bash
# Fails listing every include under $1/platform that goes against the layer order of the platform
# folders (the README's layout table gives the same order):
#   - a folder includes only itself and the folders before it in `layers`;
#   - a backend file (named sdl_*, web_*, gl_* or headless_*: the desktop, browser, OpenGL and
#     headless backends) stands above every folder and may include any of them, but no other file
#     includes a backend;
#   - nothing in platform/ includes the game's folders;
#   - a folder missing from `layers` is an error, so a new one gets its place.
set -euo pipefail
root="$1"
# From the bottom up.
layers=(core input prefs data loop services audio physics device ui render frame)

rank() {
  local i
  for i in "${!layers[@]}"; do
    if [ "${layers[$i]}" = "$1" ]; then
      echo "$i"
      return
    fi
  done
  echo -1
}

isBackend() {
  [[ "$(basename "$1")" =~ ^(sdl|web|gl|headless)_ ]]
}

failures=()
cd "$root"
while IFS= read -r -d '' file; do
  folder=$(cut -d/ -f2 <<<"$file")
  own=$(rank "$folder")
  if [ "$own" -lt 0 ]; then
    failures+=("$file: platform/$folder has no place in the layer order")
    continue
  fi
  while IFS= read -r included; do
    case "$included" in
      platform/*/*) ;;
      platform/*) continue ;;
      */*)
        failures+=("$file includes \"$included\": the platform knows nothing of the game")
        continue
        ;;
      *) continue ;;
    esac
    target=$(cut -d/ -f2 <<<"$included")
    if isBackend "$file"; then continue; fi
    if isBackend "$included"; then
      failures+=("$file includes the backend \"$included\"")
    elif [ "$(rank "$target")" -gt "$own" ]; then
      failures+=("$file includes \"$included\": $folder lies below $target")
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find platform -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if [ "${#failures[@]}" -gt 0 ]; then
  printf '%s\n' "${failures[@]}"
  exit 1
fi
echo "every include in platform/ follows the layer order: ${layers[*]}"
