// The software blitters' pixels against the channel-by-channel rules (blit_reference.h), for
// every blend mode, layout, alpha plane, brightness and key, with clipping, scaling and mirroring,
// and a border of target pixels that must stay as they were.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "blit_reference.h"
#include "color_formats.h"
#include "draw2d/blend_mode.h"
#include "draw2d/blitter.h"
#include "quad_reference.h"

namespace {

using blit_reference::ColorRule;
using blit_reference::ExpectColorPixel;
using blit_reference::Expected;
using blit_reference::ExpectSourcePixel;
using blit_reference::Meets;
using blit_reference::SourceRule;
using blit_reference::Surface;

ColorFormat Palette8() {
  ColorFormat f{};
  ColorFormatGrey8(&f);
  return f;
}

struct LayoutCase {
  const char* name;
  ColorFormat format;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

const LayoutCase kLayouts[] = {
    {"Rgb565", kRgb565},
    {"Xrgb1555", kXrgb1555},
    {"Xrgb4444", Masks(16, 0xF00, 0xF0, 0xF, 0)},
    {"Xbgr1555", Masks(16, 0x1F, 0x3E0, 0x7C00, 0)},  // red lowest: a generic 16-bit layout
    {"Xrgb8888", kXrgb8888},
    {"Xbgr8888", Masks(32, 0xFF, 0xFF00, 0xFF0000, 0)},
    {"Xrgb2101010", Masks(32, 0x3FF00000, 0xFFC00, 0x3FF, 0)},  // channels wider than a byte
    {"Palette8", Palette8()},
};

// Every test draws into a 16 x 12 target whose draw area leaves a border of 2 pixels.
constexpr int kTargetWidth = 16, kTargetHeight = 12;
constexpr PixelRect kArea = {2, 2, 14, 10};

// The source surface is 7 x 6 with the 5 x 4 graph at (1, 1).
constexpr int kGraphWidth = 5, kGraphHeight = 4, kGraphX = 1, kGraphY = 1;

constexpr int kParams[] = {0, 1, 128, 200, 255};
constexpr std::uint32_t kBrightnesses[] = {0xFFFFFF, 0xC08040};

bool InRect(const PixelRect& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The destination pixels, read from the target itself or from a copy of the rectangle.
struct DestRead {
  DestRead(Surface& target, const PixelRect& rect, bool copy)
      : surface(*target.format, rect.right - rect.left, rect.bottom - rect.top, target.bpp) {
    if (!copy) {
      pixels = target.PixelsAt(rect.left, rect.top);
      return;
    }
    for (int y = 0; y < surface.height; ++y)
      for (int x = 0; x < surface.width; ++x)
        surface.Set(x, y, target.Get(rect.left + x, rect.top + y));
    pixels = surface.PixelsAt(0, 0);
  }
  Surface surface;
  BlitPixels pixels;
};

// Compares the target after a draw with the target before it: inside `rect` each pixel meets
// expect(x, y, before), everything else (pixels and row padding) is unchanged.
void CheckTarget(const ColorFormat& f, const Surface& before, const Surface& after,
                 const PixelRect& rect,
                 const std::function<Expected(int, int, std::uint32_t)>& expect,
                 const std::string& what) {
  Surface b = before, a = after;
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) {
      const std::uint32_t was = b.Get(x, y), is = a.Get(x, y);
      const Expected e = expect(x, y, was);
      if (!Meets(f, e, was, is)) {
        testing::Message expected;
        if (e.changes)
          expected << std::hex << "0x" << e.pixel << (e.wholePixel ? "" : " (colour bits)");
        else
          expected << "unchanged";
        ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") " << std::hex << "was 0x"
                      << was << ", is 0x" << is << ", expected " << expected;
        return;
      }
      b.Set(x, y, 0);
      a.Set(x, y, 0);
    }
  }
  EXPECT_EQ(a.bytes, b.bytes) << what << ": something outside the rectangle changed";
}

class BlitterLayoutTest : public testing::TestWithParam<LayoutCase> {
 protected:
  void SetUp() override {
    BuildProductTable();
    format_ = &GetParam().format;
    ComputeBlitFormat(format_, &blit_);
  }

