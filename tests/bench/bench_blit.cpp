// The software blitters (RunGraphBlit) on a 640 x 480 rectangle against pixman doing the nearest
// operation on the same buffers, on 5:6:5 and on 8:8:8 (32-bit). Prints Mpixels/s, the median of
// several runs: one line per operation and layout, "OPERATION FORMAT PELTO PIXMAN RATIO" (ratio =
// pelto / pixman; a row where pixman does another operation says so after a "#"), then the scalar
// loops alone and memcpy of the same bytes as references.
#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "../support/color_formats.h"
#include "bench_clock.h"
#include "draw2d/blend_mode.h"
#include "draw2d/blitter.h"
#include "image/color_format.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kSourceSurfaceWidth = 672;  // the graph sits in a wider surface
constexpr int kSamples = 9;
constexpr double kSampleSeconds = 0.02;

// How pixman is asked for the nearest operation.
enum MaskKind {
  kNoMask,
  kSolidMask,      // one alpha for every pixel
  kColorMask,      // a solid colour with component alpha: one weight per channel
  kAlphaPlaneMask  // the blitter's alpha plane as an a8 image
};

struct Operation {
  const char* name;
  BlitBlend blend;
  bool alphaPlane;
  pixman_op_t op;
  MaskKind mask;
  pixman_color_t maskColor;
  // Set where pixman's operation is not the same as the library's: printed after the row.
  const char* otherOperation = nullptr;
};

constexpr pixman_color_t kNoColor = {0, 0, 0, 0};

const Operation kOperations[] = {
    // A plain copy: SRC.
    {"copy", {BlendNone, 255, 0xFFFFFF}, false, PIXMAN_OP_SRC, kNoMask, kNoColor},
    // P[128][s] + P[127][d]: the source OVER the destination through a solid mask of 128.
    {"alpha128", {BlendAlpha, 128, 0xFFFFFF}, false, PIXMAN_OP_OVER, kSolidMask, {0, 0, 0, 0x8080}},
    {"add", {BlendAdd, 255, 0xFFFFFF}, false, PIXMAN_OP_ADD, kNoMask, kNoColor},
    // pixman has no saturating subtract. DIFFERENCE, |d - s| per channel, is the operator whose
    // per-channel work is a subtraction of the source from the destination; OUT_REVERSE only
    // scales the destination by the source's inverse alpha, which an opaque source makes a clear.
    {"sub", {BlendSub, 255, 0xFFFFFF}, false, PIXMAN_OP_DIFFERENCE, kNoMask, kNoColor,
     "pixman: DIFFERENCE |d - s|, another operation than the saturating d - s"},
    {"mul", {BlendMul, 255, 0xFFFFFF}, false, PIXMAN_OP_MULTIPLY, kNoMask, kNoColor},
    // d moved towards s by a / 256 per pixel: the opaque source OVER the destination through the
    // alpha plane as an a8 mask.
    {"alphaplane", {BlendNone, 255, 0xFFFFFF}, true, PIXMAN_OP_OVER, kAlphaPlaneMask, kNoColor},
    // Each channel scaled by its own brightness byte: SRC through a solid mask with component
    // alpha (0xC0, 0xA0, 0x80), which multiplies each channel by its own mask channel. IN with a
    // solid would scale all three channels by one alpha.
    {"bright",
     {BlendNone, 255, 0xC0A080},
     false,
     PIXMAN_OP_SRC,
     kColorMask,
     {0xC0C0, 0xA0A0, 0x8080, 0xFFFF}},
};

struct Layout {
  const char* name;
  ColorFormat format;
  pixman_format_code_t pixman;
};

// How many times a step runs in one sample of about kSampleSeconds.
template <class Step>
int RepeatsOf(Step step) {
  step();  // warm the caches
  const double start = Now();
  step();
  return std::max(1, static_cast<int>(kSampleSeconds / (Now() - start + 1e-9)));
}

double Median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

// Mpixels/s of each of two 640 x 480 steps, the median of kSamples runs each, the two taking turns
// so that both see the machine alike. `before` runs untimed ahead of every run.
template <class StepA, class StepB, class Reset>
std::pair<double, double> Rates(StepA a, StepB b, Reset before) {
  const int repeatsA = RepeatsOf(a), repeatsB = RepeatsOf(b);
  std::vector<double> ratesA, ratesB;
  auto sample = [&](auto step, int repeats, std::vector<double>* rates) {
    before();
    const double t0 = Now();
    for (int r = 0; r < repeats; ++r) step();
    rates->push_back(repeats * (kWidth * kHeight / 1e6) / (Now() - t0));
  };
  for (int i = 0; i < kSamples; ++i) {
    // Each goes first in every other turn.
    if (i % 2 == 0) sample(a, repeatsA, &ratesA);
    sample(b, repeatsB, &ratesB);
    if (i % 2 == 1) sample(a, repeatsA, &ratesA);
  }
  return {Median(ratesA), Median(ratesB)};
}

