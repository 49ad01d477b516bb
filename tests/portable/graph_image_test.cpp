/*
 * Checks how pixel layouts are described and how pictures are mirrored, loaded and turned into
 * bitmaps, with small inputs whose pixel values can be worked out by hand. SmallTga and SmallBmp
 * build whole files in memory for the loading, conversion and decoder-chain tests, while
 * OwnedImage gives the mirror tests raw blocks with padded rows. Loaded pictures that a test keeps
 * are pushed onto the fixture's images_, whereas a block newly made by GraphImageToBmp is released
 * by the test itself.
 */
#include "image/graph_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "image/image_formats.h"
#include "image_bytes.h"

namespace {

using GraphImageTest = DecoderTest;

TEST_F(GraphImageTest, DecoderLayoutsHaveTheirMasksAndSpareBits) {
  struct Case {
    const char* name;
    void (*make)(ColorFormat*);
    int depth;
    // In each row the colour, alpha and spare masks together cover the full depth: X1R5G5B5 has
    // 0x7FFF in colour and 0x8000 spare. Grey uses the same low byte for all three colours, which
    // leaves 0xFF00 spare.
    std::uint32_t red, green, blue, alpha, spare;
  };
  const Case cases[] = {
      {"ARGB 32", ColorFormatARGB32, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0},
      {"RGB 32", ColorFormatRGB32, 32, 0xFF0000, 0xFF00, 0xFF, 0, 0xFF000000},
      {"X1R5G5B5", ColorFormatX1R5G5B5, 16, 0x7C00, 0x3E0, 0x1F, 0, 0x8000},
      {"A1R5G5B5", ColorFormatA1R5G5B5, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, 0},
      {"grey 16", ColorFormatGrey16, 16, 0xFF, 0xFF, 0xFF, 0, 0xFF00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColorFormat f;
    // Junk in every byte exposes a field the maker leaves unwritten: an alpha mask that should be
    // 0 would read 0xABABABAB.
    std::memset(&f, 0xAB, sizeof f);
    c.make(&f);
    EXPECT_EQ(f.ColorBitDepth, c.depth);
    EXPECT_EQ(f.BytesPerPixel, c.depth / 8);
    EXPECT_EQ(f.RedBitMask, c.red);
    EXPECT_EQ(f.GreenBitMask, c.green);
    EXPECT_EQ(f.BlueBitMask, c.blue);
    EXPECT_EQ(f.AlphaBitMask, c.alpha);
    EXPECT_EQ(f.SpareBitMask, c.spare);
    EXPECT_EQ(f.AlphaBits, c.alpha == 0 ? 0 : c.alpha == 0x8000 ? 1 : 8);
  }
}

// A picture of the given pixel size whose bytes all differ, with two bytes of row padding.
struct OwnedImage {
  GraphImage image{};
  OwnedImage(int bytes, int width, int height) {
    // The masks are all zero because the mirror tests compare bytes and do not look at colours.
    ColorFormatFromMasks(&image.format, bytes * 8, 0, 0, 0, 0);
    image.width = width;
    image.height = height;
    // The pitch is not a multiple of the pixel size in general: width 5 at 3 bytes gives 17, so
    // code that steps by width instead of pitch lands on the wrong row.
    image.pitch = width * bytes + 2;
    const std::size_t size = static_cast<std::size_t>(image.pitch) * height;
    image.pixels = PELTO_ALLOC(size);
    auto* p = static_cast<std::uint8_t*>(image.pixels);
    // Multiplying by an odd number modulo 256 repeats after 256 bytes at the earliest, and the
    // largest picture here is 22 * 3 = 66 bytes, so a misplaced byte shows.
    for (std::size_t i = 0; i < size; ++i) p[i] = static_cast<std::uint8_t>(i * 7 + 1);
  }
  ~OwnedImage() { FreeGraphImage(&image); }
  std::uint8_t* Row(int y) { return static_cast<std::uint8_t*>(image.pixels) + y * image.pitch; }
};

TEST_F(GraphImageTest, MirrorSwapsWholePixelsOfEachRow) {
  for (int bytes = 1; bytes <= 4; ++bytes) {
    // Width 1 has nothing to swap, 2 and 4 pair up completely, and 5 has a middle pixel that stays
    // where it is.
    for (int width : {1, 2, 4, 5}) {
      SCOPED_TRACE(testing::Message() << bytes << " bytes, width " << width);
      OwnedImage picture(bytes, width, 3);
      const std::size_t size = static_cast<std::size_t>(picture.image.pitch) * 3;
      // The mirror works in place, so the old bytes are copied first to compare against.
      const std::string before(static_cast<const char*>(picture.image.pixels), size);
      ASSERT_EQ(MirrorGraphImage(&picture.image), 0);
      for (int y = 0; y < 3; ++y) {
        const char* old = before.data() + y * picture.image.pitch;
        const std::uint8_t* row = picture.Row(y);
        // Whole pixels change places while the bytes inside each keep their order: at 3 bytes and
        // width 5, bytes 0 to 2 must now hold what was at 12 to 14.
        for (int x = 0; x < width; ++x)
          ASSERT_EQ(std::memcmp(row + x * bytes, old + (width - 1 - x) * bytes, bytes), 0)
              << x << "," << y;
        EXPECT_EQ(std::memcmp(row + width * bytes, old + width * bytes, 2), 0) << "padding";
      }
    }
  }
}

TEST_F(GraphImageTest, MirrorRefusesAnEmptyPicture) {
  OwnedImage picture(2, 3, 2);
  picture.image.width = 0;
  EXPECT_EQ(MirrorGraphImage(&picture.image), -1);
  // Width is made valid again so that the second refusal can come from the height alone.
  picture.image.width = 3;
  picture.image.height = 0;
  EXPECT_EQ(MirrorGraphImage(&picture.image), -1);
}

// A 3x2 32-bit TGA, top row first, whose pixel (x, y) is 0x01020304 * (x + 3y + 1).
Bytes SmallTga() {
  TgaFields fields;
  fields.width = 3;
  fields.height = 2;
  fields.pixelBits = 32;
  for (int i = 0; i < 6; ++i) Put32(fields.data, 0x01020304u * (i + 1));
  return MakeTga(fields);
}

// A 3x2 8-bit BMP, top-down, pixel (x, y) = index x + 3y into a grey ramp.
Bytes SmallBmp() {
  BmpFields fields;
  fields.width = 3;
  // A negative height marks the rows as stored top first.
  fields.height = -2;
  for (int i = 0; i < 256; ++i) fields.table.push_back(0x010101u * i);
  // BMP rows are padded to four bytes, hence a zero after each three indices.
  fields.pixels = {0, 1, 2, 0, 3, 4, 5, 0};
  return MakeBmp(fields);
}

TEST_F(GraphImageTest, LoadFromMemoryMirrorsWhenReversed) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {{"TGA 32", SmallTga()}, {"BMP 8", SmallBmp()}};
  for (const Case& c : cases) {
    for (int reversed : {0, 1}) {
      SCOPED_TRACE(testing::Message() << c.name << " reversed " << reversed);
      GraphImage plain{};
      // The plain decode is the reference: the load must match it in everything but the order of
      // pixels within a row.
      ASSERT_EQ(DecodeFromMemory(nullptr, c.bytes, &plain), 0);
      images_.push_back(plain);
      GraphImage loaded{};
      ASSERT_EQ(LoadGraphImage(nullptr, c.bytes.data(), static_cast<std::int32_t>(c.bytes.size()),
                               1, reversed, &loaded),
                0);
      images_.push_back(loaded);
      EXPECT_EQ(loaded.width, 3);
      EXPECT_EQ(loaded.height, 2);
      EXPECT_EQ(loaded.pitch, plain.pitch);
      EXPECT_TRUE(SameColorFormat(&loaded.format, &plain.format));
      // Mirroring moves indices, not colours, so the palette must come through unchanged.
      EXPECT_EQ(std::memcmp(loaded.format.PaletteEntries, plain.format.PaletteEntries, 1024), 0);
      for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
          ASSERT_EQ(PixelAt(loaded, x, y), PixelAt(plain, reversed ? 2 - x : x, y));
    }
  }
}

TEST_F(GraphImageTest, LoadFromAFileAndRefusals) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("pelto-graph-image-" + std::to_string(testing::UnitTest::GetInstance()->random_seed()) +
       ".tga");
  const Bytes bytes = SmallTga();
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the load opens it.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  GraphImage loaded{};
  ASSERT_EQ(LoadGraphImage(path.string().c_str(), nullptr, 0, 0, 1, &loaded), 0);
  images_.push_back(loaded);
  // Reversed, (0, 1) takes the pixel from (2, 1), whose factor is 2 + 3 * 1 + 1 = 6.
  EXPECT_EQ(PixelAt(loaded, 0, 1), 0x01020304u * 6);
  // The first refusal below relies on this removal: it loads the same path, now missing.
  std::filesystem::remove(path);