  // Random pixels within the layout's depth; a few equal to the key colour with other spare
  // bits, and (8-bit) a few of value 0; alpha bytes of 0 and 255 among the random ones.
  void MakeSource(std::mt19937& rng) {
    source_.Randomise(rng);
    alpha_.Randomise(rng);
    key_ = source_.Get(kGraphX + 2, kGraphY + 1);
    if (format_->ColorBitDepth != 8) {
      const std::uint32_t colour =
          format_->RedBitMask | format_->GreenBitMask | format_->BlueBitMask;
      key_ ^= ~colour & 0xFFFFFFFFu >> (32 - format_->ColorBitDepth);
      source_.Set(kGraphX + 4, kGraphY + 3, key_);
      source_.Set(kGraphX, kGraphY + 2, source_.Get(kGraphX + 2, kGraphY + 1));
    } else {
      source_.Set(kGraphX + 1, kGraphY + 3, 0);
      source_.Set(kGraphX + 3, kGraphY, 0);
      source_.Set(kGraphX + 4, kGraphY + 2, key_);
    }
    for (int i = 0; i < 6; ++i) {
      alpha_.Set(kGraphX + i % 5, kGraphY + (i * 3) % 4, (i & 1) != 0 ? 0 : 255);
    }
  }

  const ColorFormat* format_ = nullptr;
  BlitFormat blit_{};
  Surface source_{GetParam().format, 7, 6};
  Surface alpha_{GetParam().format, 7, 6, 1};
  std::uint32_t key_ = 0;
};

struct Blend {
  int mode, param;
  std::uint32_t brightness;
  bool alpha, transparent;
};

// Every mode x parameter x brightness x alpha plane x key, handed to `draw`.
void ForEachBlend(const std::function<void(const Blend&, int)>& draw) {
  int n = 0;
  for (int mode = BlendNone; mode <= BlendXor; ++mode)
    for (int param : kParams)
      for (std::uint32_t brightness : kBrightnesses)
        for (bool alpha : {false, true})
          for (bool transparent : {false, true})
            draw({mode, param, brightness, alpha, transparent}, n++);
}

std::string Describe(const Blend& b) {
  return "mode " + std::to_string(b.mode) + " L " + std::to_string(b.param) + " brightness " +
         std::to_string(b.brightness) + (b.alpha ? " alpha" : "") + (b.transparent ? " key" : "");
}

TEST_P(BlitterLayoutTest, GraphBlitFollowsTheChannelRules) {
  struct Placement {
    int x, y;
  } const placements[] = {{4, 3}, {0, 0}, {11, 8}, {13, 9}};  // inside; cut left and top;
                                                              // cut right and bottom; one pixel
  std::mt19937 rng(11);
  ForEachBlend([&](const Blend& b, int n) {
    for (const Placement& at : placements) {
      MakeSource(rng);
      GraphBlitPlan plan;
      ASSERT_TRUE(
          PlanGraphBlit(kArea, at.x, at.y, kGraphX, kGraphY, kGraphWidth, kGraphHeight, &plan));
      Surface target(*format_, kTargetWidth, kTargetHeight);
      target.Randomise(rng);
      const Surface before = target;
      DestRead read(target, plan.dest, n % 2 == 1);
      RunGraphBlit(blit_, {b.mode, b.param, b.brightness}, b.transparent, key_, plan,
                   target.PixelsAt(plan.dest.left, plan.dest.top), read.pixels,
                   source_.PixelsAt(plan.source.left, plan.source.top),
                   b.alpha ? alpha_.At(plan.source.left, plan.source.top) : nullptr, alpha_.pitch);
      const SourceRule rule{format_, b.mode,        b.param, b.brightness,
                            b.alpha, b.transparent, key_,    false};
      CheckTarget(
          *format_, before, target, plan.dest,
          [&](int x, int y, std::uint32_t d) {
            const int sx = x - at.x + kGraphX, sy = y - at.y + kGraphY;
            return ExpectSourcePixel(rule, source_.Get(sx, sy), *alpha_.At(sx, sy), d);
          },
          Describe(b) + " at " + std::to_string(at.x) + ", " + std::to_string(at.y));
    }
  });
}

// The column (or row) of the graph shown at destination pixel j of an unclipped span of `size`
// pixels: floor(j * 65536 / step), the step being (size << 16) / graph size.
int MappedPixel(std::int64_t j, std::int64_t size, int graphSize, bool mirror) {
  const std::int64_t step = (size << 16) / graphSize;
  const int i = static_cast<int>(j * 65536 / step);
  return mirror ? graphSize - 1 - i : i;
}

TEST_P(BlitterLayoutTest, ExtendBlitFollowsTheChannelRulesAndTheMapping) {
  struct Corners {
    int x1, y1, x2, y2;
  } const rects[] = {
      {3, 3, 14, 10},  // 11 x 7: wider and taller
      {16, 11, 0, 0},  // mirrored both ways, cut on every side
      {4, 9, 7, 3},    // 3 x 6 mirrored top to bottom: narrower
      {13, 2, 1, 5},   // 12 x 3 mirrored left to right: shorter
      {-9, -7, 6, 4},  // cut left and top by more than a source pixel
  };
  std::mt19937 rng(12);
  ForEachBlend([&](const Blend& b, int n) {
    for (const Corners& r : rects) {
      MakeSource(rng);
      ExtendBlitPlan plan;
      ASSERT_TRUE(PlanExtendBlit(kArea, r.x1, r.y1, r.x2, r.y2, kGraphWidth, kGraphHeight, &plan));
      Surface target(*format_, kTargetWidth, kTargetHeight);
      target.Randomise(rng);
      const Surface before = target;
      DestRead read(target, plan.dest, n % 2 == 0);
      const int sx0 = kGraphX + plan.source.left, sy0 = kGraphY + plan.source.top;
      RunExtendBlit(blit_, {b.mode, b.param, b.brightness}, b.transparent, key_, plan,
                    target.PixelsAt(plan.dest.left, plan.dest.top), read.pixels,
                    source_.PixelsAt(sx0, sy0), b.alpha ? alpha_.At(sx0, sy0) : nullptr,
                    alpha_.pitch);
      const SourceRule rule{format_, b.mode,        b.param, b.brightness,
                            b.alpha, b.transparent, key_,    true};
      const int left = std::min(r.x1, r.x2), top = std::min(r.y1, r.y2);
      const int width = std::abs(r.x2 - r.x1), height = std::abs(r.y2 - r.y1);
      CheckTarget(
          *format_, before, target, plan.dest,
          [&](int x, int y, std::uint32_t d) {
            const int sx = kGraphX + MappedPixel(x - left, width, kGraphWidth, r.x2 < r.x1);
            const int sy = kGraphY + MappedPixel(y - top, height, kGraphHeight, r.y2 < r.y1);
            return ExpectSourcePixel(rule, source_.Get(sx, sy), *alpha_.At(sx, sy), d);
          },
          Describe(b) + " into " + std::to_string(r.x1) + ", " + std::to_string(r.y1) + ", " +
              std::to_string(r.x2) + ", " + std::to_string(r.y2));
    }
  });
}

struct NamedQuad {
  const char* what;
  CornerPoint corners[4];
};

TEST_P(BlitterLayoutTest, ModiBlitFollowsTheChannelRulesAndTheTriangles) {
  const NamedQuad quads[] = {
      {"upright", {{3, 3}, {8, 3}, {3, 7}, {8, 7}}},
      {"mirrored both ways", {{13, 9}, {3, 9}, {13, 3}, {3, 3}}},
      {"turned", {{8, 0}, {15, 5}, {3, 6}, {10, 12}}},
      {"sheared, cut on every side", {{-1, 3}, {9, 1}, {5, 10}, {16, 8}}},
      {"crossed", {{3, 3}, {12, 8}, {12, 3}, {3, 8}}},
      {"far larger than the target",
       {{-90000, -70000}, {90000, -70000}, {-90000, 70000}, {90000, 70000}}},
  };
  std::mt19937 rng(15);
  ForEachBlend([&](const Blend& b, int n) {
    for (const NamedQuad& q : quads) {
      MakeSource(rng);
      ModiBlitPlan plan;
      ASSERT_TRUE(PlanModiBlit(kArea, q.corners, kGraphWidth, kGraphHeight, &plan)) << q.what;
      Surface target(*format_, kTargetWidth, kTargetHeight);
      target.Randomise(rng);
      const Surface before = target;
      const bool copy = n % 2 == 1;
      DestRead read(target, plan.dest, copy);
      RunModiBlit(blit_, {b.mode, b.param, b.brightness}, b.transparent, key_, plan,
                  target.PixelsAt(plan.dest.left, plan.dest.top), read.pixels,
                  source_.PixelsAt(kGraphX, kGraphY),
                  b.alpha ? alpha_.At(kGraphX, kGraphY) : nullptr, alpha_.pitch);
      const SourceRule rule{format_, b.mode,        b.param, b.brightness,
                            b.alpha, b.transparent, key_,    true};
      Surface original = before;
      const auto results = quad_reference::Results(
          quad_reference::Samples(q.corners, kGraphWidth, kGraphHeight, kArea), copy,
          [&](const quad_reference::Sample& s, std::uint32_t d) {
            const int sx = kGraphX + s.column, sy = kGraphY + s.row;
            return ExpectSourcePixel(rule, source_.Get(sx, sy), *alpha_.At(sx, sy), d);
          },
          [&](int x, int y) { return original.Get(x, y); });
      CheckTarget(
          *format_, before, target, {0, 0, kTargetWidth, kTargetHeight},
          [&](int x, int y, std::uint32_t) {
            const auto at = results.find({x, y});
            return at == results.end() ? blit_reference::Unchanged() : at->second;
          },
          Describe(b) + " " + q.what);
    }
  });
}

std::uint32_t RandomPixel(const ColorFormat& f, std::mt19937& rng) {
  return static_cast<std::uint32_t>(rng()) & (0xFFFFFFFFu >> (32 - f.ColorBitDepth));
}

// A colour drawn with every mode and parameter as a box (`line` null) or a line into `rect`: the
// pixels of `drawn` follow the colour rules, nothing else changes.
void CheckColorDraws(const ColorFormat& f, const PixelRect& rect, const LinePlan* line,
                     const PixelRect& drawn, std::mt19937& rng) {
  BlitFormat blit;
  ComputeBlitFormat(&f, &blit);
  for (int mode = BlendNone; mode <= BlendXor; ++mode) {
    for (int param : kParams) {
      Surface target(f, kTargetWidth, kTargetHeight);
      target.Randomise(rng);
      const Surface before = target;
      DestRead read(target, rect, (mode + param) % 2 == 0);
      const std::uint32_t color = RandomPixel(f, rng), raw = RandomPixel(f, rng);
      const BlitBlend blend{mode, param, 0x405060};
      const BlitPixels dest = target.PixelsAt(rect.left, rect.top);
      if (line)
        RunLine(blit, blend, color, raw, *line, dest, read.pixels);
      else
        RunFillBox(blit, blend, color, raw, rect, dest, read.pixels);
      const ColorRule rule{&f, mode, param, color, raw, line == nullptr};
      CheckTarget(
          f, before, target, drawn,
          [&](int, int, std::uint32_t d) { return ExpectColorPixel(rule, d); },
          "mode " + std::to_string(mode) + " L " + std::to_string(param));
    }
  }
}

TEST_P(BlitterLayoutTest, FillBoxFollowsTheChannelRules) {
  struct Corners {
    int x1, y1, x2, y2;
  } const boxes[] = {{3, 3, 8, 6}, {8, 6, 3, 3}, {0, 5, 20, 1}, {13, 9, 30, 30}};
  std::mt19937 rng(13);
  for (const Corners& c : boxes) {
    PixelRect box;
    ASSERT_TRUE(PlanFillBox(kArea, c.x1, c.y1, c.x2, c.y2, &box));
    CheckColorDraws(*format_, box, nullptr, box, rng);
  }
}

TEST_P(BlitterLayoutTest, LineFollowsTheChannelRules) {
  struct Line {
    int x1, y1, x2, y2;
    PixelRect drawn;  // the pixels the line sets
  } const lines[] = {
      {0, 4, 20, 4, {2, 4, 14, 5}},  // cut at both ends
      {5, 12, 5, 0, {5, 2, 6, 10}},  // upwards, cut at both ends
      {9, 7, 3, 7, {4, 7, 10, 8}},   // leftwards: (3, 7) is the end
  };
  std::mt19937 rng(14);
  for (const Line& l : lines) {
    LinePlan plan;
    ASSERT_TRUE(PlanLine(kArea, l.x1, l.y1, l.x2, l.y2, &plan));
    CheckColorDraws(*format_, plan.box, &plan, l.drawn, rng);
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, BlitterLayoutTest, testing::ValuesIn(kLayouts),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- Single cases ----

class BlitterCaseTest : public testing::Test {
 protected:
  void SetUp() override { BuildProductTable(); }

  static BlitFormat FormatOf(const ColorFormat& f) {
    BlitFormat b;
    ComputeBlitFormat(&f, &b);
    return b;
  }

  // One source pixel drawn onto one destination pixel with RunGraphBlit.
  static std::uint32_t DrawOne(const ColorFormat& f, const BlitBlend& blend, std::uint32_t s,
                               std::uint32_t d, const std::uint8_t* alpha = nullptr,
                               int transparent = 0, std::uint32_t key = 0) {
    Surface source(f, 1, 1), dest(f, 1, 1);
    source.Set(0, 0, s);
    dest.Set(0, 0, d);
    GraphBlitPlan plan;
    EXPECT_TRUE(PlanGraphBlit({0, 0, 1, 1}, 0, 0, 0, 0, 1, 1, &plan));
    RunGraphBlit(FormatOf(f), blend, transparent, key, plan, dest.PixelsAt(0, 0),
                 dest.PixelsAt(0, 0), source.PixelsAt(0, 0), alpha, 1);
    return dest.Get(0, 0);
  }
};

TEST_F(BlitterCaseTest, WhiteAddedToWhiteStaysWhite) {
  for (int param : {1, 128, 255}) {
    EXPECT_EQ(DrawOne(kRgb565, {BlendAdd, param, 0xFFFFFF}, 0xFFFF, 0xFFFF), 0xFFFFu);
    EXPECT_EQ(DrawOne(kXrgb8888, {BlendAdd, param, 0xFFFFFF}, 0xFFFFFF, 0xFFFFFF) & 0xFFFFFF,
              0xFFFFFFu);
  }
}

TEST_F(BlitterCaseTest, SubtractionClampsOneChannelAndSubtractsTheOthers) {
  // d = (10, 40, 20), s = (20, 8, 4) at L = 255: P[255][s] = (19, 7, 3).
  const std::uint32_t d = (10u << 11) | (40u << 5) | 20u, s = (20u << 11) | (8u << 5) | 4u;
  EXPECT_EQ(DrawOne(kRgb565, {BlendSub, 255, 0xFFFFFF}, s, d), (0u << 11) | (33u << 5) | 17u);
  // P[255][s] = (0x5F, 0x1F, 0x0F): red clamps, green and blue subtract.
  EXPECT_EQ(DrawOne(kXrgb8888, {BlendSub, 255, 0xFFFFFF}, 0x602010, 0x40A080) & 0xFFFFFF,
            0x008171u);
}

TEST_F(BlitterCaseTest, HalfAlphaOfBlackOntoWhite) {
  // P[128][0] + P[127][31] = 15 for red and blue, P[127][63] = 31 for green.
  EXPECT_EQ(DrawOne(kRgb565, {BlendAlpha, 128, 0xFFFFFF}, 0x0000, 0xFFFF),
            (15u << 11) | (31u << 5) | 15u);
}

TEST_F(BlitterCaseTest, ZeroParameterLeavesTheDestination) {
  for (int mode : {BlendAlpha, BlendAdd, BlendSub}) {
    EXPECT_EQ(DrawOne(kRgb565, {mode, 0, 0xFFFFFF}, 0x1234, 0xBEEF), 0xBEEFu) << mode;
    EXPECT_EQ(DrawOne(kXrgb8888, {mode, 0, 0x808080}, 0x123456, 0xFFABCDEF), 0xFFABCDEFu) << mode;
  }
}

TEST_F(BlitterCaseTest, ZeroAlphaLeavesTheDestinationInEveryModeThatReadsIt) {
  const std::uint8_t zero = 0;
  for (int mode : {BlendNone, BlendAlpha, BlendAdd, BlendSub}) {
    for (int param : {1, 128, 255}) {
      EXPECT_EQ(DrawOne(kRgb565, {mode, param, 0xFFFFFF}, 0x1234, 0xBEEF, &zero), 0xBEEFu);
      EXPECT_EQ(DrawOne(kXrgb8888, {mode, param, 0x80FF40}, 0x123456, 0xFFABCDEF, &zero),
                0xFFABCDEFu);
    }
  }
}

TEST_F(BlitterCaseTest, FullAlphaCopiesTheWholeSourcePixel) {
  const std::uint8_t full = 255;
  EXPECT_EQ(DrawOne(kXrgb8888, {BlendNone, 0, 0xFFFFFF}, 0x7A123456, 0xFFABCDEF, &full),
            0x7A123456u);
  EXPECT_EQ(DrawOne(kXrgb8888, {BlendAlpha, 255, 0xFFFFFF}, 0x7A123456, 0xFFABCDEF, &full),
            0x7A123456u);
}

TEST_F(BlitterCaseTest, KeyIsSkippedInEveryModeButMultiply) {
  // The key differs from the source pixel in the spare byte only.
  for (int mode = BlendNone; mode <= BlendXor; ++mode) {
    const std::uint32_t got =
        DrawOne(kXrgb8888, {mode, 200, 0xFFFFFF}, 0x00808080, 0xFF404040, nullptr, 1, 0xFF808080);
    EXPECT_EQ(got, mode == BlendMul ? 0xFF202020u : 0xFF404040u) << mode;
  }
  for (int mode = BlendNone; mode <= BlendXor; ++mode) {
    const std::uint32_t got =
        DrawOne(kXrgb1555, {mode, 200, 0xFFFFFF}, 0x4210, 0x8421, nullptr, 1, 0xC210);
    if (mode == BlendMul)
      EXPECT_NE(got, 0x8421u);
    else
      EXPECT_EQ(got, 0x8421u) << mode;
  }
}

TEST_F(BlitterCaseTest, ScaledMultiplyHonoursTheKey) {
  Surface source(kXrgb8888, 1, 1), dest(kXrgb8888, 3, 1);
  source.Set(0, 0, 0x808080);
  for (int x = 0; x < 3; ++x) dest.Set(x, 0, 0x404040);
  ExtendBlitPlan plan;
  ASSERT_TRUE(PlanExtendBlit({0, 0, 3, 1}, 0, 0, 3, 1, 1, 1, &plan));
  RunExtendBlit(FormatOf(kXrgb8888), {BlendMul, 0, 0xFFFFFF}, 1, 0x808080, plan,
                dest.PixelsAt(0, 0), dest.PixelsAt(0, 0), source.PixelsAt(0, 0), nullptr, 0);
  for (int x = 0; x < 3; ++x) EXPECT_EQ(dest.Get(x, 0), 0x404040u);
}

TEST_F(BlitterCaseTest, TwoPixelsScaledToFiveShowZeroZeroZeroOneOne) {
  Surface source(kXrgb8888, 2, 1), dest(kXrgb8888, 5, 1);
  source.Set(0, 0, 0xAAAAAA);
  source.Set(1, 0, 0xBBBBBB);
  for (bool mirror : {false, true}) {
    ExtendBlitPlan plan;
    ASSERT_TRUE(PlanExtendBlit({0, 0, 5, 1}, mirror ? 5 : 0, 0, mirror ? 0 : 5, 1, 2, 1, &plan));
    EXPECT_EQ(plan.stepX, 163840);
    RunExtendBlit(FormatOf(kXrgb8888), {BlendNone, 0, 0xFFFFFF}, 0, 0, plan, dest.PixelsAt(0, 0),
                  dest.PixelsAt(0, 0), source.PixelsAt(0, 0), nullptr, 0);
    const std::uint32_t a = 0xAAAAAA, b = 0xBBBBBB;
    const std::vector<std::uint32_t> expected = mirror ? std::vector<std::uint32_t>{b, b, b, a, a}
                                                       : std::vector<std::uint32_t>{a, a, a, b, b};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(dest.Get(x, 0), expected[x]) << x << " mirror " << mirror;
  }
}

TEST_F(BlitterCaseTest, EightBitScaledCopyTreatsZeroAsTheKey) {
  const ColorFormat f = Palette8();
  Surface source(f, 3, 1), dest(f, 3, 1);
  const std::uint32_t values[] = {7, 0, 9};
  for (int x = 0; x < 3; ++x) {
    source.Set(x, 0, values[x]);
    dest.Set(x, 0, 0x55);
  }
  ExtendBlitPlan plan;
  ASSERT_TRUE(PlanExtendBlit({0, 0, 3, 1}, 0, 0, 3, 1, 3, 1, &plan));
  RunExtendBlit(FormatOf(f), {BlendAdd, 128, 0x808080}, 1, 7, plan, dest.PixelsAt(0, 0),
                dest.PixelsAt(0, 0), source.PixelsAt(0, 0), nullptr, 0);
  EXPECT_EQ(dest.Get(0, 0), 7u);
  EXPECT_EQ(dest.Get(1, 0), 0x55u);
  EXPECT_EQ(dest.Get(2, 0), 9u);
}

TEST_F(BlitterCaseTest, AnUprightQuadReproducesThePicture) {
  Surface source(kXrgb8888, 6, 5), dest(kXrgb8888, 12, 10);
  std::mt19937 rng(16);
  source.Randomise(rng);
  dest.Randomise(rng);
  const Surface before = dest;
  const CornerPoint corners[4] = {{3, 2}, {9, 2}, {3, 7}, {9, 7}};
  ModiBlitPlan plan;
  ASSERT_TRUE(PlanModiBlit({0, 0, 12, 10}, corners, 6, 5, &plan));
  RunModiBlit(FormatOf(kXrgb8888), {BlendNone, 0, 0xFFFFFF}, 0, 0, plan,
              dest.PixelsAt(plan.dest.left, plan.dest.top),
              dest.PixelsAt(plan.dest.left, plan.dest.top), source.PixelsAt(0, 0), nullptr, 0);
  Surface was = before;
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) {
      const bool inside = x >= 3 && x < 9 && y >= 2 && y < 7;
      EXPECT_EQ(dest.Get(x, y), inside ? source.Get(x - 3, y - 2) : was.Get(x, y)) << x << "," << y;
    }
}

// A thin, tall quad over the largest picture the walk takes: each step along a span moves the
// picture position by nearly the whole 64-bit range, and the position after a span's last pixel
// lies far outside it. The walk must stay defined there (the sanitizers of the host build stop
// on a signed overflow) and draw only pixels of the picture. Every row of the picture is one and
// the same row (pitch 0), so that 32767 x 32767 pixels take no memory.
TEST_F(BlitterCaseTest, ThinTallQuadsOverTheLargestPictureStayInsideThePicture) {
  constexpr int kSide = kTrianglePictureLimit - 1;
  const CornerPoint far[3] = {{635, 262}, {-7043952, -16602270}, {2470741, 5821755}};
  std::vector<std::uint32_t> row(kSide);
  for (int x = 0; x < kSide; ++x) row[x] = static_cast<std::uint32_t>(x) + 1;
  // The far corners make the second triangle; the first corner moves.
  for (const CornerPoint first : {far[0], far[2], CornerPoint{845, 139}}) {
    const CornerPoint corners[4] = {first, far[0], far[1], far[2]};
    ModiBlitPlan plan;
    ASSERT_TRUE(PlanModiBlit({0, 0, 640, 480}, corners, kSide, kSide, &plan));
    Surface dest(kXrgb8888, 640, 480);
    RunModiBlit(FormatOf(kXrgb8888), {BlendNone, 0, 0xFFFFFF}, 0, 0, plan,
                dest.PixelsAt(plan.dest.left, plan.dest.top),
                dest.PixelsAt(plan.dest.left, plan.dest.top),
                {reinterpret_cast<std::uint8_t*>(row.data()), 0}, nullptr, 0);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const std::uint32_t p = dest.Get(x, y) & 0xFFFFFF;
        ASSERT_LE(p, std::uint32_t{kSide}) << x << "," << y;
      }
  }
}

TEST_F(BlitterCaseTest, QuadsWithoutAreaOrOutOfReachDrawNothing) {
  const NamedQuad quads[] = {
      {"all corners equal", {{5, 5}, {5, 5}, {5, 5}, {5, 5}}},
      {"collinear", {{0, 0}, {4, 2}, {8, 4}, {12, 6}}},
      {"one row", {{1, 3}, {9, 3}, {4, 3}, {6, 3}}},
      {"wholly right of the area", {{40, 0}, {50, 0}, {40, 9}, {50, 9}}},
      {"wholly above the area", {{0, -20}, {9, -20}, {0, -8}, {9, -8}}},
      {"a corner out of reach", {{0, 0}, {kTriangleCornerLimit, 0}, {0, 9}, {9, 9}}},
  };
  ModiBlitPlan plan;
  for (const auto& q : quads)
    EXPECT_FALSE(PlanModiBlit({0, 0, 20, 20}, q.corners, 4, 4, &plan)) << q.what;
  const CornerPoint upright[4] = {{0, 0}, {9, 0}, {0, 9}, {9, 9}};
  EXPECT_TRUE(PlanModiBlit({0, 0, 20, 20}, upright, 4, 4, &plan));
  EXPECT_FALSE(PlanModiBlit({0, 0, 20, 20}, upright, kTrianglePictureLimit, 4, &plan));
}

// The pixels a line sets, drawn with BlendNone into a 32-bit target.
std::set<std::pair<int, int>> LinePixels(const PixelRect& area, int x1, int y1, int x2, int y2) {
  BuildProductTable();
  Surface target(kXrgb8888, 24, 24);
  LinePlan plan;
  std::set<std::pair<int, int>> drawn;
  if (!PlanLine(area, x1, y1, x2, y2, &plan)) return drawn;
  BlitFormat format;
  ComputeBlitFormat(&kXrgb8888, &format);
  RunLine(format, {BlendNone, 0, 0xFFFFFF}, 0xFFFFFFFF, 0xFFFFFFFF, plan,
          target.PixelsAt(plan.box.left, plan.box.top),
          target.PixelsAt(plan.box.left, plan.box.top));
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x)
      if (target.Get(x, y) != 0) {
        drawn.insert({x, y});
        EXPECT_TRUE(InRect(plan.box, x, y)) << x << ", " << y;
      }
  return drawn;
}

