// Running picture decoders over bytes in memory, with a fixture that frees what they decoded and
// checks that each test leaves no tracked block behind.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <vector>

#include "core/memory.h"
#include "core/stream.h"
#include "image/graph_image.h"

using Bytes = std::vector<std::uint8_t>;

// Runs one decoder (or the chain when decoder is null) over the bytes in a memory stream, from
// offset start. -2 when the stream cannot be opened.
inline int DecodeFromMemory(GraphImageDecoder decoder, const Bytes& bytes, GraphImage* image,
                            int* acceptedBy = nullptr, std::int32_t start = 0) {
  const StreamFunctions* functions = GetMemoryStreamFunctions();
  void* stream = OpenMemoryStream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  if (!stream) return -2;
  functions->seek(stream, start, kStreamSeekSet);
  const int result = decoder ? decoder(functions, stream, image)
                             : DecodeGraphImage(functions, stream, image, acceptedBy);
  functions->close(stream);
  return result;
}

class DecoderTest : public ::testing::Test {
 protected:
  void SetUp() override { blocksBefore_ = g_tracker.blockCount; }
  void TearDown() override {
    for (GraphImage& image : images_) FreeGraphImage(&image);
    EXPECT_EQ(g_tracker.blockCount, blocksBefore_);
  }

  // The decoded image, or null when the decoder refused (a test failure).
  const GraphImage* Decode(GraphImageDecoder decoder, const Bytes& bytes) {
    GraphImage image{};
    const int result = DecodeFromMemory(decoder, bytes, &image);
    EXPECT_EQ(result, 0);
    if (result != 0) return nullptr;
    images_.push_back(image);
    return &images_.back();
  }

  // The decoder's result; an accepted image is kept for TearDown to free.
  int Decode(GraphImageDecoder decoder, const Bytes& bytes, GraphImage* image,
             std::int32_t start = 0, int* acceptedBy = nullptr) {
    const int result = DecodeFromMemory(decoder, bytes, image, acceptedBy, start);
    EXPECT_NE(result, -2) << "the memory stream could not be opened";
    if (result == 0) images_.push_back(*image);
    return result;
  }

  // The decoder refuses, leaves the image as it was and frees what it allocated.
  void ExpectRefused(GraphImageDecoder decoder, const Bytes& bytes) {
    GraphImage image;
    std::memset(&image, 0x5A, sizeof image);
    const GraphImage before = image;
    const std::int32_t blocks = g_tracker.blockCount;
    EXPECT_EQ(DecodeFromMemory(decoder, bytes, &image), -1);
    EXPECT_EQ(std::memcmp(&image, &before, sizeof image), 0) << "image changed";
    EXPECT_EQ(g_tracker.blockCount, blocks) << "blocks left allocated";
  }

  // A refusal before anything is allocated: no tracked block is even made and freed.
  void ExpectRefusedWithoutAllocating(GraphImageDecoder decoder, const Bytes& bytes) {
    const std::uint16_t serial = g_tracker.serial;
    GraphImage image{};
    EXPECT_EQ(DecodeFromMemory(decoder, bytes, &image), -1);
    // The memory stream's own record is the one block the serial may count.
    EXPECT_EQ(static_cast<std::uint16_t>(g_tracker.serial - serial), 1) << "a block was allocated";
    EXPECT_EQ(image.pixels, nullptr);
  }

  std::deque<GraphImage> images_;
  std::int32_t blocksBefore_ = 0;
};
