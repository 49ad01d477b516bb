// Decoding speed of the LZS container against LZ4 and a plain memcpy of the same output, on two
// inputs:
//  - a generated 400x300 24-bit BMP made to look like a rendered scene with a light dither (about
//    360 KB, the size of a viewer frame);
//  - the viewer's own frames: the 64 LZS files scenegen writes (rendered here by scenegen's code
//    and packed as it packs them), and the frame of column 4, row 4 alone.
// LZ4 compresses the same decoded bytes. Each input is timed on its own (the best of 25 rounds of
// about 20 ms of thread CPU time; of 9 rounds of 2 ms for each of the 64 frames), as a load
// decodes a file it has just read; the figures are MB/s of decoded output.
#include <lz4.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "bmp_file.h"
#include "lzs.h"
#include "lzs_encode.h"
#include "scene_generate.h"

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

// How many runs of work() take about `seconds`.
template <typename Work>
int RunsPerRound(double seconds, Work work) {
  int runs = 1;
  for (;;) {
    const double start = Seconds();
    for (int i = 0; i < runs; ++i) work();
    if (Seconds() - start > seconds) return runs;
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

// One input in both codes.
struct Packed {
  Bytes picture;
  Bytes lzs;
  Bytes lz4;
};

bool Pack(Bytes picture, Packed* packed) {
  packed->picture = std::move(picture);
  const int size = static_cast<int>(packed->picture.size());
  if (!PackLzs(packed->picture.data(), packed->picture.size(), &packed->lzs)) return false;
  packed->lz4.resize(static_cast<std::size_t>(LZ4_compressBound(size)));
  const int lz4Size = LZ4_compress_default(reinterpret_cast<const char*>(packed->picture.data()),
                                           reinterpret_cast<char*>(packed->lz4.data()), size,
                                           static_cast<int>(packed->lz4.size()));
  if (lz4Size <= 0) return false;
  packed->lz4.resize(static_cast<std::size_t>(lz4Size));
  return true;
}

// The viewer's 64 frames as scenegen writes them, rendered on every processor.
bool PackViewerFrames(std::vector<Packed>* frames) {
  const SceneSource scene = GeneratedScene();
  frames->assign(kGridSize * kGridSize, Packed{});
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    for (int job = next++; job < kGridSize * kGridSize; job = next++) {
      const int column = job / kGridSize + 1, row = job % kGridSize + 1;
      if (!Pack(EncodeBmp24(scene.frame(column, row)), &(*frames)[job])) failed = true;
    }
  };
  std::vector<std::thread> helpers;
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned i = 1; i < threads; ++i) helpers.emplace_back(work);
  work();
  for (std::thread& helper : helpers) helper.join();
  return !failed;
}

// Seconds of one decode in each code and of one copy.
struct Times {
  double lzs = 0, lz4 = 0, copy = 0;
};

// The best of `rounds` rounds of about `roundSeconds` each; the three take turns round by round,
// so a busy machine slows them alike. False when DecodeLzs does not give the picture back.
bool MeasureTimes(const Packed& input, double roundSeconds, int rounds, Bytes* out,
                  Times* times) {
  const int size = static_cast<int>(input.picture.size());
  if (DecodeLzs(input.lzs.data(), input.lzs.size(), out->data()) != size ||
      !std::equal(input.picture.begin(), input.picture.end(), out->begin())) {
    std::printf("DecodeLzs does not give the picture back\n");
    return false;
  }
  const auto decodeLzs = [&] {
    DecodeLzs(input.lzs.data(), input.lzs.size(), out->data());
    KeepWritten(out->data());
  };
  const auto decodeLz4 = [&] {
    LZ4_decompress_safe(reinterpret_cast<const char*>(input.lz4.data()),
                        reinterpret_cast<char*>(out->data()), static_cast<int>(input.lz4.size()),
                        size);
    KeepWritten(out->data());
  };
  const auto copy = [&] {
    std::memcpy(out->data(), input.picture.data(), input.picture.size());
    KeepWritten(out->data());
  };
  const int lzsRuns = RunsPerRound(roundSeconds, decodeLzs);
  const int lz4Runs = RunsPerRound(roundSeconds, decodeLz4);
  const int copyRuns = RunsPerRound(roundSeconds, copy);
  times->lzs = times->lz4 = times->copy = 1e30;
  for (int round = 0; round < rounds; ++round) {
    times->lzs = std::fmin(times->lzs, TimeRound(lzsRuns, decodeLzs));
    times->lz4 = std::fmin(times->lz4, TimeRound(lz4Runs, decodeLz4));
    times->copy = std::fmin(times->copy, TimeRound(copyRuns, copy));
  }
  return true;
}

