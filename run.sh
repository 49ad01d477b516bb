#!/usr/bin/env bash
# Sets the machine up, builds the win64 preset and starts the viewer, vorrel.exe, from its
# folder in the build tree (beside its "data" folder). With no $DISPLAY it runs the viewer on a
# virtual display, saves a screenshot of its window and closes it again.
set -euo pipefail
cd "$(dirname "$0")"
root=$PWD

./tools/setup.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 --target vorrel

app=$root/build/win64/app
cd "$app"
if [ -n "${DISPLAY:-}" ]; then
  exec "$root/cmake/wine-run.sh" ./vorrel.exe
fi

shot=$app/vorrel-screenshot.png
n=80
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -r >/dev/null 2>&1 </dev/null &
xvfb=$!
export DISPLAY=:$n
trap 'kill $xvfb 2>/dev/null; "$root/cmake/wine-stop.sh" "$root/build/win64"' EXIT
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done

"$root/cmake/wine-run.sh" ./vorrel.exe >/dev/null 2>&1 </dev/null &
viewer=$!
window=
for _ in $(seq 60); do
  window=$(xdotool search --name '^Vorrel$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  kill -0 "$viewer" 2>/dev/null || break
  sleep 0.5
done

if [ -z "$window" ]; then
  status=0
  wait "$viewer" || status=$?
  echo "vorrel.exe ended with exit code $status without opening a window"
  exit 1
fi
sleep 2
import -window "$window" "$shot"
echo "screenshot of the viewer's window: $shot"
xdotool key --window "$window" Escape || true
sleep 1
