// The raw "BGRA" format: a 16-byte header, then rows of 8-bit or 16-bit channels, top row first.
#include "core/memory.h"
#include "image/decode_read.h"
#include "image/graph_image.h"
#include "image/image_formats.h"

namespace {

constexpr std::uint32_t kLayout8 = 0x08080808;
constexpr std::uint32_t kLayout16 = 0x10101010;

// Each 16-bit little-endian channel becomes its high byte.
int ReadWideRows(const StreamFunctions* functions, void* stream, int width, int height,
                 std::uint8_t* pixels) {
  // Four channels of two bytes for each pixel.
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 8;
  auto* row = static_cast<std::uint8_t*>(PELTO_ALLOC(rowBytes));
  if (!row) return -1;
  int status = 0;
  for (int y = 0; y < height; ++y) {
    if (!ReadExactly(functions, stream, row, rowBytes)) {
      status = -1;
      break;
    }
    std::uint8_t* out = pixels + static_cast<std::size_t>(y) * width * 4;
    // Keeps the second byte of each pair, so 0x34 0x12 gives 0x12; the low byte is dropped without
    // rounding.
    for (std::size_t i = 0; i < rowBytes / 2; ++i) out[i] = row[2 * i + 1];
  }
  FreeTracked(row);
  return status;
}

}  // namespace

// Checks the header and the amount of data first, then reads the rows into a new block, which goes
// into the image only after everything has succeeded. On failure the block is freed and the image
// is left as it was.
int DecodeBgra(const StreamFunctions* functions, void* stream, GraphImage* image) {
  std::uint8_t header[16];
  if (!ReadExactly(functions, stream, header, sizeof header) || header[0] != 'B' ||
      header[1] != 'G' || header[2] != 'R' || header[3] != 'A')
    return -1;
  const std::uint32_t layout = Le32(header + 4);
  const std::int64_t width = Le32(header + 8);
  const std::int64_t height = Le32(header + 12);
  if (layout != kLayout8 && layout != kLayout16) return -1;
  const std::int64_t size = BlockBytes(width * 4, height);
  // size counts the 4-byte pixels of the result, and 16-bit channels take twice that in the
  // stream: 100 x 50 needs 20000 bytes in memory and 40000 in the stream.
  const std::int64_t fileBytes = layout == kLayout8 ? size : size * 2;
  // Tested before allocating, so a header that claims more than the stream holds costs no memory.
  if (size < 0 || StreamBytesLeft(functions, stream) < fileBytes) return -1;

  auto* pixels = static_cast<std::uint8_t*>(PELTO_ALLOC(static_cast<std::size_t>(size)));
  if (!pixels) return -1;
  const int status =
      layout == kLayout8
          ? (ReadExactly(functions, stream, pixels, static_cast<std::size_t>(size)) ? 0 : -1)
          : ReadWideRows(functions, stream, static_cast<int>(width), static_cast<int>(height),
                         pixels);
  if (status != 0) {
    FreeTracked(pixels);
    return -1;
  }
  GraphImage result{};
  ColorFormatARGB32(&result.format);
  result.width = static_cast<std::int32_t>(width);
  result.height = static_cast<std::int32_t>(height);
  result.pitch = static_cast<std::int32_t>(width * 4);
  result.pixels = pixels;
  *image = result;
  return 0;
}
