#!/usr/bin/env bash
# The game as a player installs it. From a copy of the working tree (what a fresh clone holds),
# a game-only build (-DBEATCAR_TESTS=OFF) is installed into a scratch prefix and packed as a .deb.
# Then, with that copy and its build moved away and the prefix moved too, the installed tree runs:
# `beatcar --version`, a headless frame of the home page and a second of a stage. The .deb goes
# through `dpkg -i` into a scratch root and its binary runs the same way. The desktop entry and
# the metainfo pass their validators.
set -euo pipefail

src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
jobs="${BC_JOBS:-$(nproc 2>/dev/null || echo 2)}"
work="$(mktemp -d "${TMPDIR:-/tmp}/beatcar-install.XXXXXX")"
trap 'rm -rf "$work"' EXIT
say() { printf '[check_install] %s\n' "$*" >&2; }
fail() { say "FAIL: $*"; exit 1; }

mkdir "$work/src"
(cd "$src" && git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
  tar --null -T - -cf -) | tar -xf - -C "$work/src"

say "building the game alone"
cmake -S "$work/src" -B "$work/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBEATCAR_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX="$work/prefix" >/dev/null
grep -q '^BEATCAR_TESTS:BOOL=OFF' "$work/build/CMakeCache.txt" || fail "tests still configured"
cmake --build "$work/build" -j "$jobs" --target beatcar >/dev/null
[ ! -e "$work/build/tests" ] || fail "a game-only build made test targets"
cmake --install "$work/build" >/dev/null
(cd "$work/build" && cpack -G DEB >/dev/null)
deb="$(ls "$work/build"/beatcar_*.deb)"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$work/build/CMakeCache.txt")"

say "validating the desktop entry and the metainfo"
desktop-file-validate "$work/prefix/share/applications/org.beatcar.Beatcar.desktop"
appstreamcli validate --no-net "$work/prefix/share/metainfo/org.beatcar.Beatcar.metainfo.xml" >/dev/null
for f in share/icons/hicolor/256x256/apps/org.beatcar.Beatcar.png \
  share/icons/hicolor/scalable/apps/org.beatcar.Beatcar.svg share/doc/beatcar/copyright; do
  [ -s "$work/prefix/$f" ] || fail "the install lacks $f"
done

if grep -qF "$work/src" "$work/prefix/bin/beatcar" || grep -qF "$work/build" "$work/prefix/bin/beatcar"; then
  fail "the installed binary holds a path of the source or build tree"
fi

# run_installed BIN: the version line, the home page headless and a second of the first stage.
run_installed() {
  local bin="$1" home="$work/home.$RANDOM"
  mkdir -p "$home"
  [ "$("$bin" --version)" = "beatcar $version" ] || fail "$bin --version: $("$bin" --version)"
  local scene
  for scene in MainPage Stage1; do
    HOME="$home" XDG_DATA_HOME="$home/data" XDG_DATA_DIRS=/nonexistent \
      "$bin" --headless --scene "$scene" --frames 60 --report "$home/report.json" ||
      fail "$bin could not run $scene"
    grep -q "\"scene\": \"$scene\"" "$home/report.json" || fail "$bin: no report of $scene"
    # Every asset the game asks for is installed: no "not found" in its log.
    if grep -q "not found" "$home/report.json"; then
      fail "$bin misses installed data: $(grep -o '[^"]*not found[^"]*' "$home/report.json" | head -3)"
    fi
  done
}

say "running the installed tree with the sources moved away"
mv "$work/src" "$work/src.moved"
mv "$work/build" "$work/build.moved"
mv "$work/prefix" "$work/moved-prefix"
run_installed "$work/moved-prefix/bin/beatcar"

say "installing $(basename "$deb") with dpkg -i into a scratch root"
deb="${deb/$work\/build/$work/build.moved}"
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
# Listed whole first: grep -q would stop reading early and break dpkg-deb's pipe.
depends="$(dpkg-deb -f "$deb" Depends)"
contents="$(dpkg-deb -c "$deb")"
[[ "$depends" == *libsdl2* ]] || fail "the package does not depend on SDL2: $depends"
[[ "$contents" == *./usr/share/doc/beatcar/copyright* ]] || fail "no licences in the package"
# Libraries the game opens at run time (a soname in the binary that it does not link) are out of
# dpkg-shlibdeps' sight: the package must name each one's package itself.
bin="$work/moved-prefix/bin/beatcar"
needed="$(readelf -d "$bin" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p')"
opened="$(grep -aoE 'lib[A-Za-z0-9_+-]+\.so\.[0-9]+' "$bin" | sort -u | grep -vxF "$needed" || true)"
[ -n "$opened" ] || fail "found no library opened at run time in $bin"
for soname in $opened; do
  # Each reader takes its input whole: one that stops early breaks the writer's pipe (pipefail).
  path="$(ldconfig -p | awk -v s="$soname" '$1 == s && !p { p = $NF } END { print p }')"
  [ -n "$path" ] || fail "$soname, opened at run time, is not installed here"
  pkg="$(dpkg -S "$(realpath "$path")" 2>/dev/null | awk -F: 'NR == 1 { print $1 }' || true)"
  [ -n "$pkg" ] || fail "no package owns $path ($soname)"
  [[ ", $depends," == *", $pkg"[\ ,]* ]] || fail "the package does not depend on $pkg ($soname): $depends"
done
# The scratch root holds none of the dependencies; the real system does, and the binary uses it.
dpkg --root="$root" --force-depends --force-not-root --force-script-chrootless \
  --log=/dev/null -i "$deb" >"$work/dpkg.out" 2>&1 || { cat "$work/dpkg.out" >&2; fail "dpkg -i failed"; }
dpkg --root="$root" -s beatcar | grep -q '^Status: install ok installed' || fail "dpkg did not install it"
run_installed "$root/usr/bin/beatcar"
say "ok: beatcar $version installs, moves and runs"
