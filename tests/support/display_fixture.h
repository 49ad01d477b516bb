// The display brought up by the library in window mode over a plain test window, with a fresh
// log in a temporary folder. Windows builds only.
#pragma once
#include <gtest/gtest.h>
#include <objbase.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/window_state.h"
#include "draw2d/display.h"
#include "draw2d/draw_state.h"
#include "draw2d/surface2d.h"
#include "draw2d/surface_data.h"
#include "graphics/graph.h"
#include "log_fixture.h"
#include "main_window.h"
#include "system/screen_mode.h"
#include "test_window.h"

class DisplayTest : public LogFileTest {
 protected:
  void SetUp() override {
    LogFileTest::SetUp();
    CoInitialize(nullptr);
    // The microsecond clock as start-up would choose it on these machines.
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    g_clock.performanceFrequency = frequency.QuadPart;
    g_clock.usePerformanceCounter = frequency.QuadPart != 0;
    std::memset(&g_display, 0, sizeof g_display);
    window_ = CreateTestWindow(640, 480);
    ASSERT_NE(window_, nullptr);
    PumpTestMessages();
    UseAsMainWindow(window_);
    g_display.notUse3D = Use3D() ? 0 : 1;
    BeforeInitDisplay();
    ASSERT_EQ(InitDisplay(), 0);
    PumpTestMessages();
  }
  void TearDown() override {
    EndDisplay();
    g_window.mainWindow = nullptr;
    g_window.windowMode = 0;
    if (window_) DestroyWindow(window_);
    PumpTestMessages();
    CoUninitialize();
    LogFileTest::TearDown();
  }
  // Settings made before the display comes up.
  virtual void BeforeInitDisplay() {}
  // Whether the display brings Direct3D up; the 2D tests keep to the software side.
  virtual bool Use3D() const { return false; }
  HWND window_ = nullptr;
};

// The client area's top-left on the desktop.
inline POINT ClientOrigin(HWND window) {
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  return origin;
}

// True when each needle appears in the lines, in this order (each in a later line than the
// one before).
inline bool LinesInOrder(const std::vector<std::string>& lines,
                         std::initializer_list<const char*> needles) {
  auto line = lines.begin();
  for (const char* needle : needles) {
    line = std::find_if(line, lines.end(),
                        [&](const std::string& l) { return l.find(needle) != std::string::npos; });
    if (line == lines.end()) return false;
    ++line;
  }
  return true;
}
