// PixelTransfer over layouts, rectangles and flags taken from the input. Pictures are allocated
// to their exact extent, so any read or write outside the rectangle's rows is caught. Checks:
// the fast paths give the generic loop's bytes and result; nothing outside the destination
// rectangle changes; a refused call writes nothing; a bad rectangle is refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_input.h"
#include "image/color_format.h"
#include "image/pixel_transfer.h"

namespace {

struct Standard {
  int depth;
  std::uint32_t r, g, b, a;
};

const Standard kStandard[] = {
    {24, 0xFF0000, 0xFF00, 0xFF, 0},
    {16, 0xF800, 0x7E0, 0x1F, 0},
    {16, 0x7C00, 0x3E0, 0x1F, 0},
    {16, 0x7C00, 0x3E0, 0x1F, 0x8000},
    {16, 0xF00, 0xF0, 0xF, 0xF000},
    {32, 0xFF0000, 0xFF00, 0xFF, 0},
    {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000},
    {16, 0xFF, 0xFF, 0xFF, 0},  // grey 16
    {8, 0xE0, 0x1C, 0x3, 0},
    {8, 0, 0, 0, 0xFF},
    {8, 0, 0, 0, 0},  // a palettised display mode
};

ColorFormat MakeFormat(FuzzInput& in) {
  ColorFormat f{};
  const int kind = in.Below(20);
  if (kind < 12) {
    const Standard& s = kStandard[kind];
    ColorFormatFromMasks(&f, s.depth, s.r, s.g, s.b, s.a);
  } else if (kind == 12) {
    ColorFormatPalette8(&f);
  } else if (kind == 13) {
    ColorFormatGrey8(&f);
  } else {
    // Any masks within the depth; now and then some above it.
    const int depth = 8 * (1 + in.Below(4));
    const std::uint32_t within = in.Below(8) == 0 ? 0xFFFFFFFFu : LowBits(depth);
    std::uint32_t m[4];
    for (auto& mask : m) mask = in.Below(3) == 0 ? 0 : in.Word() & within;
    ColorFormatFromMasks(&f, depth, m[0], m[1], m[2], m[3]);
  }
  if (f.ColorBitDepth == 8 && kind != 13) {
    std::uint32_t seed = in.Word() | 1;
    for (auto& entry : f.PaletteEntries) {
      for (auto& b : entry) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        b = static_cast<std::uint8_t>(seed);
      }
    }
  }
  // A record filled by hand may carry anything.
  if (in.Below(32) == 0) {
    switch (in.Below(4)) {
      case 0:
        f.ColorBitDepth = in.Byte();
        break;
      case 1:
        f.BytesPerPixel = in.Byte();
        break;
      case 2:
        (&f.RedShift)[in.Below(4)] = in.Byte();
        break;
      default:
        (&f.RedBits)[in.Below(4)] = in.Byte();
        break;
    }
  }
  return f;
}

int BytesOf(const ColorFormat& f) {
  return f.BytesPerPixel < 1 ? 1 : f.BytesPerPixel > 4 ? 4 : f.BytesPerPixel;
}

// Rows of exactly width pixels at the end; a negative pitch stores the rows bottom-up.
struct Picture {
  Picture(FuzzInput& in, const ColorFormat& f, int w, int h)
      : width(w), height(h), bpp(BytesOf(f)) {
    const int stride = w * bpp + in.Below(4);
    bytes.resize(static_cast<std::size_t>(stride) * (h - 1) + static_cast<std::size_t>(w) * bpp);
    for (auto& b : bytes) b = in.Byte();
    bottomUp = in.Below(4) == 0;
    pitch = bottomUp ? -stride : stride;
  }
  std::uint8_t* First() { return bytes.data() + (bottomUp ? -pitch * (height - 1) : 0); }
  std::size_t Offset(int x, int y) const {
    const int row = bottomUp ? height - 1 - y : y;
    return static_cast<std::size_t>(row) * (bottomUp ? -pitch : pitch) +
           static_cast<std::size_t>(x) * bpp;
  }

