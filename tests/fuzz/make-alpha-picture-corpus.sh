#!/usr/bin/env bash
# Writes the seed corpus of fuzz_alpha_picture from the decoders' seeds: each seed a flag byte
# (bit 0: mirrored), a file name's length and bytes, a picture's size (4 bytes, big-endian) and
# bytes, then its alpha picture's bytes, all of the same 7x5 picture. Usage:
# make-alpha-picture-corpus.sh [OUT_DIR]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
corpus=$here/corpus
out=${1:-$corpus}/fuzz_alpha_picture

# seed NAME FLAGS FILE_NAME PICTURE ALPHA
seed() {
  local size
  size=$(stat -c %s "$corpus/$4")
  {
    printf "\\x$(printf %02x "$2")\\x$(printf %02x "${#3}")%s" "$3"
    printf "\\x$(printf %02x $((size >> 24 & 255)))\\x$(printf %02x $((size >> 16 & 255)))"
    printf "\\x$(printf %02x $((size >> 8 & 255)))\\x$(printf %02x $((size & 255)))"
    cat "$corpus/$4" "$corpus/$5"
  } > "$out/$1"
}

rm -rf "$out"
mkdir -p "$out"
seed bmp_with_png_alpha 0 picture.bmp fuzz_decode_bmp/bmp24.bmp fuzz_decode_png/grey1.png
seed jpeg_with_bmp_alpha_mirrored 1 photo.jpg fuzz_decode_jpeg/colour.jpg fuzz_decode_bmp/bmp8_rle.bmp
seed png_with_own_alpha 0 sprite.png fuzz_decode_png/rgba8.png fuzz_decode_tga/mapped_rle.tga
seed no_dot_tga_alpha 1 name_without_dot fuzz_decode_tga/tga32_rle_topdown.tga \
  fuzz_decode_png/palette_trns.png
seed dds_with_bgra_alpha 0 a.b.dds fuzz_decode_dds/dds32.dds fuzz_decode_bgra/bgra8.bgra
