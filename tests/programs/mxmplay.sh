#!/usr/bin/env bash
# mxmplay from the outside: its command line, its refusals (exit code and one line), renders (the
# same bytes every run, as long as asked; an XM module converted on the way in sounds as its
# xm2mxm conversion does) and a short play in real time showing order and row.
set -euo pipefail
build=$1
source_dir=$2
mxmplay=$build/tools/mxmplay/mxmplay
xm2mxm=$build/tools/xm2mxm/xm2mxm
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# expect CODE ARGS...: runs mxmplay, which must end with CODE and, when CODE is not 0, say why on
# one line of standard error.
expect() {
  local want=$1 code
  shift
  set +e
  timeout 60 "$mxmplay" "$@" > "$work/out" 2> "$work/err"; code=$?
  set -e
  [ "$code" -eq "$want" ] || fail "mxmplay $*: exit code $code, not $want ($(cat "$work/err"))"
  if [ "$want" -ne 0 ]; then
    grep -q '^mxmplay: ' "$work/err" || fail "mxmplay $*: no message: $(cat "$work/err")"
    [ "$want" -eq 2 ] || [ "$(wc -l < "$work/err")" -eq 1 ] || fail "mxmplay $*: not one line: $(cat "$work/err")"
  fi
}

expect 0 --help
grep -q '^usage: mxmplay ' "$work/out" || fail "--help shows no usage line"
expect 2
expect 2 --volume 3 song.xm
expect 2 --seconds soon song.xm
expect 2 --seconds 0 song.xm
expect 2 --wav
expect 2 --gain loud song.xm
expect 2 --gain -50 song.xm
expect 2 one.xm two.xm

expect 1 "$work/absent.mxm"
head -c 3000 /dev/urandom > "$work/noise.mxm"
echo "kept" > "$work/kept.wav"
expect 1 --wav "$work/kept.wav" "$work/noise.mxm"
grep -q 'noise.mxm: music module refused' "$work/err" || fail "the refusal does not name the module: $(cat "$work/err")"
[ "$(cat "$work/kept.wav")" = kept ] || fail "a refused module overwrote the WAV file named"
[ "$(ls "$work" | grep -c partial)" -eq 0 ] || fail "a refused module left a partial WAV behind"
expect 1 "$work/noise.mxm"
printf 'Extended Module: but nothing after' > "$work/short.xm"
expect 1 --wav "$work/short.wav" "$work/short.xm"

# The demo's own title music, to its end twice: the same bytes.
own=$build/data/morceau1.mxm
if [ -f "$own" ]; then
  for run in 1 2; do expect 0 --wav "$work/own-$run.wav" "$own"; done
  cmp -s "$work/own-1.wav" "$work/own-2.wav" || fail "two renders of $(basename "$own") differ"
  [ "$(stat -c %s "$work/own-1.wav")" -gt $((44 + 44100 * 4)) ] || fail "$(basename "$own") lasts under a second"
fi

module=$source_dir/../shared/xm-tests/Arpeggio.xm
if [ ! -f "$module" ]; then
  echo "mxmplay: $module is absent; the renders are not checked"
  exit 0
fi
expect 1 --wav "$work/no/such/folder/out.wav" "$module"
for run in 1 2; do expect 0 --wav "$work/$run.wav" --seconds 2.5 "$module"; done
cmp -s "$work/1.wav" "$work/2.wav" || fail "two renders differ"
[ "$(stat -c %s "$work/1.wav")" -eq $((44 + 110250 * 4)) ] || fail "2.5 seconds are not 110250 frames"
"$xm2mxm" "$module" "$work/arpeggio.mxm" || fail "xm2mxm exited $?"
expect 0 --wav="$work/converted.wav" --seconds=2.5 "$work/arpeggio.mxm"
cmp -s "$work/1.wav" "$work/converted.wav" || fail "the XM played directly and its xm2mxm conversion sound different"
# Without --seconds the render ends with the song: this one lasts about seven seconds.
expect 0 --wav "$work/whole.wav" "$module"
frames=$((($(stat -c %s "$work/whole.wav") - 44) / 4))
[ "$frames" -gt $((44100 * 5)) ] && [ "$frames" -lt $((44100 * 10)) ] || fail "the whole song is $frames frames"

# With --seconds the song repeats as it repeats itself, for as long as asked.
expect 0 --wav "$work/longer.wav" --seconds 12 "$module"
[ "$(stat -c %s "$work/longer.wav")" -eq $((44 + 12 * 44100 * 4)) ] || fail "12 seconds of a shorter song are not 12 seconds"

# In real time (a dummy sound device): the order and row on one line, written over at each row
# (this module's rows last about 1.7 seconds).
SDL_AUDIODRIVER=dummy expect 0 --seconds 4 "$module"
grep -q 'order .* row ' "$work/out" || fail "no order and row shown: $(cat "$work/out")"
[ "$(tr -cd '\r' < "$work/out" | wc -c)" -ge 2 ] || fail "the position line is not updated in place"
[ "$(wc -l < "$work/out")" -eq 1 ] || fail "the position takes more than one line"
echo "mxmplay: all checks passed"
