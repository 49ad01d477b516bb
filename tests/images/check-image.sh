#!/usr/bin/env bash
# Runs decoder checks of cases.txt: makes each fixture with ImageMagick (and craft.pl), decodes it
# with imgdump, and compares imgdump's pixels with ImageMagick's decode of the same picture.
#
#   check-image.sh [--windows LAUNCHER] IMGDUMP LZS WORK_DIR [CASE...]
#
# Without case names every case runs. --windows: IMGDUMP and LZS are Windows programs started
# through LAUNCHER, and the BMP forms that need GDI are decoded; without it they must be refused.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
launcher=() windows=0
if [ "${1:-}" = --windows ]; then launcher=("$2") windows=1; shift 2; fi
[ $# -ge 3 ] || { echo "usage: $0 [--windows LAUNCHER] IMGDUMP LZS WORK_DIR [CASE...]" >&2; exit 2; }
imgdump=$1 lzs=$2 work=$3
shift 3

declare -A layouts=(
  [pal8]="8-bit R=00FF0000 G=0000FF00 B=000000FF A=00000000"
  [grey8]="8-bit R=00FF0000 G=0000FF00 B=000000FF A=00000000"
  [grey16]="16-bit R=000000FF G=000000FF B=000000FF A=00000000"
  [x1r5g5b5]="16-bit R=00007C00 G=000003E0 B=0000001F A=00000000"
  [a1r5g5b5]="16-bit R=00007C00 G=000003E0 B=0000001F A=00008000"
  [rgb24]="24-bit R=00FF0000 G=0000FF00 B=000000FF A=00000000"
  [rgb32]="32-bit R=00FF0000 G=0000FF00 B=000000FF A=00000000"
  [argb32]="32-bit R=00FF0000 G=0000FF00 B=000000FF A=FF000000"
)

# The 37x23 source: red across, green down, a blue pattern, alpha from 0.1 to 1 across.
make_source() {
  convert -size 37x23 xc:black -alpha set -channel R -fx 'i/(w-1)' -channel G -fx 'j/(h-1)' \
    -channel B -fx '((i*3+j*5)%11)/10' -channel A -fx '0.1+0.9*i/(w-1)' +channel \
    -depth 8 -strip "$1"
}

# Turns $original into $fixture; sets $reference (what ImageMagick decodes) and $suffix.
craft() {
  local step=$1 size
  fixture=$dir/fixture.${original##*.} reference=$original suffix=
  case $step in
    -) fixture=$original ;;
    topdown | rle4 | tga-rtl) perl "$here/craft.pl" "$step" "$original" "$fixture" ;;
    tga-alpha) perl "$here/craft.pl" tga-extension 3 "$original" "$fixture" ;;
    tga-noalpha) perl "$here/craft.pl" tga-extension 0 "$original" "$fixture" ;;
    bgra8 | bgra16 | bgra-badlayout)
      local layout
      case $step in
        bgra8) layout=0x08080808 ;;
        bgra16) layout=0x10101010 ;;
        *) layout=0x08080800 ;;
      esac
      fixture=$dir/fixture.bgra
      convert "$original" -depth 8 bgra:"$dir/pixels.raw"
      size=$(identify -format '%w %h' "$original")
      perl "$here/craft.pl" bgra "$layout" $size "$dir/pixels.raw" "$fixture" ;;
    lzs)
      fixture=$dir/fixture.lzs suffix=" LZS"
      "${launcher[@]}" "$lzs" pack "$original" "$fixture" >/dev/null ;;
    cut=*)
      head -c $(($(stat -c %s "$original") * ${step#cut=} / 100)) "$original" >"$fixture"
      reference=$fixture ;;
    *) echo "unknown craft step $step" >&2; return 1 ;;
  esac
}

# Raw 8-bit RGB, or alpha, of a picture as ImageMagick decodes it. Its TGA reader keeps the
# stored row order and only records the orientation, hence -auto-orient.
decode_rgb() { convert -quiet "$1" -auto-orient -depth 8 rgb:"$2"; }
decode_alpha() { convert -quiet "$1" -auto-orient -alpha extract -depth 8 gray:"$2"; }

same() {
  cmp -s "$1" "$2" && return 0
  echo "$3 differs in $(cmp -l "$1" "$2" 2>&1 | wc -l) bytes"
  return 1
}

# Every channel value within one step of 8 bits.
near() {
  local size peak
  size=$(identify -format '%wx%h' "$dir/dump.pam")
  peak=$(compare -metric PAE -size "$size" -depth 8 "rgb:$1" "rgb:$2" null: 2>&1 | sed 's/ .*//') ||
    true
  # Q16 units: one step of 8 bits is 257.
  [ "${peak%.*}" -le 257 ] && return 0
  echo "colour differs by up to $peak/65535"
  return 1
}

compare_pixels() {
  local mode=$1
  decode_rgb "$dir/dump.pam" "$dir/dump.rgb"
  decode_rgb "$reference" "$dir/reference.rgb"
  case $mode in
    exact | rgb) same "$dir/dump.rgb" "$dir/reference.rgb" colour ;;
    near | rgb-near) near "$dir/dump.rgb" "$dir/reference.rgb" ;;
  esac
  decode_alpha "$dir/dump.pam" "$dir/dump.alpha"
  case $mode in
    exact | near)
      decode_alpha "$reference" "$dir/reference.alpha"
      same "$dir/dump.alpha" "$dir/reference.alpha" alpha ;;
    rgb | rgb-near)
      local seen
      seen=$(tr -d '\377' <"$dir/dump.alpha" | wc -c)
      [ "$seen" = 0 ] || { echo "alpha of $seen pixels is not 255"; return 1; } ;;
  esac
}

