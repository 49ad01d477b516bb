// The graph member's fast loops (whole-row copies, 128-bit registers) against the scalar loops:
// the same random pixels drawn both ways, in every mode, parameter, brightness, alpha plane and
// key, at widths that leave pixels over at a row's end, from unaligned starts and pitches, must
// leave the same bytes everywhere.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "color_formats.h"
#include "draw2d/blend_mode.h"
#include "draw2d/blitter.h"

namespace {

// A picture inside a byte buffer: its first pixel `start` bytes in, rows `pitch` bytes apart.
struct Picture {
  Picture(int width, int height, int bpp, std::mt19937& rng)
      : start(rng() % 4), pitch(width * bpp + static_cast<int>(rng() % 7)) {
    bytes.resize(start + static_cast<std::size_t>(pitch) * height + 8);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  }
  std::uint8_t* At(int x, int y, int bpp) {
    return bytes.data() + start + static_cast<std::ptrdiff_t>(y) * pitch + x * bpp;
  }
  BlitPixels Pixels() { return {bytes.data() + start, pitch}; }

  std::vector<std::uint8_t> bytes;
  std::size_t start;
  int pitch;
};

void SetPixel(std::uint8_t* p, int bpp, std::uint32_t v) {
  for (int i = 0; i < bpp; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t GetPixel(const std::uint8_t* p, int bpp) {
  std::uint32_t v = 0;
  for (int i = 0; i < bpp; ++i) v |= std::uint32_t{p[i]} << (8 * i);
  return v;
}

// What a graph draw reads: source, alpha plane (about a quarter 0 and a quarter 255) and a key
// that about one source pixel in eight matches on its colour bits, with other spare bits.
struct GraphScene {
  GraphScene(const ColorFormat& f, int width, int height, std::mt19937& rng)
      : format(&f),
        bpp(f.BytesPerPixel),
        width(width),
        height(height),
        source(width, height, bpp, rng),
        alpha(width, height, 1, rng),
        target(width, height, bpp, rng) {
    const std::uint32_t colour = f.RedBitMask | f.GreenBitMask | f.BlueBitMask;
    key = GetPixel(source.At(rng() % width, rng() % height, bpp), bpp);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        if (rng() % 8 == 0) {
          const std::uint32_t spare = static_cast<std::uint32_t>(rng()) & ~colour;
          SetPixel(source.At(x, y, bpp), bpp, (key & colour) | spare);
        }
        std::uint8_t* a = alpha.At(x, y, 1);
        if (rng() % 2 == 0) *a = rng() % 2 == 0 ? 0 : 255;
      }
    }
  }

  // The target after a draw, read in place or from a copy of the rectangle.
  std::vector<std::uint8_t> Draw(const BlitBlend& blend, bool alphaPlane, bool keyed, bool readCopy,
                                 bool scalar) const {
    BlitFormat blit;
    ComputeBlitFormat(format, &blit);
    Picture drawn = target, read = target;
    GraphBlitPlan plan;
    EXPECT_TRUE(PlanGraphBlit({0, 0, width, height}, 0, 0, 0, 0, width, height, &plan));
    Picture from = source, planes = alpha;
    g_blitScalarLoopsOnly = scalar;
    RunGraphBlit(blit, blend, keyed, key, plan, drawn.Pixels(),
                 readCopy ? read.Pixels() : drawn.Pixels(), from.Pixels(),
                 alphaPlane ? planes.At(0, 0, 1) : nullptr, planes.pitch);
    g_blitScalarLoopsOnly = false;
    return drawn.bytes;
  }

  const ColorFormat* format;
  int bpp, width, height;
  Picture source, alpha, target;
  std::uint32_t key;
};

struct LayoutCase {
  const char* name;
  ColorFormat format;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

ColorFormat Palette8() {
  ColorFormat f{};
  ColorFormatGrey8(&f);
  return f;
}

const LayoutCase kLayouts[] = {
    {"Rgb565", kRgb565},
    {"Xrgb1555", kXrgb1555},
    {"Argb1555", kArgb1555},
    {"Xrgb4444", Masks(16, 0xF00, 0xF0, 0xF, 0)},  // scalar loops, whole-row copies
    {"Xrgb8888", kXrgb8888},
    {"Argb8888", kArgb8888},
    {"Xbgr8888", Masks(32, 0xFF, 0xFF00, 0xFF0000, 0)},  // scalar loops, whole-row copies
    {"Palette8", Palette8()},
};

class BlitFastLoopsTest : public testing::TestWithParam<LayoutCase> {
 protected:
  void SetUp() override { BuildProductTable(); }
};

TEST_P(BlitFastLoopsTest, GraphBlitGivesTheScalarLoopsBytes) {
#if defined(__SSE2__)
  ASSERT_TRUE(WideBlitLoopsBuilt());
#endif
  constexpr int kWidths[] = {1, 7, 8, 9, 17, 33};  // register groups and what is left over
  constexpr int kParams[] = {0, 1, 127, 128, 254, 255};
  constexpr std::uint32_t kBrightnesses[] = {0xFFFFFF, 0xC08040, 0x000000, 0xFF01FE};
  std::mt19937 rng(21);
  int n = 0;
  for (int mode = BlendNone; mode <= BlendXor; ++mode) {
    for (int param : kParams) {
      for (std::uint32_t brightness : kBrightnesses) {
        for (int flags = 0; flags < 4; ++flags, ++n) {
          const bool alphaPlane = (flags & 1) != 0, keyed = (flags & 2) != 0;
          const bool readCopy = n % 3 == 0;
          const GraphScene scene(GetParam().format, kWidths[n % 6], 1 + n % 3, rng);
          const BlitBlend blend{mode, param, brightness};
          ASSERT_EQ(scene.Draw(blend, alphaPlane, keyed, readCopy, false),
                    scene.Draw(blend, alphaPlane, keyed, readCopy, true))
              << "mode " << mode << " L " << param << " brightness " << std::hex << brightness
              << std::dec << (alphaPlane ? " alpha" : "") << (keyed ? " key" : "") << " width "
              << scene.width << (readCopy ? " read from a copy" : "");
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, BlitFastLoopsTest, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                           return std::string(info.param.name);
                         });

// A graph drawn onto its own surface a few pixels on: the rows overlap, and the fast loops give
// way to the scalar ones.
TEST(BlitFastLoops, OverlappingSourceGivesTheScalarLoopsBytes) {
  BuildProductTable();
  BlitFormat blit;
  ComputeBlitFormat(&kXrgb8888, &blit);
  for (int shift : {-3, -1, 1, 5}) {
    for (int mode : {BlendNone, BlendAdd}) {
      std::vector<std::uint8_t> results[2];
      for (bool scalar : {false, true}) {
        std::mt19937 rng(5);
        Picture surface(40, 4, 4, rng);
        GraphBlitPlan plan;
        ASSERT_TRUE(PlanGraphBlit({0, 0, 40, 4}, 8 + shift, 0, 8, 0, 24, 4, &plan));
        const BlitPixels dest{surface.At(plan.dest.left, 0, 4), surface.pitch};
        g_blitScalarLoopsOnly = scalar;
        RunGraphBlit(blit, {mode, 255, 0xFFFFFF}, 0, 0, plan, dest, dest,
                     {surface.At(plan.source.left, 0, 4), surface.pitch}, nullptr, 0);
        g_blitScalarLoopsOnly = false;
        results[scalar] = surface.bytes;
      }
      EXPECT_EQ(results[0], results[1]) << "shift " << shift << " mode " << mode;
    }
  }
}

}  // namespace
