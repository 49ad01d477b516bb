#!/usr/bin/env bash
# Presses between frames end to end, through press_probe.exe (the public calls), whose frames
# last about 100 ms: taps of Space sent with xdotool while the program sleeps between two frames
# are each seen exactly once (a tap of 0 ms, one of 5 ms, two in a row twice), a key held across
# many frames is one press, and a click of the left button is one press of it.
# Usage: key_presses.sh BUILD_DIR PROBE
build=$1
probe=$2
source "$(dirname "$0")/../viewer/lib.sh"

# expect N WHAT FIELD=VALUE...: asks the probe what it saw since the last question.
expect() {
  local n=$1 what=$2 line
  shift 2
  sleep 0.5
  touch "$folder/ask.$n"
  wait_for_output probe "$folder" "ask $n "
  line=$(grep "^ask $n " "$folder/probe.out" | tr -d '\r')
  for field in "$@"; do
    grep -q " $field\( \|$\)" <<<"$line" || fail "$what: wanted $field, saw: $line"
  done
  echo "$what: $line"
}

folder=$work/presses
mkdir -p "$folder"
start probe "$folder" "$probe"
wait_for_output probe "$folder" ready
use_display
find_window "Pelto press probe"
sleep 0.5
focus_client
expect 1 "focus click" clicks=1 presses=0

xdotool key space
expect 2 "a tap of 0 ms" presses=1 releases=1

xdotool keydown space
sleep 0.005
xdotool keyup space
expect 3 "a tap of 5 ms" presses=1 releases=1

xdotool key --delay 0 space space
expect 4 "two taps in a row" presses=2 releases=2

xdotool keydown space
sleep 1.5
xdotool keyup space
expect 5 "a key held for 1.5 s" presses=1 releases=1 most=1
down=$(sed -n 's/.* downFrames=\([0-9]*\).*/\1/p' <<<"$(grep '^ask 5 ' "$folder/probe.out")")
[ "$down" -ge 5 ] || fail "the held key was down in only $down frames"

mouse_to 100 100
xdotool click --repeat 3 --delay 30 1
expect 6 "three clicks" clicks=3 presses=0

touch "$folder/quit"
wait_for_exit probe "$folder" 30
[ "$status" = 0 ] || fail "the probe ended with exit code $status"