using Pixels = std::set<std::pair<int, int>>;

TEST(BlitterLine, DrawsFromTheStartAndLeavesTheEndOut) {
  const PixelRect area{0, 0, 20, 20};
  EXPECT_EQ(LinePixels(area, 0, 0, 4, 2), (Pixels{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
  EXPECT_EQ(LinePixels(area, 4, 0, 0, 0), (Pixels{{4, 0}, {3, 0}, {2, 0}, {1, 0}}));
  EXPECT_EQ(LinePixels(area, 0, 0, 2, 4), (Pixels{{0, 0}, {0, 1}, {1, 2}, {1, 3}}));
  EXPECT_EQ(LinePixels(area, 3, 3, 0, 0), (Pixels{{3, 3}, {2, 2}, {1, 1}}));
  EXPECT_TRUE(LinePixels(area, 5, 5, 5, 5).empty());
}

TEST(BlitterLine, ClipsAtTheAreaEdges) {
  const PixelRect area{0, 0, 10, 10};
  // y(x) = trunc(x / 2 + 2): the start moves to (0, 2).
  EXPECT_EQ(LinePixels(area, -2, 1, 8, 6),
            (Pixels{{0, 2}, {1, 2}, {2, 3}, {3, 3}, {4, 4}, {5, 4}, {6, 5}, {7, 5}}));
  // The end moves to (10, 5) and the start to (0, 5): ten pixels.
  Pixels row;
  for (int x = 0; x < 10; ++x) row.insert({x, 5});
  EXPECT_EQ(LinePixels(area, -5, 5, 15, 5), row);
  EXPECT_EQ(LinePixels(area, 1, 5, 1, 20), (Pixels{{1, 5}, {1, 6}, {1, 7}, {1, 8}, {1, 9}}));
  // No end coordinate lies in the area's columns or rows: rejected, though the line crosses it.
  EXPECT_TRUE(LinePixels(area, -3, -3, 20, 20).empty());
  EXPECT_TRUE(LinePixels(area, 12, 0, 15, 9).empty());  // off to the right
  // Lines that pass by a corner: their boxes meet the area, the lines do not.
  for (const auto& l : {std::array<int, 4>{12, 8, 8, 12}, {8, 12, 12, 8}, {-2, 1, 1, -2},
                        {1, -2, -2, 1}, {-1, 9, 1, 11}})
    EXPECT_TRUE(LinePixels(area, l[0], l[1], l[2], l[3]).empty())
        << l[0] << "," << l[1] << " - " << l[2] << "," << l[3];
  // One that cuts the corner draws the corner pixel.
  EXPECT_EQ(LinePixels(area, 11, 8, 8, 11), (Pixels{{9, 9}}));
}

}  // namespace