run_case() {
  local name=$1 arguments=$2 output=$3 step=$4 decoder=$5 layout=$6 mode=$7
  dir=$work/$name
  rm -rf "$dir" && mkdir -p "$dir"
  make_source "$dir/source.png"
  original=$dir/original.${output#*:}
  local args=()
  read -ra args <<<"$arguments"
  convert "$dir/source.png" "${args[@]}" -strip "${output%:*}:$original"
  craft "$step"

  if [ "$decoder" = BMP/gdi ]; then
    if [ $windows = 1 ]; then decoder=BMP; else decoder=none; fi
  fi
  local status=0
  "${launcher[@]}" "$imgdump" "$fixture" "$dir/dump.pam" >"$dir/stdout" 2>"$dir/stderr" || status=$?
  local line
  line=$(tr -d '\r' <"$dir/stdout")
  if [ "$decoder" = none ]; then
    # Above imgdump's own line there may be libpng's or libjpeg's messages.
    [ $status = 1 ] && [ -z "$line" ] && tail -n 1 "$dir/stderr" | grep -q '^imgdump: ' && return 0
    echo "expected a refusal, got status $status: $line $(cat "$dir/stderr")"
    return 1
  fi
  [ $status = 0 ] || { echo "imgdump failed ($status): $(cat "$dir/stderr")"; return 1; }
  local expected
  expected="$decoder $(identify -quiet -format '%w %h' "$reference") ${layouts[$layout]}$suffix"
  [ "$line" = "$expected" ] || { printf 'printed  %s\nexpected %s\n' "$line" "$expected"; return 1; }
  compare_pixels "$mode"
}

# One case per process, so that any failing step ends it.
if [ $# -ne 1 ]; then
  names=("$@")
  [ $# -gt 0 ] || mapfile -t names < <(sed -n 's/^\([a-z0-9_]*\) *|.*/\1/p' "$here/cases.txt")
  options=()
  [ $windows = 0 ] || options=(--windows "${launcher[0]}")
  failed=0
  for name in "${names[@]}"; do
    bash "$0" "${options[@]}" "$imgdump" "$lzs" "$work" "$name" || failed=$((failed + 1))
  done
  echo "$((${#names[@]} - failed)) passed, $failed failed"
  [ $failed = 0 ]
  exit
fi

line=$(grep -E "^$1 *[|]" "$here/cases.txt") || { echo "no case $1" >&2; exit 2; }
IFS='|' read -r name arguments output step decoder layout mode \
  < <(sed 's/[[:space:]]*|[[:space:]]*/|/g; s/[[:space:]]*$//' <<<"$line")
trap 'status=$?; [ $status = 0 ] && echo "pass $name" || echo "FAIL $name"; exit $status' EXIT
run_case "$name" "$arguments" "$output" "$step" "$decoder" "$layout" "$mode"
