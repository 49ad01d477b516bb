#!/usr/bin/env bash
# The viewer as a user starts it: with the log off it writes no "AppLog.txt"; the frame under the
# mouse follows the 8 x 8 grid; the two lines of text are drawn; Escape ends it with exit code 0.
# Usage: viewer_frames.sh BUILD_DIR [VIEWER_PROGRAM]
build=$1
# The viewer program: the one users start, or a build of it with the Direct3D side off.
viewer=${2:-$build/app/vorrel.exe}
source "$(dirname "$0")/lib.sh"

folder=$(make_run_folder frames)
start vorrel "$folder" "$viewer"
use_display
wait_for_viewer Vorrel

# Mouse position in the client area, and the grid cell whose frame it shows.
for case in "0 0 0 0" "81 61 0 0" "82 62 1 1" "639 479 7 7" "300 200 3 3"; do
  read -r x y column row <<<"$case"
  mouse_to "$x" "$y"
  sleep 0.8
  shot "$work/shot.png"
  check_screen "$work/shot.png" "$(expected_screen "$column" "$row")" "mouse at ($x,$y)"
  echo "mouse at ($x,$y): frame of column $column, row $row"
done

focus_client
press_key Escape
wait_for_exit vorrel "$folder" 30
[ "$status" = 0 ] || fail "Escape ended the viewer with exit code $status"
[ ! -e "$folder/AppLog.txt" ] || fail "the viewer wrote AppLog.txt with the log off"
echo "Escape: exit code 0, no AppLog.txt"
