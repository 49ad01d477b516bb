// Picture files built in code: little-endian fields, BMP, TGA and DDS writers, and reading
// pixels back.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/memory.h"
#include "core/stream.h"
#include "decoder_test.h"
#include "image/graph_image.h"
#include "image/image_formats.h"
#include "image/pixel_transfer.h"

inline void Put8(Bytes& b, std::uint32_t v) { b.push_back(static_cast<std::uint8_t>(v)); }
inline void Put16(Bytes& b, std::uint32_t v) {
  Put8(b, v);
  Put8(b, v >> 8);
}
inline void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v);
  Put16(b, v >> 16);
}
inline void PutText(Bytes& b, std::string_view text) {
  for (char c : text) Put8(b, static_cast<unsigned char>(c));
}
inline void PutZeros(Bytes& b, std::size_t count) { b.insert(b.end(), count, 0); }
inline void Patch32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The pixel at (x, y) as a little-endian value of the image's bytes per pixel.
inline std::uint32_t PixelAt(const GraphImage& image, int x, int y) {
  const int bytes = image.format.BytesPerPixel;
  const auto* p = static_cast<const std::uint8_t*>(image.pixels) +
                  static_cast<std::ptrdiff_t>(y) * image.pitch + x * bytes;
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= std::uint32_t{p[i]} << (8 * i);
  return v;
}

// A picture's pixels as 0xAARRGGBB, through the library's one converter (which gives alpha 0xFF
// to a picture without one).
inline std::vector<std::uint32_t> ArgbPixels(const GraphImage& picture) {
  std::vector<std::uint32_t> out(std::size_t(picture.width) * picture.height);
  ColorFormat argb{};
  ColorFormatARGB32(&argb);
  PixelTransferRequest request{};
  request.destPixels = out.data();
  request.destPitch = picture.width * 4;
  request.destFormat = &argb;
  request.srcPixels = picture.pixels;
  request.srcPitch = picture.pitch;
  request.srcFormat = &picture.format;
  request.srcRect = PixelRect{0, 0, picture.width, picture.height};
  EXPECT_EQ(PixelTransfer(&request), 0);
  return out;
}

// A BMP file. Colour table entries are 0xRRGGBB. The masks go to byte 40 of the info header:
// behind a 40-byte header, inside a longer one.
struct BmpFields {
  std::uint32_t headerSize = 40;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t bitCount = 8;
  std::uint32_t compression = 0;
  std::uint32_t sizeImage = 0;
  std::uint32_t clrUsed = 0;
  std::vector<std::uint32_t> table;
  std::vector<std::uint32_t> masks;
  Bytes pixels;  // as stored in the file
};

inline Bytes MakeBmp(const BmpFields& fields) {
  Bytes info;
  Put32(info, fields.headerSize);
  Put32(info, static_cast<std::uint32_t>(fields.width));
  Put32(info, static_cast<std::uint32_t>(fields.height));
  Put16(info, 1);
  Put16(info, fields.bitCount);
  Put32(info, fields.compression);
  Put32(info, fields.sizeImage);
  Put32(info, 2835);
  Put32(info, 2835);
  Put32(info, fields.clrUsed);
  Put32(info, 0);
  for (std::uint32_t mask : fields.masks) Put32(info, mask);
  if (info.size() < fields.headerSize) PutZeros(info, fields.headerSize - info.size());
  for (std::uint32_t entry : fields.table) Put32(info, entry);

  Bytes file;
  PutText(file, "BM");
  Put32(file, static_cast<std::uint32_t>(14 + info.size() + fields.pixels.size()));
  Put32(file, 0);
  Put32(file, static_cast<std::uint32_t>(14 + info.size()));
  file.insert(file.end(), info.begin(), info.end());
  file.insert(file.end(), fields.pixels.begin(), fields.pixels.end());
  return file;
}

// Rows of `rowBytes` bytes from a byte generator, each padded with zeros to `paddedBytes`.
template <typename Generator>
Bytes MakeRows(int rows, int rowBytes, int paddedBytes, Generator byteAt) {
  Bytes b;
  for (int y = 0; y < rows; ++y) {
    for (int i = 0; i < rowBytes; ++i) Put8(b, byteAt(y, i));
    PutZeros(b, static_cast<std::size_t>(paddedBytes - rowBytes));
  }
  return b;
}

// The DDS fields the decoder reads; by default a 3x2 RGB surface of 32 bits without alpha bit.
struct DdsFields {
  std::uint32_t flags = 0x1007;  // caps, height, width
  std::uint32_t width = 3;
  std::uint32_t height = 2;
  std::uint32_t pitch = 0;
  std::uint32_t formatFlags = 0x40;
  std::uint32_t fourCc = 0;
  std::uint32_t bitCount = 32;
  std::uint32_t masks[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
  char fourth = ' ';
};

// The magic and the 124-byte surface description; the pixels are the caller's.
inline Bytes MakeDdsHeader(const DdsFields& s) {
  Bytes b;
  PutText(b, "DDS");
  Put8(b, static_cast<std::uint8_t>(s.fourth));
  Put32(b, 124);
  Put32(b, s.flags);
  Put32(b, s.height);
  Put32(b, s.width);
  Put32(b, s.pitch);
  PutZeros(b, 5 * 4 + 32);  // depth, mipmaps, alpha depth, reserved, surface; colour keys
  Put32(b, 32);
  Put32(b, s.formatFlags);
  Put32(b, s.fourCc);
  Put32(b, s.bitCount);
  for (std::uint32_t m : s.masks) Put32(b, m);
  PutZeros(b, 16 + 4);  // caps, texture stage
  return b;
}

constexpr int kNoExtension = -1;

// A TGA file: header, colour map, pixel data, then an extension area and footer when asked for.
struct TgaFields {
  int idLength = 0;
  int mapType = 0;
  int imageType = 2;
  int mapFirst = 0;
  int mapLength = 0;
  int mapEntryBits = 0;
  int xOrigin = 0;
  int width = 0;
  int height = 0;
  int pixelBits = 24;
  int descriptor = 0x20;
  Bytes map;
  Bytes data;
  bool footer = false;
  int attributes = kNoExtension;  // byte 494 of an extension area, when there is one
};

inline Bytes MakeTga(const TgaFields& fields) {
  Bytes b;
  Put8(b, fields.idLength);
  Put8(b, fields.mapType);
  Put8(b, fields.imageType);
  Put16(b, fields.mapFirst);
  Put16(b, fields.mapLength);
  Put8(b, fields.mapEntryBits);
  Put16(b, fields.xOrigin);
  Put16(b, 0);
  Put16(b, fields.width);
  Put16(b, fields.height);
  Put8(b, fields.pixelBits);
  Put8(b, fields.descriptor);
  b.insert(b.end(), fields.map.begin(), fields.map.end());
  b.insert(b.end(), fields.data.begin(), fields.data.end());
  std::uint32_t extensionOffset = 0;
  if (fields.attributes != kNoExtension) {
    extensionOffset = static_cast<std::uint32_t>(b.size());
    Put16(b, 495);
    PutZeros(b, 492);
    Put8(b, fields.attributes);
  }
  if (fields.footer || fields.attributes != kNoExtension) {
    Put32(b, extensionOffset);
    Put32(b, 0);
    PutText(b, "TRUEVISION-XFILE.");
    Put8(b, 0);
  }
  return b;
}
