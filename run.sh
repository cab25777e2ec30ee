#!/usr/bin/env bash
# Beatcar's two commands: `./run.sh play` and `./run.sh test` (plus a few for developers).
# `./run.sh play` also starts the notice server unless ours answers on its port (18480, or
# BC_NOTICE_PORT; a free port when another program holds it), hands the game that port and stops
# the server when the game ends; `./run.sh server start|stop|status` controls it by hand.
# Each installs what is missing (Debian 12), configures, builds, then plays or tests.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$here"
build_dir="${BC_BUILD_DIR:-$here/build}"
jobs="$(nproc 2>/dev/null || echo 2)"

log() { printf '\033[1m[run.sh]\033[0m %s\n' "$*" >&2; }

# The package lists: run (the game's own needs), build (to build it), test (tests and checks only).
package_list() { grep -hvE '^\s*(#|$)' "${@/#/tools/setup/}"; }
missing_packages() {
  local p
  for p in $(package_list "$@"); do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done
}

# ensure_packages LIST...: installs what the named lists hold and the machine lacks.
ensure_packages() {
  local missing
  mapfile -t missing < <(missing_packages "$@")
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
  cmake -S "$here" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBEATCAR_TESTS=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

# The game alone: no tests or benchmarks are built, and none are configured on a machine without
# the test packages (or in a fresh build folder).
configure_game() {
  local dir="$1" tests=()
  if [ ! -f "$dir/CMakeCache.txt" ] || [ -n "$(missing_packages test-packages.txt)" ]; then
    tests=(-DBEATCAR_TESTS=OFF)
  fi
  cmake -S "$here" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tests[@]}" >/dev/null
}

# The notice server (nginx on 127.0.0.1) serves the build's staged content from a run folder there.
notice_server() {
  local action="$1"; shift
  "$here/server/notice-server.sh" "$action" --run "$build_dir/notice-server" "$@"
}
notice_server_args=(--www "$build_dir/generated/server/www" --port "${BC_NOTICE_PORT:-18480}")

run_tests() {
  local dir="$1"; shift
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600 "$@"
}

cmd="${1:-play}"
shift || true
case "$cmd" in
  play)
    ensure_packages run-packages.txt build-packages.txt
    configure_game "$build_dir"
    cmake --build "$build_dir" -j "$jobs" --target beatcar bc_server_content
    # One port setting for both: the game asks the port the server got.
    server_state="" notice_port="${BC_NOTICE_PORT:-18480}"
    if reply="$(notice_server ensure "${notice_server_args[@]}" --daemon on)"; then
      read -r server_state notice_port <<<"$reply"
    else
      log "the notice server did not start; the game runs without notices"
    fi
    # The server this command started ends with the game; one that was already running stays.
    if [ "$server_state" = started ]; then
      trap 'notice_server stop >/dev/null; log "stopped the notice server it started"' EXIT
    elif [ "$server_state" = running ]; then
      log "the notice server was already running on port $notice_port and keeps running" \
        "(stop it with ./run.sh server stop)"
    fi
    status=0
    "$build_dir/beatcar" --notice-port "$notice_port" "$@" || status=$?
    exit "$status"
    ;;
  test)
    ensure_packages run-packages.txt build-packages.txt test-packages.txt
    configure_and_build "$build_dir"
    run_tests "$build_dir"
    ;;
  test-sanitize)
    # AddressSanitizer + UndefinedBehaviorSanitizer build of everything, then the suite without
    # the end-to-end walks (label e2e): they drive the same code as the unit and scene tests, only
    # for longer, and run in the normal suite.
    # It is built with clang, and the same tree holds the libFuzzer harnesses (tests/fuzz/run.sh
    # BUILD_DIR runs them): one sanitizer build serves both. A tree configured with another
    # compiler is made anew.
    ensure_packages run-packages.txt build-packages.txt test-packages.txt
    asan_dir="${build_dir}-asan"
    if [ -f "$asan_dir/CMakeCache.txt" ] &&
      ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' "$asan_dir/CMakeCache.txt"; then
      log "$asan_dir was configured with another compiler: building it anew with clang"
      rm -rf "$asan_dir"
    fi
    CC=clang CXX=clang++ configure_and_build "$asan_dir" -DBC_SANITIZE=ON -DBC_FUZZ=ON
    # intercept_tls_get_addr=0: clang 14's leak checker, walking the dynamic TLS it recorded
    # through __tls_get_addr, can read a stale slot left by Mesa's GL libraries and crash at exit
    # ("Tracer caught signal 11", depending on the binary's layout). Without that record the
    # dynamic TLS blocks are no roots: the check can only report more, never hide a leak.
    ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1 \
      run_tests "$asan_dir" -LE e2e
    ;;
  build)
    ensure_packages run-packages.txt build-packages.txt test-packages.txt
    configure_and_build "$build_dir"
    ;;
  bench)
    ensure_packages run-packages.txt build-packages.txt test-packages.txt
    configure_and_build "$build_dir"
    # One program per source of bench/ (bench/CMakeLists.txt makes them the same way).
    for src in bench/*.cpp; do "$build_dir/bench/$(basename "$src" .cpp)" "$@"; done
    ;;
  server)
    # ./run.sh server start|stop|status
    case "${1:-}" in
      start)
        ensure_packages run-packages.txt build-packages.txt
        configure_game "$build_dir"
        cmake --build "$build_dir" --target bc_server_content
        notice_server start "${notice_server_args[@]}" --daemon on
        ;;
      stop | status) notice_server "$1" ;;
      *) echo "usage: ./run.sh server start|stop|status" >&2; exit 2 ;;
    esac
    ;;
  package)
    # The Debian package of the game: build/beatcar_<version>_<arch>.deb.
    ensure_packages run-packages.txt build-packages.txt
    command -v dpkg-shlibdeps >/dev/null || ensure_packages test-packages.txt
    configure_game "$build_dir"
    cmake --build "$build_dir" -j "$jobs" --target beatcar
    (cd "$build_dir" && cpack -G DEB >/dev/null)
    ls "$build_dir"/beatcar_*.deb
    ;;
  web)
    # ./run.sh web [build | test [--full]]: the game for the browser (build-web/, libraries from
    # Debian's source packages), then served on 127.0.0.1 (the address is printed), or only built,
    # or tested in headless Chromium (tests/web/browser_test.js).
    ensure_packages run-packages.txt build-packages.txt web-packages.txt
    configure_game "$build_dir"
    web_dir="${BC_WEB_BUILD_DIR:-$here/build-web}"
    "$here/web/build.sh" "$build_dir" "$web_dir"
    case "${1:-serve}" in
      build) ;;
      test)
        shift
        command -v npm >/dev/null || ensure_packages web-npm-packages.txt
        cmake --build "$build_dir" -j "$jobs" --target beatcar bc_server_content >/dev/null
        "$here/tests/web/run.sh" "$web_dir" "$build_dir" "$@"
        ;;
      serve) exec /usr/bin/python3 "$here/web/serve.py" "$web_dir/game/site" "${BC_WEB_PORT:-18600}" ;;
      *) echo "usage: ./run.sh web [build | test [--full]]" >&2; exit 2 ;;
    esac
    ;;
  format)
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i
    ;;
  format-check)
    # Every tracked C++ file as clang-format writes it; CI runs this first.
    ensure_packages test-packages.txt
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
    ;;
  *)
    echo "usage: ./run.sh play [beatcar options] | test | test-sanitize | build | bench | package | server start|stop|status | web [build|test] | format | format-check" >&2
    exit 2
    ;;
esac