  int width, height, bpp;
  int pitch;
  bool bottomUp;
  std::vector<std::uint8_t> bytes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const ColorFormat srcFormat = MakeFormat(in);
  const ColorFormat destFormat = MakeFormat(in);
  const ColorFormat alphaFormat = MakeFormat(in);

  const int srcW = 1 + in.Below(40), srcH = 1 + in.Below(24);
  PixelRect rect;
  rect.left = in.Below(srcW);
  rect.top = in.Below(srcH);
  rect.right = rect.left + 1 + in.Below(srcW - rect.left);
  rect.bottom = rect.top + 1 + in.Below(srcH - rect.top);
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  const int destW = w + in.Below(8), destH = h + in.Below(8);
  int destX = in.Below(destW - w + 1), destY = in.Below(destH - h + 1);

  // Now and then a rectangle that must be refused.
  bool mustRefuse = false;
  switch (in.Below(24)) {
    case 0:
      rect.right = rect.left;
      mustRefuse = true;
      break;
    case 1:
      rect.bottom = rect.top - in.Below(3);
      mustRefuse = true;
      break;
    case 2:
      rect.left = -1 - in.Below(4);
      mustRefuse = true;
      break;
    case 3:
      destY = -1;
      mustRefuse = true;
      break;
    default:
      break;
  }

  Picture src(in, srcFormat, srcW, srcH);
  Picture alpha(in, alphaFormat, srcW, srcH);
  Picture dest(in, destFormat, destW, destH);
  const std::vector<std::uint8_t> original = dest.bytes;

  PixelTransferRequest r{};
  r.destPitch = dest.pitch;
  r.destFormat = &destFormat;
  r.srcPixels = src.First();
  r.srcPitch = src.pitch;
  r.srcFormat = &srcFormat;
  const bool withAlpha = in.Below(3) == 0;
  r.alphaPixels = withAlpha ? alpha.First() : nullptr;
  r.alphaPitch = alpha.pitch;
  r.alphaFormat = withAlpha ? &alphaFormat : nullptr;
  r.destX = destX;
  r.destY = destY;
  r.srcRect = rect;
  const std::uint8_t flags = in.Byte();
  r.mirror = flags & 1;
  r.colorKeyOn = (flags >> 1) & 1;
  r.alphaOnly = (flags >> 2) & 1;
  r.redIsAlpha = (flags >> 3) & 1;
  r.colorKey = in.Word() & 0xFFFFFF;

  r.destPixels = dest.First();
  const int result = PixelTransfer(&r);
  std::vector<std::uint8_t> fast = dest.bytes;
  dest.bytes = original;
  r.destPixels = dest.First();
  FuzzCheck(PixelTransferGeneric(&r) == result);
  FuzzCheck(dest.bytes == fast);
  if (mustRefuse) FuzzCheck(result == -1);

  if (result != 0) {
    FuzzCheck(fast == original);
  } else {
    // Only the destination rectangle may change.
    std::vector<bool> inside(fast.size(), false);
    for (int y = 0; y < h; ++y) {
      const std::size_t at = dest.Offset(destX, destY + y);
      for (int i = 0; i < w * dest.bpp; ++i) inside[at + i] = true;
    }
    for (std::size_t i = 0; i < fast.size(); ++i) FuzzCheck(inside[i] || fast[i] == original[i]);
  }

  // The colour calls take the same records, hand-filled ones included.
  int red, green, blue;
  const std::uint32_t color = PackColor(&srcFormat, flags, in.Byte(), in.Byte(), in.Byte());
  SplitColorInFormat(&srcFormat, color, &red, &green, &blue);
  SplitColorInFormat(&destFormat, in.Word(), &red, &green, &blue);
  ColorFormat copy = destFormat;
  ComputeSpareBitMask(&copy);
  return 0;
}
