#!/usr/bin/env bash
# Minutes of use: the mouse moves over the window and every few seconds the scene button is held
# long enough for reloads. After each reload the tracker's totals are those of the first load and
# the working set does not grow from reload to reload; the memory dump at the end holds no block.
# Usage: viewer_soak.sh BUILD_DIR SOAK_EXE [SECONDS]
build=$1
soak=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
seconds=${3:-120}
source "$(dirname "$0")/lib.sh"

folder=$(make_run_folder soak)
start soak "$folder" "$soak"
use_display
wait_for_viewer "Vorrel soak"

end=$((SECONDS + seconds))
step=0
while [ "$SECONDS" -lt "$end" ]; do
  step=$((step + 1))
  mouse_to $(((step * 97) % 640)) $(((step * 61) % 480))
  sleep 0.1
  if [ $((step % 60)) = 0 ]; then
    mouse_to 70 440
    xdotool mousedown 1
    sleep 2
    xdotool mouseup 1
  fi
done
focus_client
press_key Escape
wait_for_exit soak "$folder" 60
[ "$status" = 0 ] || fail "the soak program ended with exit code $status"
tr -d '\r' <"$folder/soak.out" >"$work/soak.out"
cat "$work/soak.out"

reloads=$(sed -n 's/^ended reloads=//p' "$work/soak.out")
[ "${reloads:-0}" -ge 5 ] || fail "only ${reloads:-0} reloads in $seconds s"
read -r tracked blocks < <(sed -n 's/^loaded 0 tracked=\([0-9]*\) blocks=\([0-9]*\).*/\1 \2/p' \
                             "$work/soak.out")
bad=$(grep '^reload ' "$work/soak.out" | grep -v " tracked=$tracked blocks=$blocks " || true)
[ -z "$bad" ] || fail "tracked totals moved after a reload: $bad"
# One scene of frames is some 30 MB; a reload that kept the old one, or even one frame of it,
# would add the same amount at every reload. The working set also moves by itself: the graphics
# driver and the C runtimes under Wine now and then take or give back a whole heap arena at once
# (one step of some 64 MB was seen). So the growth is judged per reload, from the middle three
# quarters of the reload-to-reload changes, and scaled to all the reloads: steady growth shows,
# a lone step either way does not.
growth=$(sed -n 's/^reload .* ws=//p' "$work/soak.out" |
           awk 'NR > 1 { print $1 - last } { last = $1 }' | sort -n |
           awk '{ d[NR] = $1 } END {
                  cut = int(NR / 8); sum = 0; n = 0
                  for (i = cut + 1; i <= NR - cut; i++) { sum += d[i]; n++ }
                  printf "%d\n", n ? sum / n * NR : 0 }')
[ "$growth" -lt $((16 * 1024 * 1024)) ] ||
  fail "the working set grows by some $((growth / 1024 / reloads)) KB per reload"
log=$(iconv -f CP932 -t UTF-8 "$folder/AppLog.txt" | sed 's/\r$//')
tail -n 3 <<<"$log" | grep -q "Total size:0(0.000kb)  Alloc num:0" ||
  fail "the memory dump is not empty: $(grep -A5 'Alloc memory dump' <<<"$log")"
echo "$reloads reloads: tracked totals $tracked bytes in $blocks blocks after each," \
     "working set growth some $((growth / 1024)) KB over them, empty dump"