  const Bytes unknown(64, 0x33);
  GraphImage untouched;
  // A known pattern lets the final comparison prove that failed loads write nothing to the
  // caller's picture.
  std::memset(&untouched, 0x5A, sizeof untouched);
  const GraphImage before = untouched;
  EXPECT_EQ(LoadGraphImage(path.string().c_str(), nullptr, 0, 0, 0, &untouched), -1);
  EXPECT_EQ(LoadGraphImage(nullptr, unknown.data(), 64, 1, 1, &untouched), -1);
  EXPECT_EQ(LoadGraphImage(nullptr, unknown.data(), -1, 1, 0, &untouched), -1);
  EXPECT_EQ(std::memcmp(&untouched, &before, sizeof before), 0);
}

// A file stream takes a seek past the end where a memory stream stops at the end; a decoder must
// refuse the same pictures from either.
TEST_F(GraphImageTest, WhatMemoryRefusesAFileRefusesToo) {
  TgaFields mapPastTheEnd;  // run-length true colour behind a colour map the file does not hold
  mapPastTheEnd.mapType = 1;
  mapPastTheEnd.imageType = 10;
  // 200 entries of 24 bits would take 600 bytes, and none are supplied.
  mapPastTheEnd.mapLength = 200;
  mapPastTheEnd.mapEntryBits = 24;
  mapPastTheEnd.width = 2;
  mapPastTheEnd.height = 2;
  BmpFields bmp;
  bmp.width = 2;
  bmp.height = 2;
  bmp.bitCount = 8;
  bmp.compression = 1;  // run-length
  bmp.clrUsed = 2;
  bmp.table = {0x102030, 0x405060};
  Bytes dataPastTheEnd = MakeBmp(bmp);
  // Offset 10 of a BMP file holds the position of its pixel data; 4000 is far beyond this small
  // file.
  Patch32(dataPastTheEnd, 10, 4000);
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"TGA colour map past the end", MakeTga(mapPastTheEnd)},
      {"BMP data past the end", dataPastTheEnd},
  };
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("pelto-graph-image-" + std::to_string(testing::UnitTest::GetInstance()->random_seed()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
    GraphImage image{};
    EXPECT_EQ(LoadGraphImage(nullptr, c.bytes.data(), static_cast<std::int32_t>(c.bytes.size()),
                             1, 0, &image),
              -1);
    EXPECT_EQ(LoadGraphImage(path.string().c_str(), nullptr, 0, 0, 0, &image), -1);
    // Reached with pixels only if a load wrongly succeeded, since EXPECT lets the loop go on.
    if (image.pixels) FreeGraphImage(&image);
  }
  std::filesystem::remove(path);
}

