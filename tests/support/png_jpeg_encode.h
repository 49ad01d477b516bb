// Pictures made in the tests with libpng's and libjpeg's write sides, hand-made PNG chunks, and
// libjpeg's own decoding of a JPEG to compare a decoder against. The functions that call the
// libraries hold nothing with a destructor, since both leave by longjmp on an error.
#pragma once
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <png.h>
#include <jpeglib.h>
#include <zlib.h>

using Bytes = std::vector<std::uint8_t>;

// A PNG as it is stored: rows in the file's own packing (samples big-endian, the leftmost pixel
// in the high bits), (width * channels * bitDepth + 7) / 8 bytes each.
struct PngPicture {
  int width = 0;
  int height = 0;
  int bitDepth = 8;
  int colorType = PNG_COLOR_TYPE_GRAY;
  bool interlaced = false;
  std::vector<png_color> palette;
  std::vector<std::uint8_t> paletteAlpha;  // tRNS of a palette picture
  bool transparentColor = false;           // tRNS of a grey or RGB picture
  png_color_16 transparent{};
  Bytes rows;
};

struct JpegPicture {
  int width = 0;
  int height = 0;
  int components = 3;  // 1 grey, 3 RGB, 4 CMYK
  int quality = 90;
  bool fullChroma = false;  // every component sampled 1x1 (no chroma subsampling)
  bool progressive = false;
  int restartRows = 0;  // a restart marker after every this many rows of blocks; 0 for none
  Bytes pixels;         // width * components bytes a row
};

// libjpeg's decoding of a JPEG at its default settings.
struct JpegReference {
  int width = 0;
  int height = 0;
  int components = 0;
  Bytes pixels;  // width * components bytes a row, red, green, blue for colour
};

namespace png_jpeg_detail {

inline void AppendPngBytes(png_structp png, png_bytep data, std::size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

inline bool WritePng(const PngPicture* picture, png_bytep* rows, Bytes* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, AppendPngBytes, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture->width),
               static_cast<png_uint_32>(picture->height), picture->bitDepth, picture->colorType,
               picture->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!picture->palette.empty()) {
    png_set_PLTE(png, info, picture->palette.data(), static_cast<int>(picture->palette.size()));
  }
  if (!picture->paletteAlpha.empty()) {
    png_set_tRNS(png, info, picture->paletteAlpha.data(),
                 static_cast<int>(picture->paletteAlpha.size()), nullptr);
  }
  if (picture->transparentColor) {
    png_set_tRNS(png, info, nullptr, 0, const_cast<png_color_16*>(&picture->transparent));
  }
  png_write_info(png, info);
  if (picture->interlaced) png_set_interlace_handling(png);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

struct JpegErrorJump {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

inline void JumpOnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegErrorJump*>(info->err)->jump, 1);
}

inline void DropMessage(j_common_ptr) {}

inline bool WriteJpeg(const JpegPicture* picture, unsigned char** data, unsigned long* size) {
  jpeg_compress_struct info;
  JpegErrorJump error;
  std::memset(&info, 0, sizeof info);
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JumpOnError;
  error.manager.output_message = DropMessage;
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, data, size);
  info.image_width = static_cast<JDIMENSION>(picture->width);
  info.image_height = static_cast<JDIMENSION>(picture->height);
  info.input_components = picture->components;
  info.in_color_space = picture->components == 1   ? JCS_GRAYSCALE
                        : picture->components == 3 ? JCS_RGB
                                                   : JCS_CMYK;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, picture->quality, TRUE);
  if (picture->fullChroma) {
    for (int i = 0; i < info.num_components; ++i) {
      info.comp_info[i].h_samp_factor = 1;
      info.comp_info[i].v_samp_factor = 1;
    }
  }
  if (picture->progressive) jpeg_simple_progression(&info);
  info.restart_in_rows = picture->restartRows;
  jpeg_start_compress(&info, TRUE);
  const std::size_t rowBytes = std::size_t(picture->width) * std::size_t(picture->components);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPLE*>(picture->pixels.data() + info.next_scanline * rowBytes);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

// *pixels is a malloc block the caller frees, also on failure.
inline bool ReadJpeg(const Bytes* bytes, JpegReference* shape, unsigned char** pixels) {
  jpeg_decompress_struct info;
  JpegErrorJump error;
  std::memset(&info, 0, sizeof info);
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JumpOnError;
  error.manager.output_message = DropMessage;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes->data(), static_cast<unsigned long>(bytes->size()));
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  shape->width = static_cast<int>(info.output_width);
  shape->height = static_cast<int>(info.output_height);
  shape->components = info.output_components;
  const std::size_t rowBytes = std::size_t(info.output_width) * std::size_t(shape->components);
  *pixels = static_cast<unsigned char*>(std::malloc(rowBytes * info.output_height));
  if (*pixels == nullptr) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = *pixels + info.output_scanline * rowBytes;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace png_jpeg_detail

// Empty when libpng refused the picture.
inline Bytes EncodePng(const PngPicture& picture) {
  const std::size_t rowBytes = picture.height > 0 ? picture.rows.size() / picture.height : 0;
  std::vector<png_bytep> rows;
  for (int y = 0; y < picture.height; ++y) {
    rows.push_back(const_cast<png_bytep>(picture.rows.data() + y * rowBytes));
  }
  Bytes out;
  if (!png_jpeg_detail::WritePng(&picture, rows.data(), &out)) out.clear();
  return out;
}

// Empty when libjpeg refused the picture.
inline Bytes EncodeJpeg(const JpegPicture& picture) {
  unsigned char* data = nullptr;
  unsigned long size = 0;
  Bytes out;
  if (png_jpeg_detail::WriteJpeg(&picture, &data, &size)) out.assign(data, data + size);
  std::free(data);
  return out;
}

// Pixels empty when libjpeg refused the data.
inline JpegReference DecodeJpegWithLibjpeg(const Bytes& bytes) {
  JpegReference reference;
  unsigned char* pixels = nullptr;
  if (png_jpeg_detail::ReadJpeg(&bytes, &reference, &pixels)) {
    reference.pixels.assign(pixels, pixels + std::size_t(reference.width) *
                                                 std::size_t(reference.height) *
                                                 std::size_t(reference.components));
  }
  std::free(pixels);
  return reference;
}

inline const Bytes kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

inline void AppendBigEndian32(Bytes* out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(std::uint8_t(value >> shift));
}

// One chunk: length, type, data and the CRC of type and data.
inline Bytes PngChunk(const char* type, const Bytes& data) {
  Bytes chunk;
  AppendBigEndian32(&chunk, static_cast<std::uint32_t>(data.size()));
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  const uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(data.size() + 4));
  AppendBigEndian32(&chunk, static_cast<std::uint32_t>(crc));
  return chunk;
}
