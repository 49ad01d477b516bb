// The display brought up over a window, rebuilt and taken down again.
#include <gtest/gtest.h>

#include "display_fixture.h"
#include "draw2d/blitter.h"
#include "draw2d/default_palette.h"
#include "draw2d/display.h"
#include "draw2d/display_rules.h"
#include "draw2d/draw2d.h"
#include "graphics/draw_dispatch.h"
#include "graphics/draw_target.h"
#include "graphics/flip.h"
#include "graphics/font.h"
#include "graphics/graph.h"
#include "image/color_format.h"
#include "pelto.h"
#include "surface_pixels.h"

namespace {

// Multiplies bits per pixel by planes, since a device may spread one pixel's bits over several
// planes: 8 bits on 1 plane gives 8. The depth is read live, so the tests compare the library with
// whatever desktop they run on.
int DesktopDepth() {
  HDC screen = GetDC(nullptr);
  const int depth = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
  ReleaseDC(nullptr, screen);
  return depth;
}

// The struct starts zeroed and the result of GetCaps goes unchecked, so a failed call reads as no
// caps at all and a flag expected to be set makes the test fail. The surface must not be null.
DWORD CapsOf(IDirectDrawSurface7* surface) {
  DDSCAPS2 caps{};
  surface->GetCaps(&caps);
  return caps.dwCaps;
}

void SizeOf(IDirectDrawSurface7* surface, int* width, int* height) {
  DDSURFACEDESC2 desc{};
  // DirectDraw refuses a descriptor whose dwSize is not filled in. The width and height would then
  // come back as 0.
  desc.dwSize = sizeof desc;
  surface->GetSurfaceDesc(&desc);
  *width = static_cast<int>(desc.dwWidth);
  *height = static_cast<int>(desc.dwHeight);
}

TEST_F(DisplayTest, BringsUpTheWindowModeScreen) {
  EXPECT_EQ(g_display.ready, 1);
  EXPECT_EQ(g_display.window, window_);
  EXPECT_EQ(g_display.cooperativeFlags, static_cast<DWORD>(DDSCL_NORMAL));
  EXPECT_EQ(g_display.fullScreenModeSet, 0);
  EXPECT_EQ(g_display.screenWidth, 640);
  EXPECT_EQ(g_display.screenHeight, 480);
  // In window mode the primary surface is the whole desktop, and the clipper is what holds blits
  // to the window's visible part.
  EXPECT_NE(g_display.clipper, nullptr);
  EXPECT_EQ(g_display.palette != nullptr, DesktopDepth() == 8);  // only 8-bit screens have one
  // Asserted rather than expected, because the calls below dereference both pointers.
  ASSERT_NE(g_display.primary, nullptr);
  ASSERT_NE(g_display.back, nullptr);
  EXPECT_NE(CapsOf(g_display.primary) & DDSCAPS_PRIMARYSURFACE, 0u);
  int width = 0;
  int height = 0;
  SizeOf(g_display.back, &width, &height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
  for (IDirectDrawSurface7* work : {g_display.workSurface1, g_display.workSurface2}) {
    ASSERT_NE(work, nullptr);
    SizeOf(work, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_NE(CapsOf(work) & DDSCAPS_SYSTEMMEMORY, 0u);
    // Starts at 1 so that the zeros checked below must come from the surface's own key and not
    // from this initial value.
    DDCOLORKEY key{1, 1};
    ASSERT_EQ(work->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    EXPECT_EQ(key.dwColorSpaceLowValue, 0u);
    EXPECT_EQ(key.dwColorSpaceHighValue, 0u);
  }
  // The measurements of the mode change.
  EXPECT_TRUE(g_display.useBitBltForCopy == 0 || g_display.useBitBltForCopy == 1);
  // The frame time differs between machines, so the test holds only the relation between the two
  // fields, not a fixed number.
  EXPECT_EQ(g_display.vsyncLeadTime, VSyncLeadTimeFor(g_display.frameTime));
  // This is the height of the desktop, not the 480 lines of the window's screen.
  EXPECT_EQ(g_display.scanLines, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_NE(g_display.lastModeChange, 0u);
  EXPECT_GE(g_display.overlayFormatIndex, -1);
  EXPECT_LE(g_display.overlayFormatIndex, 3);
  DDCAPS caps{};
  EXPECT_EQ(GetDriverCaps(&caps), 0);
  // The graph system came up with it, drawing to the front screen, and the product table.
  EXPECT_EQ(g_graphSystem.initialised, 1);
  EXPECT_EQ(g_drawState.drawTarget, SCREEN_FRONT);
  EXPECT_EQ(g_drawState.targetSurface, g_display.primary);
  // Both entries fit a product divided by 256 and cut down: 128 * 31 = 3968 gives 15, and 255 *
  // 255 = 65025 gives 254. Full times full therefore loses one step.
  EXPECT_EQ(g_productTable[128][31], 15u);
  EXPECT_EQ(g_productTable[255][255], 254u);

  // The mode change sits inside the set-up, and the output surfaces are made before the graph
  // system starts. The requested mode is logged as 16 bit whatever depth the desktop has.
  EXPECT_TRUE(
      LinesInOrder(ReadLogLines(), {"T:DirectDraw 関連の初期化を行います",
                                    "\tDirectDraw オブジェクトの取得を行います....  成功",
                                    "\t引き続き初期化処理... 初期化に成功しました",
                                    "\tビデオカードの情報",
                                    "\t\tビデオメモリ総量:",
                                    "\t画面モード変更処理を開始します",
                                    "\t\t画面モードの変更処理を開始します 640 x 480  16 bit",
                                    "\t\t\tウインドウモードにします",
                                    "\t\t画面モードの変更は正常に終了しました ",
                                    "\t\tカラー情報",
                                    "\t\t\tA:00000000  B:",
                                    "\t\t出力画面用の DirectDrawSurface を作成します",
                                    "\t\t\t各スクリーンメモリの配置位置",
                                    "\t\t\t\tPrimaryBuffer : ",
                                    "\t\t出力画面用の DirectDrawSurface の作成は正常に終了しました",
                                    "\t\tグラフィック管理系の初期化を行います",
                                    "\t\t\t３Ｄグラフィック描画機能は使用しません",
                                    "\t\tサーフェス間転送には ",
                                    "\t\tBitBlt:",
                                    "\t\tスキャンラインの数:",
                                    "\t\t\tTri03:",
                                    "\t画面モード変更処理は正常に終了しました",
                                    "\tオーバーレイサーフェス",
                                    "T:DirectDraw 関連の初期化は正常に終了しました"}));
}

TEST_F(DisplayTest, ScreenLayoutIsTheDesktops) {
  const int depth = DesktopDepth();
  // In window mode the screen takes the desktop's depth. The depth is held in several places, and
  // all of them have to agree or colours would be packed for the wrong layout.
  EXPECT_EQ(g_display.screenBitDepth, depth);
  EXPECT_EQ(QueryScreenBitDepth(), depth);
  EXPECT_EQ(g_screenColorFormat.ColorBitDepth, depth);
  EXPECT_EQ(g_display.blitFormat.bitDepth, depth);
  EXPECT_EQ(g_display.screenPixelFormat.dwRGBBitCount, static_cast<DWORD>(depth));
  if (depth == 32) {
    EXPECT_EQ(g_display.blitFormat.formatIndex, kScreenFormat888);
    // At 32 bits a colour carries 0xFF in the byte above its channels, so even black is not 0.
    EXPECT_EQ(MakeColorBody(255, 255, 255), 0xFFFFFFFFu);
    EXPECT_EQ(MakeColorBody(0, 0, 0), 0xFF000000u);
  } else if (depth == 16) {
    EXPECT_EQ(g_display.blitFormat.formatIndex, kScreenFormat565);
    EXPECT_EQ(MakeColorBody(255, 255, 255), 0xFFFFu);
    // The 565 layout keeps the top 5, 6 and 5 bits. The largest values that still vanish are 7, 3
    // and 7, as 7 >> 3 and 3 >> 2 are both 0.
    EXPECT_EQ(MakeColorBody(7, 3, 7), 0u);
  }
}

TEST_F(DisplayTest, AnEightBitScreenUsesTheBuiltInPalette) {
  if (DesktopDepth() != 8) GTEST_SKIP() << "for 8-bit screens";
  ASSERT_NE(g_display.palette, nullptr);
  PALETTEENTRY entries[256] = {};
  ASSERT_EQ(g_display.palette->GetEntries(0, 0, 256, entries), DD_OK);
  for (int i : {0, 1, 2, 16, 100, 255}) {
    EXPECT_EQ(entries[i].peRed, kDefaultPalette[i].red) << i;
    EXPECT_EQ(entries[i].peGreen, kDefaultPalette[i].green) << i;
    EXPECT_EQ(entries[i].peBlue, kDefaultPalette[i].blue) << i;
  }
  // GetPalette adds a reference to the palette it hands out, so the test has to release it after
  // comparing the pointers.
  IDirectDrawPalette* attached = nullptr;
  ASSERT_EQ(g_display.back->GetPalette(&attached), DD_OK);
  EXPECT_EQ(attached, g_display.palette);
  attached->Release();
  // Colours are the nearest palette entries.
  EXPECT_EQ(MakeColorBody(0, 0, 0), 0u);
  EXPECT_EQ(MakeColorBody(255, 255, 255), 255u);
  EXPECT_EQ(MakeColorBody(0, 0, 139), 16u);
  EXPECT_EQ(MakeColorBody(14, 0, 0), 1u);
  // A restore keeps the entries the palette holds.
  entries[5] = {1, 2, 3, 0};
  ASSERT_EQ(g_display.palette->SetEntries(0, 5, 1, &entries[5]), DD_OK);
  ASSERT_EQ(ResetPalette(), 0);
  // Zeroed first, so the 1 and 3 below can only have come out of the palette.
  PALETTEENTRY kept{};
  ASSERT_EQ(g_display.palette->GetEntries(0, 5, 1, &kept), DD_OK);
  EXPECT_EQ(kept.peRed, 1);
  EXPECT_EQ(kept.peBlue, 3);
}

TEST_F(DisplayTest, ASecondSetUpIsRefused) {
  // The pointer is kept to show that the refused call did not replace the running DirectDraw
  // object on its way to returning -1.
  IDirectDraw7* directDraw = g_display.directDraw;
  EXPECT_EQ(InitDisplay(), -1);
  EXPECT_EQ(g_display.directDraw, directDraw);
}

TEST_F(DisplayTest, TheBackScreenStartsBlack) {
  const SurfacePixels back = ReadSurface(g_display.back);
  ASSERT_EQ(back.width, 640);
  // Only the channel bits are compared, because the bits above them need not be 0 on a black
  // screen.
  for (std::uint32_t value : back.values) ASSERT_EQ(value & g_display.blitFormat.colorMask, 0u);
}

TEST_F(DisplayTest, AnUnchangedModeIsLeftAloneUnlessForced) {
  const int graph = CreateGraph(8, 8, 0, 0);
  ASSERT_NE(graph, -1);
  IDirectDrawSurface7* back = g_display.back;
  // The log's size serves as a witness: a mode change writes lines, so an equal size shows that
  // neither call below started one.
  const std::size_t logSize = ReadLogBytes().size();
  // Passing -1 for the size and depth counts as no change, just like naming the current values in
  // the next call. The graph and the back surface have to survive both.
  EXPECT_EQ(ApplyScreenMode(-1, -1, -1, 0, -1), 0);
  EXPECT_EQ(ApplyScreenMode(640, 480, g_display.screenBitDepth, 0, 0), 0);
  EXPECT_EQ(ReadLogBytes().size(), logSize);
  EXPECT_EQ(g_display.back, back);
  EXPECT_NE(GetGraphData(graph), nullptr);

  // Marker values for the forced change below: the transparent colour has to come through it,
  // while the present count has to drop from 5 to 0.
  g_drawState.transparentColor = 0x123456;
  g_display.presentCount = 5;
  IDirectDraw7* directDraw = g_display.directDraw;
  // The same arguments as before except for the fourth, which forces the rebuild even though the
  // mode is unchanged.
  EXPECT_EQ(ApplyScreenMode(-1, -1, -1, 1, -1), 0);
  // Everything of the old mode went: graphs, surfaces and the DirectDraw object.
  EXPECT_EQ(GetGraphData(graph), nullptr);
  EXPECT_EQ(g_graphTable.header.count, 0);
  // The one 2D surface is the work surface of the default font made for the new mode.
  ASSERT_EQ(g_surface2D.header.count, 1);
  // The owner field leads from the surface back to the font's handle, which proves that the one
  // remaining surface is not a leftover of the old mode.
  EXPECT_EQ(GetSurface2D(GetFontData(g_graphSystem.defaultFont)->workSurface)->owner,
            g_graphSystem.defaultFont);
  EXPECT_NE(g_display.directDraw, nullptr);
  EXPECT_NE(g_display.primary, nullptr);
  EXPECT_NE(g_display.clipper, nullptr);
  EXPECT_EQ(g_display.presentCount, 0u);
  EXPECT_EQ(g_drawState.transparentColor, 0x123456u);
  (void)directDraw;
  const std::vector<std::string> lines = ReadLogLines();
  EXPECT_TRUE(LinesInOrder(
      lines,
      {"T:画面モード変更処理を開始します", "\tグラフィック管理系の終了処理は正常に終了しました",
       "\tＤｉｒｅｃｔＤｒａｗオブジェクトを解放します",
       "\tＤｉｒｅｃｔＤｒａｗオブジェクトを解放しました",
       "\tDirectDraw オブジェクトの取得を行います", "\t出力画面用の DirectDrawSurface を作成します",
       "T:画面モード変更処理は正常に終了しました"}));

  // The new mode draws: a box on the back screen lands there.
  ASSERT_EQ(SetDrawTargetBody(SCREEN_BACK), 0);
  // The far edges are left out, so the box covers 1 and 2 on each axis: (2, 2) turns white and (3,
  // 3) stays black. White sets every channel bit and so equals the mask.
  ASSERT_EQ(PutBoxBody(1, 1, 3, 3, MakeColorBody(255, 255, 255), 1), 0);
  const SurfacePixels pixels = ReadSurface(g_display.back);
  EXPECT_EQ(pixels(2, 2) & g_display.blitFormat.colorMask, g_display.blitFormat.colorMask);
  EXPECT_EQ(pixels(3, 3) & g_display.blitFormat.colorMask, 0u);
}

TEST_F(DisplayTest, AScreenInSystemMemoryIsMadeThereAndTheTargetKept) {
  // Set-up leaves drawing on the front screen. Choosing the back screen first lets the test tell a
  // kept target from one that was merely reset.
  ASSERT_EQ(SetDrawTargetBody(SCREEN_BACK), 0);
  ASSERT_EQ(SetUseVideoMemoryScreenBody(0), 0);
  EXPECT_EQ(g_display.systemMemoryScreen, 1);
  EXPECT_NE(CapsOf(g_display.back) & DDSCAPS_SYSTEMMEMORY, 0u);
  EXPECT_NE(CapsOf(g_display.primary) & DDSCAPS_SYSTEMMEMORY, 0u);
  EXPECT_EQ(g_drawState.drawTarget, SCREEN_BACK);
  // The screens are made anew, so the draw state has to take up the new back surface; a pointer
  // from before the change would lead to a released one.
  EXPECT_EQ(g_drawState.targetSurface, g_display.back);
  EXPECT_EQ(g_drawState.targetInVideoMemory, 0);

  ASSERT_EQ(SetUseVideoMemoryScreenBody(1), 0);
  EXPECT_EQ(g_display.systemMemoryScreen, 0);
  // Back in video memory the screen carries the 3D device cap, although the fixture runs with
  // Direct3D drawing switched off.
  EXPECT_NE(CapsOf(g_display.back) & DDSCAPS_3DDEVICE, 0u);
  EXPECT_EQ(g_drawState.targetSurface, g_display.back);
}

TEST_F(DisplayTest, ThreeDCanOnlyBeSwitchedOffBeforeTheDisplayIsUp) {
  // The fixture brings the display up with Direct3D switched off; while it is up the setting
  // stays as it is.
  ASSERT_EQ(g_display.notUse3D, 1);
  EXPECT_EQ(SetUse3DDrawingBody(1), -1);
  EXPECT_EQ(g_display.notUse3D, 1);
  EndDisplay();
  // The argument and the field run in opposite senses: asking for 3D with 1 stores 0 in notUse3D,
  // and 0 stores 1.
  EXPECT_EQ(SetUse3DDrawingBody(1), 0);
  EXPECT_EQ(g_display.notUse3D, 0);
  EXPECT_EQ(SetUse3DDrawingBody(0), 0);
  EXPECT_EQ(g_display.notUse3D, 1);
}

TEST_F(DisplayTest, EndDisplayTakesEverythingDown) {
  // A live graph gives the teardown something to release, so the zero surface counts below also
  // cover surfaces the caller never removed.
  const int graph = CreateGraph(4, 4, 0, 0);
  ASSERT_NE(graph, -1);
  // Marks where the teardown's own lines begin, so that the earlier lines of the set-up cannot
  // satisfy the order check.
  const std::size_t before = ReadLogLines().size();
  EXPECT_EQ(EndDisplay(), 0);
  EXPECT_EQ(g_display.directDraw, nullptr);
  EXPECT_EQ(g_display.primary, nullptr);
  EXPECT_EQ(g_display.back, nullptr);
  EXPECT_EQ(g_display.workSurface1, nullptr);
  EXPECT_EQ(g_display.clipper, nullptr);
  EXPECT_EQ(g_display.ready, 0);
  EXPECT_EQ(g_graphSystem.initialised, 0);
  EXPECT_EQ(g_surface2D.header.count, 0);
  EXPECT_EQ(g_surfaceData.header.count, 0);
  const std::vector<std::string> lines = ReadLogLines();
  const std::vector<std::string> end(lines.begin() + static_cast<std::ptrdiff_t>(before),
                                     lines.end());
  EXPECT_TRUE(LinesInOrder(end, {"T:DirectDraw 関連の終了処理をおこないます",
                                 "\tグラフィック管理系の終了処理は正常に終了しました",
                                 "\tメインサーフェスを破棄をします... 完了しました",
                                 "\tＤｉｒｅｃｔＤｒａｗオブジェクトを解放します",
                                 "\tＤｉｒｅｃｔＤｒａｗオブジェクトを解放しました",
                                 "T:DirectDraw 関連の終了処理は正常に終了しました"}));
  // Once down, the display's operations refuse and a second end does nothing.
  EXPECT_EQ(EndDisplay(), 0);
  // An equal line count shows that the second call returned early without logging another
  // teardown.
  EXPECT_EQ(ReadLogLines().size(), lines.size());
  EXPECT_EQ(FlipScreenBody(), -1);
  EXPECT_EQ(PresentScreen(), -1);
  EXPECT_EQ(WaitVerticalBlankBody(1), -1);
  EXPECT_EQ(ClearTarget(), -1);
}

// Full-screen at the desktop's own mode, the one mode the virtual display can be set to.
class FullScreenTest : public DisplayTest {
 protected:
  // The set-up works from these fields, so they have to be in place before the display comes up. A
  // window mode of 0 asks for full-screen.
  void BeforeInitDisplay() override {
    g_display.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    g_display.screenHeight = GetSystemMetrics(SM_CYSCREEN);
    g_display.screenBitDepth = DesktopDepth();
    g_window.windowMode = 0;
  }
};

TEST_F(FullScreenTest, MakesAFlippingChainAtTheMode) {
  EXPECT_EQ(g_display.fullScreenModeSet, 1);
  // DirectDraw allows a flipping primary surface only at the exclusive full-screen level, so these
  // flags have to be in force before the chain is made.
  EXPECT_EQ(g_display.cooperativeFlags, static_cast<DWORD>(DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN));
  ASSERT_NE(g_display.back, nullptr);
  EXPECT_NE(CapsOf(g_display.primary) & DDSCAPS_FLIP, 0u);
  EXPECT_NE(CapsOf(g_display.back) & DDSCAPS_BACKBUFFER, 0u);
  EXPECT_TRUE(LinesInOrder(ReadLogLines(), {"\t\t\t画面解像度を変更します... 成功しました"}));
}

TEST_F(FullScreenTest, FlipShowsTheBackScreenAndCounts) {
  ASSERT_EQ(SetDrawTargetBody(SCREEN_BACK), 0);
  const std::uint32_t white = MakeColorBody(255, 255, 255);
  // Written straight to the surface and not through a draw call, so the check depends on the flip
  // alone.
  ASSERT_TRUE(WriteSurfacePixel(g_display.back, 5, 6, white));
  const std::uint64_t count = GetPresentCountBody();
  ASSERT_EQ(FlipScreenBody(), 0);
  // Compared with the count read just before the flip, so presents made during set-up do not
  // matter.
  EXPECT_EQ(GetPresentCountBody(), count + 1);
  const SurfacePixels front = ReadSurface(g_display.primary);
  ASSERT_GT(front.width, 6);
  EXPECT_EQ(front(5, 6) & g_display.blitFormat.colorMask, white & g_display.blitFormat.colorMask);
}

TEST_F(FullScreenTest, ARefusedModeFallsBackToThePreviousOne) {
  const int width = g_display.screenWidth;
  // The call reports -1 for the refused size, yet the display must stay usable: the old width is
  // back, full-screen is still set and a primary surface exists.
  EXPECT_EQ(ApplyScreenMode(1234, 567, -1, 0, -1), -1);
  EXPECT_EQ(g_display.screenWidth, width);
  EXPECT_EQ(g_display.fullScreenModeSet, 1);
  EXPECT_NE(g_display.primary, nullptr);
}

}  // namespace
