// scenegen: the viewer's data folder, rendered from the built-in scene or made from pictures.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "background_art.h"
#include "bmp_file.h"
#include "core/stream.h"
#include "file_bytes.h"
#include "image/graph_image.h"
#include "lzs.h"
#include "picture_folder.h"
#include "png_file.h"
#include "rgba_rows.h"
#include "scene_generate.h"
#include "scene_layout.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own below the system's temporary folder, removed afterwards.
class TempFolder {
 public:
  // The process id keeps test programs running side by side apart, and the serial keeps folders of
  // one process apart, so a test may hold two at once.
  TempFolder() {
    static int serial = 0;
    path_ = (fs::temp_directory_path() /
             ("scenegen-test-" + std::to_string(getpid()) + "-" + std::to_string(++serial)))
                .string();
    // Process ids come round again, so a run that was killed may have left a folder of this name.
    // It is cleared first because a test below lists the folder and expects to find nothing but
    // its own output.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() { fs::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The decoder name stays empty when no decoder took the bytes, and the picture stays unfilled when
// the image could not be expanded. Callers therefore check the name or the size before they trust
// the pixels.
struct Decoded {
  std::string decoder;  // name of the engine decoder that took it
  RgbPicture picture;
};

// Runs bytes through the engine's decoder chain.
Decoded DecodeWithEngine(const std::vector<unsigned char>& bytes) {
  Decoded result;
  void* stream = OpenMemoryStream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  const StreamFunctions* functions = GetMemoryStreamFunctions();
  GraphImage image{};
  int decoder = -1;
  const int status = DecodeGraphImage(functions, stream, &image, &decoder);
  // Closed before the status is looked at, so that a failed decode also gives its stream back.
  functions->close(stream);
  if (status != 0) return result;
  int count = 0;
  // The index starts at -1 and is used to look up the table only after the chain has reported
  // success.
  result.decoder = GraphImageDecoders(&count)[decoder].name;
  std::vector<unsigned char> rgba;
  // Drops the alpha byte: pixel 2 is copied from rgba bytes 8 to 10 into rgb bytes 6 to 8.
  if (ExpandToRgba(&image, &rgba)) {
    result.picture = RgbPicture(image.width, image.height);
    for (std::size_t i = 0; i < std::size_t(image.width) * image.height; ++i)
      for (int c = 0; c < 3; ++c) result.picture.rgb[i * 3 + c] = rgba[i * 4 + c];
  }
  // Reached whether or not the expansion worked, since the decoded image has to be freed in both
  // cases.
  FreeGraphImage(&image);
  return result;
}

std::vector<unsigned char> ReadBytes(const std::string& path) {
  std::vector<unsigned char> bytes;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so cannot
  // stand in a function that returns one. After a failure the caller goes on with whatever bytes
  // there are.
  EXPECT_TRUE(ReadWholeFile(path.c_str(), &bytes)) << path;
  return bytes;
}

std::uint32_t Le32(const std::vector<unsigned char>& b, std::size_t at) {
  // Only the top byte needs the cast: the lower three are promoted to int and stay positive, while
  // a byte of 0x80 or more shifted by 24 would reach the sign bit. The bytes 36 00 00 00 in hex
  // give 54.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

// The BMP inside a frame file, checked to be the bottom-up 24-bit kind the viewer loads.
std::vector<unsigned char> UnpackFrameBmp(const std::string& path, int width, int height) {
  const std::vector<unsigned char> packed = ReadBytes(path);
  LzsDamage damage = LzsDamage::kNone;
  // With no output buffer the call only reports the unpacked size. The second call then fills a
  // buffer of exactly that size and has to report the same number.
  const std::int64_t size = DecodeLzs(packed.data(), packed.size(), nullptr, &damage);
  EXPECT_GT(size, 54) << path;
  // The header checks below index the bytes directly, so anything without pixels after its 54
  // header bytes stops here with an empty result.
  if (size <= 54) return {};
  std::vector<unsigned char> bmp(static_cast<std::size_t>(size));
  EXPECT_EQ(DecodeLzs(packed.data(), packed.size(), bmp.data(), &damage), size)
      << path << ": " << LzsDamageText(damage);
  // BMP rows are padded to a multiple of four bytes. A width of 3 gives 9 + 3 = 12, and a width of
  // 400 gives 1200, which needs no padding, so a 400 x 300 frame must be 54 + 1200 * 300 = 360054
  // bytes long.
  const std::uint32_t rowBytes = (std::uint32_t(width) * 3 + 3) & ~3u;
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(Le32(bmp, 2), bmp.size());
  EXPECT_EQ(Le32(bmp, 10), 54u);                          // pixels right after the two headers
  EXPECT_EQ(Le32(bmp, 14), 40u);                          // BITMAPINFOHEADER
  EXPECT_EQ(Le32(bmp, 18), std::uint32_t(width));
  EXPECT_EQ(Le32(bmp, 22), std::uint32_t(height));        // positive: bottom row first
  EXPECT_EQ(bmp[28] | bmp[29] << 8, 24);                  // bits per pixel
  EXPECT_EQ(Le32(bmp, 30), 0u);                           // uncompressed
  EXPECT_EQ(bmp.size(), 54 + std::size_t(rowBytes) * height);
  return bmp;
}

// Loads a frame as the viewer's engine would: unpack, check the headers, then decode. Column and
// row count from 1. A failed check is recorded but does not stop the caller, which still gets a
// picture, possibly an empty one.
RgbPicture FramePicture(const std::string& viewerDir, int column, int row, int width,
                        int height) {
  const Decoded decoded =
      DecodeWithEngine(UnpackFrameBmp(FramePath(viewerDir, column, row), width, height));
  EXPECT_EQ(decoded.decoder, "BMP");
  EXPECT_EQ(decoded.picture.width, width);
  EXPECT_EQ(decoded.picture.height, height);
  return decoded.picture;
}

// Mean difference per byte of two pictures of one size.
double MeanDifference(const RgbPicture& a, const RgbPicture& b) {
  // The bytes are subtracted as ints, so a darker second picture does not wrap round. The result
  // runs from 0 to 255. The second picture must be at least as large as the first; two empty ones
  // give 0 / 0, a NaN that fails a greater-than check.
  double sum = 0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(a.rgb[i] - b.rgb[i]);
  return sum / a.rgb.size();
}

// Packs the three channels of a pixel into one number, so that the set counts whole colours and
// not channel values.
std::size_t DistinctColours(const RgbPicture& p) {
  std::set<std::uint32_t> colours;
  for (std::size_t i = 0; i < p.rgb.size(); i += 3)
    colours.insert(p.rgb[i] | p.rgb[i + 1] << 8 | p.rgb[i + 2] << 16);
  return colours.size();
}

// Both corners of the rectangle are inside it: {x, y, x, y} is a single pixel, and a whole picture
// ends at width - 1 and height - 1. The sum covers three channels, hence the 3 in the divisor, and
// the result lies between 0 and 255.
double MeanBrightness(const RgbPicture& p, PixelRect r) {
  double sum = 0;
  int count = 0;
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x, ++count)
      sum += p.At(x, y)[0] + p.At(x, y)[1] + p.At(x, y)[2];
  return sum / (3.0 * count);
}

TEST(ScenegenLayout, FullSizeDataHasTheViewersFilesAndFormats) {
  TempFolder out;
  std::string error;
  ASSERT_TRUE(WriteSceneData(GeneratedScene(), out.path(), 2, &error)) << error;

  // One background, 64 frames and 12 scene pictures, 77 paths in all. Comparing whole sets reports
  // a stray file as well as a missing one.
  std::set<std::string> expected = {BackgroundPath(out.path())};
  for (int column = 1; column <= 8; ++column)
    for (int row = 1; row <= 8; ++row) expected.insert(FramePath(out.path(), column, row));
  for (int n = 1; n <= 12; ++n) expected.insert(ScenePicturePath(out.path(), n));
  std::set<std::string> written;
  for (const auto& entry : fs::recursive_directory_iterator(out.path()))
    if (entry.is_regular_file()) written.insert(entry.path().string());
  EXPECT_EQ(written, expected);
  // The expected names come from the path functions, so a change in those would go unnoticed
  // above. This one is spelled out to pin the naming itself.
  EXPECT_TRUE(fs::exists(out.path() + "/data/sc6/sc6_3.7.lzs"));

  // The pictures are thrown away here; the calls are made for the size and format checks inside
  // FramePicture.
  for (int column = 1; column <= 8; ++column)
    for (int row = 1; row <= 8; ++row) FramePicture(out.path(), column, row, 400, 300);

  const Decoded background = DecodeWithEngine(ReadBytes(BackgroundPath(out.path())));
  EXPECT_EQ(background.decoder, "PNG");
  EXPECT_EQ(background.picture.width, 640);
  EXPECT_EQ(background.picture.height, 480);
  // PNG is lossless, so the pixels can be compared exactly. The JPEG pictures below are checked
  // for format and size alone.
  EXPECT_EQ(background.picture.rgb, DrawBackground().rgb);

  for (int n = 1; n <= 12; ++n) {
    const Decoded picture = DecodeWithEngine(ReadBytes(ScenePicturePath(out.path(), n)));
    EXPECT_EQ(picture.decoder, "JPEG") << n;
    EXPECT_EQ(picture.picture.width, 160) << n;
    EXPECT_EQ(picture.picture.height, 120) << n;
  }
}

// Smaller frames than the viewer's: the rendering is the same, only cheaper.
constexpr int kSmallWidth = 100;
// A quarter of 400 x 300 each way, which keeps the 4:3 shape with a sixteenth of the pixels.
constexpr int kSmallHeight = 75;

// One run uses a single thread and the other three, among which 64 frames do not divide evenly.
// Any dependence on which thread draws what, or on the order of finishing, would show up as
// differing bytes.
TEST(ScenegenScene, OutputIsTheSameOnEveryRunAndThreadCount) {
  TempFolder first, second;
  std::string error;
  ASSERT_TRUE(WriteSceneData(GeneratedScene(kSmallWidth, kSmallHeight), first.path(), 1, &error))
      << error;
  ASSERT_TRUE(WriteSceneData(GeneratedScene(kSmallWidth, kSmallHeight), second.path(), 3, &error))
      << error;
  int compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(first.path())) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = fs::relative(entry.path(), first.path()).string();
    EXPECT_EQ(ReadBytes(entry.path().string()), ReadBytes(second.path() + "/" + relative))
        << relative;
    ++compared;
  }
  // Without the count, an empty first folder would pass, as the loop would compare nothing.
  EXPECT_EQ(compared, 64 + 12 + 1);
}

