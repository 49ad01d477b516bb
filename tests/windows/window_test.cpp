// The main window of the library's own class: its styles and size, the mode and title settings,
// the procedure's own answers, and the pump rules of ProcessMessage.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <new>
#include <string>

#include "log_fixture.h"
#include "message_pump.h"
#include "text_encoding.h"
#include "window.h"
#include "window_state.h"

namespace {

// A message of the test's own that the window procedure hands to DefWindowProcA.
constexpr UINT kProbeMessage = WM_APP + 7;

int QueuedProbes(HWND window) {
  int count = 0;
  MSG message;
  while (PeekMessageA(&message, window, kProbeMessage, kProbeMessage, PM_REMOVE)) ++count;
  return count;
}

class MainWindowTest : public LogFileTest {
 protected:
  void SetUp() override {
    LogFileTest::SetUp();
    ResetState();
    g_window.module = GetModuleHandleA(nullptr);
    g_window.mainThreadId = GetCurrentThreadId();
    g_window.desktopWidth = GetSystemMetrics(SM_CXSCREEN);
    g_window.desktopHeight = GetSystemMetrics(SM_CYSCREEN);
    g_window.windowMode = 1;
    g_window.visibleStyle = 1;
    lstrcpyW(g_window.title, L"Pelto window test");
  }
  void TearDown() override {
    SetTextEncodingBody(kTextShiftJis);
    if (g_window.mainWindow && IsWindow(g_window.mainWindow)) DestroyWindow(g_window.mainWindow);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    UnregisterClassA(kWindowClassName, g_window.module);
    ResetState();
    LogFileTest::TearDown();
  }
  static void ResetState() {
    g_window.~WindowState();
    new (&g_window) WindowState{};
  }
  HWND MakeWindow() {
    EXPECT_EQ(RegisterMainWindowClass(), 0);
    EXPECT_EQ(CreateMainWindow(), 0);
    g_window.active = 1;
    return g_window.mainWindow;
  }
  // The style bits the library sets; the system adds WS_CLIPSIBLINGS to every top-level window.
  static DWORD Style(HWND window) {
    return static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & 0xFFFF0000u & ~WS_CLIPSIBLINGS;
  }
  static SIZE ClientSize(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return SIZE{client.right, client.bottom};
  }
};

TEST_F(MainWindowTest, BeforeAWindowExistsProcessMessageAndTheSettingsOnlyNoteThings) {
  ResetState();
  EXPECT_EQ(ProcessMessageBody(), 0);
  EXPECT_EQ(ChangeWindowModeBody(1), 0);
  EXPECT_EQ(g_window.windowMode, 1);
  EXPECT_EQ(g_window.visibleStyle, 1);
  g_window.visibleStyle = 0;
  EXPECT_EQ(ChangeWindowModeBody(1), 0);  // the mode it has: nothing changes
  EXPECT_EQ(g_window.visibleStyle, 0);

  const std::string title(255, 'T');
  EXPECT_EQ(SetWindowTitleTextBody(title.c_str()), 0);
  EXPECT_EQ(std::wstring(g_window.title), std::wstring(255, L'T'));
  EXPECT_EQ(g_window.mainWindow, nullptr);
}

TEST_F(MainWindowTest, WindowModeWindowHasTheClassAndStylesAndAClientOfTheScreenSize) {
  HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(FindWindowA(kWindowClassName, nullptr), window);
  EXPECT_EQ(Style(window), 0x80CA0000u | WS_VISIBLE);
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)) & 0x300u, 0x300u);
  char caption[64] = {};
  GetWindowTextA(window, caption, sizeof caption);
  EXPECT_STREQ(caption, "Pelto window test");

  // The frame is sized with room for a menu; fitting brings the client to the screen size.
  ASSERT_EQ(FitWindow(), 0);
  EXPECT_EQ(ClientSize(window).cx, 640);
  EXPECT_EQ(ClientSize(window).cy, 480);
  g_window.windowScale = 1.5;
  ASSERT_EQ(FitWindow(), 0);
  EXPECT_EQ(ClientSize(window).cx, 960);
  EXPECT_EQ(ClientSize(window).cy, 720);
}

TEST_F(MainWindowTest, FullScreenStyleIsATopmostPopupOverTheScreen) {
  g_window.windowMode = 0;
  HWND window = MakeWindow();
  ASSERT_EQ(ApplyWindowStyle(), 0);
  // A shown window stays shown through the change of style.
  EXPECT_EQ(Style(window), static_cast<DWORD>(WS_POPUP | WS_VISIBLE));
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_NE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  RECT rect{};
  GetWindowRect(window, &rect);
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, 640);
  EXPECT_EQ(rect.bottom, 480);
  EXPECT_EQ(g_window.clientRect.right, 640);
}

TEST_F(MainWindowTest, ANullTitleIsAnEmptyOneBeforeAndAfterTheWindowExists) {
  ASSERT_EQ(SetWindowTitleTextBody(nullptr), 0);
  EXPECT_EQ(std::wstring(g_window.title), L"");

  lstrcpyW(g_window.title, L"Pelto window test");
  HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(SetWindowTitleTextBody(nullptr), 0);
  EXPECT_EQ(std::wstring(g_window.title), L"");
  char caption[64] = "unchanged";
  GetWindowTextA(window, caption, sizeof caption);
  EXPECT_STREQ(caption, "");
}