// The source surface, the target (the screen, rows packed) and the source's alpha plane, in
// pixman's 4-byte words.
struct Buffers {
  Buffers(int bpp, std::mt19937& rng)
      : bpp(bpp),
        sourcePitch(kSourceSurfaceWidth * bpp),
        destPitch(kWidth * bpp),
        alphaPitch(kSourceSurfaceWidth),
        source(static_cast<std::size_t>(sourcePitch) * kHeight / 4),
        dest(static_cast<std::size_t>(destPitch) * kHeight / 4),
        firstDest(dest.size()),
        alpha(static_cast<std::size_t>(alphaPitch) * kHeight / 4) {
    for (auto& w : source) w = static_cast<std::uint32_t>(rng());
    for (auto& w : firstDest) w = static_cast<std::uint32_t>(rng());
    // Alpha bytes of every value, with runs of 0 and 255 as a sprite's edges give.
    auto* a = reinterpret_cast<std::uint8_t*>(alpha.data());
    for (std::size_t i = 0; i < alpha.size() * 4; ++i) {
      const std::uint32_t r = static_cast<std::uint32_t>(rng());
      a[i] = (r & 3) == 0 ? 0 : (r & 3) == 1 ? 255 : static_cast<std::uint8_t>(r >> 8);
    }
    Reset();
  }
  void Reset() { dest = firstDest; }
  std::uint8_t* SourceBytes() { return reinterpret_cast<std::uint8_t*>(source.data()); }
  std::uint8_t* DestBytes() { return reinterpret_cast<std::uint8_t*>(dest.data()); }
  const std::uint8_t* AlphaBytes() { return reinterpret_cast<std::uint8_t*>(alpha.data()); }

  int bpp, sourcePitch, destPitch, alphaPitch;
  std::vector<std::uint32_t> source, dest, firstDest, alpha;
};

// RunGraphBlit on the buffers, reading the destination in place.
auto PeltoStep(const Layout& layout, const Operation& op, Buffers& b) {
  BlitFormat format;
  ComputeBlitFormat(&layout.format, &format);
  GraphBlitPlan plan;
  PlanGraphBlit({0, 0, kWidth, kHeight}, 0, 0, 0, 0, kWidth, kHeight, &plan);
  const BlitPixels dest{b.DestBytes(), b.destPitch};
  const BlitPixels source{b.SourceBytes(), b.sourcePitch};
  const std::uint8_t* alpha = op.alphaPlane ? b.AlphaBytes() : nullptr;
  return [=, &b] {
    RunGraphBlit(format, op.blend, 0, 0, plan, dest, dest, source, alpha, b.alphaPitch);
  };
}

// pixman's images over the same buffers.
struct PixmanImages {
  PixmanImages(const Layout& layout, const Operation& op, Buffers& b)
      : source(pixman_image_create_bits(layout.pixman, kWidth, kHeight, b.source.data(),
                                        b.sourcePitch)),
        dest(pixman_image_create_bits(layout.pixman, kWidth, kHeight, b.dest.data(), b.destPitch)) {
    switch (op.mask) {
      case kNoMask:
        break;
      case kSolidMask:
        mask = pixman_image_create_solid_fill(&op.maskColor);
        break;
      case kColorMask:
        mask = pixman_image_create_solid_fill(&op.maskColor);
        pixman_image_set_component_alpha(mask, 1);
        break;
      case kAlphaPlaneMask:
        mask = pixman_image_create_bits(PIXMAN_a8, kWidth, kHeight, b.alpha.data(), b.alphaPitch);
        break;
    }
  }
  ~PixmanImages() {
    if (mask) pixman_image_unref(mask);
    pixman_image_unref(dest);
    pixman_image_unref(source);
  }
  PixmanImages(const PixmanImages&) = delete;
  PixmanImages& operator=(const PixmanImages&) = delete;

  pixman_image_t *source, *dest, *mask = nullptr;
};

}  // namespace

int main() {
  BuildProductTable();
  const Layout layouts[] = {
      {"565", kRgb565, PIXMAN_r5g6b5},
      {"888", kXrgb8888, PIXMAN_x8r8g8b8},
  };
  std::mt19937 rng(1);
  std::vector<Buffers> buffers;
  for (const Layout& layout : layouts) buffers.emplace_back(layout.format.BytesPerPixel, rng);

  std::printf("# RunGraphBlit and pixman, %d x %d, Mpixels/s (median of %d runs)\n", kWidth,
              kHeight, kSamples);
  std::printf("# operation format pelto pixman ratio\n");
  for (const Operation& op : kOperations) {
    for (int i = 0; i < 2; ++i) {
      Buffers& b = buffers[i];
      const PixmanImages images(layouts[i], op, b);
      const auto [pelto, pixman] = Rates(
          PeltoStep(layouts[i], op, b),
          [&] {
            pixman_image_composite32(op.op, images.source, images.mask, images.dest, 0, 0, 0, 0, 0,
                                     0, kWidth, kHeight);
          },
          [&] { b.Reset(); });
      std::printf("%s %s %.1f %.1f %.2f", op.name, layouts[i].name, pelto, pixman,
                  pelto / pixman);
      if (op.otherOperation) std::printf(" # %s", op.otherOperation);
      std::printf("\n");
      std::fflush(stdout);
    }
  }

  // The scalar loops and memcpy take turns in the same way.
  std::printf(
      "\n# the scalar loops alone (g_blitScalarLoopsOnly) and memcpy of the same rows, "
      "Mpixels/s\n");
  for (int i = 0; i < 2; ++i) {
    Buffers& b = buffers[i];
    const std::size_t rowBytes = static_cast<std::size_t>(kWidth) * b.bpp;
    auto copyRows = [&] {
      for (int y = 0; y < kHeight; ++y)
        std::memcpy(b.DestBytes() + y * b.destPitch, b.SourceBytes() + y * b.sourcePitch, rowBytes);
    };
    for (const Operation& op : kOperations) {
      const auto step = PeltoStep(layouts[i], op, b);
      const auto [scalar, copy] = Rates(
          [&] {
            g_blitScalarLoopsOnly = true;
            step();
            g_blitScalarLoopsOnly = false;
          },
          copyRows, [&] { b.Reset(); });
      std::printf("scalar %s %s %.1f\n", op.name, layouts[i].name, scalar);
      if (&op == &kOperations[0]) std::printf("memcpy %s %.1f\n", layouts[i].name, copy);
    }
  }
  return 0;
}
