// The surface locks the 2D side keeps across its software draws, through the public calls: they
// are held from one software draw to the next, every other use of a surface lets them go first
// (the GDI string, the read-back, the present, the pump and the keeper's turn, the restore, the
// Direct3D device), and what was drawn under them is there afterwards. Runs one at a time on the
// 24-bit test screen with the public-call tests (tests/CMakeLists.txt).
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/lock.h"
#include "core/window_state.h"
#include "draw2d/lock_hold.h"
#include "draw3d/device_state.h"
#include "image_bytes.h"
#include "log_fixture.h"
#include "pelto.h"
#include "system/graphics_restore.h"

namespace {

// The library lock held by the test for a scope.
struct LibraryHold {
  LibraryHold() { LockLibrary(); }
  ~LibraryHold() { UnlockLibrary(); }
  LibraryHold(const LibraryHold&) = delete;
  LibraryHold& operator=(const LibraryHold&) = delete;
};

class HeldLockTest : public LogFileTest {
 protected:
  void TearDown() override {
    if (g_window.initialised) EndSystem();
    SetUse3DDrawing(1);
    LogFileTest::TearDown();
  }

  void Start(int use3D) {
    ChangeWindowMode(1);
    SetUse3DDrawing(use3D);
    ASSERT_EQ(InitSystem(), 0);
    ASSERT_EQ(SetDrawTarget(SCREEN_BACK), 0);
    ASSERT_EQ(ClearDrawTarget(), 0);
  }

  // An opaque 8x8 picture of one colour with an alpha channel, which the 2D side draws in
  // software; allowTexture 0 keeps it a 2D surface on the Direct3D path too.
  static int AlphaGraph(int r, int g, int b, int allowTexture) {
    TgaFields tga;
    tga.width = 8;
    tga.height = 8;
    tga.pixelBits = 32;
    tga.descriptor = 0x28;
    for (int i = 0; i < 64; ++i) {
      Put8(tga.data, b);
      Put8(tga.data, g);
      Put8(tga.data, r);
      Put8(tga.data, 255);
    }
    const Bytes bytes = MakeTga(tga);
    return CreateGraphFromBuffer(bytes.data(), static_cast<int>(bytes.size()), nullptr, 0,
                                 allowTexture, 0);
  }

