#!/usr/bin/env bash
# Builds the libraries of the browser build with emscripten, from the sources Debian ships, each
# pinned by its Debian version, once: the result lives in a cache folder outside any build tree
# (GOLAZOR_WEB_CACHE, else ${XDG_CACHE_HOME:-~/.cache}/golazor-web), one folder per library and
# version (<lib>-<version>/{include,lib}). Debian's emscripten cannot download its own ports, so
# nothing else would give it SDL2, SDL2_ttf, FreeType, HarfBuzz, Bullet, SQLite or utf8proc.
#
# Prints the cache folder on its last line. Builds are reproducible: the objects name no build
# folder (-ffile-prefix-map) and the archives carry no dates (llvm-ar is deterministic), so two
# builds of one version give the same bytes (`tools/web/build-libs.sh --check` builds each library
# a second time in a scratch folder and compares the checksums of the static libraries).
set -euo pipefail

declare -A versions=(
  [libsdl2]="2.26.5+dfsg-1"
  [freetype]="2.12.1+dfsg-5+deb12u4"
  [harfbuzz]="6.0.0+dfsg-3"
  [libsdl2-ttf]="2.20.1+dfsg-2"
  [bullet]="3.24+dfsg-2"
  [sqlite3]="3.40.1-2+deb12u2"
  [utf8proc]="2.8.0-1"
)
order=(libsdl2 freetype harfbuzz libsdl2-ttf bullet sqlite3 utf8proc)

cache="${GOLAZOR_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/golazor-web}"
check=0
[[ "${1:-}" == "--check" ]] && check=1
jobs="${GOLAZOR_WEB_JOBS:-4}"
# emcc finds its JavaScript helpers (acorn, terser) among Debian's node modules.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
# The same optimisation for every library; paths inside the objects are made relative.
cflags="-O2"

note() { echo "build-libs: $*" >&2; }

# A deb-src line for every suite the deb lines name, so apt-get source finds the pinned sources.
ensure_sources() {
  if apt-get source --print-uris "libsdl2=${versions[libsdl2]}" >/dev/null 2>&1; then return; fi
  if [[ "$(id -u)" -ne 0 ]]; then
    note "apt-get source needs deb-src lines; run this once as root, or add them yourself"
    exit 1
  fi
  local src=/etc/apt/sources.list.d/golazor-deb-src
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -e "$f" && "$f" != "$src.sources" ]] || continue
    grep -q '^Types:.*deb-src' "$f" && continue
    sed -e 's/^Types: deb$/Types: deb-src/' "$f" >>"$src.sources"
    echo >>"$src.sources"
  done
  if [[ -f /etc/apt/sources.list ]]; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$src.list"
  fi
  apt-get update -qq
}

# Unpacks the pinned source of $1 into $2 (dpkg-source names the folder itself).
fetch_source() {
  local pkg="$1" into="$2"
  mkdir -p "$into"
  (cd "$into" && apt-get source -qq --only-source "$pkg=${versions[$pkg]}" >/dev/null 2>&1) || {
    note "apt-get source $pkg=${versions[$pkg]} failed"
    exit 1
  }
  find "$into" -mindepth 1 -maxdepth 1 -type d | head -n1
}

prefix_of() { echo "$cache/$1-${versions[$1]}"; }

# Each builder gets the unpacked source folder and an install prefix.
build_libsdl2() {
  local src="$1" out="$2"
  emcmake cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$cflags -ffile-prefix-map=$src=." -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF -DCMAKE_INSTALL_PREFIX="$out" >/dev/null
  cmake --build "$src/build" -j"$jobs" >/dev/null
  cmake --install "$src/build" >/dev/null
}

build_freetype() {
  local src="$1" out="$2"
  emcmake cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$cflags -ffile-prefix-map=$src=." -DBUILD_SHARED_LIBS=OFF \
    -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON -DCMAKE_INSTALL_PREFIX="$out" >/dev/null
  cmake --build "$src/build" -j"$jobs" >/dev/null
  cmake --install "$src/build" >/dev/null
}

# HarfBuzz compiles as one file; it shapes through FreeType's faces for SDL2_ttf.
build_harfbuzz() {
  local src="$1" out="$2"
  mkdir -p "$out/include/harfbuzz" "$out/lib"
  em++ $cflags -ffile-prefix-map="$src"=. -std=c++11 -fno-exceptions -fno-rtti -DHAVE_FREETYPE=1 -DHB_NO_MT \
    -I"$(prefix_of freetype)/include/freetype2" -c "$src/src/harfbuzz.cc" -o "$src/harfbuzz.o"
  emar rcs "$out/lib/libharfbuzz.a" "$src/harfbuzz.o"
  cp "$src"/src/hb.h "$src"/src/hb-*.h "$out/include/harfbuzz/"
}

