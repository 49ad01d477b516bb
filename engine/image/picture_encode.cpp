// libpng reports errors by longjmp, so the function that calls it holds nothing with a
// destructor.
#include "image/picture_encode.h"

#include <csetjmp>
#include <cstdint>
#include <cstring>

#include <png.h>

#include "core/memory.h"

namespace {

// The pitch test also turns away a negative pitch, so the encoders see only rows stored top first.
bool IsArgb32(const GraphImage& picture) {
  const ColorFormat& f = picture.format;
  return f.ColorBitDepth == 32 && f.RedBitMask == 0xFF0000 && f.GreenBitMask == 0xFF00 &&
         f.BlueBitMask == 0xFF && picture.width > 0 && picture.height > 0 && picture.pixels &&
         picture.pitch >= picture.width * 4;
}

// The offset is multiplied as ptrdiff_t, so y times pitch does not overflow an int on a large
// picture.
const std::uint8_t* RowOf(const GraphImage& picture, int y) {
  return static_cast<const std::uint8_t*>(picture.pixels) + std::ptrdiff_t{y} * picture.pitch;
}

// png_error does not return: it jumps to the setjmp in EncodePng, so a write the sink refuses ends
// there as -1.
void WritePngData(png_structp png, png_bytep data, std::size_t length) {
  const auto* sink = static_cast<const ByteSink*>(png_get_io_ptr(png));
  if (sink->write(sink->context, data, length) != 0) png_error(png, "Write Error");
}

// Must be given although it does nothing: with a null flush function libpng falls back to its own,
// which takes the io pointer for a FILE.
void FlushPng(png_structp) {}

// Low byte first whatever the machine's order: 0x1234 is stored as 34 12.
void PutLe16(std::uint8_t* at, std::uint32_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}
void PutLe32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

PictureFileKind PictureFileKindOf(const char* fileName) {
  if (!fileName) return kPictureFileUnknown;
  // The last dot counts, so "a.png.bmp" is a BMP.
  const char* dot = std::strrchr(fileName, '.');
  if (!dot) return kPictureFileUnknown;
  char extension[5] = {};
  for (int i = 0; i < 4 && dot[i + 1]; ++i) {
    const char c = dot[i + 1];
    extension[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  // Exactly three characters must follow the dot. A dot in a directory name fails here too:
  // "dir.png/file" leaves "png/file", eight characters.
  if (std::strlen(dot + 1) != 3) return kPictureFileUnknown;
  if (std::strcmp(extension, "png") == 0) return kPictureFilePng;
  if (std::strcmp(extension, "bmp") == 0) return kPictureFileBmp;
  return kPictureFileUnknown;
}

int EncodePng(const GraphImage& picture, bool withAlpha, const ByteSink& sink) {
  if (!IsArgb32(picture)) return -1;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return -1;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return -1;
  }
  // Any libpng error from here on lands in this branch. png and info are set before setjmp and not
  // changed until the end, so both are still good to destroy after the jump.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return -1;
  }
  png_set_write_fn(png, const_cast<ByteSink*>(&sink), WritePngData, FlushPng);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), 8,
               withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The rows are blue, green, red, alpha: swapped to the file's order, the alpha byte dropped
  // where the file keeps none.
  png_set_bgr(png);
  if (!withAlpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int y = 0; y < picture.height; ++y)
    png_write_row(png, const_cast<png_bytep>(RowOf(picture, y)));
  // This can still fail through the jump, so 0 is returned only once the sink has taken the last
  // chunk.
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return 0;
}

int EncodeBmp(const GraphImage& picture, const ByteSink& sink) {
  if (!IsArgb32(picture)) return -1;
  // Three bytes a pixel, rounded up to a multiple of 4: a width of 5 gives 15, stored as 16.
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(picture.width) * 3 + 3) & ~3u;
  const std::uint64_t imageBytes = std::uint64_t{rowBytes} * static_cast<std::uint32_t>(picture.height);
  // Keeps the whole file, header included, within a signed 32-bit size.
  if (imageBytes > 0x7FFFFFFF - 54) return -1;
  // The bytes not set below stay zero, which gives no compression and no palette.
  std::uint8_t header[54] = {'B', 'M'};
  PutLe32(header + 2, static_cast<std::uint32_t>(54 + imageBytes));
  PutLe32(header + 10, 54);
  PutLe32(header + 14, 40);
  PutLe32(header + 18, static_cast<std::uint32_t>(picture.width));
  PutLe32(header + 22, static_cast<std::uint32_t>(picture.height));  // bottom-up
  PutLe16(header + 26, 1);
  PutLe16(header + 28, 24);
  PutLe32(header + 34, static_cast<std::uint32_t>(imageBytes));
  PutLe32(header + 38, 2835);  // 72 dots an inch
  PutLe32(header + 42, 2835);
  if (sink.write(sink.context, header, sizeof header) != 0) return -1;
  // Zeroed because the padding at the end of a row is written out but never filled by the copy.
  auto* row = static_cast<std::uint8_t*>(PELTO_ALLOC_ZEROED(rowBytes));
  if (!row) return -1;
  int result = 0;
  // A positive height in the header means the last row comes first. The loop stops at the first
  // refusal and still reaches the free below.
  for (int y = picture.height - 1; y >= 0 && result == 0; --y) {
    const std::uint8_t* from = RowOf(picture, y);
    for (int x = 0; x < picture.width; ++x) std::memcpy(row + x * 3, from + x * 4, 3);
    result = sink.write(sink.context, row, rowBytes);
  }
  FreeTracked(row);
  return result;
}
