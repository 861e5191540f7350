#!/usr/bin/env bash
# The tools' files from the outside: a folder named as input is refused in one line; an output
# that is a device or a pipe is written in place and stays what it was, whether the write works or
# not; a regular output is replaced whole, through a link too, and a failed write leaves it as it
# was; a failure always says so in one line with exit status 1.
set -euo pipefail
build=$1
source_dir=$2
xm2mxm=$build/tools/xm2mxm/xm2mxm
mxmplay=$build/tools/mxmplay/mxmplay
zpack=$build/tools/zpack/zpack
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# An XM module for xm2mxm when the shared test modules are there; the demo's own module otherwise.
module=$source_dir/../shared/xm-tests/Arpeggio.xm
[ -f "$module" ] || module=$build/data/morceau1.mxm
"$zpack" pack "$module" -o "$work/module.dlz" || fail "zpack pack exited $?"
mkdir "$work/folder"
echo old > "$work/old"

# expect CODE TOOL ARGS...: the tool ends with CODE and, when CODE is 1, says why on one line
# under its own name.
expect() {
  local want=$1 code
  shift
  set +e
  timeout -k 5 120 "$@" > /dev/null 2> "$work/err"; code=$?
  set -e
  [ "$code" -eq "$want" ] || fail "$*: exit status $code, not $want ($(cat "$work/err"))"
  [ "$want" -eq 0 ] || { [ "$(wc -l < "$work/err")" -eq 1 ] && grep -q "^$(basename "$1"): " "$work/err"; } ||
    fail "$*: not one line under the tool's name: $(cat "$work/err")"
}

# Each tool's command writing OUT.
writers=(
  "$mxmplay --seconds 0.5 --wav OUT $module"
  "$zpack pack $module -o OUT"
  "$zpack unpack $work/module.dlz -o OUT"
)
[ "${module%.xm}" = "$module" ] || writers+=("$xm2mxm $module OUT")
run_writer() {  # run_writer CODE WRITER OUT
  local command=${2//OUT/$3}
  # shellcheck disable=SC2086 # our own paths, without spaces
  expect "$1" $command
}

expect 1 "$xm2mxm" "$work/folder" "$work/out.mxm"
expect 1 "$xm2mxm" "$module" "$work/folder"
expect 1 "$mxmplay" "$work/folder"
expect 1 "$mxmplay" --wav "$work/out.wav" "$work/folder"
expect 1 "$zpack" pack "$work/folder" -o "$work/out.dlz"
[ ! -e "$work/out.mxm" ] && [ ! -e "$work/out.wav" ] && [ ! -e "$work/out.dlz" ] || fail "a refused input left an output"

for writer in "${writers[@]}"; do
  # A regular file is replaced whole, with nothing left beside it; through a link the link stays.
  rm -rf "$work/out" && mkdir "$work/out"
  echo old > "$work/out/file"
  run_writer 0 "$writer" "$work/out/file"
  ! cmp -s "$work/old" "$work/out/file" || fail "$writer: the regular file was not replaced"
  [ "$(ls "$work/out")" = file ] || fail "$writer: left $(ls "$work/out" | tr '\n' ' ')"
  echo old > "$work/out/target"
  ln -s target "$work/out/link"
  run_writer 0 "$writer" "$work/out/link"
  [ -L "$work/out/link" ] && cmp -s "$work/out/file" "$work/out/target" || fail "$writer: the link or its file is wrong"
  ln -s made "$work/out/dangling"
  run_writer 0 "$writer" "$work/out/dangling"
  [ -L "$work/out/dangling" ] && cmp -s "$work/out/file" "$work/out/made" || fail "$writer: a link to nowhere was replaced"
  # A folder is no file to write: one line, and it stays empty.
  mkdir "$work/out/dir"
  run_writer 1 "$writer" "$work/out/dir"
  [ -z "$(ls -A "$work/out/dir")" ] || fail "$writer: wrote into the folder named as output"
  # A pipe gets the bytes in place and stays a pipe.
  mkfifo "$work/out/pipe"
  cat "$work/out/pipe" > "$work/out/from-pipe" &
  reader=$!
  run_writer 0 "$writer" "$work/out/pipe"
  wait $reader
  [ -p "$work/out/pipe" ] || fail "$writer: the pipe was replaced"
  cmp -s "$work/out/file" "$work/out/from-pipe" || [ "${writer#"$mxmplay"}" != "$writer" ] ||
    fail "$writer: the pipe did not get the same bytes as a file"
  # Device nodes (made here, never the system's own) are written in place and never removed.
  if mknod "$work/out/null" c 1 3 2> /dev/null && mknod "$work/out/full" c 1 7 2> /dev/null; then
    run_writer 0 "$writer" "$work/out/null"
    run_writer 1 "$writer" "$work/out/full"
    [ -c "$work/out/null" ] && [ -c "$work/out/full" ] || fail "$writer: a device node was replaced or removed"
  fi
  ls "$work/out" | grep -q partial && fail "$writer: left a temporary file: $(ls "$work/out" | tr '\n' ' ')"
done
echo "tool outputs: ${#writers[@]} commands keep devices, pipes, folders and links as they were"