TEST_F(GraphImageTest, ToBmpSharesCopiesOrConverts) {
  // 24-bit pictures whose rows are 12 bytes (width 4) or 9 (width 3, from a TGA).
  TgaFields wide;
  wide.width = 4;
  wide.height = 2;
  for (int i = 0; i < 24; ++i) Put8(wide.data, i * 10 + 1);
  TgaFields narrow = wide;
  narrow.width = 3;
  // Three pixels of 3 bytes in two rows make 18 bytes, cut from the 24 of the wide picture.
  narrow.data.resize(18);
  const GraphImage* wideImage = Decode(DecodeTga, MakeTga(wide));
  const GraphImage* narrowImage = Decode(DecodeTga, MakeTga(narrow));
  const GraphImage* argb = Decode(DecodeTga, SmallTga());
  const GraphImage* palette = Decode(DecodeBmp, SmallBmp());
  ASSERT_TRUE(wideImage && narrowImage && argb && palette);

  struct Case {
    const char* name;
    const GraphImage* image;
    int forceCopy;
    int result;
  };
  // Result 0 means the returned pointer is the picture's own block, 1 that it is a new one.
  // Sharing needs 24-bit pixels whose rows already have BMP length: 12 bytes do, 9 do not.
  const Case cases[] = {
      {"own block", wideImage, 0, 0},       {"forced copy", wideImage, 1, 1},
      {"rows padded", narrowImage, 0, 1},   {"32 bits converted", argb, 0, 1},
      {"palette converted", palette, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpInfoHeader header;
    std::memset(&header, 0xCC, sizeof header);
    void* pixels = nullptr;
    ASSERT_EQ(GraphImageToBmp(c.image, &header, &pixels, c.forceCopy), c.result);
    EXPECT_EQ(header.size, 40u);
    EXPECT_EQ(header.width, c.image->width);
    // The negative height declares top-down rows, matching the order the loop below reads.
    EXPECT_EQ(header.height, -c.image->height);
    EXPECT_EQ(header.planes, 1);
    EXPECT_EQ(header.bitCount, 24);
    EXPECT_EQ(header.compression, 0u);
    EXPECT_EQ(header.sizeImage, 0u);
    EXPECT_EQ(header.clrUsed, 0u);
    EXPECT_EQ(pixels == c.image->pixels, c.result == 0);
    // Rounds up to a multiple of four: width 3 gives (9 + 3) / 4 * 4 = 12, and width 4 stays at
    // 12.
    const int rowBytes = (c.image->width * 3 + 3) / 4 * 4;
    for (int y = 0; y < c.image->height; ++y) {
      for (int x = 0; x < c.image->width; ++x) {
        const std::uint8_t* p = static_cast<const std::uint8_t*>(pixels) + y * rowBytes + x * 3;
        int r = 0, g = 0, b = 0;
        ASSERT_EQ(SplitColorInFormat(&c.image->format, PixelAt(*c.image, x, y), &r, &g, &b), 0);
        // 24-bit BMP pixels are stored blue, green, red.
        EXPECT_EQ(p[0], b) << x << "," << y;
        EXPECT_EQ(p[1], g) << x << "," << y;
        EXPECT_EQ(p[2], r) << x << "," << y;
      }
    }
    // A shared block still belongs to its picture, so freeing it here would release it under its
    // owner.
    if (c.result == 1) FreeTracked(pixels);
  }

  GraphImage empty{};
  BmpInfoHeader header;
  void* pixels = nullptr;
  EXPECT_EQ(GraphImageToBmp(&empty, &header, &pixels, 0), -1);
}

TEST_F(GraphImageTest, ChainNamesTheDecoderThatAccepted) {
  Bytes bgra;
  PutText(bgra, "BGRA");
  Put32(bgra, 0x08080808);
  Put32(bgra, 1);
  Put32(bgra, 1);
  Put32(bgra, 0x80402010);
  Bytes dds = MakeDdsHeader(DdsFields{});
  PutZeros(dds, 24);
  struct Case {
    const char* name;
    Bytes bytes;
    const char* decoder;
  };
  const Case cases[] = {
      {"BMP", SmallBmp(), "BMP"},
      {"BGRA", bgra, "BGRA"},
      {"TGA", SmallTga(), "TGA"},
      {"DDS", dds, "DDS"},
  };
  int count = 0;
  const GraphImageDecoderEntry* decoders = GraphImageDecoders(&count);
  // The count is pinned, so adding or removing a decoder means changing this number too.
  ASSERT_EQ(count, 6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GraphImage image{};
    // -2 is neither an index nor the -1 of a refusal, so a value left unwritten is caught.
    int acceptedBy = -2;
    ASSERT_EQ(DecodeFromMemory(nullptr, c.bytes, &image, &acceptedBy), 0);
    images_.push_back(image);
    ASSERT_GE(acceptedBy, 0);
    EXPECT_STREQ(decoders[acceptedBy].name, c.decoder);
  }
  GraphImage image{};
  // Starting from 0, a valid index, shows that a refusal by the whole chain really stores -1.
  int acceptedBy = 0;
  EXPECT_EQ(DecodeFromMemory(nullptr, Bytes(200, 0x77), &image, &acceptedBy), -1);
  EXPECT_EQ(acceptedBy, -1);
}

}  // namespace
