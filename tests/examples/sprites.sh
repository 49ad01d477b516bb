#!/usr/bin/env bash
# The sprites example end to end: each arrow pressed moves the player one step of 16 pixels (the
# log says where it stands) and fires the step's beep, which the recording of the silent audio
# device hears over the music; the middle sprite of each blend-mode panel shows the colour its
# mode's per-channel rule gives the sprite's colour over the panel's; the panels' names are in
# Comic Neue, from the font file beside the program, and the Japanese line is drawn in glyphs of
# its own, not the missing glyph over and over; F12 saves a screenshot that is the screen shown;
# each tap of Space fires one shot;
# Escape ends it with exit code 0 and an empty memory dump last in its log.
# Usage: sprites.sh BUILD_DIR
build=$1
source "$(dirname "$0")/../viewer/lib.sh"
source "$(dirname "$0")/example_lib.sh"

folder=$work/sprites
mkdir -p "$folder"
for asset in sheet.png movie.avi step.wav theme.ogg ComicNeue-Regular.otf; do
  cp "$build/examples/sprites/$asset" "$folder/"
done
recording=$work/sprites.raw
export PELTO_RECORD=$recording
start sprites "$folder" "$build/examples/sprites/sprites.exe"
unset PELTO_RECORD
use_display
wait_for_log "$folder" "player 304 150"
find_window "Pelto sprites"
focus_client

# The library's lines for a font file it could not load or a face it does not have.
if log_text "$folder" | grep -E "フォントファイル|指定のフォント"; then fail "a font was refused"; fi
log_text "$folder" | grep -q "panel names in Comic Neue$" ||
  fail "the panels' names are not in the loaded face: $(log_text "$folder" | grep "panel names")"
echo "font: the panels' names in Comic Neue, loaded from its file"

# The music plays from the start; no beep is heard while no key is pressed.
sleep 1
quiet=$(recorded_bytes "$recording")
sleep 1
music=$(tone_level "$recording" "$quiet" 330 0)
idle=$(tone_level "$recording" "$quiet" 1760 0)
[ "$music" -gt 300 ] || fail "the music's 330 Hz is not heard (amplitude $music)"
[ "$idle" -lt 100 ] || fail "a beep is heard with no key pressed (amplitude $idle)"
echo "sound: the music heard (amplitude $music at 330 Hz), no beep while no key is pressed ($idle)"

players() { log_text "$folder" | sed -n 's/.*player \([0-9]*\) \([0-9]*\)$/\1 \2/p'; }
for step in "Right 320 150" "Right 336 150" "Down 336 166" "Left 320 166" "Up 320 150"; do
  read -r key x y <<<"$step"
  before=$(recorded_bytes "$recording")
  press_key "$key"
  sleep 0.3
  [ "$(players | tail -n 1)" = "$x $y" ] ||
    fail "after $key the player stands at $(players | tail -n 1), not $x $y"
  sleep 0.2
  beep=$(tone_level "$recording" "$before" 1760 1)
  # 0.19 s of amplitude 16384 in about 0.5 s recorded: some 5000 in the measure.
  [ "$beep" -gt 1000 ] || fail "no beep heard after $key (amplitude $beep at 1760 Hz)"
done
[ "$(players | wc -l)" = 6 ] || fail "the player moved $(($(players | wc -l) - 1)) times for 5 keys"
echo "arrows: one step of 16 pixels each, each with its beep heard"

# The sprite is (200, 100, 50), the panel (64, 128, 192); 8-bit channels of a 32-bit screen.
client_origin
shot "$work/shot.png"
panel=0
for expected in "200 100 50" "132 114 121" "255 227 241" "0 29 143" "50 50 37"; do
  x=$((8 + panel * 126 + 4 + 2 * 18 + 8))
  y=$((300 + 6 + 3 * 18 + 8))
  check_pixel "$work/shot.png" "$x" "$y" "$expected" 3 "panel $panel"
  panel=$((panel + 1))
done
echo "blend-mode panels: each as its rule says"

# The Japanese line, in (255, 160, 200) at (360, 10): eight characters of a 16-pixel font end
# well before x 520, where its bytes read as Shift-JIS would still go on. The missing glyph drawn
# for each character (a face without them, a string that is no UTF-8) would repeat at its width:
# shifted by any step a glyph could be wide, the real line matches itself nowhere near as well.
line=$work/japanese.png
convert "$work/shot.png" -crop 200x20+356+8 +repage -fill black +opaque "rgb(255,160,200)" \
  -fill white -opaque "rgb(255,160,200)" "$line"
glyphs=$(convert "$line" -format "%[fx:round(mean*w*h)]" info:)
[ "$glyphs" -gt 200 ] || fail "the Japanese line has $glyphs glyph pixels"
beyond=$(convert "$line" -crop 36x20+164+0 +repage -format "%[fx:round(mean*w*h)]" info:)
[ "$beyond" = 0 ] || fail "the Japanese line goes on past x 520 ($beyond glyph pixels there)"
for shift in $(seq 4 24); do
  convert "$line" -crop "$((200 - shift))x20+0+0" +repage "$work/left.png"
  convert "$line" -crop "$((200 - shift))x20+$shift+0" +repage "$work/right.png"
  apart=$(compare -metric AE "$work/left.png" "$work/right.png" null: 2>&1 || true)
  apart=${apart%% *}
  [ "$apart" -gt $((glyphs / 2)) ] ||
    fail "the Japanese line repeats itself every $shift pixels ($apart of $glyphs pixels differ)"
done
echo "text: the Japanese line drawn in $glyphs pixels of glyphs of its own"

# F12 saves the frame drawn as screenshot.png: where the frame stands still between the frames (the
# panels with their names, the column of shapes) it is what the screen shows.
press_key F12
wait_for_log "$folder" "saved screenshot.png"
shot "$work/shown.png"
check_pixel "$work/shown.png" 600 90 "255 200 0" 0 "the filled circle's middle"
check_pixel "$work/shown.png" 600 128 "24 24 40" 0 "the ring's middle"
for region in 640x144+0+278 72x182+566+70; do
  apart=$(differing "$folder/screenshot.png" "$work/shown.png" "$region")
  [ "$apart" = 0 ] || fail "the screenshot differs from the screen in $region: $apart pixels"
done
echo "F12: the screenshot saved is the screen shown"

# Space fires once for each press, the taps too short for any frame to see the key down.
shots() { log_text "$folder" | grep -c "shot [0-9]*$" || true; }
xdotool key space
sleep 0.5
[ "$(shots)" = 1 ] || fail "one tap of Space fired $(shots) shots"
xdotool key --delay 0 space space
sleep 0.5
[ "$(shots)" = 3 ] || fail "two more taps of Space made $(shots) shots in all, not 3"
echo "Space: a shot for each tap"

press_key Escape
wait_for_exit sprites "$folder" 30
[ "$status" = 0 ] || fail "Escape ended the sprites example with exit code $status"
expect_empty_dump "$folder"
echo "Escape: exit code 0, an empty memory dump"
