#!/usr/bin/env bash
# Runs every built fuzz target for a fixed time; a crash fails the run.
set -euo pipefail
build=$1; seconds=$2
shopt -s nullglob
targets=("$build"/tests/fuzz/fuzz_*)
[ ${#targets[@]} -eq 0 ] && { echo "no fuzz targets"; exit 0; }
for t in "${targets[@]}"; do
  [ -x "$t" ] || continue
  corpus="$build/fuzz-corpus/$(basename "$t")"; mkdir -p "$corpus"
  echo "fuzzing $(basename "$t") for ${seconds}s"
  "$t" -max_total_time="$seconds" -rss_limit_mb=4096 "$corpus" > "$build/$(basename "$t").log" 2>&1 \
    || { tail -40 "$build/$(basename "$t").log"; exit 1; }
done
