# Shared steps of the end-to-end checks: run a program of the win64 build under Wine on the
# 24-bit virtual display of the test suite, find its window, drive it with xdotool and take
# screenshots of its client area. Source it with $build (the win64 build tree) set.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "$build" && pwd)
export PELTO_SCREEN_DEPTH=24
work=$(mktemp -d)
declare -a started_pids=() started_programs=()
# A program still running when a check ends (it failed half way) is ended with it: left behind,
# it would hold the display, and the next program would end at once, seeing another instance.
cleanup() {
  for pid in "${started_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for program in "${started_programs[@]}"; do pkill -f "^$program" 2>/dev/null || true; done
  touch "$work/done"
  sleep 1
  rm -rf "$work"
}
trap cleanup EXIT

# The failing screenshot, if any, is kept in $PELTO_E2E_KEEP when that is set.
fail() {
  echo "FAIL: $*"
  if [ -n "${PELTO_E2E_KEEP:-}" ] && [ -f "$work/shot.png" ]; then
    cp "$work/shot.png" "$PELTO_E2E_KEEP"
  fi
  exit 1
}

# A folder to run in, with the viewer's data beside it (a copy when the test will damage it).
make_run_folder() {
  local folder=$work/$1 data=$build/app/data
  mkdir -p "$folder"
  if [ "${2:-}" = copy ]; then cp -r "$data" "$folder/data"; else ln -s "$data" "$folder/data"; fi
  echo "$folder"
}

# start NAME FOLDER PROGRAM ARGS...: runs the program in the folder; its output goes to
# FOLDER/NAME.out and its exit code, once it ends, to FOLDER/NAME.status.
start() {
  local name=$1 folder=$2
  shift 2
  (
    cd "$folder"
    status=0
    "$root/cmake/wine-run.sh" "$@" >"$name.out" 2>"$name.err" </dev/null || status=$?
    echo "$status" >"$name.status"
  ) &
  started_pids+=($!)
  started_programs+=("$1")
}

use_display() {
  for _ in $(seq 200); do
    [ -f "$build/wine-24/display" ] && break
    sleep 0.1
  done
  DISPLAY=$(cat "$build/wine-24/display")
  export DISPLAY
}

# find_window TITLE: sets $window, and $ox $oy to the client area's top-left on the screen.
find_window() {
  window=
  for _ in $(seq 300); do
    window=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.2
  done
  [ -n "$window" ] || fail "no window \"$1\" appeared"
  client_origin
}

# The window is drawn by Wine with its frame inside the X window: equal borders left, right and
# below, the caption above.
client_origin() {
  local geometry x y w h border
  geometry=$(xdotool getwindowgeometry --shell "$window")
  x=$(sed -n 's/^X=//p' <<<"$geometry")
  y=$(sed -n 's/^Y=//p' <<<"$geometry")
  w=$(sed -n 's/^WIDTH=//p' <<<"$geometry")
  h=$(sed -n 's/^HEIGHT=//p' <<<"$geometry")
  border=$(((w - 640) / 2))
  ox=$((x + border))
  oy=$((y + h - 480 - border))
}

# wait_for_exit NAME FOLDER SECONDS: the program's exit code in $status, or fails.
wait_for_exit() {
  for _ in $(seq $(($3 * 10))); do
    if [ -f "$2/$1.status" ]; then
      status=$(cat "$2/$1.status")
      return 0
    fi
    sleep 0.1
  done
  fail "$1 did not end within $3 s"
}

# wait_for_viewer TITLE: the window, once the viewer draws its background every pass.
wait_for_viewer() {
  find_window "$1"
  for _ in $(seq 120); do
    client_origin
    shot "$work/shot.png"
    [ "$(differing "$work/shot.png" "$build/app/data/Vorrelback.png" 640x89+0+0)" = 0 ] && return 0
    sleep 0.5
  done
  fail "the viewer did not draw its background within a minute"
}

# wait_for_output NAME FOLDER TEXT: the program has printed the text.
wait_for_output() {
  for _ in $(seq 600); do
    grep -q -- "$3" "$2/$1.out" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "$1 did not print \"$3\" within a minute"
}

mouse_to() { xdotool mousemove $((ox + $1)) $((oy + $2)); }

# Keys reach the program through its focus: a click where the viewer does nothing gives it.
focus_client() {
  mouse_to 300 150
  xdotool click 1
  sleep 0.3
}

# The programs look at the keyboard once a pass: the key is held long enough to be seen.
press_key() {
  xdotool keydown "$1"
  sleep 0.3
  xdotool keyup "$1"
}

# shot FILE: the client area as it is on the screen now.
shot() { import -window root -crop "640x480+$ox+$oy" +repage -depth 8 "$1"; }

# differing A B GEOMETRY: the number of pixels of the region that differ between two pictures.
differing() {
  local count
  convert "$1" -crop "$3" +repage "$work/region_a.png"
  convert "$2" -crop "$3" +repage "$work/region_b.png"
  count=$(compare -metric AE "$work/region_a.png" "$work/region_b.png" null: 2>&1 || true)
  echo "${count%% *}"
}

# The frame picture of grid cell (column, row) of scene 6, decoded from its LZS file.
frame_picture() {
  local out=$work/frame_$1_$2
  if [ ! -f "$out.png" ]; then
    (cd "$work" && "$root/cmake/wine-run.sh" "$build/tools/lzs.exe" unpack \
       "$build/app/data/sc6/sc6_$(($1 + 1)).$(($2 + 1)).lzs" "frame_$1_$2.bmp" >/dev/null)
    convert "$out.bmp" -depth 8 "$out.png"
  fi
  echo "$out.png"
}

# The picture the screen should show: the background with a frame over it at (119, 89).
expected_screen() {
  local frame
  frame=$(frame_picture "$1" "$2")
  convert "$build/app/data/Vorrelback.png" "$frame" -geometry +119+89 -composite -depth 8 \
    "$work/expected_$1_$2.png"
  echo "$work/expected_$1_$2.png"
}

# white_pixels FILE GEOMETRY: how many pixels of the region are pure white.
white_pixels() {
  convert "$1" -crop "$2" +repage -fill black +opaque white -fill white -opaque white \
    -format "%[fx:round(mean*w*h)]" info:
}

# The client area equals the expected picture outside the rows of the two lines of text, and
# those rows hold white glyph pixels that the picture does not.
check_screen() {
  local shot=$1 expected=$2 what=$3 n band
  for region in 640x330+0+0 640x104+0+376; do
    n=$(differing "$shot" "$expected" "$region")
    [ "$n" = 0 ] || fail "$what: $n pixels of $region differ from the expected picture"
  done
  for band in 640x20+0+330 640x20+0+356; do
    n=$(($(white_pixels "$shot" "$band") - $(white_pixels "$expected" "$band")))
    [ "$n" -gt 100 ] || fail "$what: the line of text in $band has $n glyph pixels"
  done
}

# The loading screen: the background, the frame area blanked to black but for the text "Now
# Scene N Loading..." at (180, 260). Succeeds when the picture is that screen.
is_loading_screen() {
  local shot=$1 stray text
  [ "$(differing "$shot" "$build/app/data/Vorrelback.png" 640x89+0+0)" = 0 ] || return 1
  stray=$(convert "$shot" -crop 401x301+119+89 +repage -fill black \
            -draw "rectangle 55,165,400,200" -fill white +opaque black \
            -format "%[fx:round(mean*w*h)]" info:)
  text=$(white_pixels "$shot" 240x20+180+260)
  [ "$stray" = 0 ] && [ "$text" -gt 50 ]
}