  // The back screen's pixel through the public read-back, as 0xRRGGBB.
  static unsigned int Pixel(int x, int y) {
    int r = -1, g = -1, b = -1;
    EXPECT_EQ(ReadPixel(SCREEN_BACK, x, y, &r, &g, &b, nullptr), 0);
    return static_cast<unsigned int>((r << 16) | (g << 8) | b);
  }
};

TEST_F(HeldLockTest, SoftwareDrawsHoldTheirLocksUntilAnotherUseOfTheSurfacesLetsThemGo) {
  Start(0);
  const int sprite = AlphaGraph(255, 0, 0, 1);
  ASSERT_NE(sprite, -1);
  const int copy = CreateBlankGraph(16, 16, 0);
  ASSERT_NE(copy, -1);
  const char* const shot = "held_locks_shot.bmp";
  // Each call, then what it drew itself (nothing to check: null).
  struct Case {
    const char* name;
    std::function<int()> call;
    std::function<bool()> drew;
  };
  const std::vector<Case> cases = {
      {"PutString", [] { return PutString(200, 200, "A", MakeColor(255, 255, 255), 0); },
       [] {
         for (int y = 200; y < 216; ++y)
           for (int x = 200; x < 212; ++x)
             if (Pixel(x, y) != 0) return true;
         return false;
       }},
      {"ReadPixel", [] { return Pixel(12, 12) == 0xFF0000u ? 0 : -1; }, nullptr},
      {"FlipScreen", [] { return FlipScreen(); }, nullptr},
      {"ProcessMessage", [] { return ProcessMessage(); }, nullptr},
      {"SaveGraphToFile", [&] { return SaveGraphToFile(SCREEN_BACK, shot); }, nullptr},
      {"CopyTargetToGraph", [&] { return CopyTargetToGraph(8, 8, 24, 24, copy); },
       [&] {
         int r = 0, g = 0, b = 0;
         return ReadPixel(copy, 4, 4, &r, &g, &b, nullptr) == 0 && r == 255 && g == 0 && b == 0;
       }},
      {"SetDrawTarget", [] { return SetDrawTarget(SCREEN_BACK); }, nullptr},
      {"PutBox, a hardware fill",
       [] { return PutBox(300, 300, 310, 310, MakeColor(0, 0, 255), 1); },
       [] { return Pixel(305, 305) == 0x0000FFu; }},
  };
  for (const Case& c : cases) {
    // The library lock, which its holder takes again in each call, keeps the keeper's turn out
    // of the round.
    const LibraryHold hold;
    ASSERT_EQ(ClearDrawTarget(), 0);
    // Two sprites and a line: the target and the sprite's surface are locked once and held.
    ASSERT_EQ(PutGraph(10, 10, sprite, 1), 0);
    ASSERT_EQ(PutGraph(30, 10, sprite, 1), 0);
    ASSERT_EQ(PutLine(0, 40, 50, 40, MakeColor(0, 255, 0)), 0);
    EXPECT_EQ(HeldLockCount(), 2) << c.name;
    EXPECT_EQ(c.call(), 0) << c.name;
    EXPECT_EQ(HeldLockCount(), 0) << c.name;
    // What was drawn under the held locks is there, beside what the call drew.
    EXPECT_EQ(Pixel(12, 12), 0xFF0000u) << c.name;
    EXPECT_EQ(Pixel(37, 17), 0xFF0000u) << c.name;
    EXPECT_EQ(Pixel(25, 40), 0x00FF00u) << c.name;
    EXPECT_EQ(Pixel(20, 20), 0u) << c.name;
    if (c.drew) {
      EXPECT_TRUE(c.drew()) << c.name;
    }
  }
  DeleteFileA(shot);
}

TEST_F(HeldLockTest, TheKeepersTurnAndTheRestoreLetTheLocksGoAndDrawingGoesOn) {
  Start(0);
  const int sprite = AlphaGraph(0, 0, 255, 1);
  ASSERT_NE(sprite, -1);
  {
    const LibraryHold hold;
    ASSERT_EQ(PutGraph(10, 10, sprite, 1), 0);
    ASSERT_EQ(HeldLockCount(), 2);
  }
  // The keeper thread runs ProcessMessage's body under the library lock every 17 ms while the
  // program does not hold it.
  const int passes = g_window.keeperPasses;
  for (int i = 0; i < 5000 && g_window.keeperPasses == passes; ++i) Sleep(1);
  ASSERT_NE(g_window.keeperPasses, passes);
  EXPECT_EQ(HeldLockCount(), 0);
  ASSERT_EQ(PutGraph(30, 10, sprite, 1), 0);
  EXPECT_EQ(Pixel(12, 12), 0x0000FFu);
  EXPECT_EQ(Pixel(32, 12), 0x0000FFu);

  // The surfaces rebuilt after a loss while their locks are held: the locks go first, and the
  // next draws lock the new surfaces. (A graph made from memory comes back empty: lines show it.)
  const LibraryHold hold;
  ASSERT_EQ(PutLine(0, 50, 20, 50, MakeColor(0, 255, 0)), 0);
  ASSERT_EQ(HeldLockCount(), 1);
  ASSERT_EQ(RestoreGraphics(), 0);
  EXPECT_EQ(HeldLockCount(), 0);
  ASSERT_EQ(ClearDrawTarget(), 0);
  ASSERT_EQ(PutLine(0, 60, 20, 60, MakeColor(0, 255, 0)), 0);
  EXPECT_EQ(HeldLockCount(), 1);
  EXPECT_EQ(Pixel(10, 60), 0x00FF00u);
}

TEST_F(HeldLockTest, TheDirect3DDeviceLetsTheLocksOfTheTwoDSideGoBeforeItDraws) {
  Start(1);
  if (!Direct3DPathOn()) GTEST_SKIP() << "no Direct3D device";
  const int surfaceGraph = AlphaGraph(255, 0, 0, 0);  // a 2D surface: drawn in software
  const int textureGraph = AlphaGraph(0, 255, 0, 1);
  ASSERT_NE(surfaceGraph, -1);
  ASSERT_NE(textureGraph, -1);
  for (int round = 0; round < 3; ++round) {
    const LibraryHold hold;
    ASSERT_EQ(PutGraph(10 + 20 * round, 10, surfaceGraph, 1), 0);
    EXPECT_EQ(HeldLockCount(), 2) << round;
    ASSERT_EQ(PutGraph(10 + 20 * round, 30, textureGraph, 1), 0);
    EXPECT_EQ(HeldLockCount(), 0) << round;
  }
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(Pixel(12 + 20 * round, 12), 0xFF0000u) << round;
    EXPECT_EQ(Pixel(12 + 20 * round, 32), 0x00FF00u) << round;
  }
}

}  // namespace
