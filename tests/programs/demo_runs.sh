#!/usr/bin/env bash
# The whole demo, headless, at each resolution: from the menu to the closing message, the scenes
# in their order, the music changes at their points, and every frame buffer in the chosen mode.
set -euo pipefail
build=$1
zephyra=$build/zephyra
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

widths=(0 320 640 800 1024 1280)
heights=(0 200 480 600 768 1024)
expected_scenes="title_scene pair_scene bump_scene trio_scene skull_scene surface_scene credits_scene"

# The sanitizer build plays fewer (it runs several times slower): ZEPHYRA_DEMO_RESOLUTIONS="1 2".
for n in ${ZEPHYRA_DEMO_RESOLUTIONS:-1 2 3 4 5}; do
  trace=$work/trace-$n.txt
  "$zephyra" --headless --resolution "$n" --trace "$trace" > "$work/out-$n.txt" || fail "resolution $n exited $?"
  grep -q '"Zephyra" a demo made by Cold Harbor for the Q7 party (1996)' "$work/out-$n.txt" \
    || fail "resolution $n: no closing message"
  tail -n 1 "$trace" | grep -q ' exit code=0$' || fail "resolution $n: the trace does not end with exit code=0"
  scenes=$(awk '$2 == "scene" { sub("name=", "", $3); printf "%s ", $3 }' "$trace")
  [ "$scenes" = "$expected_scenes " ] || fail "resolution $n: scenes ran as '$scenes'"
  # Every mode the 3D scenes set is the chosen one; the pages are 640x480, the bump scene 320x200.
  while read -r width height; do
    case "$width x $height" in
      "${widths[$n]} x ${heights[$n]}"|"640 x 480"|"320 x 200") ;;
      *) fail "resolution $n: a mode of $width x $height" ;;
    esac
  done < <(awk '$2 == "mode" { sub("width=", "", $4); sub("height=", "", $5); print $4, $5 }' "$trace")
  music=$(awk '$2 == "music" { printf "%s%s ", $3, ($4 ? " " $4 : "") }' "$trace")
  case "$music" in
    "start file=morceau1.mxm "*"start file=codasong.mxm stop ") ;;
    *) fail "resolution $n: music went '$music'" ;;
  esac
done
echo "demo runs: resolutions ${ZEPHYRA_DEMO_RESOLUTIONS:-1 2 3 4 5} played to the end"
