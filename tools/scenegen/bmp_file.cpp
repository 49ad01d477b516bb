/*
 * Builds a complete bitmap file in memory, with both headers first and then the pixel rows, using
 * sizes worked out before the first byte is written.
 */
#include "bmp_file.h"

namespace {

// Writes the low byte first whatever the machine's own byte order, as the format requires; Put32
// builds on this.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::int32_t kPixelsPerMeter = 2835;  // 72 dots per inch

}  // namespace

std::vector<std::uint8_t> EncodeBmp24(const RgbPicture& picture) {
  // Rounds the row up to a multiple of 4: a width of 3 needs 9 bytes and takes 12, while 400 needs
  // 1200 and gets no padding.
  const std::uint32_t rowBytes = (std::uint32_t(picture.width) * 3 + 3) & ~3u;
  const std::uint32_t pixelBytes = rowBytes * std::uint32_t(picture.height);
  const std::uint32_t offset = kFileHeaderSize + kInfoHeaderSize;

  std::vector<std::uint8_t> out;
  out.reserve(offset + pixelBytes);
  out.push_back('B');
  out.push_back('M');
  Put32(out, offset + pixelBytes);
  Put32(out, 0);  // two reserved words
  Put32(out, offset);

  Put32(out, kInfoHeaderSize);
  Put32(out, std::uint32_t(picture.width));
  Put32(out, std::uint32_t(picture.height));  // positive: bottom row first
  Put16(out, 1);                              // planes
  Put16(out, 24);
  Put32(out, 0);  // BI_RGB
  Put32(out, pixelBytes);
  Put32(out, kPixelsPerMeter);
  Put32(out, kPixelsPerMeter);
  Put32(out, 0);  // colours used
  Put32(out, 0);  // colours important

  for (int y = picture.height - 1; y >= 0; --y) {
    const std::size_t rowStart = out.size();
    for (int x = 0; x < picture.width; ++x) {
      const std::uint8_t* p = picture.At(x, y);
      out.push_back(p[2]);
      out.push_back(p[1]);
      out.push_back(p[0]);
    }
    // Fills the row with zeros up to rowBytes, which keeps the data in step with the sizes in the
    // headers.
    out.resize(rowStart + rowBytes, 0);
  }
  return out;
}
