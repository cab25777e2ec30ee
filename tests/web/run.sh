#!/usr/bin/env bash
# The browser tests of the web build: puppeteer-core from npm (into the web build folder, once),
# Debian's Chromium, the built site; before them the wasm build's headless reports under node
# against the desktop build's. Usage: tests/web/run.sh BUILD_WEB DESKTOP_BUILD [--full]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
web="$(realpath -m "$1")" desktop="$(realpath -m "$2")"; shift 2
npm_dir="$web/npm"
if [ ! -d "$npm_dir/node_modules/puppeteer-core" ]; then
  mkdir -p "$npm_dir"
  # The browser is Debian's: puppeteer-core downloads none.
  (cd "$npm_dir" && npm install --no-audit --no-fund --silent --prefix . puppeteer-core@24 >/dev/null)
fi
out="$web/test-out"
# The notice server on a free loopback port: the page (another origin) fetches through CORS.
run="$web/notice-server"
"$here/../../server/notice-server.sh" start --run "$run" --www "$desktop/generated/server/www" \
  --port auto --daemon on >/dev/null
trap '"$here/../../server/notice-server.sh" stop --run "$run" >/dev/null 2>&1 || true' EXIT
status=0
node "$here/node_report_test.js" "$desktop/beatcar" "$web/game/site" "$out/node" || status=1
NODE_PATH="$npm_dir/node_modules" node "$here/browser_test.js" "$web/game/site" "$out/browser" \
  --notice "$(cat "$run/port")" "$@" ||
  status=1
exit "$status"
