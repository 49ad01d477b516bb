#!/usr/bin/env bash
# Full screen of the desktop kind on the 1024 x 768 virtual screen, through full_screen_probe.exe
# (the public calls): a 640 x 480 screen toggled between window mode and full screen five times in
# a row while drawing. Each change takes under 100 ms and keeps every graph and font handle; in
# full screen the window covers the screen and shows the frame of window mode stretched 1.6 times,
# every graph and both lines of text with it; back in window mode the frame is the one it was;
# the mouse reads back in screen pixels. Then a 480 x 480 screen: stretched to 768 x 768, centred
# between black bars. Usage: desktop_full_screen.sh BUILD_DIR PROBE
build=$1
probe=$2
source "$(dirname "$0")/../viewer/lib.sh"

# root_shot FILE: the whole virtual screen.
root_shot() { import -window root +repage -depth 8 "$1"; }

# client_shot FILE WIDTH HEIGHT X Y
client_shot() { import -window root -crop "$2x$3+$4+$5" +repage -depth 8 "$1"; }

# far_pixels A B GEOMETRY: the pixels of the region of A whose colour lies outside what B has at
# the same place and the pixels beside it, channel by channel. Wine stretches with a linear
# filter, which blends the colours on either side of a magnified pixel's edge; anything else (a
# wrong scale or place, a missing graph or glyph) is far.
far_pixels() {
  local count
  convert "$1" -crop "$3" +repage "$work/far_a.png"
  convert "$2" -crop "$3" +repage "$work/far_b.png"
  convert "$work/far_b.png" -morphology Erode square:1 "$work/far_low.png"
  convert "$work/far_b.png" -morphology Dilate square:1 "$work/far_high.png"
  convert "$work/far_a.png" "$work/far_low.png" -compose lighten -composite \
    "$work/far_high.png" -compose darken -composite "$work/far_kept.png"
  count=$(compare -metric AE -fuzz 3% "$work/far_a.png" "$work/far_kept.png" null: 2>&1 || true)
  echo "${count%% *}"
}

# toggle_to FOLDER N WINDOWED: asks for the change, checks what the probe says of it.
toggle_to() {
  local line ms
  touch "$1/toggle.$2"
  wait_for_output probe "$1" "toggle $2 windowed=$3"
  line=$(grep "^toggle $2 " "$1/probe.out" | tr -d '\r')
  ms=$(sed -n 's/.* ms=\([0-9]*\).*/\1/p' <<<"$line")
  grep -q "result=0" <<<"$line" || fail "change $2: $line"
  grep -q "handles=1" <<<"$line" || fail "change $2 lost a handle: $line"
  [ "$ms" -lt 100 ] || fail "change $2 took $ms ms"
  client=$(sed -n 's/.* client=\([0-9-]*,[0-9-]*\).*/\1/p' <<<"$line")
  echo "change $2 to windowed=$3 in $ms ms"
}

covers_screen() {
  local geometry
  geometry=$(xdotool getwindowgeometry --shell "$window")
  grep -q "^X=0$" <<<"$geometry" && grep -q "^Y=0$" <<<"$geometry" &&
    grep -q "^WIDTH=1024$" <<<"$geometry" && grep -q "^HEIGHT=768$" <<<"$geometry" ||
    fail "the full-screen window is not the whole screen: $(tr '\n' ' ' <<<"$geometry")"
}

mouse_reads() {
  xdotool mousemove "$2" "$3"
  sleep 0.2
  touch "$1/mouse.$4"
  wait_for_output probe "$1" "mouse $4 "
  grep -q "^mouse $4 $5 $6" "$1/probe.out" ||
    fail "the mouse at $2,$3 reads $(grep "^mouse $4 " "$1/probe.out"), not $5 $6"
}

# --- 640 x 480, five times in a row ---
folder=$(make_run_folder wide)
start probe "$folder" "$probe" 640 480
use_display
wait_for_output probe "$folder" ready
find_window "Pelto full screen probe"
sleep 1
shot "$work/window.png"
convert "$work/window.png" -filter point -resize 1024x768! "$work/stretched.png"
n=0
for round in 1 2 3 4 5; do
  n=$((n + 1))
  toggle_to "$folder" "$n" 0
  sleep 0.5
  covers_screen
  root_shot "$work/shot.png"
  far=$(far_pixels "$work/shot.png" "$work/stretched.png" 1024x768+0+0)
  if [ "$far" != 0 ]; then
    [ -n "${PELTO_E2E_KEEP:-}" ] && cp "$work/stretched.png" "$PELTO_E2E_KEEP.expected.png"
    fail "round $round: $far pixels of the full screen are not the stretched frame"
  fi
  mouse_reads "$folder" 512 384 $((2 * round - 1)) 320 240
  mouse_reads "$folder" 1023 767 $((2 * round)) 639 479
  n=$((n + 1))
  toggle_to "$folder" "$n" 1
  sleep 0.5
  client_shot "$work/shot.png" 640 480 "${client%,*}" "${client#*,}"
  back=$(differing "$work/shot.png" "$work/window.png" 640x480+0+0)
  [ "$back" = 0 ] || fail "round $round: $back pixels of the window differ from the first frame"
  echo "round $round: the full screen is the stretched frame, the window as before"
done
touch "$folder/quit"
wait_for_exit probe "$folder" 30
[ "$status" = 0 ] || fail "the probe ended with exit code $status"

# --- 480 x 480: centred between black bars ---
folder=$(make_run_folder square)
start probe "$folder" "$probe" 480 480
wait_for_output probe "$folder" ready
find_window "Pelto full screen probe"
sleep 1
toggle_to "$folder" 1 0
sleep 0.5
toggle_to "$folder" 2 1
sleep 0.5
client_shot "$work/square.png" 480 480 "${client%,*}" "${client#*,}"
toggle_to "$folder" 3 0
sleep 0.5
covers_screen
root_shot "$work/shot.png"
convert "$work/square.png" -filter point -resize 768x768! "$work/square_stretched.png"
convert -size 1024x768 xc:black "$work/square_stretched.png" -geometry +128+0 -composite \
  "$work/square_expected.png"
for bar in 128x768+0+0 128x768+896+0; do
  n=$(differing "$work/shot.png" "$work/square_expected.png" "$bar")
  [ "$n" = 0 ] || fail "$n pixels of the bar $bar are not black"
done
far=$(far_pixels "$work/shot.png" "$work/square_expected.png" 768x768+128+0)
[ "$far" = 0 ] || fail "$far pixels of the centred screen are not the stretched frame"
mouse_reads "$folder" 127 300 1 -1 187
mouse_reads "$folder" 128 300 2 0 187
echo "480 x 480: black bars of 128 pixels, the stretched frame centred between them"
touch "$folder/quit"
wait_for_exit probe "$folder" 30
[ "$status" = 0 ] || fail "the probe ended with exit code $status"
