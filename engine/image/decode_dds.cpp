// DDS: the top-level picture of an uncompressed surface. Its layout comes from the pixel
// format's masks when the RGB bit is set, or from a Direct3D format code.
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
  GraphImage result{};
  if (FormatOf(d + 72, &result.format) != 0) return -1;

  const std::int64_t height = Le32(d + 8);
  const std::int64_t width = Le32(d + 12);
  const std::int64_t packedRow = width * result.format.BytesPerPixel;
  // Stored rows may be padded: 3 pixels of 24 bits pack into 9 bytes, but a stated pitch of 12
  // makes 2 rows take 24.
  const std::int64_t rowBytes = (Le32(d + 4) & kPitchFlag) ? Le32(d + 16) : packedRow;
  const std::int64_t size = BlockBytes(rowBytes, height);
  // A pitch below the packed row would make the last pixels of a row overlap the next one.
  // BlockBytes has already turned a zero height into -1.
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