TEST(ScenegenScene, EveryStepOnTheGridMovesTheViewAndFramesAreRichPictures) {
  TempFolder out;
  std::string error;
  ASSERT_TRUE(WriteSceneData(GeneratedScene(kSmallWidth, kSmallHeight), out.path(), 2, &error))
      << error;
  // Indices count from 0 here, while the files count from 1, hence the + 1 on both when a frame is
  // loaded.
  RgbPicture frames[8][8];
  for (int c = 0; c < 8; ++c)
    for (int r = 0; r < 8; ++r)
      frames[c][r] = FramePicture(out.path(), c + 1, r + 1, kSmallWidth, kSmallHeight);

  for (int c = 0; c < 8; ++c) {
    for (int r = 0; r < 8; ++r) {
      SCOPED_TRACE("column " + std::to_string(c + 1) + ", row " + std::to_string(r + 1));
      // Each frame is compared with its right and lower neighbour, which covers every adjacent
      // pair once. The last column and the last row have no such neighbour.
      if (c + 1 < 8) {
        EXPECT_GT(MeanDifference(frames[c][r], frames[c + 1][r]), 4.0);
      }
      if (r + 1 < 8) {
        EXPECT_GT(MeanDifference(frames[c][r], frames[c][r + 1]), 4.0);
      }
      // Shading and textures, not a few flat fills.
      EXPECT_GT(DistinctColours(frames[c][r]), 1500u);
      const PixelRect all = {0, 0, kSmallWidth - 1, kSmallHeight - 1};
      const double mean = MeanBrightness(frames[c][r], all);
      // The bounds rule out frames that are almost black or washed out, which could still hold
      // many colours.
      EXPECT_GT(mean, 60);
      EXPECT_LT(mean, 220);
    }
  }
}

