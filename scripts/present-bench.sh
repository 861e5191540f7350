#!/usr/bin/env bash
# How the desktop program paces its pictures in a real X server (Xvfb, with openbox where it is
# installed): the present log of the first 3D scene at 320x200 and 1280x1024, in a window and in
# fullscreen, through scripts/present-stats.sh. Each run is on a server of its own.
#   scripts/present-bench.sh BUILD [FROM_SECONDS TO_SECONDS]
set -euo pipefail
build=$1
from=${2:-22}
to=${3:-37}
here=$(cd "$(dirname "$0")" && pwd)
command -v Xvfb > /dev/null || { echo "present pacing: skipped (no Xvfb)"; exit 0; }
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2> /dev/null || true; done; rm -rf "$work"' EXIT

run() {
  local name=$1
  shift
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/$name.display" 2> /dev/null &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/$name.display" ] && break; sleep 0.1; done
  local display=:$(cat "$work/$name.display")
  if command -v openbox > /dev/null; then
    DISPLAY=$display openbox > /dev/null 2>&1 &
    pids+=($!)
    sleep 1
  fi
  env -u SDL_VIDEODRIVER DISPLAY="$display" SDL_AUDIODRIVER=dummy ZEPHYRA_PRESENT_LOG="$work/$name.log" \
    "$build/zephyra" --until "$to" "$@" > /dev/null 2>&1
  echo "== $name, $from s to $to s"
  "$here/present-stats.sh" "$work/$name.log" "$from" "$to"
}

run "320x200 in a window" --resolution 1
run "320x200 fullscreen" --resolution 1 --fullscreen
run "1280x1024 in a window" --resolution 5
run "1280x1024 fullscreen" --resolution 5 --fullscreen
