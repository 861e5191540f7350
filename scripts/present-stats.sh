#!/usr/bin/env bash
# Reads a present log (ZEPHYRA_PRESENT_LOG=FILE zephyra ...) and prints how the pictures were
# paced: presents a second, the intervals between them, and the pictures that never showed.
#   scripts/present-stats.sh FILE [FROM_SECONDS [TO_SECONDS]]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 FILE [FROM_SECONDS [TO_SECONDS]]" >&2; exit 2; }
file=$1
from=${2:-0}
to=${3:-1e12}
[ -r "$file" ] || { echo "$0: cannot read $file" >&2; exit 1; }
awk -v from="$from" -v to="$to" '
  /^# pacing=/ { sub(/^# /, ""); print; next }
  /^#/ { next }
  {
    t = $1 / 1e6
    if (t < from || t > to) next
    if ($5 == "again") { again++; next }
    draw += $6; shown += $7; if ($7 > slowest) slowest = $7
    n++
    if (n == 1) first = t
    else {
      skipped += $2 - serial - 1
      # Pacing shows between pictures made for consecutive retraces; a longer step is the demo
      # holding its screen or falling behind.
      if ($3 == edge + 1) {
        d = (t - last) * 1000
        gaps[++m] = d
        bucket[int(d)]++
      } else held++
    }
    if ($4 > $3) late++
    last = t
    serial = $2
    edge = $3
  }
  END {
    if (m < 1) { print "no two pictures for consecutive retraces in the stretch"; exit 1 }
    for (i = 1; i <= m; i++) sorted[i] = gaps[i]
    # insertion sort: a few thousand intervals at most
    for (i = 2; i <= m; i++) { v = sorted[i]; j = i - 1; while (j > 0 && sorted[j] > v) { sorted[j + 1] = sorted[j]; j-- } sorted[j + 1] = v }
    span = last - first
    printf "presents: %d new pictures in %.3f s = %.2f a second; %d shown again (window redraws)\n", n, span, (n - 1) / span, again
    printf "steps to a picture of the next retrace: %d; to a later one: %d\n", m, held
    p99 = int(m * 0.99) + 1
    if (p99 > m) p99 = m
    printf "their interval ms: min %.2f  p1 %.2f  median %.2f  p99 %.2f  max %.2f\n",
      sorted[1], sorted[int(m * 0.01) + 1], sorted[int(m / 2) + 1], sorted[p99], sorted[m]
    printf "histogram (ms: count):"
    for (b = 0; b <= int(sorted[m]); b++) if (bucket[b]) printf "  %d-%d: %d", b, b + 1, bucket[b]
    printf "\n"
    printf "drawing %.2f ms, presenting %.2f ms on average (slowest present %.2f ms)\n", draw / n / 1000, shown / n / 1000, slowest / 1000
    printf "pictures made but never shown between these presents: %d; shown a retrace or more after their own: %d\n", skipped, late
  }' "$file"
grep '^# made=' "$file" || true