// The window is a Unicode one: a title in any language reads back as written, from Shift-JIS
// bytes and from UTF-8 alike, before and after the window exists; one too long for the record
// keeps its whole characters.
TEST_F(MainWindowTest, TitlesReadBackAsWrittenInEitherEncoding) {
  const auto caption = [](HWND window) {
    wchar_t text[300] = {};
    GetWindowTextW(window, text, 300);
    return std::wstring(text);
  };
  ASSERT_EQ(SetWindowTitleTextBody("\x93\xFA\x96\x7B\x8C\xEA"), 0);  // 日本語 in Shift-JIS
  HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(caption(window), L"\u65E5\u672C\u8A9E");
  ASSERT_EQ(SetTextEncodingBody(kTextUtf8), 0);
  struct Case {
    const char8_t* text;
    const wchar_t* shown;
  } const cases[] = {
      {u8"Star Café", L"Star Caf\u00E9"},
      {u8"日本語", L"\u65E5\u672C\u8A9E"},
      {u8"Ελλάδα 한국어 😀", L"\u0395\u03BB\u03BB\u03AC\u03B4\u03B1 \uD55C\uAD6D\uC5B4 \U0001F600"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(SetWindowTitleTextBody(reinterpret_cast<const char*>(c.text)), 0);
    EXPECT_EQ(caption(window), c.shown);
  }
  std::u8string longTitle;
  for (int i = 0; i < 300; ++i) longTitle += u8"é";
  ASSERT_EQ(SetWindowTitleTextBody(reinterpret_cast<const char*>(longTitle.c_str())), 0);
  EXPECT_EQ(caption(window), std::wstring(255, L'\u00E9'));
}

// The change of style moves the window between the bands: topmost in full screen, among the
// other windows in window mode, whichever mode it was made in.
TEST_F(MainWindowTest, ChangesOfStyleMoveTheWindowInAndOutOfTheTopmostBand) {
  for (const int madeWindowed : {0, 1}) {
    SCOPED_TRACE(madeWindowed ? "made in window mode" : "made in full screen");
    g_window.windowMode = madeWindowed;
    HWND window = MakeWindow();
    ASSERT_NE(window, nullptr);
    for (const int windowed : {1 - madeWindowed, madeWindowed}) {
      g_window.windowMode = windowed;
      ASSERT_EQ(ApplyWindowStyle(), 0);
      EXPECT_EQ((GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, windowed == 0)
          << (windowed ? "in window mode" : "in full screen");
    }
    DestroyWindow(window);
    UnregisterClassA(kWindowClassName, g_window.module);
    g_window.mainWindow = nullptr;
  }
}

TEST_F(MainWindowTest, ProcedureRefusesTheScreenSaverAndClosingSetsTheQuitFlag) {
  HWND window = MakeWindow();
  EXPECT_EQ(SendMessageA(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 1);
  EXPECT_EQ(g_window.quit.load(), 0);

  g_window.closeRequested = 1;
  PostMessageA(window, WM_CLOSE, 0, 0);
  // The pump goes on until the window is gone, then answers -1 on every call.
  while (ProcessMessageBody() == 0) {
  }
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(g_window.destroyed, 1);
  EXPECT_EQ(ProcessMessageBody(), -1);
  EXPECT_EQ(ProcessMessageBody(), -1);
}

TEST_F(MainWindowTest, ActivePumpReturnsAfterAQuietPassWithAtMostSixMessagesDispatched) {
  HWND window = MakeWindow();
  while (ProcessMessageBody() == 0 && g_window.messageCount > 0) {
  }
  for (int i = 0; i < 12; ++i) PostMessageA(window, kProbeMessage, 0, 0);
  EXPECT_EQ(ProcessMessageBody(), 0);
  // Four messages mark the first pass busy, the fifth ends it; the sixth ends the next, which
  // counts as quiet.
  EXPECT_EQ(g_window.messageCount, 6);
  EXPECT_EQ(QueuedProbes(window), 6);
}

TEST_F(MainWindowTest, InactivePumpWaitsUntilTheApplicationIsActiveAgain) {
  HWND window = MakeWindow();
  g_window.active = 0;
  for (int i = 0; i < 3; ++i) PostMessageA(window, kProbeMessage, 0, 0);
  PostThreadMessageA(GetCurrentThreadId(), WM_ACTIVATEAPP, TRUE, 0);
  EXPECT_EQ(ProcessMessageBody(), 0);
  EXPECT_EQ(g_window.active, 1);
  EXPECT_EQ(QueuedProbes(window), 0);
}

TEST_F(MainWindowTest, InactiveWaitIsAtOnceWhenActiveOrWithoutAWindow) {
  g_window.active = 0;
  WaitWhileInactive();  // no window: nothing to wait for
  HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  g_window.active = 0;
  PostThreadMessageA(GetCurrentThreadId(), WM_ACTIVATEAPP, TRUE, 0);
  WaitWhileInactive();
  EXPECT_EQ(g_window.active, 1);
}

}  // namespace
