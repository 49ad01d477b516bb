#!/usr/bin/env bash
# Usage: ./run.sh [viewer|sprites|chat]
# Sets the machine up, builds the win64 preset and starts a program from its folder in the build
# tree: the viewer, vorrel.exe, beside its "data" folder (the default); the sprites example beside
# its sheet and movie; or two copies of the chat example, one listening and one connecting.
# With a display ($DISPLAY) the programs simply run there. Without one they run on a virtual
# display, driven by xdotool, with a screenshot saved at each step, until Escape ends them.
# The virtual display, its silent audio device and the Wine server with its services end with
# the run, unless a test run of the same tree had them running already.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD
program=${1:-viewer}
case $program in
  viewer) targets=(vorrel lzs) ;;
  sprites) targets=(sprites) ;;
  chat) targets=(chat) ;;
  *) echo "usage: ./run.sh [viewer|sprites|chat]" >&2; exit 2 ;;
esac

./tools/setup.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target "${targets[@]}"

app=$root/build/win64/app
examples=$root/build/win64/examples
chat_port=9850
if [ -n "${DISPLAY:-}" ]; then
  case $program in
    viewer) cd "$app" && exec "$root/cmake/wine-run.sh" ./vorrel.exe ;;
    sprites) cd "$examples/sprites" && exec "$root/cmake/wine-run.sh" ./sprites.exe ;;
    chat)
      mkdir -p "$examples/chat/listen" "$examples/chat/connect"
      (cd "$examples/chat/listen" && "$root/cmake/wine-run.sh" ../chat.exe listen $chat_port) &
      sleep 3
      cd "$examples/chat/connect" && "$root/cmake/wine-run.sh" ../chat.exe connect $chat_port
      wait
      exit 0
      ;;
  esac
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

if [ "$program" = sprites ]; then
  shots=$examples/sprites/screenshots
  mkdir -p "$shots"
  start sprites "$examples/sprites" "$examples/sprites/sprites.exe"
  use_display
  find_window "Pelto sprites"
  sleep 2
  client_origin
  shot "$shots/sprites.png"
  echo "started: $shots/sprites.png"
  focus_client
  for key in Right Right Down; do press_key "$key"; done
  sleep 0.5
  client_origin
  shot "$shots/sprites-moved.png"
  echo "the player moved right twice and down once: $shots/sprites-moved.png"
  press_key Escape
  wait_for_exit sprites "$examples/sprites" 60
  echo "Escape: sprites.exe ended with exit code $status"
  [ "$status" = 0 ]
  exit 0
fi

if [ "$program" = chat ]; then
  shots=$examples/chat/screenshots
  mkdir -p "$shots" "$examples/chat/listen" "$examples/chat/connect"
  # The news the listening copy fetches comes from a small server beside it.
  perl "$root/examples/chat/news_server.pl" "$work/news.port" "Pelto news: the chat example runs" &
  started_pids+=($!)
  for _ in $(seq 100); do [ -f "$work/news.port" ] && break; sleep 0.1; done
  start listener "$examples/chat/listen" "$examples/chat/chat.exe" listen $chat_port \
    "http://127.0.0.1:$(cat "$work/news.port")/news"
  use_display
  find_window "Pelto chat - listen"
  start joiner "$examples/chat/connect" "$examples/chat/chat.exe" connect $chat_port
  find_window "Pelto chat - connect"
  sleep 2
  focus_client
  xdotool type --delay 60 "hello from the second copy"
  xdotool key Return
  find_window "Pelto chat - listen"
  xdotool windowraise "$window"
  sleep 0.5
  focus_client
  xdotool type --delay 60 "welcome"
  xdotool key Return
  sleep 1
  for title in listen connect; do
    find_window "Pelto chat - $title"
    xdotool windowraise "$window"
    sleep 0.5
    client_origin
    shot "$shots/chat-$title.png"
    echo "the $title copy: $shots/chat-$title.png"
  done
  for pair in connect:joiner listen:listener; do
    IFS=: read -r title name <<<"$pair"
    find_window "Pelto chat - $title"
    xdotool windowraise "$window"
    sleep 0.5
    focus_client
    press_key Escape
    wait_for_exit "$name" "$examples/chat/$title" 60
    echo "Escape: the $title copy ended with exit code $status"
  done
  exit 0
fi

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
