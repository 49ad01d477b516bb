// The viewer's two costs under Wine, each beside a bound measured in the same run:
//  - loading the 64 frames of scene 6 (read, LZS decode, picture decode, graph creation and pixel
//    transfer) beside only reading and decoding the same files;
//  - one pass of the viewer (background and frame, two strings, messages, flip) and each of its
//    steps alone, beside copying the same bytes with memcpy.
// Passes and steps are timed on the performance counter: the thread's CPU time under Wine moves
// in 10 ms ticks, far coarser than a step. The vertical-blank wait is off, so the wall time is
// the time spent drawing.
// Run it with cmake/wine-run.sh from build/win64/app, beside the generated "data" folder.
// Prints figures; asserts nothing.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "core/lock.h"
#include "core/window_state.h"
#include "draw2d/display.h"
#include "draw2d/draw_state.h"
#include "graphics/draw_settings.h"
#include "graphics/graph.h"
#include "image/graph_image.h"
#include "lzs.h"
#include "pelto.h"
#include "viewer.h"
#include "win_clock.h"

namespace {

// Reads and decodes the frame of column h, row v as the viewer's loader does it: the whole file,
// then the unpacked picture, each in a block of its own size. False when it cannot.
bool DecodeFrame(int h, int v, GraphImage* image) {
  char name[64];
  std::snprintf(name, sizeof name, "data\\sc6\\sc6_%d.%d.lzs", h, v);
  std::FILE* file = std::fopen(name, "rb");
  if (!file) return false;
  std::fseek(file, 0, SEEK_END);
  const long length = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  auto* packed = static_cast<unsigned char*>(std::malloc(length));
  const std::size_t got = std::fread(packed, 1, length, file);
  std::fclose(file);
  const std::int64_t size = DecodeLzs(packed, got, nullptr);
  auto* picture = static_cast<unsigned char*>(std::malloc(size > 0 ? size : 1));
  const bool decoded =
      size > 0 && DecodeLzs(packed, got, picture) == size &&
      LoadGraphImage(nullptr, picture, static_cast<std::int32_t>(size), 1, 0, image) == 0;
  std::free(picture);
  std::free(packed);
  return decoded;
}

// The frames' pictures, decoded once, for timing the graph steps alone.
std::vector<GraphImage> DecodedFrames() {
  std::vector<GraphImage> pictures;
  for (int v = 1; v <= 8; ++v) {
    for (int h = 1; h <= 8; ++h) {
      GraphImage image{};
      if (DecodeFrame(h, v, &image)) pictures.push_back(image);
    }
  }
  return pictures;
}

// Where a load's time beyond reading and decoding goes: making the 64 graphs, writing the
// pictures into them and deleting them, each step for all frames in turn, under the lock.
void PrintLoadSteps() {
  std::vector<GraphImage> pictures = DecodedFrames();
  std::vector<int> handles(pictures.size(), -1);
  double make = 0, write = 0, remove = 0;
  const int rounds = 5;
  LockLibrary();
  for (int round = 0; round < rounds; ++round) {
    double start = NowMs();
    for (std::size_t i = 0; i < pictures.size(); ++i)
      handles[i] = CreateGraph(pictures[i].width, pictures[i].height, 1, 0);
    make += NowMs() - start;
    start = NowMs();
    for (std::size_t i = 0; i < pictures.size(); ++i)
      WriteImageToGraph(&pictures[i], nullptr, 0, 0, handles[i], 0);
    write += NowMs() - start;
    start = NowMs();
    for (int handle : handles) DeleteGraphBody(handle);
    remove += NowMs() - start;
  }
  UnlockLibrary();
  for (GraphImage& picture : pictures) FreeGraphImage(&picture);
  std::printf("graph steps of a load, %zu frames: making %.1f ms, writing the pictures %.1f ms, "
              "deleting %.1f ms\n",
              pictures.size(), make / rounds, write / rounds, remove / rounds);
}

// Reads and decodes the frames without making graphs: the bare cost of a load.
double BareLoadMs() {
  const double start = NowMs();
  for (int v = 1; v <= 8; ++v) {
    for (int h = 1; h <= 8; ++h) {
      GraphImage image{};
      if (DecodeFrame(h, v, &image)) FreeGraphImage(&image);
    }
  }
  return NowMs() - start;
}

// What the loads spent in the viewer's frame loader (reading, decoding and making each graph),
// the rest being the DeleteGraph calls of the frames before; and the keeper thread's turns under
// the library lock while they ran.
struct LoadShares {
  double frameLoadMs;
  int keeperTurns;
};
LoadShares g_loadShares;

int TimedFrameLoad(const char* fileName) {
  const double start = NowMs();
  const int handle = LoadLzsGraph(fileName);
  g_loadShares.frameLoadMs += NowMs() - start;
  return handle;
}

double SceneLoadMs(int frames[kSceneFrameCount]) {
  const int turns = g_window.keeperPasses;
  const double start = NowMs();
  LoadSceneFrames(frames, 6, TimedFrameLoad);
  const double spent = NowMs() - start;
  g_loadShares.keeperTurns += g_window.keeperPasses - turns;
  return spent;
}

// The mouse stays off the scene button, so no pass reloads.
double PassMs(int frames[kSceneFrameCount], int background, int passes) {
  const int pictures[kScenePictureCount] = {};
  const double start = NowMs();
  for (int i = 0; i < passes; ++i) ViewerPass(frames, background, pictures);
  return (NowMs() - start) / passes;
}

// Where a pass's time goes: each step of it alone, repeated.
void PrintPassSteps(const int frames[kSceneFrameCount], int background, int passes) {
  const struct {
    const char* name;
    void (*run)(const int*, int);
  } steps[] = {
      {"background", [](const int*, int b) { PutGraph(0, 0, b, 0); }},
      {"frame", [](const int* f, int) { PutGraph(119, 89, f[27], 0); }},
      {"two strings", [](const int*, int) { DrawViewerTexts(); }},
      {"messages", [](const int*, int) { ProcessMessage(); }},
      {"flip", [](const int*, int) { FlipScreen(); }},
  };
  for (const auto& step : steps) {
    const double start = NowMs();
    for (int i = 0; i < passes; ++i) step.run(frames, background);
    std::printf("  %-12s %.3f ms\n", step.name, (NowMs() - start) / passes);
  }
}

// The bytes a pass moves at the least: the background, the frame and the presented screen.
double MemcpyBoundMs(int bytesPerPixel, int rounds) {
  const std::size_t screen = 640 * 480 * static_cast<std::size_t>(bytesPerPixel);
  const std::size_t frame = 400 * 300 * static_cast<std::size_t>(bytesPerPixel);
  std::vector<unsigned char> source(screen, 1), target(screen, 2);
  const double start = NowMs();
  for (int i = 0; i < rounds; ++i) {
    std::memcpy(target.data(), source.data(), screen);
    std::memcpy(target.data() + i % 64, source.data(), frame);
    std::memcpy(source.data(), target.data(), screen);
  }
  return (NowMs() - start) / rounds;
}

}  // namespace