TEST(ScenegenBackground, ButtonStandsOutAndFrameAreaIsDark) {
  const RgbPicture background = DrawBackground();
  ASSERT_EQ(background.width, 640);
  ASSERT_EQ(background.height, 480);
  const PixelRect button = kSceneButton;
  // The strips are 9 pixels thick and leave a gap of 3 pixels to the button, so that they measure
  // the surroundings and not the button's edge. Nothing is measured below the button.
  const PixelRect left = {button.left - 12, button.top, button.left - 4, button.bottom};
  const PixelRect right = {button.right + 4, button.top, button.right + 12, button.bottom};
  const PixelRect above = {button.left, button.top - 12, button.right, button.top - 4};
  const double inside = MeanBrightness(background, button);
  // The absolute difference lets the button be either lighter or darker than what surrounds it.
  for (const PixelRect& around : {left, right, above})
    EXPECT_GT(std::fabs(inside - MeanBrightness(background, around)), 25);

  // A bevel and a label: light and dark pixels within the button, not one flat colour.
  double lightest = 0, darkest = 255;
  // The extremes start at the opposite ends of the range, so the first pixel sets both.
  for (int y = button.top; y <= button.bottom; ++y) {
    for (int x = button.left; x <= button.right; ++x) {
      const double v = MeanBrightness(background, {x, y, x, y});
      lightest = std::max(lightest, v);
      darkest = std::min(darkest, v);
    }
  }
  EXPECT_GT(lightest - darkest, 120);

  EXPECT_LT(MeanBrightness(background, kFrameArea), 10);
  EXPECT_GT(DistinctColours(background), 50u);
}

