// Changes of the display of a started system through the public calls: a full screen that the
// display cannot serve is refused and the program draws on. These run one at a time on the
// 24-bit test screen (tests/CMakeLists.txt), a 1024 x 768 virtual display that serves no display
// mode but its own.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>

#include "draw2d/display.h"
#include "image/color_format.h"
#include "log_fixture.h"
#include "pelto.h"
#include "surface_pixels.h"
#include "window_state.h"

namespace {

bool Topmost(HWND window) { return (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }
bool Captioned(HWND window) {
  return (GetWindowLongA(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
}

std::uint32_t ColorBits() {
  return g_screenColorFormat.RedBitMask | g_screenColorFormat.GreenBitMask |
         g_screenColorFormat.BlueBitMask;
}

std::uint32_t PixelOf(IDirectDrawSurface7* surface, int x, int y) {
  std::uint32_t value = 0;
  EXPECT_TRUE(ReadSurfacePixel(surface, x, y, &value));
  return value & ColorBits();
}

class ScreenChangeTest : public LogFileTest {
 protected:
  void SetUp() override {
    LogFileTest::SetUp();
    g_display.notUse3D = 1;
  }
  void TearDown() override {
    if (g_window.initialised) EndSystem();
    ChangeWindowMode(1);
    SetFullScreenKind(FULL_SCREEN_EXCLUSIVE);
    SetUse3DDrawing(1);
    LogFileTest::TearDown();
  }
  bool LogHas(const char* text) const {
    for (const std::string& line : ReadLogLines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  // A graph of one colour, made through its own draw target.
  static int SolidGraph(unsigned int color) {
    const int graph = CreateBlankGraph(32, 32, 0);
    EXPECT_NE(graph, -1);
    EXPECT_EQ(SetDrawTarget(graph), 0);
    EXPECT_EQ(PutBox(0, 0, 32, 32, color, 1), 0);
    EXPECT_EQ(SetDrawTarget(SCREEN_BACK), 0);
    return graph;
  }
  // A frame with the graph at (100, 60), presented.
  static void DrawFrame(int graph) {
    ASSERT_EQ(SetDrawTarget(SCREEN_BACK), 0);
    ASSERT_EQ(ClearDrawTarget(), 0);
    ASSERT_EQ(PutGraph(100, 60, graph, 0), 0);
    ASSERT_EQ(FlipScreen(), 0);
  }
};

// The program asks for exclusive full screen at 640 x 480, which this display cannot set: the
// call gives -1 with the log line, the window stays a captioned window in the normal band at
// its place, the graph made before still draws, and the frame reaches the window.
TEST_F(ScreenChangeTest, AFullScreenTheDisplayCannotServeIsRefusedAndTheProgramDrawsOn) {
  RecordScreenMode({640, 480, 0, 0});
  ChangeWindowMode(1);
  ASSERT_EQ(InitSystem(), 0);
  HWND window = g_window.mainWindow;
  const unsigned int color = MakeColor(40, 200, 90);
  const int graph = SolidGraph(color);
  RECT before{};
  GetWindowRect(window, &before);

  EXPECT_EQ(ChangeWindowMode(0), -1);
  EXPECT_TRUE(LogHas("画面モードの変更に失敗しました"));
  EXPECT_EQ(g_window.windowMode, 1);
  EXPECT_TRUE(Captioned(window));
  EXPECT_FALSE(Topmost(window));
  RECT after{};
  GetWindowRect(window, &after);
  EXPECT_TRUE(EqualRect(&before, &after));
  EXPECT_EQ(IsGraphHandle(graph), 1);

  DrawFrame(graph);
  EXPECT_EQ(PixelOf(g_display.back, 110, 70), color & ColorBits());
  const RECT client = MainWindowClientRect();
  EXPECT_EQ(PixelOf(g_display.primary, client.left + 110, client.top + 70), color & ColorBits());
}

// In exclusive full screen at the desktop's mode, a screen mode the display lacks falls back to
// the mode it had, and the program draws on at that mode.
TEST_F(ScreenChangeTest, AScreenModeTheDisplayLacksKeepsTheOldModeAndTheProgramDrawsOn) {
  HDC screen = GetDC(nullptr);
  const int depth = GetDeviceCaps(screen, BITSPIXEL);
  ReleaseDC(nullptr, screen);
  const int desktopWidth = GetSystemMetrics(SM_CXSCREEN);
  const int desktopHeight = GetSystemMetrics(SM_CYSCREEN);
  RecordScreenMode({desktopWidth, desktopHeight, depth, 0});
  ChangeWindowMode(0);
  ASSERT_EQ(InitSystem(), 0);

  EXPECT_EQ(SetScreenMode(800, 600, depth), -1);
  int width = 0;
  int height = 0;
  QueryGraphSize(SCREEN_BACK, &width, &height);
  EXPECT_EQ(width, desktopWidth);
  EXPECT_EQ(height, desktopHeight);
  const unsigned int color = MakeColor(200, 60, 30);
  DrawFrame(SolidGraph(color));
  // The flip has made the frame the front buffer.
  EXPECT_EQ(PixelOf(g_display.primary, 110, 70), color & ColorBits());
}

// Full screen of the desktop kind, entered and left five times in a row from window mode with a
// 640 x 480 screen on the 1024 x 768 desktop: each change is quick and keeps the graphs; in full
// screen the window covers the desktop, the screen is stretched 1.6 times into it, and the mouse
// reads back in screen pixels; in window mode the window is the one it was.
TEST_F(ScreenChangeTest, DesktopFullScreenComesAndGoesQuicklyKeepingEveryGraph) {
  RecordScreenMode({640, 480, 0, 0});
  ChangeWindowMode(1);
  ASSERT_EQ(SetFullScreenKind(FULL_SCREEN_DESKTOP), 0);
  ASSERT_EQ(InitSystem(), 0);
  HWND window = g_window.mainWindow;
  const unsigned int color = MakeColor(40, 90, 220);
  const int graph = SolidGraph(color);
  RECT windowed{};
  GetWindowRect(window, &windowed);

  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    const DWORD start = GetTickCount();
    ASSERT_EQ(ChangeWindowMode(0), 0);
    EXPECT_LT(GetTickCount() - start, 100u);
    EXPECT_TRUE(Topmost(window));
    EXPECT_FALSE(Captioned(window));
    RECT covered{};
    GetWindowRect(window, &covered);
    const RECT desktop{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    EXPECT_TRUE(EqualRect(&covered, &desktop));
    EXPECT_EQ(IsGraphHandle(graph), 1);
    DrawFrame(graph);
    // The graph's 32 x 32 pixels at (100, 60) cover (160, 96) to (211, 147) of the desktop.
    EXPECT_EQ(PixelOf(g_display.primary, 162, 98), color & ColorBits());
    EXPECT_EQ(PixelOf(g_display.primary, 209, 145), color & ColorBits());
    EXPECT_EQ(PixelOf(g_display.primary, 157, 98), 0u);
    EXPECT_EQ(PixelOf(g_display.primary, 214, 98), 0u);
    int x = 0;
    int y = 0;
    SetCursorPos(512, 384);
    GetMousePos(&x, &y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 240);
    SetCursorPos(1023, 0);
    GetMousePos(&x, &y);
    EXPECT_EQ(x, 639);
    EXPECT_EQ(y, 0);

    const DWORD back = GetTickCount();
    ASSERT_EQ(ChangeWindowMode(1), 0);
    EXPECT_LT(GetTickCount() - back, 100u);
    EXPECT_FALSE(Topmost(window));
    EXPECT_TRUE(Captioned(window));
    RECT again{};
    GetWindowRect(window, &again);
    EXPECT_TRUE(EqualRect(&again, &windowed));
    DrawFrame(graph);
    const RECT client = MainWindowClientRect();
    EXPECT_EQ(PixelOf(g_display.primary, client.left + 110, client.top + 70), color & ColorBits());
  }
}

// A screen of another aspect than the desktop's is centred with black bars on its short sides,
// and the mouse over a bar reads outside the screen.
TEST_F(ScreenChangeTest, DesktopFullScreenCentresAScreenOfAnotherAspectBetweenBlackBars) {
  RecordScreenMode({480, 480, 0, 0});
  ChangeWindowMode(0);
  ASSERT_EQ(SetFullScreenKind(FULL_SCREEN_DESKTOP), 0);
  ASSERT_EQ(InitSystem(), 0);
  const unsigned int color = MakeColor(250, 250, 250);
  ASSERT_EQ(SetDrawTarget(SCREEN_BACK), 0);
  ASSERT_EQ(PutBox(0, 0, 480, 480, color, 1), 0);
  ASSERT_EQ(FlipScreen(), 0);
  // 480 x 480 stretched 1.6 times is 768 x 768, from x = 128 to 896.
  for (const int x : {0, 127, 896, 1023}) EXPECT_EQ(PixelOf(g_display.primary, x, 300), 0u) << x;
  for (const int x : {128, 512, 895})
    EXPECT_EQ(PixelOf(g_display.primary, x, 300), color & ColorBits()) << x;
  int mouseX = 0;
  SetCursorPos(10, 300);
  GetMousePos(&mouseX, nullptr);
  EXPECT_LT(mouseX, 0);
  SetCursorPos(128, 300);
  GetMousePos(&mouseX, nullptr);
  EXPECT_EQ(mouseX, 0);
}

// From full screen of the desktop kind, exclusive full screen at a mode the display lacks is
// refused: the window stays over the desktop.
TEST_F(ScreenChangeTest, ExclusiveFullScreenTheDisplayLacksLeavesDesktopFullScreenAsItWas) {
  RecordScreenMode({640, 480, 0, 0});
  ChangeWindowMode(0);
  ASSERT_EQ(SetFullScreenKind(FULL_SCREEN_DESKTOP), 0);
  ASSERT_EQ(InitSystem(), 0);
  const int graph = SolidGraph(MakeColor(10, 200, 10));
  EXPECT_EQ(SetFullScreenKind(FULL_SCREEN_EXCLUSIVE), -1);
  EXPECT_EQ(g_window.fullScreenKind, FULL_SCREEN_DESKTOP);
  EXPECT_TRUE(DesktopFullScreen());
  EXPECT_EQ(IsGraphHandle(graph), 1);
  DrawFrame(graph);
  EXPECT_EQ(PixelOf(g_display.primary, 170, 110), MakeColor(10, 200, 10) & ColorBits());
  EXPECT_EQ(SetFullScreenKind(2), -1);
  EXPECT_EQ(SetFullScreenKind(-1), -1);
}

}  // namespace
