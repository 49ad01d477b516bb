// Decoding speed of the LZS container against LZ4 and a plain memcpy of the same output, on a
// generated 400x300 24-bit BMP made to look like a rendered scene with a light dither (about
// 360 KB, the size of a viewer frame). Figures are MB/s of decoded output, from the best of 25
// rounds of about 20 ms of thread CPU time.
#include <lz4.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "lzs.h"
#include "lzs_encode.h"

namespace {

using Bytes = std::vector<unsigned char>;

// <chrono> does not build with the CP932 execution character set.
double Seconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void PutU32(Bytes* bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes->push_back(static_cast<unsigned char>(value >> (8 * i)));
}

class Noise {
 public:
  int Next(int range) {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<int>((state_ >> 16) % static_cast<std::uint32_t>(range));
  }

 private:
  std::uint32_t state_ = 12345;
};

unsigned char Clamp(double value) {
  return static_cast<unsigned char>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// Sky bands, a tiled floor shaded by depth, a flat-faced box, a smoothly shaded sphere and a
// patch of grain, with a dither of one step on a quarter of the pixels as a renderer leaves it:
// many short matches between short literal runs.
Bytes SceneBitmap(int width, int height) {
  const int stride = (width * 3 + 3) & ~3;
  const std::uint32_t pixelBytes = static_cast<std::uint32_t>(stride * height);
  Bytes bmp = {'B', 'M'};
  for (std::uint32_t field :
       {54 + pixelBytes, 0u, 54u, 40u, static_cast<std::uint32_t>(width),
        static_cast<std::uint32_t>(height), 0x00180001u, 0u, pixelBytes, 2835u, 2835u, 0u, 0u}) {
    PutU32(&bmp, field);
  }
  Noise noise;
  const int horizon = height * 3 / 5;  // rows are stored bottom-up
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double r, g, b;
      if (y >= horizon) {
        const double t = static_cast<double>(y - horizon) / (height - horizon);
        r = 120 + 60 * t;
        g = 160 + 50 * t;
        b = 220 + 30 * t;
      } else {
        const double shade = 0.5 + 0.5 * y / horizon;
        const bool light = ((x / 16) + (y / 8)) % 2 == 0;
        const int tile = light ? 170 : 110;
        r = tile * shade;
        g = (tile - 20) * shade;
        b = (tile - 50) * shade;
      }
      if (x > 40 && x < 150 && y > 60 && y < 170) {  // box: front and side faces
        r = x < 120 ? 180 : 120;
        g = x < 120 ? 60 : 40;
        b = x < 120 ? 50 : 30;
      }
      const double dx = x - 280, dy = y - 120, radius = 70;
      if (dx * dx + dy * dy < radius * radius) {  // sphere: lit from the upper left
        const double dz = std::sqrt(radius * radius - dx * dx - dy * dy);
        const double light = 0.2 + 0.8 * std::fmax(0, (-dx * 0.5 + dy * 0.5 + dz * 0.7) / radius);
        r = 60 * light + 20;
        g = 200 * light + 20;
        b = 90 * light + 20;
      }
      if (x > 180 && x < 230 && y > 10 && y < 50) {  // grain
        r += noise.Next(32) - 16;
        g += noise.Next(32) - 16;
        b += noise.Next(32) - 16;
      }
      if (noise.Next(4) == 0) {  // dither
        r += noise.Next(3) - 1;
        g += noise.Next(3) - 1;
        b += noise.Next(3) - 1;
      }
      bmp.push_back(Clamp(b));
      bmp.push_back(Clamp(g));
      bmp.push_back(Clamp(r));
    }
    bmp.insert(bmp.end(), static_cast<std::size_t>(stride - width * 3), 0);
  }
  return bmp;
}

// How many runs of work() take about 20 ms.
template <typename Work>
int RunsPerRound(Work work) {
  int runs = 1;
  for (;;) {
    const double start = Seconds();
    for (int i = 0; i < runs; ++i) work();
    if (Seconds() - start > 0.02) return runs;
    runs *= 2;
  }
}

template <typename Work>
double TimeRound(int runs, Work work) {
  const double start = Seconds();
  for (int i = 0; i < runs; ++i) work();
  return (Seconds() - start) / runs;
}

void KeepWritten(unsigned char* bytes) { asm volatile("" : : "r"(bytes) : "memory"); }

}  // namespace

int main() {
  const Bytes picture = SceneBitmap(400, 300);
  const int size = static_cast<int>(picture.size());

  const double packStart = Seconds();
  Bytes packed;
  if (!PackLzs(picture.data(), picture.size(), &packed)) return 1;
  const double packMs = (Seconds() - packStart) * 1e3;

  Bytes lz4(static_cast<std::size_t>(LZ4_compressBound(size)));
  const int lz4Size =
      LZ4_compress_default(reinterpret_cast<const char*>(picture.data()),
                           reinterpret_cast<char*>(lz4.data()), size, static_cast<int>(lz4.size()));
  if (lz4Size <= 0) return 1;

  Bytes out(picture.size());
  if (DecodeLzs(packed.data(), packed.size(), out.data()) != size || out != picture) {
    std::printf("DecodeLzs does not give the picture back\n");
    return 1;
  }
  const auto decodeLzs = [&] {
    DecodeLzs(packed.data(), packed.size(), out.data());
    KeepWritten(out.data());
  };
  const auto decodeLz4 = [&] {
    LZ4_decompress_safe(reinterpret_cast<const char*>(lz4.data()),
                        reinterpret_cast<char*>(out.data()), lz4Size, size);
    KeepWritten(out.data());
  };
  const auto copy = [&] {
    std::memcpy(out.data(), picture.data(), picture.size());
    KeepWritten(out.data());
  };
  // The three take turns round by round, so a busy machine slows them alike; the best round of
  // each counts.
  const int lzsRuns = RunsPerRound(decodeLzs);
  const int lz4Runs = RunsPerRound(decodeLz4);
  const int copyRuns = RunsPerRound(copy);
  double lzsTime = 1e30, lz4Time = 1e30, copyTime = 1e30;
  for (int round = 0; round < 25; ++round) {
    lzsTime = std::fmin(lzsTime, TimeRound(lzsRuns, decodeLzs));
    lz4Time = std::fmin(lz4Time, TimeRound(lz4Runs, decodeLz4));
    copyTime = std::fmin(copyTime, TimeRound(copyRuns, copy));
  }
  const double lzsSpeed = size / lzsTime / 1e6;
  const double lz4Speed = size / lz4Time / 1e6;
  const double copySpeed = size / copyTime / 1e6;

  std::printf("picture: generated 400x300 24-bit BMP scene, %d bytes\n", size);
  std::printf("lzs packed: %zu bytes (%.1f%%) in %.1f ms\n", packed.size(),
              100.0 * packed.size() / size, packMs);
  std::printf("lz4 packed: %d bytes (%.1f%%)\n", lz4Size, 100.0 * lz4Size / size);
  std::printf("DecodeLzs:           %8.0f MB/s\n", lzsSpeed);
  std::printf("LZ4_decompress_safe: %8.0f MB/s\n", lz4Speed);
  std::printf("memcpy:              %8.0f MB/s\n", copySpeed);
  std::printf("lzs/lz4 %.2f\n", lzsSpeed / lz4Speed);
  return 0;
}
