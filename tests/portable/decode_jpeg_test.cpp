/*
 * Checks DecodeJpeg by encoding generated pictures in memory and comparing its rows byte for byte
 * with libjpeg's decoding of the same data. The tests build a picture, encode it, in several cases
 * cut or patch the bytes at a marker that FindMarker locates, and hand the result to
 * ExpectSameAsLibjpeg or to the refusal checks of DecoderTest. Source pictures hold red first
 * while decoded rows hold blue first, so StoredRow reorders libjpeg's rows before they are
 * compared.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "png_jpeg_decode.h"
#include "png_jpeg_encode.h"

namespace {

constexpr int kWidth = 13;  // odd, so a padded pitch would show
constexpr int kHeight = 11;

// Smooth gradients, which JPEG keeps close at a high quality.
JpegPicture MakePicture(int components, int width, int height) {
  JpegPicture picture;
  picture.width = width;
  picture.height = height;
  picture.components = components;
  picture.quality = 95;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // In the 13x11 picture these values stay between 40 and 220, so nothing wraps and the
      // gradients have no jumps. The 16x64 picture does wrap: x 15, y 63 gives 409 in the first
      // channel, which is stored as 153.
      const int values[4] = {40 + x * 12 + y * 3, 220 - y * 9 - x * 2, 60 + (x + y) * 6, 100};
      for (int c = 0; c < components; ++c) picture.pixels.push_back(std::uint8_t(values[c] & 0xFF));
    }
  }
  return picture;
}

// libjpeg's own rows as the decoder stores them: colour pixels blue, green, red.
Bytes StoredRow(const JpegReference& reference, int y) {
  const int rowBytes = reference.width * reference.components;
  // The slice is unchecked, so y must be below the reference's height.
  Bytes row(reference.pixels.begin() + y * rowBytes, reference.pixels.begin() + (y + 1) * rowBytes);
  if (reference.components == 3) {
    for (int x = 0; x < reference.width; ++x) std::swap(row[x * 3], row[x * 3 + 2]);
  }
  return row;
}

// The offset of the first marker FF xx with first <= xx <= last, at or after from; the file's
// size when there is none.
std::size_t FindMarker(const Bytes& file, std::uint8_t first, std::uint8_t last, std::size_t from) {
  // Testing i + 1 against the size, rather than i against size - 1, keeps the unsigned bound from
  // wrapping for an empty file. Inside coded scan data a 0xFF byte is followed by a stuffed zero,
  // so a search for restart markers does not stop on picture data.
  for (std::size_t i = from; i + 1 < file.size(); ++i) {
    if (file[i] == 0xFF && file[i + 1] >= first && file[i + 1] <= last) return i;
  }
  return file.size();
}

class JpegDecodeTest : public DecoderTest {
 protected:
  // Decodes and checks that every row is libjpeg's own decoding of the same bytes.
  void ExpectSameAsLibjpeg(const Bytes& file, const Bytes& referenceFile, GraphImage* image,
                           std::int32_t start = 0) {
    // The reference is decoded first and must hold pixels, so that two failed decodings cannot
    // pass as agreement. It has its own bytes because the picture may begin at an offset inside
    // file.
    const JpegReference reference = DecodeJpegWithLibjpeg(referenceFile);
    ASSERT_FALSE(reference.pixels.empty());
    ASSERT_EQ(Decode(DecodeJpeg, file, image, start), 0);
    EXPECT_EQ(image->width, reference.width);
    EXPECT_EQ(image->height, reference.height);
    // Rows carry no padding: 13 colour pixels give 39 bytes, where rounding up to four would give
    // 40.
    EXPECT_EQ(image->pitch, reference.width * reference.components);
    ExpectLayout(image->format, reference.components == 1 ? kGrey8Fields : kRgb24Fields);
    for (int y = 0; y < image->height; ++y) {
      ASSERT_EQ(ImageRow(*image, y, image->pitch), StoredRow(reference, y)) << "row " << y;
    }
  }
};

struct JpegCase {
  const char* name;
  int components;
  bool fullChroma;
  bool progressive;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const JpegCase& c, std::ostream* out) { *out << c.name; }

const JpegCase kJpegCases[] = {
    {"Colour420", 3, false, false},        {"Colour444", 3, true, false},
    {"ColourProgressive", 3, false, true}, {"Grey", 1, false, false},
    {"GreyProgressive", 1, false, true},
};

class JpegCaseTest : public JpegDecodeTest, public ::testing::WithParamInterface<JpegCase> {};

TEST_P(JpegCaseTest, GivesLibjpegsPixelsInTheLayout) {
  JpegPicture picture = MakePicture(GetParam().components, kWidth, kHeight);
  picture.fullChroma = GetParam().fullChroma;
  picture.progressive = GetParam().progressive;
  const Bytes file = EncodeJpeg(picture);
  ASSERT_FALSE(file.empty());

  GraphImage image{};
  ExpectSameAsLibjpeg(file, file, &image);
  EXPECT_EQ(image.width, kWidth);
  EXPECT_EQ(image.height, kHeight);
  EXPECT_EQ(image.pitch, kWidth * GetParam().components);
  if (GetParam().components == 1) ExpectGreyPalette(image.format);

  // Close to what was encoded, channel for channel.
  const int components = GetParam().components;
  for (int y = 0; y < kHeight; ++y) {
    const Bytes row = ImageRow(image, y, kWidth * components);
    for (int x = 0; x < kWidth; ++x) {
      for (int c = 0; c < components; ++c) {
        // Encoded pixels are red, green, blue and stored ones blue, green, red, so encoded channel
        // 0 is found at offset 2. The bound of 12 leaves room for JPEG's loss. Going back to the
        // source picture also catches a mistake that the decoder and the reference would share.
        const int stored = row[x * components + (components == 3 ? 2 - c : c)];
        const int encoded = picture.pixels[(y * kWidth + x) * components + c];
        EXPECT_LE(std::abs(stored - encoded), 12) << "x " << x << " y " << y << " channel " << c;
      }
    }
  }
}

// The returned strings become part of the test names, so they must be unique and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, JpegCaseTest, ::testing::ValuesIn(kJpegCases),
                         [](const ::testing::TestParamInfo<JpegCase>& info) {
                           return std::string(info.param.name);
                         });

// A truncated file decodes as libjpeg decodes it when its end is replaced by an end-of-image
// marker; the rows that were present come out as in the whole file.
struct Truncation {
  const char* name;
  int components;
  bool fullChroma;
  int restartRows;
  int keptRestarts;  // cut after this many restart markers; 0: cut only the end marker,
                     // -1: cut at three fifths of the file
  int rowsPresent;
};

void PrintTo(const Truncation& t, std::ostream* out) { *out << t.name; }

// With a restart marker after each row of 8x8 blocks, three kept markers leave 3 x 8 = 24 rows and
// five leave 40. Losing just the end marker leaves all 64. For the cut inside the scan no row
// count is promised, so 0 skips the comparison with the whole file.
const Truncation kTruncations[] = {
    {"GreyAfterThreeRestarts", 1, false, 1, 3, 24},
    {"Colour444AfterFiveRestarts", 3, true, 1, 5, 40},
    {"ColourWithoutEndMarker", 3, false, 0, 0, 64},
    {"GreyInsideTheScan", 1, false, 0, -1, 0},
};

class JpegTruncationTest : public JpegDecodeTest,
                           public ::testing::WithParamInterface<Truncation> {};

TEST_P(JpegTruncationTest, DecodesWithAnEndOfImageInstead) {
  const Truncation& t = GetParam();
  JpegPicture picture = MakePicture(t.components, 16, 64);
  picture.fullChroma = t.fullChroma;
  picture.restartRows = t.restartRows;
  const Bytes file = EncodeJpeg(picture);
  ASSERT_FALSE(file.empty());

  std::size_t cut = file.size() * 3 / 5;
  if (t.keptRestarts == 0) {
    // The end marker is two bytes long, so this leaves the coded data complete.
    cut = file.size() - 2;
  } else if (t.keptRestarts > 0) {
    // The search starts at 2 to pass the start marker, and restart markers are looked for after
    // the scan header. If one is missing, at stays at the file's size through the remaining rounds
    // and the assertion below reports it.
    std::size_t at = FindMarker(file, 0xDA, 0xDA, 2);
    for (int i = 0; i < t.keptRestarts; ++i) at = FindMarker(file, 0xD0, 0xD7, at + 2);
    ASSERT_LT(at, file.size());
    cut = at + 2;
  }
  // A cut before the scan would leave no picture data, which is a case for refusal and not for
  // this comparison.
  ASSERT_GT(cut, FindMarker(file, 0xDA, 0xDA, 2));
  const Bytes truncated(file.begin(), file.begin() + std::ptrdiff_t(cut));

  GraphImage image{};
  ExpectSameAsLibjpeg(truncated, truncated, &image);
  const JpegReference whole = DecodeJpegWithLibjpeg(file);
  for (int y = 0; y < t.rowsPresent; ++y) {
    EXPECT_EQ(ImageRow(image, y, image.pitch), StoredRow(whole, y)) << "row " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Cuts, JpegTruncationTest, ::testing::ValuesIn(kTruncations),
                         [](const ::testing::TestParamInfo<Truncation>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(JpegDecodeTest, ReadsFromTheStreamsPosition) {
  const Bytes jpeg = EncodeJpeg(MakePicture(3, kWidth, kHeight));
  Bytes file = {'j', 'u', 'n', 'k', '!'};
  file.insert(file.end(), jpeg.begin(), jpeg.end());
  GraphImage image{};
  ExpectSameAsLibjpeg(file, jpeg, &image, 5);
  // Read from its beginning, the same file must be refused: the decoder may not search ahead for a
  // start marker.
  ExpectRefused(DecodeJpeg, file);
}

TEST_F(JpegDecodeTest, ChainAcceptsItAsJpeg) {
  const Bytes file = EncodeJpeg(MakePicture(3, kWidth, kHeight));
  const JpegReference reference = DecodeJpegWithLibjpeg(file);
  GraphImage image{};
  int acceptedBy = -1;
  // A null decoder stands for the whole chain. acceptedBy starts at -1 so that a value left unset
  // cannot pass for the expected one.
  ASSERT_EQ(Decode(nullptr, file, &image, 0, &acceptedBy), 0);
  EXPECT_EQ(acceptedBy, 1);
  ExpectLayout(image.format, kRgb24Fields);
  EXPECT_EQ(ImageRow(image, kHeight - 1, kWidth * 3), StoredRow(reference, kHeight - 1));
}

TEST_F(JpegDecodeTest, RefusesOtherData) {
  const Bytes jpeg = EncodeJpeg(MakePicture(3, kWidth, kHeight));
  PngPicture png;
  png.width = 2;
  png.height = 2;
  png.rows = {1, 2, 3, 4};
  const JpegPicture cmyk = MakePicture(4, kWidth, kHeight);
  const std::size_t scan = FindMarker(jpeg, 0xDA, 0xDA, 2);
  // Without this check a missing scan marker would turn the "tables without a scan" case into the
  // complete file.
  ASSERT_LT(scan, jpeg.size());
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"PNG", EncodePng(png)},
      {"text", {'h', 'e', 'l', 'l', 'o'}},
      {"start marker only", {0xFF, 0xD8}},
      {"cut inside the first segment", Bytes(jpeg.begin(), jpeg.begin() + 20)},
      {"tables without a scan", Bytes(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(scan))},
      // libjpeg gives CMYK as four components, which no layout here describes.
      {"CMYK", EncodeJpeg(cmyk)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A failed encoding gives empty bytes, which would be refused for the wrong reason, so just
    // the first case may be empty.
    if (std::string(c.name) != "empty") {
      ASSERT_FALSE(c.bytes.empty());
    }
    ExpectRefused(DecodeJpeg, c.bytes);
  }
}

// A frame header whose rows would take 2^31 bytes or more is refused before any block is
// allocated.
TEST_F(JpegDecodeTest, RefusesPicturesOf2GbBeforeAllocating) {
  // The limit is 2,147,483,648 bytes. The grey size is the smallest height above it at this width:
  // 32786 rows would take 2,147,483,000 bytes. A side of 65500 is still within libjpeg's own
  // limit.
  struct Size {
    int components;
    std::uint16_t width, height;
  };
  // 65500 x 3 x 10930 = 2,147,745,000 bytes; 65500 x 32787 = 2,147,548,500 bytes.
  const Size sizes[] = {{3, 65500, 10930}, {1, 65500, 32787}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(size.components);
    Bytes file = EncodeJpeg(MakePicture(size.components, 16, 16));
    // A small picture is encoded and its baseline frame header patched, so no huge picture has to
    // be built. After the two marker bytes come a two-byte length and one byte of precision, which
    // puts the height at offset 5 and the width at 7, high byte first.
    const std::size_t frame = FindMarker(file, 0xC0, 0xC0, 2);
    ASSERT_LT(frame + 9, file.size());
    file[frame + 5] = std::uint8_t(size.height >> 8);
    file[frame + 6] = std::uint8_t(size.height);
    file[frame + 7] = std::uint8_t(size.width >> 8);
    file[frame + 8] = std::uint8_t(size.width);

    ExpectRefusedWithoutAllocating(DecodeJpeg, file);
  }
}

}  // namespace
