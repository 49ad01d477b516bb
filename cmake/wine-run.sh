#!/usr/bin/env bash
# Runs a Windows program under 64-bit Wine, as the win64 build's test launcher and for run.sh.
# Each build tree gets a private prefix (made once), one persistent wine server (so programs
# start quickly and readers of their pipes are not held open by Wine's background processes)
# and a display: $DISPLAY when set, else a virtual Xvfb display kept for the tree.
# With PELTO_SCREEN_DEPTH set (16 or 24) the program runs instead on a virtual display of that
# depth, with a prefix and server of its own ($root/wine-DEPTH). wine-stop.sh ends them all.
# Programs on a virtual display also get a silent audio device: a PulseAudio null sink kept for
# the tree, which runs in real time and needs no hardware. PELTO_NO_AUDIO=1 runs a program with
# no audio device at all.
set -euo pipefail

program=$1
root=$(cd "$(dirname "$program")" && pwd)
while [ "$root" != / ] && [ ! -f "$root/CMakeCache.txt" ]; do root=$(dirname "$root"); done
[ -f "$root/CMakeCache.txt" ] || root=$(cd "$(dirname "$program")" && pwd)
state=$root/wine
depth=24
if [ -n "${PELTO_SCREEN_DEPTH:-}" ]; then
  depth=$PELTO_SCREEN_DEPTH
  state=$root/wine-$depth
  unset DISPLAY
fi

WINE=/usr/lib/wine/wine64
SERVER=/usr/lib/wine/wineserver
export WINEPREFIX=$state/prefix WINEARCH=win64 WINEDEBUG=${WINEDEBUG:--all}

mkdir -p "$state"
exec 9>"$state/lock"
flock 9

virtual_display=0
if [ -z "${DISPLAY:-}" ]; then
  virtual_display=1
  if [ -f "$state/display" ] && [ -e "/tmp/.X11-unix/X$(cut -c2- "$state/display")" ] \
     && kill -0 "$(cat "$state/xvfb.pid" 2>/dev/null || echo 0)" 2>/dev/null; then
    DISPLAY=$(cat "$state/display")
  else
    # Xvfb picks a free display number itself and writes it once it accepts clients: trees and
    # depths start their displays at the same moment under a parallel ctest, and two of them
    # choosing a number by looking first would both take the same one.
    rm -f "$state/display"
    : >"$state/display.n"
    setsid Xvfb -displayfd 3 -screen 0 "1024x768x$depth" -nolisten tcp -r \
      3>"$state/display.n" 9>&- >/dev/null 2>&1 </dev/null &
    echo $! >"$state/xvfb.pid"
    for _ in $(seq 200); do
      [ "$(wc -l <"$state/display.n")" -ge 1 ] && break
      sleep 0.05
    done
    n=$(head -n 1 "$state/display.n")
    [ -n "$n" ] || { echo "wine-run.sh: the virtual display did not start" >&2; exit 1; }
    echo ":$n" >"$state/display"
    DISPLAY=:$n
  fi
  export DISPLAY
fi

# The sink's socket lives under a short folder in /tmp: a socket path may not be long.
start_silent_audio() {
  local run
  run=$(mktemp -d /tmp/pelto-audio.XXXXXX)
  XDG_RUNTIME_DIR=$run HOME=$run setsid pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no --disable-shm=yes -L module-null-sink \
    -L "module-native-protocol-unix auth-anonymous=1" -L module-always-sink \
    >"$run/log" 2>&1 </dev/null &
  echo $! >"$state/audio.pid"
  echo "$run" >"$state/audio.dir"
  for _ in $(seq 100); do [ -S "$run/pulse/native" ] && break; sleep 0.05; done
}
if [ "${PELTO_NO_AUDIO:-0}" = 1 ]; then
  # Wine tries PulseAudio first and then ALSA, which finds no sound card here.
  export PULSE_SERVER=unix:/nonexistent
elif [ "$virtual_display" = 1 ] && command -v pulseaudio >/dev/null; then
  if ! { [ -f "$state/audio.dir" ] && [ -S "$(cat "$state/audio.dir")/pulse/native" ] \
         && kill -0 "$(cat "$state/audio.pid" 2>/dev/null || echo 0)" 2>/dev/null; }; then
    start_silent_audio
  fi
  export PULSE_SERVER=unix:$(cat "$state/audio.dir")/pulse/native
fi

if [ ! -f "$WINEPREFIX/.ready" ]; then
  "$WINE" wineboot -i >/dev/null 2>&1 </dev/null || true
  # Without a window manager, hiding or destroying a visible window blocks for two seconds
  # unless Wine manages the window itself.
  "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
    >/dev/null 2>&1 </dev/null
  "$SERVER" -w
  touch "$WINEPREFIX/.ready"
fi

# The server and Wine's service processes must start with their streams closed: they outlive
# the program and would otherwise hold its output pipe open. A second "-p" exits at once.
if "$SERVER" -p >/dev/null 2>&1 </dev/null; then
  "$WINE" cmd /c exit >/dev/null 2>&1 </dev/null || true
fi

flock -u 9
# A process Wine starts on the program's behalf (the desktop process, for one) may outlive it
# holding its output; when that output is a pipe, its reader would wait for the helper too. The
# program then writes to a file, which is passed on once it has ended.
if [ -p /dev/stdout ]; then
  output=$(mktemp)
  status=0
  "$WINE" "$@" >"$output" 2>&1 9>&- || status=$?
  cat "$output"
  rm -f "$output"
  exit "$status"
fi
exec 9>&-
exec "$WINE" "$@"
