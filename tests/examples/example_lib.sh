# Steps the examples' end-to-end checks share, over tests/viewer/lib.sh.

# The program's log, as UTF-8 text.
log_text() { iconv -f CP932 -t UTF-8 "$1/AppLog.txt" 2>/dev/null | sed 's/\r$//'; }

# wait_for_log FOLDER TEXT: a line of the log in the folder ends with the text.
wait_for_log() {
  for _ in $(seq 600); do
    log_text "$1" | grep -q -- "$2\$" && return 0
    sleep 0.1
  done
  fail "the log in $1 has no line \"$2\" after a minute"
}

# check_pixel FILE X Y "R G B" TOLERANCE WHAT: each channel of the pixel within the tolerance.
check_pixel() {
  local got r g b er eg eb
  got=$(convert "$1" -format "%[fx:round(255*p{$2,$3}.r)] %[fx:round(255*p{$2,$3}.g)] %[fx:round(255*p{$2,$3}.b)]" info:)
  read -r r g b <<<"$got"
  read -r er eg eb <<<"$4"
  for pair in "$r $er" "$g $eg" "$b $eb"; do
    read -r have want <<<"$pair"
    [ $((have > want ? have - want : want - have)) -le "$5" ] ||
      fail "$6: the pixel at ($2,$3) is ($got), not ($4)"
  done
}

# The last lines of the log are the memory dump of a shut-down that left nothing allocated.
expect_empty_dump() {
  log_text "$1" | tail -n 3 | grep -q "Total size:0(0.000kb)  Alloc num:0" ||
    fail "the log in $1 does not end with an empty memory dump: $(log_text "$1" | tail -n 3)"
}

# bring_up TITLE: the window, raised above the others (two copies of a program open their
# windows at the same place), its client area in $ox $oy.
bring_up() {
  find_window "$1"
  xdotool windowraise "$window"
  sleep 0.5
  client_origin
}

# tone_level FILE FROM FREQUENCY CHANNEL: the amplitude (0 to 32767) of one frequency in a
# recording of raw 16-bit stereo at 44100 Hz (wine-run.sh's PELTO_RECORD), from byte FROM to the
# end, in channel 0 (left) or 1 (right), by the Goertzel filter.
tone_level() {
  tail -c +$(($2 + 1)) "$1" | od -An -v -td2 -w4 |
    awk -v f="$3" -v c="$4" 'BEGIN { k = 2 * cos(2 * 3.14159265358979 * f / 44100) }
      { x = (c == 0 ? $1 : $2); s = x + k * s1 - s2; s2 = s1; s1 = s; n++ }
      END { if (n == 0) { print 0; exit } p = s1 * s1 + s2 * s2 - k * s1 * s2; if (p < 0) p = 0
            printf "%d\n", 2 * sqrt(p) / n }'
}

# The bytes recorded so far.
recorded_bytes() { stat -c %s "$1"; }
