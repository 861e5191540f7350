#!/usr/bin/env bash
# Whole-program figures that the benchmark program cannot measure from inside.
set -euo pipefail
build=$1
if [ -n "${DISPLAY:-}" ]; then
  "$build/bench/desktop_idle_probe"
elif command -v xvfb-run >/dev/null 2>&1; then
  xvfb-run -a "$build/bench/desktop_idle_probe"
else
  echo "desktop idle probe: skipped (no display and no xvfb-run)"
fi

# The desktop program's pacing in a real X server at 320x200 and 1280x1024, window and fullscreen.
"$(dirname "$0")/present-bench.sh" "$build"

# The most memory a whole run at 1280x1024 holds resident (the target is 24 MB or less).
peak_kb=$(/usr/bin/time -f %M "$build/zephyra" --headless --resolution 5 2>&1 >/dev/null | tail -n 1)
echo "whole headless demo at 1280x1024: peak resident memory $((peak_kb / 1024)) MB ($peak_kb KB)"

# The whole headless demo, menu to closing message, sound mixed as it plays: the real time one run
# takes at each resolution, the median of three runs.
modes=(- 320x200 640x480 800x600 1024x768 1280x1024)
for n in 1 2 3 4 5; do
  times=()
  for run in 1 2 3; do
    start=$(date +%s.%N)
    "$build/zephyra" --headless --resolution "$n" >/dev/null || { echo "whole demo at ${modes[$n]}: run $run failed" >&2; exit 1; }
    end=$(date +%s.%N)
    times+=("$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", e - s }')")
  done
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 2p)
  echo "whole headless demo at ${modes[$n]}: $median s (median of 3 runs: ${times[*]})"
done
