#!/usr/bin/env bash
# The program from the outside: a headless run to its end, twice, gives the same trace and the
# same screenshots; bad command lines are refused with exit code 2.
set -euo pipefail
build=$1
zephyra=$build/zephyra
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for run in 1 2; do
  mkdir -p "$work/$run"
  "$zephyra" --headless --until 5 --trace "$work/$run/trace.txt" --shots 0,0.5 --shot-dir "$work/$run" \
    --wav "$work/$run/sound.wav" > "$work/$run/stdout.txt" || fail "run $run exited $?"
done
tail -n 1 "$work/1/trace.txt" | grep -q ' exit code=0$' || fail "the trace does not end with exit code=0"
cmp -s "$work/1/trace.txt" "$work/2/trace.txt" || fail "two runs gave different traces"
for shot in "$work"/1/shot-*.png; do
  cmp -s "$shot" "$work/2/$(basename "$shot")" || fail "two runs gave different $(basename "$shot")"
done
[ -s "$work/1/shot-0.png" ] || fail "no screenshot at 0 s"
grep -q 'Copywrong' "$work/1/stdout.txt" || fail "no production line on standard output"
grep -q '"Zephyra" a demo made by Cold Harbor for the Q7 party (1996)' "$work/1/stdout.txt" || fail "no closing message"
head -c 4 "$work/1/sound.wav" | grep -q RIFF || fail "no WAV file"

set +e
"$zephyra" --bogus > "$work/out.txt" 2> "$work/err.txt"; code=$?
set -e
[ "$code" -eq 2 ] || fail "--bogus exited $code, not 2"
grep -q "unknown option '--bogus'" "$work/err.txt" || fail "--bogus: no one-line error"
grep -q -- "--help" "$work/err.txt" || fail "--bogus: no usage hint"
for bad in "--resolution 9" "--until soon" "--keys 1:jump" "--memory lots" "--threads 0" "--threads 65"; do
  set +e
  "$zephyra" --headless $bad > /dev/null 2>&1; code=$?
  set -e
  [ "$code" -eq 2 ] || fail "'$bad' exited $code, not 2"
done
"$zephyra" --help | grep -q -- '--headless' || fail "--help does not list the options"
# Help asked for is help given, whatever else is wrong on the line.
for line in "--help --bogus" "--bogus --help" "--resolution 9 --help"; do
  # shellcheck disable=SC2086 # the words are the point
  "$zephyra" $line > "$work/out.txt" 2> "$work/err.txt" || fail "'$line' exited $?, not 0"
  grep -q -- '--headless' "$work/out.txt" && [ ! -s "$work/err.txt" ] || fail "'$line' did not print the help alone"
done
"$zephyra" --help | grep -q 'memory runs out, no window can be opened, the video' || fail "--help leaves out exit status 1"
"$zephyra" --version > "$work/out.txt"
head -n 1 "$work/out.txt" | grep -qx 'zephyra [0-9.]*' && grep -q '^Copyright (C) ' "$work/out.txt" && grep -q '^License ' "$work/out.txt" ||
  fail "--version does not give the version, the copyright and the licence: $(cat "$work/out.txt")"
for table in cos_table:4096 radial_light_map:262144 radial_light_map_high:262144 banded_light_map:262144 \
             pair_path:19040 light_path:65120 trio_path:20112 skull_path:47184 surface_path:34048 \
             fire_palette:768 gradient_palette:768; do
  name=${table%%:*}; size=${table##*:}
  got=$("$zephyra" --dump "$name" | wc -c)
  [ "$got" -eq "$size" ] || fail "--dump $name gave $got bytes, not $size"
done
set +e
"$zephyra" --dump nothing > /dev/null 2>&1; code=$?
set -e
[ "$code" -eq 2 ] || fail "--dump of an unknown table exited $code, not 2"
echo "spine: all checks passed"
