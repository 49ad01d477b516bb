#!/usr/bin/env bash
# Sets the machine up, builds the win64 preset (the viewer and its generated scene) and starts the
# viewer, vorrel.exe, from its folder in the build tree, beside its "data" folder.
# With a display ($DISPLAY) the viewer simply runs there. Without one it runs on a virtual
# display: the mouse visits a few places, a screenshot is saved at each, and Escape ends it.
# The virtual display, its silent audio device and the Wine server with its services end with
# the run, unless a test run of the same tree had them running already.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD

./tools/setup.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target vorrel lzs

app=$root/build/win64/app
if [ -n "${DISPLAY:-}" ]; then
  cd "$app"
  exec "$root/cmake/wine-run.sh" ./vorrel.exe
fi

build=$root/build/win64
source "$root/tests/viewer/lib.sh"
# lib.sh runs programs on the 24-bit virtual screen of the tree's tests (PELTO_SCREEN_DEPTH).
state=wine-$PELTO_SCREEN_DEPTH
started_state=1
pid=$(cat "$build/$state/xvfb.pid" 2>/dev/null || true)
[ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && started_state=0
end_run() {
  cleanup
  if [ "$started_state" = 1 ]; then "$root/cmake/wine-stop.sh" "$build" "$state"; fi
}
trap end_run EXIT
shots=$app/screenshots
mkdir -p "$shots"

start vorrel "$app" "$app/vorrel.exe"
use_display
wait_for_viewer Vorrel
# Places in the client area: the grid's corners, its middle, and the scene button held down.
for place in "0 0" "639 0" "320 240" "0 479" "639 479"; do
  read -r x y <<<"$place"
  mouse_to "$x" "$y"
  sleep 0.8
  shot "$shots/vorrel-$x-$y.png"
  echo "mouse at ($x,$y): $shots/vorrel-$x-$y.png"
done
mouse_to 70 440
xdotool mousedown 1
sleep 0.5
shot "$shots/vorrel-loading.png"
xdotool mouseup 1
echo "scene button held: $shots/vorrel-loading.png"
# Let go, the viewer reads the scene once more and looks at the keys again only after that.
for _ in $(seq 120); do
  shot "$work/shot.png"
  is_loading_screen "$work/shot.png" || break
  sleep 0.5
done

focus_client
press_key Escape
wait_for_exit vorrel "$app" 60
echo "Escape: vorrel.exe ended with exit code $status"
[ "$status" = 0 ]
