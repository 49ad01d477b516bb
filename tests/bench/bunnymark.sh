#!/usr/bin/env bash
# Runs bench_bunnymark (Pelto under Wine) and bench_bunnymark_sdl (SDL2, native) on the same
# virtual display and prints, for each case, the number of sprites that holds 60 frames a second,
# interpolated between the measured counts, then Pelto's over SDL2's:
#   2d/sdl-software RATIO   (the 2D side over SDL's software renderer)
#   3d/sdl-default RATIO    (the Direct3D path over SDL's default renderer)
# Usage: tests/bench/bunnymark.sh [WIN64_BUILD [HOST_BUILD]] (build/win64 and build/host by
# default; both built). Prints figures; asserts nothing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
win64=$(cd "${1:-$top/build/win64}" && pwd)
host=$(cd "${2:-$top/build/host}" && pwd)
pelto=$win64/tests/bench/bench_bunnymark.exe
sdl=$host/tests/bench/release/bench_bunnymark_sdl
for program in "$pelto" "$sdl"; do
  [ -x "$program" ] || { echo "bunnymark.sh: $program is not built" >&2; exit 1; }
done

out=$(mktemp)
trap 'rm -f "$out"' EXIT
# The Wine program first: wine-run.sh makes the 24-bit virtual display of the tree and keeps it.
PELTO_SCREEN_DEPTH=24 "$top/cmake/wine-run.sh" "$pelto" 2>/dev/null | tr -d '\r' | tee -a "$out"
DISPLAY=$(cat "$win64/wine-24/display") "$sdl" | tee -a "$out"

# Per case, the count at 16.667 ms a frame: between the two measured counts around it; beyond
# the largest, on the line through the last two ("more than"); below the smallest, in proportion.
awk '
  $1 == "bunnymark" && NF >= 4 { n[$2, ++count[$2]] = $3; ms[$2, count[$2]] = $4;
                                 if (!($2 in seen)) { seen[$2] = 1; order[++cases] = $2 } }
  function at60(c,   i, k, n1, n2, t1, t2) {
    k = count[c]; goal = 1000 / 60; mark[c] = ""
    if (ms[c, 1] > goal) { mark[c] = "<"; return n[c, 1] * goal / ms[c, 1] }
    for (i = 1; i < k; ++i) {
      n1 = n[c, i]; t1 = ms[c, i]; n2 = n[c, i + 1]; t2 = ms[c, i + 1]
      if (t1 <= goal && t2 > goal) return n1 + (goal - t1) * (n2 - n1) / (t2 - t1)
    }
    mark[c] = ">"
    if (k < 2 || ms[c, k] <= ms[c, k - 1]) return n[c, k]
    return n[c, k] + (goal - ms[c, k]) * (n[c, k] - n[c, k - 1]) / (ms[c, k] - ms[c, k - 1])
  }
  END {
    print "sprites at 60 frames a second:"
    for (i = 1; i <= cases; ++i) { c = order[i]; at[c] = at60(c); printf "%-14s %s%d\n", c, mark[c], at[c] }
    if (at["sdl-software"] > 0) printf "2d/sdl-software %.2f\n", at["2d"] / at["sdl-software"]
    if (at["sdl-default"] > 0) printf "3d/sdl-default %.2f\n", at["3d"] / at["sdl-default"]
  }' "$out"
