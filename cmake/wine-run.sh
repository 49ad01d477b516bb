#!/usr/bin/env bash
# Runs a Windows program under 64-bit Wine, as the win64 build's test launcher and for run.sh.
# Each build tree gets a private prefix (made once), one persistent wine server (so programs
# start quickly and readers of their pipes are not held open by Wine's background processes)
# and a display: $DISPLAY when set, else a virtual Xvfb display kept for the tree.
# With PELTO_SCREEN_DEPTH set (16 or 24) the program runs instead on a virtual display of that
# depth, with a prefix and server of its own ($root/wine-DEPTH). wine-stop.sh ends them all.
# Programs on a virtual display also get a silent audio device: a PulseAudio null sink kept for
# the tree, which runs in real time and needs no hardware. PELTO_NO_AUDIO=1 runs a program with
# no audio device at all. PELTO_RECORD=FILE runs it on a sink of its own (so that no other
# program's sound comes in) and records what the sink mixed, from its monitor, into FILE as raw
# 16-bit stereo at 44100 Hz while the program runs; the program finds the file's Windows name
# in PELTO_RECORDING and may read it as it grows.
set -eEuo pipefail

# Every way out before the program runs says what failed, in the test's own output: a launcher
# that ends silently looks like a program that crashed before printing anything.
say() { echo "wine-run.sh: $*" >&2; }
trap 'say "\"$BASH_COMMAND\" failed with status $? (line $LINENO) for ${program:-no program}"' ERR