// 64 pictures of 400 x 300, each with gradients of its own across and down, written as BMP and PNG by turns; one of
// another size, which is scaled.
class ScenegenFromPictures : public ::testing::Test {
 protected:
  // Red names the column and green the row, so a frame written to the wrong cell is noticed. No
  // value overflows a byte: red reaches 8 * 30 = 240 and green 8 * 20 + 60 = 220. Width and height
  // must be above 1 because of the divisions.
  static RgbPicture CellPicture(int column, int row, int width, int height) {
    RgbPicture p(width, height);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        std::uint8_t* px = p.At(x, y);
        px[0] = static_cast<std::uint8_t>(column * 30);
        px[1] = static_cast<std::uint8_t>(row * 20 + y * 60 / (height - 1));
        px[2] = static_cast<std::uint8_t>(x * 255 / (width - 1));
      }
    }
    return p;
  }

  void SetUp() override {
    for (int column = 1; column <= 8; ++column) {
      for (int row = 1; row <= 8; ++row) {
        const bool odd = column == kOddColumn && row == kOddRow;
        const RgbPicture p = CellPicture(column, row, odd ? 523 : 400, odd ? 187 : 300);
        std::vector<std::uint8_t> bytes;
        // Neighbouring cells alternate, 32 of each kind. The odd-sized cell, column 4 and row 6,
        // has an even sum and is a PNG.
        const bool png = (column + row) % 2 == 0;
        if (png) ASSERT_TRUE(EncodePng(p, &bytes));
        else bytes = EncodeBmp24(p);
        WriteFile(CellPath(column, row, png ? ".png" : ".bmp"), bytes);
      }
    }
    RgbPicture back(320, 240);
    // One flat colour, so that enlarging the picture from 320 x 240 to 640 x 480 must leave each
    // pixel as it was.
    for (std::size_t i = 0; i < back.rgb.size(); i += 3) back.rgb[i] = 200, back.rgb[i + 2] = 40;
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(EncodePng(back, &bytes));
    WriteFile(backgroundFile_, bytes);
  }

  std::string CellPath(int column, int row, const char* extension) const {
    return pictures_.path() + "/" + std::to_string(column) + "." + std::to_string(row) + extension;
  }

  // Returns nothing because the ASSERT macros need a void function.
  static void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
  }

  static constexpr int kOddColumn = 4;
  static constexpr int kOddRow = 6;
  TempFolder pictures_;
  TempFolder out_;
  // Built from pictures_, so it has to be declared after it: members are initialised in the order
  // of declaration. The file lies among the cell pictures, which means the folder reader also has
  // to cope with a name that is not a cell.
  std::string backgroundFile_ = pictures_.path() + "/back.png";
};

