#!/usr/bin/env bash
# Escape at a time inside each scene, headless at 320x200: every scene but the title and the
# credits ends the demo within one frame of the key, with the closing message and exit code 0;
# in the title and the credits it changes nothing and the demo plays to its end.
set -euo pipefail
build=$1
zephyra=$build/zephyra
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

closing='"Zephyra" a demo made by Cold Harbor for the Q7 party (1996)'
# One frame is one retrace (1/70 s); the trace's times have three decimals.
one_frame=0.016

# Machine seconds of the key, the scene it lands in, and what it lands on.
cases=(
  "30    pair_scene    3D, object 1 joining"
  "53.3  pair_scene    its page fading in"
  "58    pair_scene    its page held"
  "70    bump_scene    one light circling"
  "120   trio_scene    object 2 flying in"
  "149.3 trio_scene    its page fading in, the next pictures loading"
  "160   trio_scene    its page held"
  "190   skull_scene   objects 5 and 6 tumbling"
  "206   skull_scene   objects 8 and 9 moving out along z"
  "240   surface_scene all six objects turning"
)

# The scene a trace was in at its end: the last "scene" line.
last_scene() { awk '$2 == "scene" { sub("name=", "", $3); s = $3 } END { print s }' "$1"; }

for entry in "${cases[@]}"; do
  read -r at scene what <<<"$entry"
  trace=$work/trace-$at.txt
  out=$work/out-$at.txt
  code=0
  "$zephyra" --headless --resolution 1 --keys "$at:esc" --trace "$trace" >"$out" || code=$?
  [ "$code" -eq 0 ] || fail "Escape at $at s ($scene, $what) exited $code"
  grep -qF "$closing" "$out" || fail "Escape at $at s ($scene, $what): no closing message"
  [ "$(last_scene "$trace")" = "$scene" ] || fail "Escape at $at s: ended in $(last_scene "$trace"), not $scene"
  key_at=$(awk '$2 == "key" && $3 == "code=1" { print $1; exit }' "$trace")
  exit_at=$(awk '$2 == "exit" { print $1 }' "$trace")
  [ -n "$key_at" ] || fail "Escape at $at s: the trace has no key line"
  [ -n "$exit_at" ] || fail "Escape at $at s: the trace has no exit line"
  awk -v k="$key_at" -v e="$exit_at" -v f="$one_frame" 'BEGIN { exit !(e >= k && e - k <= f) }' \
    || fail "Escape at $at s ($scene, $what): the key came at $key_at, the end at $exit_at"
done

# The title and the credits never look at the key: both presses leave the whole run as it was.
plain=$work/plain.txt
pressed=$work/pressed.txt
"$zephyra" --headless --resolution 1 --trace "$plain" >/dev/null
"$zephyra" --headless --resolution 1 --keys "10:esc,262:esc" --trace "$pressed" >"$work/out-pressed.txt" \
  || fail "Escape in the title and the credits: exited $?"
grep -qF "$closing" "$work/out-pressed.txt" || fail "Escape in the title and the credits: no closing message"
[ "$(awk '$2 == "key" && $3 == "code=1"' "$pressed" | wc -l)" -eq 2 ] || fail "the two key presses are not both in the trace"
diff <(grep -v ' key ' "$plain") <(grep -v ' key ' "$pressed") >/dev/null \
  || fail "Escape in the title (10 s) and the credits (262 s) changed the run"
# Escape in the start menu ends the menu at once and the demo goes on: the title starts then, with
# only the start-up blocks held (the menu's picture released on that path too).
menu=$work/menu.txt
"$zephyra" --headless --keys "2:esc" --until 5 --trace "$menu" >/dev/null || fail "Escape in the start menu: exited $?"
awk '$2 == "scene" { print $1, $3; exit }' "$menu" | grep -qx '2.000 name=title_scene' \
  || fail "Escape in the start menu at 2 s: the title did not start then"
grep -q ' blocks list=path_table:102400,radial_light_map:262144,radial_light_map_high:262144$' "$menu" \
  || fail "Escape in the start menu: the title found other blocks: $(grep ' blocks ' "$menu")"

# Escape before the menu is there leaves it waiting with nothing more to come: the run ends at once,
# through the closing message, with one line saying why and exit status 1.
stuck=$work/stuck.txt
set +e
timeout -k 5 120 "$zephyra" --headless --keys "0:esc" --trace "$stuck" > "$work/out-stuck.txt" 2> "$work/err-stuck.txt"; code=$?
set -e
[ "$code" -eq 1 ] || fail "Escape before the start menu: exit status $code, not 1"
[ "$(wc -l < "$work/err-stuck.txt")" -eq 1 ] && grep -q 'start menu' "$work/err-stuck.txt" \
  || fail "Escape before the start menu: not one line about the menu: $(cat "$work/err-stuck.txt")"
grep -qF "$closing" "$work/out-stuck.txt" || fail "Escape before the start menu: no closing message"
tail -n 1 "$stuck" | grep -q '^[0-2]\.[0-9]* exit code=1$' || fail "Escape before the start menu: the trace ends $(tail -n 1 "$stuck")"

echo "demo escape: ${#cases[@]} scene cases end within a frame; the title and the credits ignore it, the start menu ends and the title follows"
