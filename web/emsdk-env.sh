# Sourced: points emscripten at a configuration of the build's own. Debian's freezes the cache
# read-only under /usr/share, so the cache is copied once into BUILD/emscripten and made writable.
# Usage: . web/emsdk-env.sh BUILD_DIR
_bc_em="$(realpath -m "$1")/emscripten"
if [ ! -f "$_bc_em/config" ]; then
  mkdir -p "$_bc_em"
  if [ ! -d "$_bc_em/cache/sysroot" ]; then
    rm -rf "$_bc_em/cache.tmp"
    cp -a /usr/share/emscripten/cache "$_bc_em/cache.tmp"
    chmod -R u+w "$_bc_em/cache.tmp"
    mv "$_bc_em/cache.tmp" "$_bc_em/cache"
  fi
  mkdir -p "$_bc_em/ports"
  sed -e '/^FROZEN_CACHE/d' /usr/share/emscripten/.emscripten >"$_bc_em/config.tmp"
  # Debian's file ends without a newline.
  printf "\nFROZEN_CACHE = False\nCACHE = '%s'\nPORTS = '%s'\n" "$_bc_em/cache" "$_bc_em/ports" \
    >>"$_bc_em/config.tmp"
  mv "$_bc_em/config.tmp" "$_bc_em/config"
fi
export EM_CONFIG="$_bc_em/config"
export EM_CACHE="$_bc_em/cache"
# Node does not search Debian's module folder by itself (emscripten needs acorn from there), and
# its built-in fetch breaks loading .wasm files.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
export NODE_OPTIONS="--no-experimental-fetch"
unset _bc_em
