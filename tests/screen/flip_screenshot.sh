#!/usr/bin/env bash
# Runs flip_probe.exe on a virtual display of the given depth, takes a screenshot of the client
# area once the frame is presented and compares it with the frame the probe read back from its
# back surface. Usage: flip_screenshot.sh BUILD_DIR PROBE DEPTH
set -euo pipefail
build=$1
probe=$2
depth=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'touch "$work/done"; sleep 1; rm -rf "$work"' EXIT
cd "$work"

PELTO_SCREEN_DEPTH=$depth "$root/cmake/wine-run.sh" "$probe" frame.ppm >probe.out 2>probe.err </dev/null &
for _ in $(seq 600); do
  grep -q READY probe.out 2>/dev/null && break
  sleep 0.1
done
read -r _ x y bits < <(grep READY probe.out) || { echo "the probe did not present a frame"; cat probe.err; exit 1; }
display=$(cat "$build/wine-$depth/display")
echo "client area at $x,$y on $display; screen depth $bits"
sleep 1
DISPLAY=$display import -window root -crop "640x480+$x+$y" +repage -depth 8 shot.png
# Every pixel of the client area is the back surface's. A 16-bit screen's channels are widened
# to 8 bits by the screenshot in its own way: values may differ by one, never by a level.
fuzz=0
[ "$depth" = 16 ] && fuzz=1%
differ=$(compare -metric AE -fuzz "$fuzz" shot.png frame.ppm diff.png 2>&1 || true)
echo "pixels that differ: $differ"
[ "$differ" = "0" ]