struct Speeds {
  double lzs, lz4, copy;  // MB/s of decoded output
};

// Each input timed on its own, as a load decodes a file just read; the speeds of all together.
bool MeasureSpeeds(const std::vector<const Packed*>& inputs, double roundSeconds, int rounds,
                   Speeds* speeds) {
  std::size_t bytes = 0, largest = 0;
  for (const Packed* input : inputs) {
    bytes += input->picture.size();
    largest = std::max(largest, input->picture.size());
  }
  Bytes out(largest);
  Times total;
  for (const Packed* input : inputs) {
    Times times;
    if (!MeasureTimes(*input, roundSeconds, rounds, &out, &times)) return false;
    total.lzs += times.lzs;
    total.lz4 += times.lz4;
    total.copy += times.copy;
  }
  const double mb = static_cast<double>(bytes) / 1e6;
  *speeds = {mb / total.lzs, mb / total.lz4, mb / total.copy};
  return true;
}

void PrintSizes(const char* what, const std::vector<const Packed*>& inputs) {
  std::size_t size = 0, lzs = 0, lz4 = 0;
  for (const Packed* input : inputs) {
    size += input->picture.size();
    lzs += input->lzs.size();
    lz4 += input->lz4.size();
  }
  std::printf("%s: %zu bytes; lzs packed %zu (%.1f%%), lz4 packed %zu (%.1f%%)\n", what, size,
              lzs, 100.0 * lzs / size, lz4, 100.0 * lz4 / size);
}

void PrintSpeeds(const char* what, const Speeds& speeds) {
  std::printf("  %-19s DecodeLzs %6.0f MB/s, LZ4_decompress_safe %6.0f MB/s, memcpy %6.0f MB/s\n",
              what, speeds.lzs, speeds.lz4, speeds.copy);
}

}  // namespace

int main() {
  Packed generated;
  const double packStart = Seconds();
  if (!Pack(SceneBitmap(400, 300), &generated)) return 1;
  const double packMs = (Seconds() - packStart) * 1e3;
  std::vector<Packed> frames;
  if (!PackViewerFrames(&frames)) return 1;

  const std::vector<const Packed*> generatedSet = {&generated};
  std::vector<const Packed*> frameSet;
  for (const Packed& frame : frames) frameSet.push_back(&frame);
  const std::vector<const Packed*> middleFrame = {&frames[3 * kGridSize + 3]};  // sc6_4.4
  Speeds generatedSpeeds, frameSpeeds, middleSpeeds;
  // 25 rounds of 20 ms for one input; 64 frames get 9 rounds of 2 ms each.
  if (!MeasureSpeeds(generatedSet, 0.02, 25, &generatedSpeeds) ||
      !MeasureSpeeds(frameSet, 0.002, 9, &frameSpeeds) ||
      !MeasureSpeeds(middleFrame, 0.02, 25, &middleSpeeds))
    return 1;

  PrintSizes("generated 400x300 24-bit BMP scene", generatedSet);
  std::printf("  lzs packed in %.1f ms\n", packMs);
  PrintSpeeds("generated", generatedSpeeds);
  PrintSizes("viewer frames (64 from scenegen)", frameSet);
  PrintSpeeds("all 64", frameSpeeds);
  PrintSpeeds("sc6_4.4 alone", middleSpeeds);
  std::printf("lzs/lz4 %.2f\n", generatedSpeeds.lzs / generatedSpeeds.lz4);
  std::printf("lzs/lz4 frames %.2f\n", frameSpeeds.lzs / frameSpeeds.lz4);
  std::printf("lzs/lz4 sc6_4.4 %.2f\n", middleSpeeds.lzs / middleSpeeds.lz4);
  return 0;
}
