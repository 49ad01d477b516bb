#!/usr/bin/env bash
# Ends what wine-run.sh started for a build tree: the wine server and, if it made one, the
# virtual display. Usage: wine-stop.sh BUILD_DIR
set -u
state=$1/wine
[ -d "$state" ] || exit 0
export WINEPREFIX=$state/prefix
/usr/lib/wine/wineserver -k >/dev/null 2>&1 </dev/null
/usr/lib/wine/wineserver -w >/dev/null 2>&1 </dev/null
if [ -f "$state/xvfb.pid" ]; then
  kill "$(cat "$state/xvfb.pid")" 2>/dev/null
  rm -f "$state/xvfb.pid" "$state/display"
fi
exit 0
