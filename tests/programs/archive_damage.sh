#!/usr/bin/env bash
# The program's own archive from the outside: zpack lists it and gives the data files back byte for
# byte; copies of the program with damaged archive bytes end with exit code 1 and a one-line
# message, never a crash or a hang.
set -euo pipefail
build=$1
zephyra=$build/zephyra
zpack=$build/tools/zpack/zpack
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$zpack" list "$zephyra" > "$work/list.txt" || fail "zpack list exited $?"
"$zpack" extract "$zephyra" "$work/extracted" || fail "zpack extract exited $?"
for file in "$build"/data/*; do
  [ -f "$file" ] || continue
  cmp -s "$file" "$work/extracted/$(basename "$file")" || fail "$(basename "$file") does not come back byte for byte"
done

size=$(stat -c %s "$zephyra")
header=$(tail -c 4 "$zephyra" | od -An -tu4 | tr -d ' ')
flip() {  # flip FILE OFFSET: inverts one byte
  local byte
  byte=$(od -An -tu1 -j "$2" -N 1 "$1" | tr -d ' ')
  printf "$(printf '\\%03o' $((byte ^ 0xFF)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
expect_damage() {  # expect_damage NAME: runs $work/NAME, which must end with code 1 and one line
  set +e
  timeout 120 "$work/$1" --headless --until 5 > "$work/$1.out" 2> "$work/$1.err"; code=$?
  set -e
  [ "$code" -eq 1 ] || fail "$1: exit code $code, not 1"
  # A damaged archive is refused before the program starts (standard error); a damaged member
  # ends it through the console, on standard output, as every fatal error does.
  if [ -s "$work/$1.err" ]; then
    [ "$(wc -l < "$work/$1.err")" -eq 1 ] || fail "$1: not a one-line message: $(cat "$work/$1.err")"
    grep -q "Damaged" "$work/$1.err" || fail "$1: the message does not say what is damaged"
  else
    tail -n 1 "$work/$1.out" | grep -q "Damaged" || fail "$1: no damage message: $(tail -n 1 "$work/$1.out")"
  fi
}
# Cuts inside the header, directory and trailer, and half-way through the members when there are any.
first=$(awk 'NR > 1 && $4 ~ /^[0-9]+$/ { print $4; exit }' "$work/list.txt")
cuts="1 12"
[ -n "$first" ] && cuts="$cuts $(((size - first) / 2))"
for cut in $cuts; do
  head -c $((size - cut)) "$zephyra" > "$work/cut-$cut" && chmod +x "$work/cut-$cut"
  expect_damage "cut-$cut"
done
for at in $((size - 1)) $((header + 4)) $((header + 10)); do  # trailer, entry count, reserved byte
  cp "$zephyra" "$work/flip-$at" && flip "$work/flip-$at" "$at"
  expect_damage "flip-$at"
done
# A member the program loads in its first seconds, with a byte of its stream flipped.
"$zephyra" --headless --until 5 --trace "$work/trace.txt" > /dev/null 2>&1 || fail "the intact program exited $?"
menu=$(awk '$1 == "MENU3.SCI" { print $4 + 17 + int(($2 - 17) / 2) }' "$work/list.txt")
if [ -n "$menu" ] && grep -qi 'load file=menu3.sci' "$work/trace.txt"; then
  cp "$zephyra" "$work/member" && flip "$work/member" "$menu"
  expect_damage member
fi
echo "archive_damage: all checks passed"
