// PNG through libpng, reading the stream through a read function of our own. libpng reports
// errors by longjmp, so the functions that call it hold nothing with a destructor; its messages
// go to handlers of our own, which print nothing (a refused picture is the caller's to report).
#include <csetjmp>
#include <cstddef>
#include <cstdint>

#include <png.h>

#include "core/memory.h"
#include "image/decode_read.h"
#include "image/graph_image.h"
#include "image/image_formats.h"

namespace {

// Has libpng convert a picture of any colour type to 8-bit samples in blue-green-red order, then
// picks the matching colour layout. DecodePng sets up the transformations, sizes the block from
// the row length they produce, and reads all rows at once. ReadPngData feeds the library and
// counts down the bytes left; its errors, like libpng's own, land in the setjmp branch of
// DecodePng.
struct PngStreamReader {
  const StreamFunctions* functions;
  void* stream;
  std::int64_t left;  // bytes of the stream not yet read
};

void ReadPngData(png_structp png, png_bytep data, std::size_t length) {
  auto* reader = static_cast<PngStreamReader*>(png_get_io_ptr(png));
  // A request beyond the end is refused before the stream is touched. png_error does not return,
  // so the count below drops only after a full read.
  if (static_cast<std::uint64_t>(length) > static_cast<std::uint64_t>(reader->left) ||
      !ReadExactly(reader->functions, reader->stream, data, length)) {
    png_error(png, "Read Error");
  }
  reader->left -= static_cast<std::int64_t>(length);
}

// libpng's default handlers write to stderr; an error still ends in the decoder's setjmp.
[[noreturn]] void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

// colorType is the file's own, so grey with a tRNS chunk still counts as grey although expansion
// added alpha. The row length tells them apart: at width 5, plain grey has 5 bytes and 5 / 2 = 2
// is below 5; with alpha it has 10, and 5 is not.
void PngLayout(int colorType, int channels, std::size_t rowBytes, png_uint_32 width,
               ColorFormat* format) {
  if (colorType != PNG_COLOR_TYPE_GRAY && colorType != PNG_COLOR_TYPE_GRAY_ALPHA) {
    if (channels == 4) {
      ColorFormatARGB32(format);
    } else {
      ColorFormatRGB24(format);
    }
  } else if (rowBytes / 2 < width) {
    ColorFormatGrey8(format);
  } else {
    ColorFormatGrey16(format);  // grey then alpha; the alpha byte is spare bits
  }
}

}  // namespace

int DecodePng(const StreamFunctions* functions, void* stream, GraphImage* image) {
  PngStreamReader reader{functions, stream, StreamBytesLeft(functions, stream)};
  if (reader.left < 0) return -1;

  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (!png) return -1;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return -1;
  }

  std::uint8_t* volatile pixels = nullptr;
  png_bytepp volatile rows = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    if (rows) FreeTracked(rows);
    if (pixels) FreeTracked(pixels);
    return -1;
  }

  png_set_read_fn(png, &reader, ReadPngData);
#ifdef PELTO_FUZZ_IGNORE_PNG_CHECKSUMS
  // The fuzz targets' inputs rarely carry right checksums; a wrong one is taken as right, so
  // that the search reaches what lies behind it.
  png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
  png_set_sig_bytes(png, 0);
  png_read_info(png, info);

  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colorType = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);

  png_set_strip_16(png);
  png_set_packing(png);
  png_set_packswap(png);
  if (colorType == PNG_COLOR_TYPE_PALETTE || (colorType == PNG_COLOR_TYPE_GRAY && bitDepth <= 8) ||
      png_get_valid(png, info, PNG_INFO_tRNS)) {
    png_set_expand(png);
  }
  png_set_bgr(png);
  // png_read_image would turn this on itself, with a warning, after png_read_update_info.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  const std::size_t rowBytes = png_get_rowbytes(png, info);
  const std::int64_t size = BlockBytes(static_cast<std::int64_t>(rowBytes), height);
  if (size < 0 || width > 0x7FFFFFFF || BlockBytes(sizeof(png_bytep), height) < 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    return -1;
  }
  pixels = static_cast<std::uint8_t*>(PELTO_ALLOC(static_cast<std::size_t>(size)));
  rows = static_cast<png_bytepp>(PELTO_ALLOC(sizeof(png_bytep) * height));
  if (!pixels || !rows) {
    png_destroy_read_struct(&png, &info, nullptr);
    if (rows) FreeTracked(rows);
    if (pixels) FreeTracked(pixels);
    return -1;
  }
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels + std::int64_t{y} * rowBytes;
  png_read_image(png, rows);
  png_read_end(png, nullptr);

  PngLayout(colorType, png_get_channels(png, info), rowBytes, width, &image->format);
  image->width = static_cast<std::int32_t>(width);
  image->height = static_cast<std::int32_t>(height);
  image->pitch = static_cast<std::int32_t>(rowBytes);
  image->pixels = pixels;
  FreeTracked(rows);
  png_destroy_read_struct(&png, &info, nullptr);
  return 0;
}
