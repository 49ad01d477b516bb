#!/usr/bin/env bash
# Ends what wine-run.sh started for a build tree: the wine servers, and the virtual displays and
# silent audio devices it made. Usage: wine-stop.sh BUILD_DIR [STATE...], where a STATE names
# one of the tree's folders (wine, wine-24, ...); without any, all of them end.
set -u
build=$1
shift
states=()
if [ $# -gt 0 ]; then
  for name in "$@"; do states+=("$build/$name"); done
else
  states=("$build"/wine "$build"/wine-*)
fi
for state in "${states[@]}"; do
  [ -d "$state" ] || continue
  export WINEPREFIX=$state/prefix
  /usr/lib/wine/wineserver -k >/dev/null 2>&1 </dev/null
  /usr/lib/wine/wineserver -w >/dev/null 2>&1 </dev/null
  if [ -f "$state/xvfb.pid" ]; then
    kill "$(cat "$state/xvfb.pid")" 2>/dev/null
    rm -f "$state/xvfb.pid" "$state/display" "$state/display.n"
  fi
  for audio in "$state"/audio*.pid; do
    [ -f "$audio" ] || continue
    kill "$(cat "$audio")" 2>/dev/null
    rm -rf "$(cat "${audio%.pid}.dir")"
    rm -f "$audio" "${audio%.pid}.dir"
  done
done
exit 0
