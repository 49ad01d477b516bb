// Start-up and shut-down through the public calls, more than once in one process: a start after
// a shut-down, a start that fails at the window and the one after it, and changes of mode of a
// started system with the topmost band they leave the window in. These run one at a time on the
// 24-bit test screen (tests/CMakeLists.txt): a started system takes the screen, and a start-up
// that finds another program's main window ends its process.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "clock.h"
#include "draw2d/display.h"
#include "log_fixture.h"
#include "pelto.h"
#include "window.h"
#include "window_state.h"

namespace {

// Refuses the creation of windows of the library's class on this thread while it is installed,
// the way any CBT hook of the application may.
class MainWindowRefusal {
 public:
  MainWindowRefusal() : hook_(SetWindowsHookExA(WH_CBT, Refuse, nullptr, GetCurrentThreadId())) {}
  ~MainWindowRefusal() { Remove(); }
  bool Installed() const { return hook_ != nullptr; }
  void Remove() {
    if (hook_) UnhookWindowsHookEx(hook_);
    hook_ = nullptr;
  }

 private:
  static LRESULT CALLBACK Refuse(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
      char name[64] = {};
      GetClassNameA(reinterpret_cast<HWND>(wParam), name, sizeof name);
      if (std::strcmp(name, kWindowClassName) == 0) return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  HHOOK hook_;
};

bool Topmost(HWND window) { return (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }
bool Captioned(HWND window) {
  return (GetWindowLongA(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
}

class SystemStartTest : public LogFileTest {
 protected:
  void SetUp() override {
    LogFileTest::SetUp();
    // Full screen is possible only at the desktop's own mode on the virtual display.
    g_display.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    g_display.screenHeight = GetSystemMetrics(SM_CYSCREEN);
    HDC screen = GetDC(nullptr);
    g_display.screenBitDepth = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    g_display.notUse3D = 1;
  }
  void TearDown() override {
    if (g_window.initialised) EndSystem();
    LogFileTest::TearDown();
  }
  // Whether a line of the log holds the text.
  bool LogHas(const char* text) const {
    for (const std::string& line : ReadLogLines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(SystemStartTest, StartsAgainAfterEndSystemWithTheTimerPeriodEndedBetween) {
  ChangeWindowMode(1);
  ASSERT_EQ(InitSystem(), 0);
  EXPECT_NE(g_clock.timerPeriod, 0u);
  ASSERT_EQ(EndSystem(), 0);
  EXPECT_EQ(FindWindowA(kWindowClassName, nullptr), nullptr);
  EXPECT_EQ(g_clock.timerPeriod, 0u);

  ASSERT_EQ(InitSystem(), 0);
  HWND window = FindWindowA(kWindowClassName, nullptr);
  EXPECT_NE(window, nullptr);
  EXPECT_EQ(window, g_window.mainWindow);
  EXPECT_NE(g_clock.timerPeriod, 0u);
  EXPECT_EQ(ProcessMessage(), 0);
  ASSERT_EQ(EndSystem(), 0);
  EXPECT_EQ(g_clock.timerPeriod, 0u);
}

TEST_F(SystemStartTest, AStartThatFailsAtTheWindowLeavesTheNextStartWhole) {
  ChangeWindowMode(1);
  MainWindowRefusal refusal;
  ASSERT_TRUE(refusal.Installed());
  EXPECT_EQ(InitSystem(), -1);
  EXPECT_TRUE(LogHas("ウインドウの作成に失敗しました"));
  EXPECT_EQ(FindWindowA(kWindowClassName, nullptr), nullptr);
  EXPECT_EQ(g_window.initialised, 0);
  // The class went with the failed start.
  WNDCLASSEXA registered{};
  EXPECT_FALSE(GetClassInfoExA(GetModuleHandleA(nullptr), kWindowClassName, &registered));

  refusal.Remove();
  ASSERT_EQ(InitSystem(), 0);
  EXPECT_NE(FindWindowA(kWindowClassName, nullptr), nullptr);
  EXPECT_EQ(g_window.initialised, 1);
  ASSERT_EQ(EndSystem(), 0);
}

// A start in one mode, then a change to the other and back. Full screen is topmost; a window is
// not, whichever mode the program started in.
class SystemStartModeTest : public SystemStartTest, public ::testing::WithParamInterface<int> {};

TEST_P(SystemStartModeTest, TheWindowIsTopmostExactlyWhileFullScreen) {
  const int startWindowed = GetParam();
  ChangeWindowMode(startWindowed);
  ASSERT_EQ(InitSystem(), 0);
  HWND window = g_window.mainWindow;
  ASSERT_NE(window, nullptr);
  for (const int windowed : {startWindowed, 1 - startWindowed, startWindowed}) {
    SCOPED_TRACE(windowed ? "window mode" : "full screen");
    EXPECT_EQ(ChangeWindowMode(windowed), 0);
    EXPECT_EQ(Topmost(window), windowed == 0);
    EXPECT_EQ(Captioned(window), windowed == 1);
  }
}

INSTANTIATE_TEST_SUITE_P(StartedIn, SystemStartModeTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param ? "WindowMode" : "FullScreen";
                         });

}  // namespace
