#!/usr/bin/env bash
# Runs every built fuzz target for SECONDS, JOBS targets at a time, each from the seeds the build
# made and the corpus earlier runs kept, with its dictionary when it has one. Prints every
# target's executions and coverage; the first crash stops the run and names its reproducer.
# usage: run-fuzzers.sh BUILD SECONDS [JOBS]
set -euo pipefail
build=$1; seconds=$2; jobs=${3:-2}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
targets=()
for t in "$build"/tests/fuzz/fuzz_*; do
  [ -f "$t" ] && [ -x "$t" ] && targets+=("$t")
done
[ ${#targets[@]} -eq 0 ] && { echo "no fuzz targets"; exit 0; }
logs="$build/fuzz-logs"; crashes="$build/fuzz-crashes"
mkdir -p "$logs" "$crashes"

declare -A running=()  # process id -> target name

start() {
  local name; name=$(basename "$1")
  local corpus="$build/fuzz-corpus/$name" seeds="$build/fuzz-seeds/$name"
  local dict="$source_dir/tests/fuzz/$name.dict"
  mkdir -p "$corpus" "$seeds"
  # New inputs go to the first folder; the seeds stay as the build made them.
  local args=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1
              -artifact_prefix="$crashes/$name-")
  [ -f "$dict" ] && args+=(-dict="$dict")
  "$1" "${args[@]}" "$corpus" "$seeds" > "$logs/$name.log" 2>&1 &
  running[$!]=$name
}

# One line per target: executions, their rate, and the coverage of its last status line.
summary() {
  local log="$logs/$1.log"
  local runs rate status
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  status=$(grep -E '^#[0-9]+.* cov: ' "$log" | tail -n 1 || true)
  printf '%-26s %10s runs %7s/s  cov %5s  features %6s  corpus %s\n' "$1" "${runs:-?}" "${rate:-?}" \
    "$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<< "$status")" \
    "$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<< "$status")" \
    "$(sed -n 's/.* corp: \([^ ]*\).*/\1/p' <<< "$status")"
}

stop_all() {
  for pid in "${!running[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${!running[@]}"; do wait "$pid" 2>/dev/null || true; done
}

echo "fuzzing ${#targets[@]} targets for ${seconds}s each, $jobs at a time (logs in $logs)"
finished=()
next=0
while [ $next -lt ${#targets[@]} ] || [ ${#running[@]} -gt 0 ]; do
  while [ $next -lt ${#targets[@]} ] && [ ${#running[@]} -lt "$jobs" ]; do
    start "${targets[$next]}"
    next=$((next + 1))
  done
  code=0
  wait -n -p done_pid "${!running[@]}" || code=$?
  name=${running[$done_pid]}
  unset "running[$done_pid]"
  if [ "$code" -ne 0 ]; then
    stop_all
    tail -n 40 "$logs/$name.log"
    reproducer=$(sed -n 's/.*Test unit written to //p' "$logs/$name.log" | tail -n 1)
    echo "fuzz: $name failed (exit $code); reproducer: ${reproducer:-none written}; log: $logs/$name.log" >&2
    [ -n "$reproducer" ] && echo "fuzz: rerun it with: $build/tests/fuzz/$name $reproducer" >&2
    exit 1
  fi
  finished+=("$name")
done
for name in $(printf '%s\n' "${finished[@]}" | sort); do summary "$name"; done
