#!/usr/bin/env bash
# The web build: the game for wasm in BUILD_WEB/game, its page in BUILD_WEB/game/site.
# Usage: web/build.sh DESKTOP_BUILD BUILD_WEB
# The desktop build makes the content (stages, music, icons: its tools run natively); the
# libraries come from web/build-deps.sh; the font from web/make-font.sh.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
desktop="$(realpath -m "$1")" web="$(realpath -m "$2")"
jobs=4
log() { printf '\033[1m[web]\033[0m %s\n' "$*" >&2; }

log "content (desktop tools in $desktop)"
cmake --build "$desktop" -j "$jobs" --target bc_stages bc_music bc_sfx bc_icons bc_app_icon \
  >/dev/null

prefix="$(bash "$here/web/build-deps.sh" "$web")"
. "$here/web/emsdk-env.sh" "$web"

font="$web/font/beatcar-cjk.otf"
mkdir -p "$web/font"
log "font subset"
bash "$here/web/make-font.sh" "$font" "$here/assets" "$here/src" "$here/tools" "$here/server" \
  "$desktop/generated/stages"

log "configuring the game for wasm"
cmake -S "$here" -B "$web/game" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
  -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node \
  -DBC_WEB_PREFIX="$prefix" -DBC_WEB_CONTENT="$desktop/generated" -DBC_WEB_FONT="$font" \
  >"$web/game-configure.log" 2>&1 || { tail -30 "$web/game-configure.log" >&2; exit 1; }
log "building the game for wasm"
cmake --build "$web/game" -j "$jobs" --target beatcar bc_web_page
site="$web/game/site"
for f in beatcar.wasm beatcar.data beatcar.js; do
  [ -f "$site/$f" ] || { log "missing $site/$f"; exit 1; }
done
log "page: $site ($(du -sh "$site" | cut -f1))"
