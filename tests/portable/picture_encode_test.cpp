// Pictures written as PNG and BMP decode back, by the library's own decoders and (on the host) by
// ImageMagick, to exactly the pixels written; the file kind follows the extension.
#include "image/picture_encode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/stream.h"
#include "image/graph_image.h"
#include "image_bytes.h"

namespace {

// The sink's write function: context is the Bytes object gathering the file. Returning 0 reports
// success; the refusing sink further down returns -1 and makes the encoders fail.
int Append(void* context, const void* bytes, std::size_t size) {
  auto* out = static_cast<Bytes*>(context);
  const auto* b = static_cast<const std::uint8_t*>(bytes);
  out->insert(out->end(), b, b + size);
  return 0;
}

// A picture of random pixels, its rows padded, in the layout the encoders take.
struct Picture {
  // Three extra pixels end each row and are random like the rest, so reading the rows as tightly
  // packed would bring in wrong pixels. For width 13 a row is 16 pixels and the pitch 64 bytes.
  Picture(int width, int height, std::uint32_t seed) : pixels(std::size_t(width + 3) * height) {
    std::mt19937 rng(seed);
    for (std::uint32_t& p : pixels) p = static_cast<std::uint32_t>(rng());
    ColorFormatARGB32(&image.format);
    image.width = width;
    image.height = height;
    image.pitch = (width + 3) * 4;
    // The image borrows the vector's storage, so it is usable only while this Picture lives; a
    // copied Picture would still point at the first one's pixels.
    image.pixels = pixels.data();
  }
  std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * (image.width + 3) + x]; }
  std::vector<std::uint32_t> pixels;
  GraphImage image{};
};

// The decoded picture's pixels as 0xAARRGGBB, alpha 0xFF where the file keeps none.
std::vector<std::uint32_t> DecodedPixels(const Bytes& file, int* width, int* height) {
  void* stream = OpenMemoryStream(file.data(), static_cast<std::int32_t>(file.size()));
  GraphImage decoded{};
  const int result = DecodeGraphImage(GetMemoryStreamFunctions(), stream, &decoded);
  GetMemoryStreamFunctions()->close(stream);
  // On failure the sizes are left alone and an empty vector comes back, which cannot equal the
  // pixels of a nonempty picture.
  if (result != 0) return {};
  *width = decoded.width;
  *height = decoded.height;
  // Taken out into a vector first, because the decoded picture is freed on the next line.
  std::vector<std::uint32_t> out = ArgbPixels(decoded);
  FreeGraphImage(&decoded);
  return out;
}

#ifndef _WIN32
// The same through ImageMagick, on the host: the file written out and read back as raw RGBA.
std::vector<std::uint32_t> ImageMagickPixels(const Bytes& file, const char* extension) {
  const std::string name = testing::TempDir() + "/picture_encode." + extension;
  std::FILE* f = std::fopen(name.c_str(), "wb");
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  // Asks for four bytes per pixel, red first and alpha last. If the command fails, its message is
  // dropped and the missing pixels fail the comparison.
  const std::string command =
      "convert '" + name + "' -set colorspace sRGB -depth 8 rgba:- 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  std::vector<std::uint32_t> out;
  if (!pipe) return out;
  unsigned char rgba[4];
  // Stops at the end of the output or at a partial pixel. Bytes 12 34 56 FF become 0xFF123456.
  while (std::fread(rgba, 1, 4, pipe) == 4)
    out.push_back(std::uint32_t{rgba[3]} << 24 | rgba[0] << 16 | rgba[1] << 8 | rgba[2]);
  pclose(pipe);
  return out;
}
#endif

TEST(PictureEncodeTest, PngAndBmpDecodeBackToThePixelsWritten) {
  for (const auto& [width, height] : {std::pair{1, 1}, std::pair{13, 7}, std::pair{64, 3}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    const Picture picture(width, height, static_cast<std::uint32_t>(width * 31 + height));
    struct Case {
      const char* extension;
      bool alpha;
    } const cases[] = {{"png", true}, {"png", false}, {"bmp", false}};
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.extension << (c.alpha ? " with alpha" : ""));
      Bytes file;
      const ByteSink sink{&file, Append};
      ASSERT_EQ(c.extension[0] == 'p' ? EncodePng(picture.image, c.alpha, sink)
                                      : EncodeBmp(picture.image, sink),
                0);
      // Built row by row without the padding. A file without alpha reads back opaque, so
      // 0x12345678 is expected as 0xFF345678.
      std::vector<std::uint32_t> expected;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          expected.push_back(c.alpha ? picture.At(x, y) : picture.At(x, y) | 0xFF000000u);
      int w = 0, h = 0;
      EXPECT_EQ(DecodedPixels(file, &w, &h), expected);
      EXPECT_EQ(w, width);
      EXPECT_EQ(h, height);
#ifndef _WIN32
      EXPECT_EQ(ImageMagickPixels(file, c.extension), expected);
#endif
    }
  }
}

TEST(PictureEncodeTest, OnlyTheirOwnLayoutAndExtensionsAreTaken) {
  Picture picture(4, 4, 1);
  Bytes file;
  const ByteSink sink{&file, Append};
  // Keeps the good picture's pixels and sizes and differs only in format, so the layout alone must
  // cause the refusal.
  GraphImage other = picture.image;
  ColorFormatRGB24(&other.format);
  EXPECT_EQ(EncodePng(other, false, sink), -1);
  EXPECT_EQ(EncodeBmp(other, sink), -1);
  GraphImage empty = picture.image;
  empty.width = 0;
  EXPECT_EQ(EncodePng(empty, true, sink), -1);
  // The refusals above must come before any write: the sink has received nothing.
  EXPECT_TRUE(file.empty());
  // A sink that refuses fails the encoding.
  const ByteSink refusing{nullptr, [](void*, const void*, std::size_t) { return -1; }};
  EXPECT_EQ(EncodePng(picture.image, true, refusing), -1);
  EXPECT_EQ(EncodeBmp(picture.image, refusing), -1);

  // The ending after the last dot is matched whole and without regard to case: the dot in the
  // directory a.b does not count, and pngx is not png. A null name is simply unknown.
  struct Kind {
    const char* name;
    PictureFileKind kind;
  } const kinds[] = {{"shot.png", kPictureFilePng}, {"SHOT.PNG", kPictureFilePng},
                     {"a.b/shot.Bmp", kPictureFileBmp}, {"shot.jpg", kPictureFileUnknown},
                     {"shot", kPictureFileUnknown},     {"shot.pngx", kPictureFileUnknown},
                     {"shot.", kPictureFileUnknown},    {nullptr, kPictureFileUnknown}};
  for (const Kind& k : kinds) EXPECT_EQ(PictureFileKindOf(k.name), k.kind) << k.name;
}

}  // namespace
