// PixelTransfer on a 640 x 480 picture: each conversion through its fast path and through the
// generic loop, beside memcpy of the same source bytes. Prints Mpixels/s.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "../support/color_formats.h"
#include "bench_clock.h"
#include "image/color_format.h"
#include "image/pixel_transfer.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Lower bound for one rate, not a fixed length: the step that crosses it still counts, with its
// full time.
constexpr double kMinSeconds = 0.3;

// Runs `step` until kMinSeconds have passed; pictures per second.
template <class Step>
double Rate(Step step) {
  step();  // warm the caches
  long runs = 0;
  const double start = Now();
  double seconds = 0;
  // The clock is read after each step, so a slow step still gives at least one run, and seconds is
  // never zero in the division.
  do {
    step();
    ++runs;
    seconds = Now() - start;
  } while (seconds < kMinSeconds);
  return runs / seconds;
}

void Measure(const char* name, const ColorFormat& src, const ColorFormat& dest) {
  // The fixed seed gives each conversion the same byte sequence on every run, so figures can be
  // compared.
  std::mt19937 rng(1);
  std::vector<std::uint8_t> from(static_cast<std::size_t>(kWidth) * kHeight * src.BytesPerPixel);
  for (auto& b : from) b = static_cast<std::uint8_t>(rng());
  std::vector<std::uint8_t> to(static_cast<std::size_t>(kWidth) * kHeight * dest.BytesPerPixel);
  // Sized like the source, so the memcpy column moves source bytes: 921,600 for a 24-bit picture,
  // whatever the destination's size.
  std::vector<std::uint8_t> copy(from.size());

  PixelTransferRequest r{};
  r.destPixels = to.data();
  // Rows are packed without padding, matching how the buffers were sized; a larger pitch would run
  // past their end.
  r.destPitch = kWidth * dest.BytesPerPixel;
  r.destFormat = &dest;
  r.srcPixels = from.data();
  r.srcPitch = kWidth * src.BytesPerPixel;
  r.srcFormat = &src;
  r.srcRect = {0, 0, kWidth, kHeight};

  // Turns pictures per second into Mpixels/s: one picture is 0.3072, so 1000 a second print as
  // 307.2.
  const double mpixels = kWidth * kHeight / 1e6;
  const double fast = Rate([&] { PixelTransfer(&r); }) * mpixels;
  const double generic = Rate([&] { PixelTransferGeneric(&r); }) * mpixels;
  const double memcpyRate =
      Rate([&] { std::memcpy(copy.data(), from.data(), from.size()); }) * mpixels;
  // The yes/no column comes from a separate lookup for the format pair, not from the timings.
  std::printf("%-22s %-9s %13.1f %12.1f %9.1f\n", name,
              FindPixelFastPath(&src, &dest) ? "yes" : "no", fast, generic, memcpyRate);
}

}  // namespace

int main() {
  ColorFormat rgb24{};
  ColorFormatRGB24(&rgb24);

  std::printf("PixelTransfer, %d x %d, Mpixels/s\n", kWidth, kHeight);
  std::printf("%-22s %-9s %13s %12s %9s\n", "conversion", "fast path", "PixelTransfer",
              "generic loop", "memcpy");
  Measure("24 -> 5:6:5", rgb24, kRgb565);
  Measure("24 -> 8:8:8 (32)", rgb24, kXrgb8888);
  Measure("A8R8G8B8 -> A4R4G4B4", kArgb8888, kArgb4444);
  return 0;
}
