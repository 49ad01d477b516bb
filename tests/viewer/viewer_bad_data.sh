#!/usr/bin/env bash
# Damaged and missing picture files leave the viewer running: a frame that did not load draws
# nothing over the background, the loader reports a missing file on its output, and a background
# that did not load leaves the frames drawn as usual.
# Usage: viewer_bad_data.sh BUILD_DIR [VIEWER_PROGRAM]
build=$1
# The viewer program: the one users start, or a build of it with the Direct3D side off.
viewer=${2:-$build/app/vorrel.exe}
source "$(dirname "$0")/lib.sh"
use_display

# Frames: sc6_1.1 is missing; sc6_2.2 holds a valid container of bytes that are no picture;
# sc6_3.3 is cut short.
folder=$(make_run_folder frames copy)
rm "$folder/data/sc6/sc6_1.1.lzs"
head -c 2000 /dev/urandom >"$work/noise"
(cd "$work" && "$root/cmake/wine-run.sh" "$build/tools/lzs.exe" pack noise noise.lzs >/dev/null)
cp "$work/noise.lzs" "$folder/data/sc6/sc6_2.2.lzs"
truncate -s 500 "$folder/data/sc6/sc6_3.3.lzs"
start frames "$folder" "$viewer"
wait_for_viewer Vorrel
for case in "0 0" "82 62" "164 124"; do
  read -r x y <<<"$case"
  mouse_to "$x" "$y"
  sleep 0.8
  shot "$work/shot.png"
  check_screen "$work/shot.png" "$build/app/data/Vorrelback.png" "broken frame at ($x,$y)"
  echo "mouse at ($x,$y): the background alone"
done
mouse_to 300 200
sleep 0.8
shot "$work/shot.png"
check_screen "$work/shot.png" "$(expected_screen 3 3)" "a sound frame beside broken ones"
focus_client
press_key Escape
wait_for_exit frames "$folder" 30
[ "$status" = 0 ] || fail "the viewer with broken frames ended with exit code $status"
grep -q "File open Error!!" "$folder/frames.out" || fail "no message for the missing frame file"
echo "broken frames: exit code 0, \"File open Error!!\" reported"

# The background: damaged. The frame is drawn over whatever the screen held.
folder=$(make_run_folder background copy)
truncate -s 300 "$folder/data/Vorrelback.png"
start background "$folder" "$viewer"
find_window Vorrel
expected=$(expected_screen 3 3)
for _ in $(seq 120); do
  client_origin
  mouse_to 300 200
  sleep 0.5
  shot "$work/shot.png"
  n=$(differing "$work/shot.png" "$expected" 400x241+119+89)
  [ "$n" = 0 ] && break
done
[ "$n" = 0 ] || fail "with a damaged background $n pixels of the frame differ"
focus_client
press_key Escape
wait_for_exit background "$folder" 30
[ "$status" = 0 ] || fail "the viewer with a damaged background ended with exit code $status"
echo "damaged background: the frame is drawn, exit code 0"
