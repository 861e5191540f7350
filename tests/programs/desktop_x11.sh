#!/usr/bin/env bash
# The desktop program in a real X server with a window manager, as a user meets it: a plain
# `xdotool click 1` on a start menu line picks it, ten times out of ten; a window destroyed or a
# client killed from outside ends through the normal shutdown; and without a sound device standard
# error holds our one line, none of the sound library's own. Skipped where Xvfb, xdotool or
# openbox is missing.
set -euo pipefail
build=$1
zephyra=$build/zephyra
work=$(mktemp -d)
server=
manager=
cleanup() {
  [ -z "$manager" ] || kill "$manager" 2> /dev/null || true
  [ -z "$server" ] || kill "$server" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in Xvfb xdotool openbox; do
  command -v "$tool" > /dev/null || { echo "desktop_x11: $tool is not installed; skipping"; exit 0; }
done

# A server of our own, on a display number it picks itself, and a window manager on it.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3> "$work/display" 2> /dev/null &
server=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")
unset SDL_VIDEODRIVER WAYLAND_DISPLAY
openbox > /dev/null 2>&1 &
manager=$!
sleep 1

closing='"Zephyra" a demo made by Cold Harbor for the Q7 party (1996)'
# The rows of menu lines 1 to 5 in the 320x200 menu.
rows=(0 88 107 128 149 170)

# Waits up to $2 seconds for a line matching $1 in the trace $3.
wait_for() {
  for _ in $(seq $(($2 * 10))); do grep -q "$1" "$3" 2> /dev/null && return 0; sleep 0.1; done
  return 1
}
window_of() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --pid "$1" --name '^Zephyra$' 2> /dev/null | head -n 1 && return 0
    sleep 0.1
  done
  return 1
}

# Waits up to $2 seconds for process $1 to end and gives its status; a process still there then
# is a hang: it is killed, and the status is 124.
wait_exit() {
  for _ in $(seq $(($2 * 10))); do kill -0 "$1" 2> /dev/null || break; sleep 0.1; done
  if kill -0 "$1" 2> /dev/null; then
    kill -KILL "$1" 2> /dev/null || true
    wait "$1" 2> /dev/null || true
    return 124
  fi
  wait "$1"
}

# Starts the demo with a trace; sets $pid and $window.
start() {
  local name=$1
  shift
  "$zephyra" --trace "$work/$name.trace" "$@" > "$work/$name.out" 2> "$work/$name.err" &
  pid=$!
  window=$(window_of "$pid") || fail "$name: no window"
  wait_for 'load file=menu3.sci' 20 "$work/$name.trace" || fail "$name: the start menu did not come"
}

# Clicks line $1 of the menu where the window shows it.
click_line() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove --window "$window" $((WIDTH / 2)) $(((rows[$1] * 2 + 1) * HEIGHT / 400))
  sleep 0.2
  xdotool click 1
}

# Ten plain clicks, one a run, after the menu has faded in. The first run plays on until its
# first 3D scene, where the line it picked shows as the mode.
for n in $(seq 10); do
  line=$((n % 5 + 1))
  SDL_AUDIODRIVER=dummy start "click$n"
  sleep 1.5
  click_line "$line"
  if [ "$n" -eq 1 ]; then
    wait_for 'scene name=pair_scene' 40 "$work/click$n.trace" || fail "click $n: the demo did not reach the first 3D scene"
    choice=$(awk '/mode choice=/ { c = $2 " " $3 } /scene name=pair_scene/ { print c; exit }' "$work/click$n.trace")
    [ "$choice" = "mode choice=$line" ] || fail "click $n on line $line: the first 3D scene runs in ${choice:-no mode}"
  else
    wait_for 'scene name=title_scene' 20 "$work/click$n.trace" || fail "click $n on line $line was not taken"
  fi
  kill -TERM "$pid"
  wait_exit "$pid" 20 || fail "click $n: the demo ended with status $? after SIGTERM"
done

# A window destroyed by another client, and a client killed off the server, end like a closed window.
for how in windowclose windowkill; do
  SDL_AUDIODRIVER=dummy start "$how"
  xdotool "$how" "$window"
  set +e
  wait_exit "$pid" 20
  code=$?
  set -e
  [ "$code" -eq 0 ] || fail "$how: exit status $code: $(head -n 3 "$work/$how.err")"
  grep -qF "$closing" "$work/$how.out" || fail "$how: no closing message"
  [ "$(tail -n 1 "$work/$how.trace" | cut -d' ' -f2-)" = "exit code=0" ] || fail "$how: the trace did not end"
done

# No sound device here (or one): either way nothing but our own line reaches standard error.
(unset SDL_AUDIODRIVER; "$zephyra" --until 1.5 > /dev/null 2> "$work/sound.err") || fail "the run without sound device failed"
! grep -q '^ALSA lib' "$work/sound.err" || fail "the sound library spoke: $(head -n 2 "$work/sound.err")"
[ "$(wc -l < "$work/sound.err")" -le 1 ] || fail "more than one line on standard error: $(cat "$work/sound.err")"
echo "desktop_x11: all checks passed"
