#!/usr/bin/env bash
# Beatcar's two commands: `./run.sh play` and `./run.sh test` (plus a few for developers).
# `./run.sh play` also starts the notice server when nothing answers on its port (18480, or
# BC_NOTICE_PORT); `./run.sh server start|stop|status` controls it by hand.
# Each installs what is missing (Debian 12), configures, builds, then plays or tests.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$here"
build_dir="${BC_BUILD_DIR:-$here/build}"
jobs="$(nproc 2>/dev/null || echo 2)"

log() { printf '\033[1m[run.sh]\033[0m %s\n' "$*" >&2; }

ensure_packages() {
  local wanted missing=()
  mapfile -t wanted < <(grep -vE '^\s*(#|$)' tools/setup/debian-packages.txt)
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  log "installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { log "need root (or sudo) to install packages"; exit 1; }
    sudo="sudo"
  fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

configure_and_build() {
  local dir="$1"; shift
  cmake -S "$here" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

# The notice server (nginx on 127.0.0.1) serves the build's staged content from a run folder there.
notice_server() {
  local action="$1"; shift
  "$here/server/notice-server.sh" "$action" --run "$build_dir/notice-server" "$@"
}
notice_server_args=(--www "$build_dir/generated/server/www" --port "${BC_NOTICE_PORT:-18480}")

run_tests() {
  local dir="$1"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
}

cmd="${1:-play}"
shift || true
case "$cmd" in
  play)
    ensure_packages
    configure_and_build "$build_dir"
    notice_server ensure "${notice_server_args[@]}" --daemon on ||
      log "the notice server did not start; the game runs without notices"
    exec "$build_dir/beatcar" "$@"
    ;;
  test)
    ensure_packages
    configure_and_build "$build_dir"
    run_tests "$build_dir"
    ;;
  test-sanitize)
    # AddressSanitizer + UndefinedBehaviorSanitizer build of everything, then the whole suite.
    ensure_packages
    configure_and_build "${build_dir}-asan" -DBC_SANITIZE=ON
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests "${build_dir}-asan"
    ;;
  build)
    ensure_packages
    configure_and_build "$build_dir"
    ;;
  bench)
    ensure_packages
    configure_and_build "$build_dir"
    # One program per source of bench/ (bench/CMakeLists.txt makes them the same way).
    for src in bench/*.cpp; do "$build_dir/bench/$(basename "$src" .cpp)" "$@"; done
    ;;
  server)
    # ./run.sh server start|stop|status
    case "${1:-}" in
      start)
        ensure_packages
        cmake -S "$here" -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
        cmake --build "$build_dir" --target bc_server_content
        notice_server start "${notice_server_args[@]}" --daemon on
        ;;
      stop | status) notice_server "$1" ;;
      *) echo "usage: ./run.sh server start|stop|status" >&2; exit 2 ;;
    esac
    ;;
  format)
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i
    ;;
  format-check)
    # Every tracked C++ file as clang-format writes it; CI runs this first.
    ensure_packages
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
    ;;
  *)
    echo "usage: ./run.sh play [beatcar options] | test | test-sanitize | build | bench | server start|stop|status | format | format-check" >&2
    exit 2
    ;;
esac
