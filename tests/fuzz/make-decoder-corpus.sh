#!/usr/bin/env bash
# Writes the seed corpora of the decoder fuzz targets: small pictures made by ImageMagick (and
# tests/images/craft.pl for the forms it cannot write), a handful per decoder, each under 2 KB.
# The chain's corpus takes one seed of every decoder. Usage: make-decoder-corpus.sh [OUT_DIR]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/corpus}
craft=$here/../images/craft.pl
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# 7x5 with every channel varying and an alpha ramp; odd sizes leave row padding.
src=$tmp/source.png
convert -size 7x5 xc:black -alpha set -channel R -fx 'i/(w-1)' -channel G -fx 'j/(h-1)' \
  -channel B -fx '((i*3+j*5)%11)/10' -channel A -fx '0.1+0.9*i/(w-1)' +channel \
  -depth 8 -strip "$src"

# seed DECODER FORMAT FILE_NAME IMAGEMAGICK_ARGUMENTS...
seed() {
  local dir=$out/fuzz_decode_$1 format=$2 name=$3
  shift 3
  mkdir -p "$dir"
  convert "$src" "$@" -strip "$format:$dir/$name"
}

rm -rf "$out"/fuzz_decode_*

seed bmp BMP3 bmp1.bmp -alpha off -monochrome
seed bmp BMP3 bmp4.bmp -alpha off -colors 16 -type Palette
seed bmp BMP3 bmp8_rle.bmp -alpha off -colors 20 -type Palette -compress RLE
seed bmp BMP bmp16_565.bmp -alpha off -define bmp:subtype=RGB565
seed bmp BMP3 bmp24.bmp -alpha off
seed bmp BMP bmp32.bmp -define bmp:subtype=ARGB8888
perl "$craft" topdown "$out/fuzz_decode_bmp/bmp24.bmp" "$out/fuzz_decode_bmp/bmp24_topdown.bmp"

seed jpeg JPEG colour.jpg -alpha off -quality 90
seed jpeg JPEG colour_420.jpg -alpha off -quality 75 -sampling-factor 2x2
seed jpeg JPEG progressive.jpg -alpha off -interlace Plane
seed jpeg JPEG grey.jpg -alpha off -colorspace gray
jpeg=$out/fuzz_decode_jpeg/colour.jpg
head -c $(($(stat -c %s "$jpeg") * 2 / 3)) "$jpeg" >"$out/fuzz_decode_jpeg/truncated.jpg"

seed png PNG32 rgba8.png
seed png PNG48 rgb16.png -alpha off
seed png PNG8 palette_trns.png
seed png PNG grey1.png -alpha off -colorspace gray -define png:color-type=0 -define png:bit-depth=1
seed png PNG greyalpha16.png -colorspace gray -define png:color-type=4 -define png:bit-depth=16
seed png PNG32 interlaced.png -interlace PNG

convert "$src" -depth 8 bgra:"$tmp/pixels.raw"
mkdir -p "$out/fuzz_decode_bgra"
perl "$craft" bgra 0x08080808 7 5 "$tmp/pixels.raw" "$out/fuzz_decode_bgra/bgra8.bgra"
perl "$craft" bgra 0x10101010 7 5 "$tmp/pixels.raw" "$out/fuzz_decode_bgra/bgra16.bgra"

seed tga TGA tga16.tga -alpha off -depth 5
seed tga TGA tga24.tga -alpha off
seed tga TGA tga32_rle_topdown.tga -compress RLE -orient TopLeft
seed tga TGA mapped_rle.tga -alpha off -colors 20 -type Palette -compress RLE
perl "$craft" tga-extension 0 "$out/fuzz_decode_tga/tga24.tga" "$tmp/extension.tga"
perl "$craft" tga-rtl "$tmp/extension.tga" "$out/fuzz_decode_tga/tga24_rtl_extension.tga"

seed dds DDS dds32.dds -define dds:compression=none -define dds:mipmaps=0
seed dds DDS dds24.dds -alpha off -define dds:compression=none -define dds:mipmaps=0
seed dds DDS dxt1.dds -alpha off -define dds:compression=dxt1 -define dds:mipmaps=0
seed dds DDS dxt3.dds -define dds:compression=dxt3 -define dds:mipmaps=0
seed dds DDS dxt5.dds -define dds:compression=dxt5 -define dds:mipmaps=0

mkdir -p "$out/fuzz_decode_chain"
for first in bmp/bmp24.bmp jpeg/colour.jpg png/rgba8.png bgra/bgra8.bgra tga/tga24.tga \
  dds/dds32.dds; do
  cp "$out/fuzz_decode_${first%/*}/${first#*/}" "$out/fuzz_decode_chain/"
done

find "$out"/fuzz_decode_* -type f -size +2k -printf 'larger than 2 KB: %p\n'
