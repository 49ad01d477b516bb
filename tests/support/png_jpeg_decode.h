// Running a picture decoder over bytes in memory, and reading its result back.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/graph_image.h"
#include "memory.h"
#include "png_jpeg_encode.h"
#include "stream.h"

// Each test must leave no tracked block behind once its images are freed.
class PictureDecoderTest : public ::testing::Test {
 protected:
  void SetUp() override { blocksBefore_ = g_tracker.blockCount; }

  void TearDown() override {
    for (GraphImage& image : images_) FreeGraphImage(&image);
    EXPECT_EQ(g_tracker.blockCount, blocksBefore_);
  }

  // Decodes bytes[start..] through one decoder, or through the chain when decode is null. On
  // success the image is kept for TearDown to free.
  int Decode(GraphImageDecoder decode, const Bytes& bytes, GraphImage* image,
             std::int32_t start = 0, int* acceptedBy = nullptr) {
    void* stream = OpenMemoryStream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    EXPECT_NE(stream, nullptr);
    if (stream == nullptr) return -1;
    const StreamFunctions* functions = GetMemoryStreamFunctions();
    functions->seek(stream, start, kStreamSeekSet);
    const int result = decode ? decode(functions, stream, image)
                              : DecodeGraphImage(functions, stream, image, acceptedBy);
    functions->close(stream);
    if (result == 0) images_.push_back(*image);
    return result;
  }

  // Expects a refusal that leaves the image as it was and frees whatever was allocated.
  void ExpectRefused(GraphImageDecoder decode, const Bytes& bytes) {
    GraphImage image;
    std::memset(&image, 0x5A, sizeof image);
    const std::int32_t blocks = g_tracker.blockCount;
    EXPECT_EQ(Decode(decode, bytes, &image), -1);
    EXPECT_EQ(g_tracker.blockCount, blocks);
    GraphImage untouched;
    std::memset(&untouched, 0x5A, sizeof untouched);
    EXPECT_EQ(std::memcmp(&image, &untouched, sizeof image), 0);
  }

  // Expects a refusal before anything is allocated: no tracked block is even made and freed.
  void ExpectRefusedWithoutAllocating(GraphImageDecoder decode, const Bytes& bytes) {
    const std::uint16_t serial = g_tracker.serial;
    GraphImage image{};
    EXPECT_EQ(Decode(decode, bytes, &image), -1);
    // The memory stream's own record is the one block the serial may count.
    EXPECT_EQ(static_cast<std::uint16_t>(g_tracker.serial - serial), 1) << "a block was allocated";
    EXPECT_EQ(image.pixels, nullptr);
  }

  std::vector<GraphImage> images_;
  std::int32_t blocksBefore_ = 0;
};

// The fields of a layout a decoder chose; the palette is compared apart where it matters.
struct LayoutFields {
  int depth;
  int bytesPerPixel;
  std::uint32_t red, green, blue, alpha, spare;
};

inline void ExpectLayout(const ColorFormat& format, const LayoutFields& expected) {
  EXPECT_EQ(format.ColorBitDepth, expected.depth);
  EXPECT_EQ(format.BytesPerPixel, expected.bytesPerPixel);
  EXPECT_EQ(format.RedBitMask, expected.red);
  EXPECT_EQ(format.GreenBitMask, expected.green);
  EXPECT_EQ(format.BlueBitMask, expected.blue);
  EXPECT_EQ(format.AlphaBitMask, expected.alpha);
  EXPECT_EQ(format.SpareBitMask, expected.spare);
}

inline constexpr LayoutFields kGrey8Fields{8, 1, 0xFF0000, 0xFF00, 0xFF, 0, 0xFF000000};
inline constexpr LayoutFields kRgb24Fields{24, 3, 0xFF0000, 0xFF00, 0xFF, 0, 0};
inline constexpr LayoutFields kArgb32Fields{32, 4, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 0};
inline constexpr LayoutFields kGrey16Fields{16, 2, 0xFF, 0xFF, 0xFF, 0, 0xFF00};

// Entry i of a grey palette is (i, i, i) with a zero fourth byte.
inline void ExpectGreyPalette(const ColorFormat& format) {
  for (int i = 0; i < 256; ++i) {
    const std::uint8_t entry[4] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
    ASSERT_EQ(std::memcmp(format.PaletteEntries[i], entry, 4), 0) << "entry " << i;
  }
}

// Row y's first count bytes.
inline Bytes ImageRow(const GraphImage& image, int y, int count) {
  const auto* row = static_cast<const std::uint8_t*>(image.pixels) + y * image.pitch;
  return Bytes(row, row + count);
}
