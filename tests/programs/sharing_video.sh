#!/usr/bin/env bash
# --video from the outside: file names full of shell and ffmpeg syntax are plain names, both hosts
# make a video with sound, and without ffmpeg the program says which package brings it.
set -euo pipefail
build=$1
zephyra=$build/zephyra
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

set +e
env PATH="$work/no-such-folder" "$zephyra" --headless --video "$work/v.mp4" > /dev/null 2> "$work/err.txt"; code=$?
set -e
[ "$code" -eq 1 ] || fail "--video without ffmpeg exited $code, not 1"
[ "$(wc -l < "$work/err.txt")" -eq 1 ] || fail "--video without ffmpeg: not a one-line message"
grep -q "apt-get install ffmpeg" "$work/err.txt" || fail "--video without ffmpeg does not name the package"

# ffmpeg stand-ins first on the PATH: the run's end must never wait for ever on one.
stand_in() {
  mkdir -p "$work/stand-in"
  printf '#!/bin/sh\n%s\n' "$1" > "$work/stand-in/ffmpeg"
  chmod +x "$work/stand-in/ffmpeg"
}
stand_in 'cat <&4 > /dev/null; cat <&3 > /dev/null'
for until in 0 0.01; do
  env PATH="$work/stand-in:$PATH" timeout -k 5 60 "$zephyra" --headless --until $until --video "$work/s.mp4" > /dev/null ||
    fail "--until $until with an ffmpeg that reads the sound first exited $?"
done
stand_in 'exit 0'
set +e
env PATH="$work/stand-in:$PATH" timeout -k 5 60 "$zephyra" --headless --until 0.5 --video "$work/s.mp4" > /dev/null 2> "$work/err.txt"; code=$?
set -e
[ "$code" -eq 1 ] || fail "an ffmpeg that ends at once: exit $code, not 1"
[ "$(wc -l < "$work/err.txt")" -eq 1 ] || fail "an ffmpeg that ends at once: not one line: $(cat "$work/err.txt")"
# One that reads nothing and stays: a stop signal during the wait for it ends the program.
stand_in 'exec sleep 600'
env PATH="$work/stand-in:$PATH" timeout --foreground -k 5 60 "$zephyra" --headless --until 0.01 --video "$work/s.mp4" > /dev/null 2> "$work/err.txt" &
pid=$!
sleep 1
kill -TERM $pid
set +e
wait $pid; code=$?
set -e
[ "$code" -eq 1 ] || fail "SIGTERM while ffmpeg takes nothing: exit $code, not 1"
[ "$(wc -l < "$work/err.txt")" -eq 1 ] || fail "SIGTERM while ffmpeg takes nothing: not one line: $(cat "$work/err.txt")"

if ! command -v ffmpeg > /dev/null || ! command -v ffprobe > /dev/null; then
  echo "sharing_video: ffmpeg is not installed; skipping the videos"
  exit 0
fi
set +e
"$zephyra" --headless --video "$work/no-such-folder/v.mp4" > /dev/null 2> "$work/err.txt"; code=$?
set -e
[ "$code" -eq 1 ] || fail "--video into a missing folder exited $code, not 1"
[ "$(wc -l < "$work/err.txt")" -eq 1 ] || fail "--video into a missing folder: not a one-line message: $(cat "$work/err.txt")"

streams() { ffprobe -v error -show_entries stream=codec_type -of csv=p=0 "$1" | sort | tr '\n' ' '; }
# Runs that end before or just after the first retrace still end, with both streams.
for until in 0 0.01; do
  timeout -k 5 120 "$zephyra" --headless --resolution 1 --until $until --video "$work/short.mp4" > /dev/null ||
    fail "--until $until --video exited $?"
  [ "$(streams "$work/short.mp4")" = "audio video " ] || fail "--until $until: not one picture and one sound stream"
done
# SIGTERM right after the start ends the run through its shutdown, with the video made. timeout
# runs in the foreground so that it passes the signal on once: otherwise it also sends it to its
# process group, and a second stop signal rightly gives the video up.
timeout --foreground -k 5 120 "$zephyra" --headless --resolution 1 --video "$work/stopped.mp4" > /dev/null &
pid=$!
sleep 0.05
kill -TERM $pid
wait $pid || fail "SIGTERM at the start of a video run: exit $?"
[ "$(streams "$work/stopped.mp4")" = "audio video " ] || fail "SIGTERM at the start: not one picture and one sound stream"

cd "$work"
for name in 'a;b $(x).mp4' '-y.mp4' 'pipe:1.mp4' "it's \`here\` & | > now.mkv"; do
  mkdir run && cd run
  "$zephyra" --headless --until 0.5 --video "$name" > /dev/null 2> ../err.txt || fail "--video '$name' exited $?: $(cat ../err.txt)"
  [ "$(ls -A)" = "$name" ] || fail "--video '$name' made these files instead: $(ls -A | tr '\n' ' ')"
  [ "$(streams "./$name")" = "audio video " ] || fail "'$name' does not hold one picture and one sound stream"
  [ ! -s ../err.txt ] || fail "--video wrote to standard error when it is not a terminal: $(cat ../err.txt)"
  cd .. && rm -rf run
done

# On a terminal the render says how far it has come.
if command -v script > /dev/null; then
  script -qfc "'$zephyra' --headless --until 0.5 --video '$work/progress.mp4' > /dev/null" /dev/null > "$work/tty.txt"
  grep -q 'video 100% (0.5 s of 0.5 s)' "$work/tty.txt" || fail "no progress line on a terminal: $(cat "$work/tty.txt")"
fi

SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$zephyra" --until 0.5 --video "$work/desktop.mp4" > /dev/null ||
  fail "the desktop host's --video exited $?"
[ "$(streams "$work/desktop.mp4")" = "audio video " ] || fail "the desktop video does not hold a picture and a sound stream"
echo "sharing_video: all checks passed"
