#!/usr/bin/env bash
# make preview: one headless run learns where each scene starts from its trace, a second takes a
# few screenshots across every scene (and the start-up before them), and make_sheet lays them out
# in rows, one scene a row, with the scene's name and the machine time under each shot. Each shot
# has two stand-ins a quarter of its slot before and after it, for when it falls on a fade.
# Usage: scripts/preview.sh BUILD RESOLUTION OUT.png [BOX_WIDTH]
set -euo pipefail
build=$1
resolution=$2
out=$3
box_width=${4:-256}
shots_per_scene=3
choices=3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/zephyra" --headless --resolution "$resolution" --trace "$work/trace.txt" > /dev/null

# "start end name" for each stretch of the timeline that lasts, from the scene lines and the end.
awk '
  BEGIN { n = 0; end = 0 }
  $2 == "scene" { sub(/^name=/, "", $3); sub(/_scene$/, "", $3); starts[n] = $1 + 0; names[n] = $3; n++ }
  $2 == "exit" { end = $1 + 0 }
  END {
    previous = 0; label = "start-up"
    for (i = 0; i <= n; i++) {
      stop = (i < n) ? starts[i] : end
      if (stop > previous) print previous, stop, label
      if (i < n) { previous = starts[i]; label = names[i] }
    }
  }' "$work/trace.txt" > "$work/spans.txt"

# Shots in the middle of equal parts of each stretch, each followed by its stand-ins, in
# milliseconds as --shots names them.
awk -v n="$shots_per_scene" '{
  slot = ($2 - $1) / n
  for (i = 0; i < n; i++) {
    centre = $1 + slot * (i + 0.5)
    printf "%d %s\n%d %s\n%d %s\n", centre * 1000, $3, (centre - slot / 4) * 1000, $3, (centre + slot / 4) * 1000, $3
  }
}' "$work/spans.txt" > "$work/shots.txt"
[ -s "$work/shots.txt" ] || { echo "preview: the run showed nothing to take" >&2; exit 1; }

times=$(awk '{ printf "%s%.3f", (NR > 1 ? "," : ""), $1 / 1000 }' "$work/shots.txt")
mkdir -p "$work/shots"
"$build/zephyra" --headless --resolution "$resolution" --shots "$times" --shot-dir "$work/shots" > /dev/null

args=()
while read -r ms name; do
  args+=("$work/shots/shot-$ms.png" "$name  $(awk -v ms="$ms" 'BEGIN { printf "%.1f s", ms / 1000 }')")
done < "$work/shots.txt"
"$build/make_sheet" "$out" "$shots_per_scene" "$box_width" "$choices" "${args[@]}"
echo "preview: $out"