TEST_F(ScenegenFromPictures, FramesCarryThePicturesPixels) {
  SceneSource source;
  std::string error;
  ASSERT_TRUE(ReadPictureFolder(pictures_.path(), backgroundFile_, &source, &error)) << error;
  ASSERT_TRUE(WriteSceneData(source, out_.path(), 2, &error)) << error;

  for (int column = 1; column <= 8; ++column) {
    for (int row = 1; row <= 8; ++row) {
      SCOPED_TRACE("column " + std::to_string(column) + ", row " + std::to_string(row));
      const RgbPicture frame = FramePicture(out_.path(), column, row, 400, 300);
      if (column == kOddColumn && row == kOddRow) {
        // Scaled: the gradients still run across and down, within rounding of where they
        // came from.
        for (int y = 0; y < 300; y += 13) {
          for (int x = 0; x < 400; x += 7) {
            const std::uint8_t* px = frame.At(x, y);
            EXPECT_EQ(px[0], column * 30);
            // Maps the centre of an output pixel back to the source. For x = 0 that is 0.5 * 523 /
            // 400 - 0.5, about 0.15. Shrinking keeps x inside 0 to 522, so it needs no clamp.
            const double sourceX = (x + 0.5) * 523.0 / 400 - 0.5;
            // Enlarging 187 rows to 300 puts the outermost centres just outside the source: y = 0
            // maps to about -0.19 and y = 299 to about 186.19. The clamp stands for repeating the
            // edge row.
            const double sourceY = std::clamp((y + 0.5) * 187.0 / 300 - 0.5, 0.0, 186.0);
            EXPECT_NEAR(px[1], row * 20 + sourceY * 60 / 186, 2.0) << x << "," << y;
            EXPECT_NEAR(px[2], sourceX * 255 / 522, 2.0) << x << "," << y;
          }
        }
      } else {
        // BMP and PNG both keep pixels exactly and these cells are not scaled, so no tolerance is
        // allowed.
        ASSERT_EQ(frame.rgb, CellPicture(column, row, 400, 300).rgb);
      }
    }
  }

  const Decoded background = DecodeWithEngine(ReadBytes(BackgroundPath(out_.path())));
  ASSERT_EQ(background.picture.width, 640);
  ASSERT_EQ(background.picture.height, 480);
  // ASSERT stops at the first wrong pixel; EXPECT could report all 307200 of them.
  for (std::size_t i = 0; i < background.picture.rgb.size(); i += 3)
    ASSERT_EQ(background.picture.rgb[i] << 16 | background.picture.rgb[i + 1] << 8 |
                  background.picture.rgb[i + 2],
              200 << 16 | 40);
  // A scene picture is its frame made small: same colours, within JPEG's error.
  int column = 0, row = 0;
  // Asks which cell picture 1 was made from, so the test does not fix that choice itself.
  ScenePictureCell(1, &column, &row);
  const Decoded first = DecodeWithEngine(ReadBytes(ScenePicturePath(out_.path(), 1)));
  ASSERT_EQ(first.picture.width, 160);
  // The centre of a 160 x 120 picture. Halfway down, the green gradient has added about half of
  // its 60, hence the 30 in the next check.
  EXPECT_NEAR(first.picture.At(80, 60)[0], column * 30, 6);
  EXPECT_NEAR(first.picture.At(80, 60)[1], row * 20 + 30, 6);
}

TEST_F(ScenegenFromPictures, MissingPictureStopsTheToolBeforeWriting) {
  // The extension follows the same even-sum rule as SetUp; with the wrong one nothing would be
  // removed and the reader would succeed.
  fs::remove(CellPath(5, 3, (5 + 3) % 2 == 0 ? ".png" : ".bmp"));
  SceneSource source;
  std::string error;
  EXPECT_FALSE(ReadPictureFolder(pictures_.path(), backgroundFile_, &source, &error));
  EXPECT_NE(error.find("column 5, row 3"), std::string::npos) << error;

  // The reader has been checked directly; now the program itself is run on the same folder. Its
  // error message is expected, so it is kept out of the test's output.
  const std::string command = std::string(SCENEGEN_PROGRAM) + " --from " + pictures_.path() +
                              " --background " + backgroundFile_ + " " + out_.path() +
                              " 2>/dev/null";
  const int status = std::system(command.c_str());
  // system returns a wait status, not an exit code. The code may be taken from it only once the
  // program is known to have ended by itself.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The fixture creates the output folder, so its existence proves nothing. A data folder inside
  // it would show that writing had begun.
  EXPECT_FALSE(fs::exists(out_.path() + "/data"));
}

}  // namespace
