#include "rgba_rows.h"

#include <cstddef>
#include <cstdint>

#include "image/color_format.h"
#include "image/pixel_transfer.h"

namespace {

// More than any real picture; keeps a header's claim from turning into an 8 GB buffer.
constexpr std::uint64_t kMaxRgbaBytes = std::uint64_t{1} << 30;

}  // namespace

bool ExpandToRgba(const GraphImage* image, std::vector<unsigned char>* rgba) {
  // 64-bit arithmetic, so that the check also holds in the 32-bit build.
  const std::uint64_t size = std::uint64_t(image->width) * std::uint64_t(image->height) * 4;
  if (size > kMaxRgbaBytes) return false;
  rgba->assign(static_cast<std::size_t>(size), 0);
  if (rgba->empty()) return true;

  // Bytes red, green, blue, alpha: read as a little-endian 32-bit pixel.
  ColorFormat rgbaFormat{};
  ColorFormatFromMasks(&rgbaFormat, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);

  PixelTransferRequest request{};
  request.destPixels = rgba->data();
  request.destPitch = image->width * 4;
  request.destFormat = &rgbaFormat;
  request.srcPixels = image->pixels;
  request.srcPitch = image->pitch;
  request.srcFormat = &image->format;
  request.srcRect = {0, 0, image->width, image->height};
  return PixelTransfer(&request) == 0;
}
