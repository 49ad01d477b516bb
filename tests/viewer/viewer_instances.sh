#!/usr/bin/env bash
# One viewer at a time: a second one started while the first runs ends at once with exit code 0
# and the first goes on; closing the first one's window ends it with exit code 0.
# Usage: viewer_instances.sh BUILD_DIR [VIEWER_PROGRAM]
build=$1
# The viewer program: the one users start, or a build of it with the Direct3D side off.
viewer=${2:-$build/app/vorrel.exe}
source "$(dirname "$0")/lib.sh"

folder=$(make_run_folder instances)
start first "$folder" "$viewer"
use_display
wait_for_viewer Vorrel


start second "$folder" "$viewer"
wait_for_exit second "$folder" 60
[ "$status" = 0 ] || fail "the second instance ended with exit code $status"
[ "$(xdotool search --name '^Vorrel$' | wc -l)" = 1 ] || fail "not exactly one viewer window"
[ ! -f "$folder/first.status" ] || fail "the first instance ended with the second"
mouse_to 300 200
sleep 0.8
shot "$work/shot.png"
check_screen "$work/shot.png" "$(expected_screen 3 3)" "the first instance after the second"
echo "second instance: exit code 0; the first runs on"

# Closing the window: the viewer sees ProcessMessage fail and returns 0 without EndSystem.
focus_client
press_key alt+F4
wait_for_exit first "$folder" 30
[ "$status" = 0 ] || fail "closing the window ended the viewer with exit code $status"
xdotool search --name '^Vorrel$' >/dev/null 2>&1 && fail "the window is still there"
echo "closing the window: exit code 0"
