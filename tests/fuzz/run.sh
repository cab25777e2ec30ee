#!/usr/bin/env bash
# Runs every libFuzzer harness of a BC_FUZZ build for a while; fails when one finds a crash.
#   tests/fuzz/run.sh BUILD_DIR [SECONDS_EACH] [HARNESS ...]
# The seeds in corpus/<harness>/ are read, never written: new inputs go to a scratch corpus in
# BUILD_DIR/fuzz-work/<harness>/, kept between runs so long runs build on earlier ones. A crash
# leaves its input in BUILD_DIR/fuzz-work/crash-<harness>-*; add it to corpus/<harness>/ once fixed.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "${1:?usage: run.sh BUILD_DIR [SECONDS_EACH] [HARNESS ...]}" && pwd)"
seconds="${2:-20}"
shift $(( $# >= 2 ? 2 : 1 ))
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  harnesses=(scene_loader stage_description notice_json toml_config picture input_script stage_records song_import json_parts)
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
failed=0
for h in "${harnesses[@]}"; do
  exe="$(find "$build" -type f -name "fuzz_$h" -perm -u+x | head -n 1)"
  if [ -z "$exe" ]; then
    echo "fuzz $h: no executable fuzz_$h in $build" >&2
    failed=1
    continue
  fi
  work="$build/fuzz-work/$h"
  mkdir -p "$work"
  log="$build/fuzz-work/$h.log"
  "$exe" -max_total_time="$seconds" -print_final_stats=1 -max_len=65536 -rss_limit_mb=2048 \
    -timeout=10 -artifact_prefix="$build/fuzz-work/crash-$h-" "$work" "$here/corpus/$h" \
    >"$log" 2>&1
  rc=$?
  execs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')"
  if [ $rc -eq 0 ]; then
    echo "fuzz $h: ${execs:-?} executions in ${seconds} s, no crash"
  else
    echo "fuzz $h: FAILED after ${execs:-?} executions (exit $rc); see $log" >&2
    grep -m 20 -E 'ERROR|SUMMARY|runtime error|Test unit written' "$log" >&2
    failed=1
  fi
done
exit $failed