build_libsdl2-ttf() {
  local src="$1" out="$2"
  mkdir -p "$out/include/SDL2" "$out/lib"
  emcc $cflags -ffile-prefix-map="$src"=. -DTTF_USE_HARFBUZZ=1 -I"$(prefix_of libsdl2)/include/SDL2" \
    -I"$(prefix_of freetype)/include/freetype2" -I"$(prefix_of harfbuzz)/include/harfbuzz" \
    -c "$src/SDL_ttf.c" -o "$src/SDL_ttf.o"
  emar rcs "$out/lib/libSDL2_ttf.a" "$src/SDL_ttf.o"
  cp "$src/SDL_ttf.h" "$out/include/SDL2/"
}

# Bullet's three libraries each have a file that includes all of their sources.
build_bullet() {
  local src="$1" out="$2"
  mkdir -p "$out/include/bullet" "$out/lib"
  local part
  for part in btLinearMathAll btBulletCollisionAll btBulletDynamicsAll; do
    em++ $cflags -ffile-prefix-map="$src"=. -I"$src/src" -c "$src/src/$part.cpp" -o "$src/$part.o"
  done
  emar rcs "$out/lib/libLinearMath.a" "$src/btLinearMathAll.o"
  emar rcs "$out/lib/libBulletCollision.a" "$src/btBulletCollisionAll.o"
  emar rcs "$out/lib/libBulletDynamics.a" "$src/btBulletDynamicsAll.o"
  (cd "$src/src" && find . -name '*.h' -exec cp --parents {} "$out/include/bullet/" \;)
}

# The source package has no amalgamation; its own make target writes it, natively.
build_sqlite3() {
  local src="$1" out="$2"
  mkdir -p "$out/include" "$out/lib" "$src/native"
  (cd "$src/native" && ../configure --disable-tcl >/dev/null && make -j"$jobs" sqlite3.c >/dev/null)
  emcc $cflags -ffile-prefix-map="$src"=. -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    -c "$src/native/sqlite3.c" -o "$src/sqlite3.o"
  emar rcs "$out/lib/libsqlite3.a" "$src/sqlite3.o"
  cp "$src/native/sqlite3.h" "$out/include/"
}

# One C file with its tables; the interface splits text into characters with it.
build_utf8proc() {
  local src="$1" out="$2"
  mkdir -p "$out/include" "$out/lib"
  emcc $cflags -ffile-prefix-map="$src"=. -c "$src/utf8proc.c" -o "$src/utf8proc.o"
  emar rcs "$out/lib/libutf8proc.a" "$src/utf8proc.o"
  cp "$src/utf8proc.h" "$out/include/"
}

# Builds $1 into $2, from a fresh unpack in a scratch folder.
build_one() {
  local pkg="$1" out="$2" work
  work="$(mktemp -d -t "golazor-web-$pkg.XXXXXX")"
  local src
  src="$(fetch_source "$pkg" "$work")"
  rm -rf "$out.partial"
  mkdir -p "$out.partial"
  "build_$pkg" "$src" "$out.partial"
  rm -rf "$out"
  mv "$out.partial" "$out"
  rm -rf "$work"
}

sums() { (cd "$1" && find lib -name '*.a' -print0 | sort -z | xargs -0 sha256sum); }

# The header-only libraries come from the machine's own Debian packages.
copy_headers() {
  local out="$cache/headers"
  [[ -d "$out" ]] && return
  mkdir -p "$out.partial"
  cp -r /usr/include/glm /usr/include/nlohmann /usr/include/stb "$out.partial/"
  mv "$out.partial" "$out"
}

main() {
  command -v emcc >/dev/null || { note "emcc is missing (tools/deps.sh installs emscripten)"; exit 1; }
  mkdir -p "$cache"
  ensure_sources
  local pkg
  for pkg in "${order[@]}"; do
    local out
    out="$(prefix_of "$pkg")"
    if [[ ! -d "$out" ]]; then
      note "building $pkg ${versions[$pkg]}"
      local started=$SECONDS
      build_one "$pkg" "$out"
      note "$pkg built in $((SECONDS - started)) s"
    fi
    if [[ $check -eq 1 ]]; then
      build_one "$pkg" "$cache/check-$pkg"
      if ! diff <(sums "$out") <(sums "$cache/check-$pkg") >&2; then
        note "$pkg: a second build differs"
        exit 1
      fi
      note "$pkg: a second build gives the same static libraries"
      rm -rf "$cache/check-$pkg"
    fi
  done
  copy_headers
  echo "$cache"
}

main
