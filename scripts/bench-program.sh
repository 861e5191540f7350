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
