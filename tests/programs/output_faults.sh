#!/usr/bin/env bash
# Outputs that cannot be written: a run says so in one line naming the output and ends with exit
# status 1. An output that cannot be opened stops the run before the demo starts; one that fails
# while it is written lets the demo play to its end (the closing message) first.
set -euo pipefail
build=$1
zephyra=$build/zephyra
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
closing='"Zephyra" a demo made by Cold Harbor for the Q7 party (1996)'

mkdir -p "$work/folder" "$work/shots"
touch "$work/plain-file"
# Screenshots into a folder where each shot's name leads to a full device.
ln -s /dev/full "$work/shots/shot-100.png"
ln -s /dev/full "$work/shots/shot-200.png"

# when | what it names | options
cases=(
  "open|--trace|--trace $work/folder"
  "open|--wav|--wav $work/folder"
  "open|shot folder|--shots 0.1 --shot-dir $work/plain-file"
  "write|--trace /dev/full|--trace /dev/full"
  "write|--wav /dev/full|--wav /dev/full"
  "write|shot-100.png: No space left on device (and 1 more)|--shots 0.1,0.2 --shot-dir $work/shots"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r when names options <<< "$entry"
  set +e
  # shellcheck disable=SC2086 # the options are our own, without spaces
  timeout -k 5 120 "$zephyra" --headless --until 1 $options > "$work/out.txt" 2> "$work/err.txt"; code=$?
  set -e
  [ "$code" -eq 1 ] || fail "$options: exit status $code, not 1"
  [ "$(wc -l < "$work/err.txt")" -eq 1 ] || fail "$options: not one line: $(cat "$work/err.txt")"
  grep -qF -- "$names" "$work/err.txt" || fail "$options: the line does not name '$names': $(cat "$work/err.txt")"
  if [ "$when" = write ]; then
    grep -qF "$closing" "$work/out.txt" || fail "$options: the demo did not play to its end first"
  else
    ! grep -qF "$closing" "$work/out.txt" || fail "$options: the demo played although the output cannot be opened"
  fi
done
[ -c /dev/full ] || fail "/dev/full is no longer a device"
set +e
"$zephyra" --dump cos_table > /dev/full 2> "$work/err.txt"; code=$?
set -e
[ "$code" -eq 1 ] && [ "$(wc -l < "$work/err.txt")" -eq 1 ] || fail "--dump to a full device: exit $code, $(cat "$work/err.txt")"

# A WAV file down a pipe is no fault: its lengths cannot be written afterwards, so they say "as
# long as it goes" and the sound follows in full.
mkfifo "$work/pipe"
cat "$work/pipe" > "$work/piped.wav" &
"$zephyra" --headless --until 1 --wav "$work/pipe" > /dev/null || fail "--wav down a pipe exited $?"
wait
[ "$(od -An -tx4 -j40 -N4 "$work/piped.wav" | tr -d ' ')" = ffffffd0 ] || fail "the piped WAV file's data length is not open-ended"
"$zephyra" --headless --until 1 --wav "$work/plain.wav" > /dev/null
cmp -s <(tail -c +45 "$work/piped.wav") <(tail -c +45 "$work/plain.wav") || fail "the piped WAV file's sound differs from a plain file's"
echo "output faults: ${#cases[@]} cases end with one line and exit status 1"