[ $# -ge 1 ] || { say "no program given"; exit 2; }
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

# Whether the process named in a pid file runs. An empty or missing file names none (a bare
# "kill -0" of an empty or 0 pid would ask about this whole process group and succeed).
running() {
  local pid
  pid=$(cat "$1" 2>/dev/null || true)
  [[ "$pid" =~ ^[1-9][0-9]*$ ]] && kill -0 "$pid" 2>/dev/null
}

# Files read outside the lock (use_display in tests/viewer/lib.sh) are written whole, by rename,
# so a reader never finds one empty or half written.
write_file() {
  printf '%s\n' "$2" >"$1.new"
  mv -f "$1.new" "$1"
}

virtual_display=0
if [ -z "${DISPLAY:-}" ]; then
  virtual_display=1
  if [ -s "$state/display" ] && [ -e "/tmp/.X11-unix/X$(cut -c2- "$state/display")" ] \
     && running "$state/xvfb.pid"; then
    DISPLAY=$(cat "$state/display")
  else
    # Xvfb picks a free display number itself and writes it once it accepts clients: trees and
    # depths start their displays at the same moment under a parallel ctest, and two of them
    # choosing a number by looking first would both take the same one.
    rm -f "$state/display"
    : >"$state/display.n"
    setsid Xvfb -displayfd 3 -screen 0 "1024x768x$depth" -nolisten tcp -r \
      3>"$state/display.n" 9>&- >"$state/xvfb.log" 2>&1 </dev/null &
    write_file "$state/xvfb.pid" $!
    for _ in $(seq 200); do
      [ "$(wc -l <"$state/display.n")" -ge 1 ] && break
      running "$state/xvfb.pid" || break
      sleep 0.05
    done
    n=$(head -n 1 "$state/display.n")
    if [ -z "$n" ] || ! running "$state/xvfb.pid"; then
      say "the virtual display did not start: $(tail -n 3 "$state/xvfb.log" | tr '\n' ' ')"
      exit 1
    fi
    write_file "$state/display" ":$n"
    DISPLAY=:$n
  fi
  export DISPLAY
fi

# The sink's socket lives under a short folder in /tmp: a socket path may not be long.
audio=audio
[ -n "${PELTO_RECORD:-}" ] && audio=audio-recorded
start_silent_audio() {
  local run
  run=$(mktemp -d /tmp/pelto-audio.XXXXXX)
  XDG_RUNTIME_DIR=$run HOME=$run setsid pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no --disable-shm=yes -L module-null-sink \
    -L "module-native-protocol-unix auth-anonymous=1" -L module-always-sink \
    >"$run/log" 2>&1 </dev/null 9>&- &
  write_file "$state/$audio.pid" $!
  write_file "$state/$audio.dir" "$run"
  for _ in $(seq 100); do
    [ -S "$run/pulse/native" ] && return 0
    running "$state/$audio.pid" || break
    sleep 0.05
  done
  # The program still runs, without sound: only the sound and movie tests need the device.
  say "the silent audio device did not start: $(tail -n 3 "$run/log" | tr '\n' ' ')"
}
if [ "${PELTO_NO_AUDIO:-0}" = 1 ]; then
  # Wine tries PulseAudio first and then ALSA, which finds no sound card here.
  export PULSE_SERVER=unix:/nonexistent
elif [ "$virtual_display" = 1 ] && command -v pulseaudio >/dev/null; then
  if ! { [ -s "$state/$audio.dir" ] && [ -S "$(cat "$state/$audio.dir")/pulse/native" ] \
         && running "$state/$audio.pid"; }; then
    start_silent_audio
  fi
  audio_dir=$(cat "$state/$audio.dir")
  export PULSE_SERVER=unix:$audio_dir/pulse/native
fi

# The prefix is made under the lock, and its making keeps the lock's descriptor: a launcher
# stopped half-way (a test's time-out) leaves the lock held until what it started has ended,
# rather than letting the next one make the same prefix at the same time.
if [ ! -f "$WINEPREFIX/.ready" ]; then
  "$WINE" wineboot -i >"$state/wineboot.log" 2>&1 </dev/null ||
    say "wineboot ended with status $? while making the prefix (see $state/wineboot.log)"
  # Without a window manager, hiding or destroying a visible window blocks for two seconds
  # unless Wine manages the window itself.
  "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f \
    >/dev/null 2>&1 </dev/null
  "$SERVER" -w
  touch "$WINEPREFIX/.ready"
fi

# The server and Wine's service processes must start with their streams closed: they outlive
# the program and would otherwise hold its output pipe open. A second "-p" exits at once. Like
# Xvfb and the audio device they go without the lock's descriptor, which would otherwise keep
# the lock held for good after a launcher that ended before releasing it.
if "$SERVER" -p >/dev/null 2>&1 </dev/null 9>&-; then
  "$WINE" cmd /c exit >/dev/null 2>&1 </dev/null 9>&- || say "Wine's services did not start"
fi

flock -u 9
exec 9>&-

# The recorder starts before the program and ends after it. Only what it recorded is in the file
# when the program starts: parec's first bytes arrive within its latency.
if [ -n "${PELTO_RECORD:-}" ]; then
  [ -n "${PULSE_SERVER:-}" ] || { say "PELTO_RECORD needs the silent audio device"; exit 1; }
  : >"$PELTO_RECORD"
  parec --raw --format=s16le --rate=44100 --channels=2 --latency-msec=20 \
    -d @DEFAULT_MONITOR@ >"$PELTO_RECORD" 2>"$PELTO_RECORD.log" </dev/null &
  recorder=$!
  trap 'kill "$recorder" 2>/dev/null; wait "$recorder" 2>/dev/null' EXIT
  export PELTO_RECORDING="Z:$(printf '%s' "$(realpath "$PELTO_RECORD")" | tr / '\\')"
  for _ in $(seq 100); do
    [ -s "$PELTO_RECORD" ] && break
    kill -0 "$recorder" 2>/dev/null || { say "parec ended: $(cat "$PELTO_RECORD.log")"; exit 1; }
    sleep 0.02
  done
fi
# A process Wine starts on the program's behalf (the desktop process, for one) may outlive it
# holding its output; when that output is a pipe, its reader would wait for the helper too. The
# program then writes to a file, which is passed on once it has ended.
if [ -p /dev/stdout ]; then
  output=$(mktemp)
  status=0
  "$WINE" "$@" >"$output" 2>&1 || status=$?
  cat "$output"
  # Wine's own failures to start a program (a missing DLL, a server that went away) print
  # nothing under WINEDEBUG=-all; the status then is all there is to say.
  if [ "$status" != 0 ] && [ ! -s "$output" ]; then
    say "$program ended with status $status without printing anything"
  fi
  rm -f "$output"
  exit "$status"
fi
# With a recorder running, this script stays to end it.
if [ -n "${recorder:-}" ]; then
  status=0
  "$WINE" "$@" || status=$?
  exit "$status"
fi
exec "$WINE" "$@"