int main(int argc, char** argv) {
  ChangeWindowMode(1);
  SetWindowTitleText("bench_scene");
  SetLogOutputFlag(0);
  // "software": the 2D side, with Direct3D off.
  const bool software = argc > 1 && std::strcmp(argv[1], "software") == 0;
  if (software) SetUse3DDrawingBody(0);
  if (InitSystem() == -1) return 1;
  SetDrawTarget(SCREEN_BACK);

  int frames[kSceneFrameCount];
  std::fill(std::begin(frames), std::end(frames), -1);
  const int background = LoadGraphFromFile("data\\Vorrelback.png");
  SceneLoadMs(frames);
  BareLoadMs();
  double load = 0, bare = 0;
  const int loads = 5;
  g_loadShares = {};
  for (int i = 0; i < loads; ++i) {
    load += SceneLoadMs(frames);
    bare += BareLoadMs();
  }
  std::printf("%s: scene load: %.1f ms; reading and decoding alone: %.1f ms; ratio %.2f\n",
              software ? "software" : "Direct3D", load / loads, bare / loads, load / bare);
  std::printf("of a load: the 64 frames read, decoded and made into graphs %.1f ms, deleting "
              "the frames before %.1f ms; keeper turns %.1f\n",
              g_loadShares.frameLoadMs / loads, (load - g_loadShares.frameLoadMs) / loads,
              static_cast<double>(g_loadShares.keeperTurns) / loads);
  PrintLoadSteps();

  // Settings the public calls do not offer, made under the library lock.
  LockLibrary();
  const int bytes = (QueryScreenBitDepth() + 7) / 8;
  SetWaitVerticalBlankBody(0);
  UnlockLibrary();
  PassMs(frames, background, 20);
  const double pass = PassMs(frames, background, 300);
  LockLibrary();
  SetBrightnessBody(0xFEFEFE);  // every pixel of both graphs through the software blitter
  UnlockLibrary();
  const double withBlitter = PassMs(frames, background, 300);
  std::printf("steps of a pass with the software blitter, each:\n");
  PrintPassSteps(frames, background, 300);
  LockLibrary();
  SetBrightnessBody(0xFFFFFF);
  UnlockLibrary();
  std::printf("steps of a pass with hardware copies, each:\n");
  PrintPassSteps(frames, background, 300);
  const double bound = MemcpyBoundMs(bytes, 2000);
  std::printf("pass: %.2f ms (hardware copies), %.2f ms (software blitter); memcpy of "
              "the same bytes: %.3f ms; ratios %.1f and %.1f\n",
              pass, withBlitter, bound, pass / bound, withBlitter / bound);
  EndSystem();
  return 0;
}
