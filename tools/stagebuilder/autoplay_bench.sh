#!/usr/bin/env bash
# Headless autoplay speed of every generated stage: simulated seconds per wall second at 60 fps.
#   tools/stagebuilder/autoplay_bench.sh [BUILD_DIR] [SECONDS]
# "whole run" counts the process from start to exit (scene load and music decode included);
# "frames" leaves out the start-up, measured by a run of one frame. Each time is the best of
# three runs, which keeps a busy machine from spoiling the figures.
set -euo pipefail
build="${1:-build}"
seconds="${2:-90}"
beatcar="$build/beatcar"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

wall() {  # wall seconds of one headless run
  local start end
  start=$(date +%s.%N)
  "$beatcar" --headless --fps 60 --autoplay --data-dir "$data/$RANDOM" "$@" >/dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

best() {  # the shortest of three runs
  local a b c
  a=$(wall "$@"); b=$(wall "$@"); c=$(wall "$@")
  awk -v a="$a" -v b="$b" -v c="$c" 'BEGIN { m = a; if (b < m) m = b; if (c < m) m = c; print m }'
}

printf '%-10s %10s %12s %14s %12s\n' stage "sim s" "wall s" "whole run x" "frames x"
for scene in "$build"/generated/stages/*.json; do
  name=$(basename "$scene" .json)
  wall --scene "$name" --frames 1 >/dev/null  # warm the file cache
  startup=$(best --scene "$name" --frames 1)
  total=$(best --scene "$name" --seconds "$seconds")
  awk -v n="$name" -v s="$seconds" -v t="$total" -v u="$startup" \
    'BEGIN { printf "%-10s %10s %12.3f %14.0f %12.0f\n", n, s, t, s / t, s / (t - u) }'
done
