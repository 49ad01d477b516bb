/*
 * Encodes a picture as PNG straight into a byte vector, with libpng calling back to append its
 * output.
 */
#include "png_file.h"

#include <csetjmp>

#include <png.h>

namespace {

// The io pointer is the vector that WriteRows registered; libpng calls this repeatedly, so bytes
// must be appended.
void AppendBytes(png_structp png, png_bytep data, std::size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Given explicitly because libpng would otherwise use its stdio flush, which expects a FILE.
void FlushNothing(png_structp) {}

// libpng leaves by longjmp on an error, so nothing here has a destructor to skip.
bool WriteRows(png_structp png, png_infop info, const RgbPicture& picture,
               std::vector<std::uint8_t>* out) {
  // Must come before the other libpng calls here, since an error in them jumps back to this point.
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, AppendBytes, FlushNothing);
  png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y)
    png_write_row(png, const_cast<png_bytep>(picture.At(0, y)));
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool EncodePng(const RgbPicture& picture, std::vector<std::uint8_t>* out) {
  out->clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  const bool written = info && WriteRows(png, info, picture, out);
  // Runs after success and failure alike, and copes with an info struct that was not created.
  png_destroy_write_struct(&png, &info);
  return written;
}
