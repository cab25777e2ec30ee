#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (Mesa's software GL draws into it), so tests
# that open windows work in CI and side by side: Xvfb picks a free display number itself.
# Listing a GoogleTest binary's tests needs no display and runs directly.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
for arg in "$@"; do
  [ "$arg" = "--gtest_list_tests" ] && exec "$@"
done
ready="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$ready" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -f "$ready"' EXIT
for _ in $(seq 200); do
  [ -s "$ready" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.05
done
display="$(head -n1 "$ready" 2>/dev/null || true)"
if [ -z "$display" ]; then
  echo "with_display.sh: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$display"
export LIBGL_ALWAYS_SOFTWARE=1
# Leak checks (sanitizer builds) ignore what the display and GL libraries keep until exit.
export LSAN_OPTIONS="suppressions=$here/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
"$@"
