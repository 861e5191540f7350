#!/usr/bin/env bash
# Seeds for every fuzz target, made by the project's own tools: forge's pictures and modules,
# zpack's packed files and archives, and the XM test modules with xm2mxm's conversions of them
# when their folder is there. Each target's seeds go to OUT/<target>/.
# usage: make_seeds.sh FORGE ZPACK XM2MXM XM_DIR OUT
set -euo pipefail
forge=$1; zpack=$2; xm2mxm=$3; xm_dir=$4; out=$5
rm -rf "$out"
data="$out/.data"; work="$out/.work"
mkdir -p "$data" "$work"
"$forge" data "$data" > /dev/null

# seed TARGET NAME: standard input becomes one seed.
seed() { mkdir -p "$out/$1"; cat > "$out/$1/$2"; }
u32le() { printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"; }

# Pictures: every picture for every use, framed as the target reads it (the use, the file's
# length, then contents repeated to that length). The header and palette are the part that
# differs between pictures; the pixels after them are only copied.
for picture in "$data"/*.sc?; do
  name=$(basename "$picture")
  for use in 0 1 2; do
    { printf "\\x0$use"; u32le "$(stat -c %s "$picture")"; head -c 1024 "$picture"; } | seed fuzz_colorix "$name.$use"
  done
done

# Packed files and archives of pieces of a picture and of two modules: whole files would make
# every run unpack hundreds of kilobytes for no code that a piece does not reach.
head -c 16384 "$data/menu3.sci" > "$work/picture.bin"
head -c 16384 "$data/morceau2.mxm" > "$work/module.bin"
head -c 4096 "$data/morceau1.mxm" > "$work/piece.bin"
for file in "$work/picture.bin" "$work/module.bin" "$work/piece.bin"; do
  name=$(basename "$file" .bin)
  "$zpack" pack "$file" -o "$work/$name.dlz" > /dev/null
  seed fuzz_unpack_stream "$name.dlz" < "$work/$name.dlz"
  { printf '\x00\x00'; cat "$work/$name.dlz"; } | seed fuzz_data_dir "$name.dlz"
  { printf '\x01\xff'; cat "$file"; } | seed fuzz_data_dir "$name.plain"
  { printf '\x00'; head -c 2048 "$file"; } | seed fuzz_pack_stream "$name.optimal"
  { printf '\x01'; head -c 8192 "$file"; } | seed fuzz_pack_stream "$name.greedy"
done
printf 'program image\n' > "$work/program"
"$zpack" build "$work/program" -o "$work/two" "$work/picture.bin" "$work/module.bin" > /dev/null
"$zpack" build "$work/program" -o "$work/one" "$work/piece.bin" > /dev/null
seed fuzz_archive_directory two < "$work/two"
seed fuzz_archive_directory one < "$work/one"

# Modules: forge's own, then the XM test modules and their conversions. The largest XM modules
# are left out: each run of them would take long for no new code.
for module in "$data"/*.mxm; do
  for target in fuzz_mxm_module fuzz_mxm_player fuzz_mxmplay_file; do seed "$target" "$(basename "$module")" < "$module"; done
done
if [ -d "$xm_dir" ]; then
  for xm in "$xm_dir"/*.xm; do
    [ "$(stat -c %s "$xm")" -le 131072 ] || continue
    name=$(basename "$xm" .xm)
    seed fuzz_xm2mxm "$name.xm" < "$xm"
    [ "$(stat -c %s "$xm")" -le 32768 ] && seed fuzz_mxmplay_file "$name.xm" < "$xm"
    if "$xm2mxm" "$xm" "$work/$name.mxm" > /dev/null 2>&1; then
      seed fuzz_mxm_module "$name.mxm" < "$work/$name.mxm"
      seed fuzz_mxm_player "$name.mxm" < "$work/$name.mxm"
    fi
  done
else
  echo "fuzz seeds: no XM test modules at $xm_dir; the module targets start from forge's modules only"
fi

# Text inputs, written the way the README and the tests use them.
printf '2:esc' | seed fuzz_input_script esc
printf '10:esc,262:esc' | seed fuzz_input_script two-keys
printf '0.5:move@160,100,0.75:click@160,100,3:enter,4.125:f1,5:f5' | seed fuzz_input_script pointer
printf '1:y,1.5:n,2:space,3:F2,4:f3,5:f4' | seed fuzz_input_script answers
args() { local sep=""; for arg in "$@"; do printf "$sep%s" "$arg"; sep='\0'; done; }
args --headless --resolution 2 --until 30 | seed fuzz_command_line headless
args --headless --trace run/trace.txt --wav run/zephyra.wav --shot-dir run --shots 2,10,30.5 |
  seed fuzz_command_line outputs
args --memory=4M --keys 0.5:click@320,240,9:esc --data data --video=x.mp4 | seed fuzz_command_line input
args --scaling=sharp --no-aspect --fullscreen --no-sound --dump cos | seed fuzz_command_line window
args --help --version | seed fuzz_command_line help
printf 'PATH=C:\\DOS\0ULTRASND=240,1,1,5,5\0\0\x01\0C:\\DEMO\\ZEPHYRA.EXE\0' | seed fuzz_environment dos
printf 'windir=C:\\WINDOWS\0ULTRASND=220,3,3,5,5\0\0\x01\0/usr/bin/zephyra\0' | seed fuzz_environment windows
printf 'HOME=/root\0\0\x01\0./zephyra\0' | seed fuzz_environment no-card

rm -rf "$data" "$work"
