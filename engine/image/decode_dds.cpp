// DDS: the top-level picture of a surface. Uncompressed, its layout comes from the pixel format's
// masks when the RGB bit is set, or from a Direct3D format code; compressed as DXT1, DXT3 or DXT5
// (blocks of 4 x 4 pixels), it is decoded into 8:8:8:8 with alpha.
#include "core/memory.h"
#include "image/decode_read.h"
#include "image/graph_image.h"

namespace {

// Reads the surface description, matches its pixel format to a colour layout, then copies the rows
// as stored into one block. FormatOf runs first because the row size, and so the amount to read
// and allocate, depends on the bytes per pixel. The caller's image is written only after
// everything has succeeded.
constexpr std::size_t kDescriptionBytes = 124;
constexpr std::uint32_t kPitchFlag = 0x8;
constexpr std::uint32_t kAlphaPixels = 0x01;
constexpr std::uint32_t kFourCc = 0x04;
constexpr std::uint32_t kRgbFlag = 0x40;

// Gives a code the same bit count and masks a header could spell out, so both paths in FormatOf
// end in ColorFormatFromMasks. An alpha mask of 0 means no alpha channel.
struct Direct3DFormat {
  std::uint32_t code;
  int bitCount;
  std::uint32_t red, green, blue, alpha;
};

constexpr Direct3DFormat kDirect3DFormats[] = {
    {20, 24, 0xFF0000, 0xFF00, 0xFF, 0},
    {21, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {22, 32, 0xFF0000, 0xFF00, 0xFF, 0},
    {23, 16, 0xF800, 0x7E0, 0x1F, 0},
    {24, 16, 0x7C00, 0x3E0, 0x1F, 0},
    {25, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
    {26, 16, 0xF00, 0xF0, 0xF, 0xF000},
    {27, 8, 0xE0, 0x1C, 0x3, 0},
    {29, 16, 0xE0, 0x1C, 0x3, 0xFF00},
    {30, 16, 0xF00, 0xF0, 0xF, 0},
    {31, 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000},
    {32, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    {33, 32, 0xFF, 0xFF00, 0xFF0000, 0},
    {35, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},
};

constexpr std::uint32_t FourCc(char a, char b, char c, char d) {
  return std::uint32_t(std::uint8_t(a)) | std::uint32_t(std::uint8_t(b)) << 8 |
         std::uint32_t(std::uint8_t(c)) << 16 | std::uint32_t(std::uint8_t(d)) << 24;
}

// The bytes of one 4 x 4 block of a compressed format, or 0 for any other format.
int CompressedBlockBytes(const std::uint8_t* pf) {
  if (!(Le32(pf + 4) & kFourCc)) return 0;
  const std::uint32_t code = Le32(pf + 8);
  if (code == FourCc('D', 'X', 'T', '1')) return 8;
  if (code == FourCc('D', 'X', 'T', '3') || code == FourCc('D', 'X', 'T', '5')) return 16;
  return 0;
}

// A 5:6:5 colour as 0xRRGGBB, each channel widened by repeating its top bits.
std::uint32_t Widen565(std::uint16_t c) {
  const std::uint32_t r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
  return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

// Channel-wise (a * wa + b * wb) / (wa + wb) of two 0xRRGGBB colours.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int wa, int wb) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int v =
        (static_cast<int>((a >> shift) & 0xFF) * wa + static_cast<int>((b >> shift) & 0xFF) * wb) /
        (wa + wb);
    out |= static_cast<std::uint32_t>(v) << shift;
  }
  return out;
}

// The colour half of a block (8 bytes): 16 pixels as 0xAARRGGBB. In DXT1 a first colour not
// above the second makes the fourth entry transparent black; the other formats always take four.
void DecodeColourBlock(const std::uint8_t* block, bool oneBitAlpha, std::uint32_t out[16]) {
  const std::uint16_t c0 = Le16(block), c1 = Le16(block + 2);
  std::uint32_t colours[4] = {Widen565(c0) | 0xFF000000u, Widen565(c1) | 0xFF000000u, 0, 0};
  if (c0 > c1 || !oneBitAlpha) {
    colours[2] = Mix(colours[0], colours[1], 2, 1) | 0xFF000000u;
    colours[3] = Mix(colours[0], colours[1], 1, 2) | 0xFF000000u;
  } else {
    colours[2] = Mix(colours[0], colours[1], 1, 1) | 0xFF000000u;
    colours[3] = 0;
  }
  const std::uint32_t indices = Le32(block + 4);
  for (int i = 0; i < 16; ++i) out[i] = colours[(indices >> (2 * i)) & 3];
}

// DXT3's alpha half: sixteen 4-bit alphas.
void DecodeExplicitAlpha(const std::uint8_t* block, std::uint32_t pixels[16]) {
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t a = (block[i / 2] >> (4 * (i % 2))) & 0xF;
    pixels[i] = (pixels[i] & 0xFFFFFF) | (a * 17) << 24;
  }
}

// DXT5's alpha half: two alphas, the six or eight between them, and a 3-bit index a pixel.
void DecodeInterpolatedAlpha(const std::uint8_t* block, std::uint32_t pixels[16]) {
  const int a0 = block[0], a1 = block[1];
  int alphas[8] = {a0, a1};
  if (a0 > a1) {
    for (int i = 1; i < 7; ++i) alphas[i + 1] = ((7 - i) * a0 + i * a1) / 7;
  } else {
    for (int i = 1; i < 5; ++i) alphas[i + 1] = ((5 - i) * a0 + i * a1) / 5;
    alphas[6] = 0;
    alphas[7] = 255;
  }
  std::uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= std::uint64_t{block[2 + i]} << (8 * i);
  for (int i = 0; i < 16; ++i) {
    const auto a = static_cast<std::uint32_t>(alphas[(bits >> (3 * i)) & 7]);
    pixels[i] = (pixels[i] & 0xFFFFFF) | a << 24;
  }
}

// The blocks of a width x height picture, row of blocks by row of blocks, into 32-bit pixels;
// the blocks' pixels past the picture's right and bottom edges are left out.
void DecodeBlocks(const std::uint8_t* blocks, int blockBytes, int width, int height,
                  std::uint32_t* pixels, bool interpolatedAlpha) {
  const int across = (width + 3) / 4;
  const int down = (height + 3) / 4;
  for (int by = 0; by < down; ++by) {
    for (int bx = 0; bx < across; ++bx) {
      const std::uint8_t* block = blocks + (static_cast<std::size_t>(by) * across + bx) *
                                               static_cast<std::size_t>(blockBytes);
      std::uint32_t texels[16];
      if (blockBytes == 8) {
        DecodeColourBlock(block, true, texels);
      } else {
        DecodeColourBlock(block + 8, false, texels);
        if (interpolatedAlpha)
          DecodeInterpolatedAlpha(block, texels);
        else
          DecodeExplicitAlpha(block, texels);
      }
      for (int i = 0; i < 16; ++i) {
        const int x = bx * 4 + i % 4, y = by * 4 + i / 4;
        if (x < width && y < height) pixels[static_cast<std::size_t>(y) * width + x] = texels[i];
      }
    }
  }
}

// A compressed picture: the blocks read whole, then decoded. -1 for sizes past the limits or
// data shorter than the blocks.
int DecodeCompressed(const StreamFunctions* functions, void* stream, const std::uint8_t* d,
                     int blockBytes, GraphImage* image) {
  const std::int64_t height = Le32(d + 8);
  const std::int64_t width = Le32(d + 12);
  const std::int64_t pixelBytes = BlockBytes(width * 4, height);
  const std::int64_t blockTotal = BlockBytes((width + 3) / 4 * blockBytes, (height + 3) / 4);
  if (width <= 0 || width > kMaxImageBytes || pixelBytes < 0 || blockTotal < 0 ||
      StreamBytesLeft(functions, stream) < blockTotal)
    return -1;
  auto* blocks = static_cast<std::uint8_t*>(PELTO_ALLOC(static_cast<std::size_t>(blockTotal)));
  if (!blocks) return -1;
  if (!ReadExactly(functions, stream, blocks, static_cast<std::size_t>(blockTotal))) {
    FreeTracked(blocks);
    return -1;
  }
  auto* pixels = static_cast<std::uint32_t*>(PELTO_ALLOC(static_cast<std::size_t>(pixelBytes)));
  if (!pixels) {
    FreeTracked(blocks);
    return -1;
  }
  const std::uint32_t code = Le32(d + 72 + 8);
  DecodeBlocks(blocks, blockBytes, static_cast<int>(width), static_cast<int>(height), pixels,
               code == FourCc('D', 'X', 'T', '5'));
  FreeTracked(blocks);
  GraphImage result{};
  ColorFormatFromMasks(&result.format, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
  result.width = static_cast<std::int32_t>(width);
  result.height = static_cast<std::int32_t>(height);
  result.pitch = static_cast<std::int32_t>(width * 4);
  result.pixels = pixels;
  *image = result;
  return 0;
}

// The pixel format at description offset 72: size, flags, code, bit count, four masks.
int FormatOf(const std::uint8_t* pf, ColorFormat* format) {
  const std::uint32_t flags = Le32(pf + 4);
  // The masks win when both flags are set; the code is then not looked at.
  if (flags & kRgbFlag) {
    const std::uint32_t bitCount = Le32(pf + 12);
    if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return -1;
    const std::uint32_t alpha = (flags & kAlphaPixels) ? Le32(pf + 28) : 0;
    return ColorFormatFromMasks(format, static_cast<int>(bitCount), Le32(pf + 16), Le32(pf + 20),
                                Le32(pf + 24), alpha);
  }
  if (flags & kFourCc) {
    const std::uint32_t code = Le32(pf + 8);
    // A block-compressed code such as DXT1 matches no row and ends in -1.
    for (const Direct3DFormat& f : kDirect3DFormats)
      if (f.code == code)
        return ColorFormatFromMasks(format, f.bitCount, f.red, f.green, f.blue, f.alpha);
  }
  return -1;
}

}  // namespace

int DecodeDds(const StreamFunctions* functions, void* stream, GraphImage* image) {
  std::uint8_t magic[4];
  if (!ReadExactly(functions, stream, magic, sizeof magic) || magic[0] != 'D' || magic[1] != 'D' ||
      magic[2] != 'S')
    return -1;
  std::uint8_t d[kDescriptionBytes];
  if (!ReadExactly(functions, stream, d, sizeof d)) return -1;
  const int blockBytes = CompressedBlockBytes(d + 72);
  if (blockBytes != 0) return DecodeCompressed(functions, stream, d, blockBytes, image);
  GraphImage result{};
  if (FormatOf(d + 72, &result.format) != 0) return -1;

  const std::int64_t height = Le32(d + 8);
  const std::int64_t width = Le32(d + 12);
  const std::int64_t packedRow = width * result.format.BytesPerPixel;
  const std::int64_t rowBytes = (Le32(d + 4) & kPitchFlag) ? Le32(d + 16) : packedRow;
  const std::int64_t size = BlockBytes(rowBytes, height);
  if (width <= 0 || width > kMaxImageBytes || rowBytes < packedRow || size < 0 ||
      StreamBytesLeft(functions, stream) < size)
    return -1;

  void* pixels = PELTO_ALLOC(static_cast<std::size_t>(size));
  if (!pixels) return -1;
  if (!ReadExactly(functions, stream, pixels, static_cast<std::size_t>(size))) {
    FreeTracked(pixels);
    return -1;
  }
  result.width = static_cast<std::int32_t>(width);
  result.height = static_cast<std::int32_t>(height);
  result.pitch = static_cast<std::int32_t>(rowBytes);
  result.pixels = pixels;
  *image = result;
  return 0;
}
