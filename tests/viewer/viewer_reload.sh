#!/usr/bin/env bash
# The scene button: held over the button the left button shows the loading screen and the scene
# is loaded again; held just outside it (x = 30, y = 470) nothing is loaded.
# Usage: viewer_reload.sh BUILD_DIR [VIEWER_PROGRAM]
build=$1
# The viewer program: the one users start, or a build of it with the Direct3D side off.
viewer=${2:-$build/app/vorrel.exe}
source "$(dirname "$0")/lib.sh"

folder=$(make_run_folder reload)
start vorrel "$folder" "$viewer"
use_display
wait_for_viewer Vorrel
expected=$(expected_screen 0 7)

# Just outside the button: a held button changes nothing; every shot is the plain screen.
for place in "30 440" "70 470"; do
  read -r x y <<<"$place"
  mouse_to "$x" "$y"
  xdotool mousedown 1
  for i in 1 2 3 4; do
    sleep 0.4
    shot "$work/shot.png"
    check_screen "$work/shot.png" "$expected" "button held at ($x,$y), shot $i"
  done
  xdotool mouseup 1
  echo "button held at ($x,$y): no loading screen"
done

# On the button: the loading screen shows while the frames are read again, pass after pass.
mouse_to 70 440
xdotool mousedown 1
seen=0
for _ in $(seq 20); do
  sleep 0.3
  shot "$work/shot.png"
  if is_loading_screen "$work/shot.png"; then seen=$((seen + 1)); fi
done
xdotool mouseup 1
[ "$seen" -ge 3 ] || fail "the loading screen showed in $seen of 20 shots with the button held"
echo "button held at (70,440): the loading screen in $seen of 20 shots"

# Let go: the reloaded scene is drawn as before.
sleep 3
shot "$work/shot.png"
check_screen "$work/shot.png" "$expected" "after the reload"
echo "after the reload: the frame of column 0, row 7"

focus_client
press_key Escape
wait_for_exit vorrel "$folder" 30
[ "$status" = 0 ] || fail "Escape ended the viewer with exit code $status"
