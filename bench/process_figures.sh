#!/usr/bin/env bash
# Whole-process figures of one or more beatcar binaries, measured side by side in one run so the
# machine's load weighs on each alike (runs interleave; each figure is the best of the runs):
#   autoplay speed: simulated seconds per wall second of `--headless --autoplay --seconds 110` on
#                   each stage (times real time);
#   home memory:    peak resident set of `--headless --scene MainPage --seconds 5`, MB;
#   first frame:    start to exit of `--scene MainPage --frames 1` in a window under Xvfb, ms
#                   (the one frame drawn and presented, then a normal exit: an upper bound;
#                   the display is started once, before any run).
# Usage: bench/process_figures.sh [--runs N] BINARY [BINARY...]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
runs=3
if [ "${1:-}" = "--runs" ]; then runs="$2"; shift 2; fi
[ $# -ge 1 ] || { echo "usage: $0 [--runs N] BINARY [BINARY...]" >&2; exit 2; }
bins=("$@")
# One virtual display for all windowed runs, so its start-up is not counted.
if [ -z "${BC_FIGURES_DISPLAY:-}" ]; then
  BC_FIGURES_DISPLAY=1 exec "$here/tests/platform/window/with_display.sh" "$0" --runs "$runs" "$@"
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
stages=$("${bins[0]}" --list-scenes | grep '^Stage' || true)

# Prints "<wall seconds> <peak KB>" of one run of the command. The wall time comes from the
# nanosecond clock: time(1)'s %e has a resolution of 10 ms, a seventh of a fast run.
measure() {
  local t0 t1
  t0=$(date +%s%N)
  /usr/bin/time -f '%M' -o "$work/time" "$@" >/dev/null 2>&1 || true
  t1=$(date +%s%N)
  echo "$(awk -v d=$((t1 - t0)) 'BEGIN { printf "%.4f", d / 1e9 }') $(tail -n1 "$work/time")"
}
best() { sort -g | head -n1; }

declare -A fig
for ((r = 0; r < runs; r++)); do
  for b in "${bins[@]}"; do
    for s in $stages; do
      read -r wall _ < <(measure "$b" --headless --scene "$s" --autoplay --seconds 110 \
        --data-dir "$work/data" --report "$work/report.json")
      fig["$b|$s"]+="$(awk -v w="$wall" 'BEGIN { printf "%.0f", 110 / (w > 0 ? w : 0.01) }') "
    done
    read -r _ kb < <(measure "$b" --headless --scene MainPage --seconds 5 --data-dir "$work/data")
    fig["$b|rss"]+="$((kb / 1024)) "
    read -r wall _ < <(measure "$b" --scene MainPage --frames 1 --data-dir "$work/data")
    fig["$b|first"]+="$(awk -v w="$wall" 'BEGIN { printf "%.0f", w * 1000 }') "
  done
done

printf '%-28s' "figure"
for b in "${bins[@]}"; do printf '%14s' "$(basename "$(dirname "$b")")"; done
printf '\n'
row() {
  printf '%-28s' "$1"
  for b in "${bins[@]}"; do
    if [ "$3" = max ]; then v=$(tr ' ' '\n' <<<"${fig["$b|$2"]}" | grep . | sort -g | tail -n1)
    else v=$(tr ' ' '\n' <<<"${fig["$b|$2"]}" | grep . | best); fi
    printf '%14s' "$v"
  done
  printf '\n'
}
for s in $stages; do row "$s autoplay (x real time)" "$s" max; done
row "MainPage peak RSS (MB)" rss min
row "MainPage first frame (ms)" first min
