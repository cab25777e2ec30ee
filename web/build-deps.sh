#!/usr/bin/env bash
# The libraries the web build links, each built for wasm from its Debian source package into
# BUILD/deps (cached: a library whose stamp exists is not built again). Nothing comes from
# anywhere but Debian's archive: emscripten's own ports would download and fail offline.
# Usage: web/build-deps.sh BUILD_DIR   (needs emscripten, dpkg-dev; prints the prefix)
set -euo pipefail
build="$(realpath -m "$1")"
jobs=4  # the machine is shared: library builds stay at -j4 like every build here
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
. "$here/emsdk-env.sh" "$build"

log() { printf '\033[1m[web deps]\033[0m %s\n' "$*" >&2; }
prefix="$build/deps/prefix"
srcs="$build/deps/src"
work="$build/deps/build"
mkdir -p "$prefix/include" "$prefix/lib" "$srcs" "$work"

# A private apt configuration with a deb-src entry for the system's own Debian mirror, so
# `apt-get source` works without touching the system's sources.
apt_dir="$build/deps/apt"
apt_opts=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/parts"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
apt_ready=""
ensure_apt_sources() {
  [ -n "$apt_ready" ] && return 0
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/parts" "$apt_dir/cache/archives/partial"
  local uri
  uri="$(grep -hE '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{print $2}' |
         grep -E '/debian/?$' | head -n1 || true)"
  if [ -z "$uri" ]; then
    uri="$(grep -hE '^deb ' /etc/apt/sources.list 2>/dev/null | awk '{print $2}' | head -n1 || true)"
  fi
  [ -n "$uri" ] || { log "no Debian mirror found in the system's apt sources"; exit 1; }
  local suite
  suite="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
  printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$uri" "$suite" >"$apt_dir/parts/src.sources"
  apt-get "${apt_opts[@]}" update -qq >/dev/null
  apt_ready=1
}

# fetch_source PACKAGE [DEV_PACKAGE]: unpacks the Debian source package once; prints its folder.
# With the desktop's -dev package installed, the same version as the desktop build's library
# (the archive's index can list an older one too).
fetch_source() {
  local pkg="$1" dev="${2:-}" dir want
  want="$pkg"
  if [ -n "$dev" ]; then
    local v
    v="$(dpkg-query -W -f='${source:Version}' "$dev" 2>/dev/null || true)"
    [ -n "$v" ] && want="$pkg=$v"
  fi
  dir="$(find "$srcs" -maxdepth 1 -mindepth 1 -type d -name "$pkg-*" | head -n1)"
  if [ -z "$dir" ]; then
    ensure_apt_sources
    log "apt-get source $pkg"
    (cd "$srcs" && apt-get "${apt_opts[@]}" source -qq "$want" >/dev/null 2>&1) ||
      { log "apt-get source $pkg failed"; exit 1; }
    dir="$(find "$srcs" -maxdepth 1 -mindepth 1 -type d -name "$pkg-*" | head -n1)"
  fi
  echo "$dir"
}

done_stamp() { [ -f "$work/$1.done" ]; }
mark_done() { touch "$work/$1.done"; }

# pc_file NAME LIB [CFLAGS]: a pkg-config file for a library that installs none of its own.
pc_file() {
  local libs=""
  [ -n "$2" ] && libs="-L\${prefix}/lib -l$2"
  mkdir -p "$prefix/lib/pkgconfig"
  {
    echo "prefix=$prefix"
    echo "Name: $1"
    echo "Description: $1 for wasm"
    echo "Version: 0"
    echo "Cflags: -I\${prefix}/include ${3:-}"
    echo "Libs: $libs"
  } >"$prefix/lib/pkgconfig/$1.pc"
}

# emcmake's emulator is "node --experimental-wasm-threads", which node 20 refuses: every type-size
# check of a configure step would fail.
cm=(emcmake cmake -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF
    -DCMAKE_POLICY_DEFAULT_CMP0074=NEW)

build_cmake() {  # NAME SOURCE_DIR [cmake args...]
  local name="$1" src="$2"; shift 2
  log "building $name"
  rm -rf "$work/$name"
  "${cm[@]}" -S "$src" -B "$work/$name" "$@" >"$work/$name.log" 2>&1 ||
    { log "$name: configure failed (see $work/$name.log)"; exit 1; }
  cmake --build "$work/$name" -j "$jobs" >>"$work/$name.log" 2>&1 ||
    { log "$name: build failed (see $work/$name.log)"; exit 1; }
  cmake --install "$work/$name" >>"$work/$name.log" 2>&1 ||
    { log "$name: install failed (see $work/$name.log)"; exit 1; }
}

if ! done_stamp zlib; then
  s="$(fetch_source zlib)"
  log "building zlib"
  rm -rf "$work/zlib" && cp -a "$s" "$work/zlib"
  # Its CMake build fails on the Debian tree; the configure script builds it in a copy.
  (cd "$work/zlib" && emconfigure ./configure --static --prefix="$prefix" &&
     emmake make -j "$jobs" libz.a && emmake make install) >"$work/zlib.log" 2>&1 ||
    { log "zlib failed (see $work/zlib.log)"; exit 1; }
  mark_done zlib
fi

if ! done_stamp libpng; then
  build_cmake libpng "$(fetch_source libpng1.6)" -DPNG_SHARED=OFF -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
  mark_done libpng
fi

if ! done_stamp libjpeg; then
  s="$(fetch_source libjpeg-turbo)"
  log "building libjpeg-turbo"
  rm -rf "$work/libjpeg"
  "${cm[@]}" -S "$s" -B "$work/libjpeg" -DWITH_SIMD=OFF -DENABLE_SHARED=OFF -DWITH_TURBOJPEG=ON \
    >"$work/libjpeg.log" 2>&1 && cmake --build "$work/libjpeg" -j "$jobs" --target turbojpeg-static \
    >>"$work/libjpeg.log" 2>&1 || { log "libjpeg-turbo failed (see $work/libjpeg.log)"; exit 1; }
  cp "$work/libjpeg/libturbojpeg.a" "$prefix/lib/"
  cp "$s/turbojpeg.h" "$prefix/include/"
  mark_done libjpeg
fi

if ! done_stamp libogg; then
  build_cmake libogg "$(fetch_source libogg)" -DINSTALL_DOCS=OFF
  mark_done libogg
fi

if ! done_stamp libvorbis; then
  build_cmake libvorbis "$(fetch_source libvorbis)" -DOGG_INCLUDE_DIR="$prefix/include" \
    -DOGG_LIBRARY="$prefix/lib/libogg.a"
  mark_done libvorbis
fi

if ! done_stamp freetype; then
  build_cmake freetype "$(fetch_source freetype)" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
  mark_done freetype
fi

if ! done_stamp kissfft; then
  build_cmake kissfft "$(fetch_source kissfft)" -DKISSFFT_STATIC=ON -DKISSFFT_TEST=OFF \
    -DKISSFFT_TOOLS=OFF -DKISSFFT_PKGCONFIG=ON -DKISSFFT_DATATYPE=float
  mark_done kissfft
fi

# libunibreak is optional: when its source cannot be fetched the web build breaks lines by a
# simpler rule (src/platform/text/text_layout.cpp says which).
if ! done_stamp libunibreak && s="$(fetch_source libunibreak libunibreak-dev 2>/dev/null)"; then
  log "building libunibreak"
  rm -rf "$work/libunibreak" && mkdir -p "$work/libunibreak"
  objs=()
  for c in "$s"/src/*.c; do
    case "$(basename "$c")" in *test*|filter_dup.c) continue ;; esac
    o="$work/libunibreak/$(basename "$c" .c).o"
    emcc -O2 -I"$s/src" -c "$c" -o "$o" 2>>"$work/libunibreak.log" ||
      { log "libunibreak failed (see $work/libunibreak.log)"; exit 1; }
    objs+=("$o")
  done
  emar rcs "$prefix/lib/libunibreak.a" "${objs[@]}"
  for h in "$s"/src/*.h; do cp "$h" "$prefix/include/"; done
  pc_file libunibreak unibreak
  mark_done libunibreak
elif ! done_stamp libunibreak; then
  log "libunibreak: no source package to be had; lines break by the simpler rule"
fi

if ! done_stamp sqlite; then
  s="$(fetch_source sqlite3)"
  log "building sqlite"
  rm -rf "$work/sqlite" && mkdir -p "$work/sqlite"
  # The Debian source is the full tree: the amalgamation is made natively, then compiled for wasm
  # without threads (the web build has none) and without extension loading.
  (cd "$work/sqlite" && "$s/configure" >/dev/null && make -j "$jobs" sqlite3.c >/dev/null &&
     emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_WAL \
       -c sqlite3.c -o sqlite3.o && emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o &&
     cp sqlite3.h sqlite3ext.h "$prefix/include/") >"$work/sqlite.log" 2>&1 ||
    { log "sqlite failed (see $work/sqlite.log)"; exit 1; }
  mark_done sqlite
fi

if ! done_stamp rubberband; then
  s="$(fetch_source rubberband librubberband-dev)"
  log "building rubberband"
  rm -rf "$work/rubberband" && mkdir -p "$work/rubberband"
  # Its one-file build: the built-in FFT and resampler, no threads.
  (em++ -O2 -std=c++14 -c "$s/single/RubberBandSingle.cpp" -o "$work/rubberband/rubberband.o" &&
     emar rcs "$prefix/lib/librubberband.a" "$work/rubberband/rubberband.o" &&
     mkdir -p "$prefix/include/rubberband" && cp "$s"/rubberband/*.h "$prefix/include/rubberband/") \
    >"$work/rubberband.log" 2>&1 || { log "rubberband failed (see $work/rubberband.log)"; exit 1; }
  mark_done rubberband
fi

if ! done_stamp sdl2; then
  s="$(fetch_source libsdl2)"
  # SDL's configure checks, known for this SDL and this emscripten (web/sdl2-checks.cmake says why).
  checks=()
  key="$(basename "$s") emcc $(emcc --version 2>/dev/null | head -n1 | grep -oE '[0-9]+\.[0-9]+\.[0-9]+' | head -n1)"
  grep -qxF "# key: $key" "$here/sdl2-checks.cmake" && checks=(-C "$here/sdl2-checks.cmake")
  build_cmake sdl2 "$s" "${checks[@]}" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=OFF
  mark_done sdl2
fi

# Header-only libraries come from the system's Debian packages (the same headers as desktop).
for h in glm nlohmann CLI toml++; do
  [ -e "$prefix/include/$h" ] || ln -s "/usr/include/$h" "$prefix/include/$h"
done
pc_file libturbojpeg turbojpeg
pc_file rubberband rubberband
pc_file tomlplusplus "" "-DTOML_HEADER_ONLY=1"
echo "$prefix"
