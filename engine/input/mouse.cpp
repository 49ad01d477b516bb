// The mouse: position, buttons, their presses and the cursor's visibility.
#include <windows.h>

#include <cmath>

#include "core/screen_fit.h"
#include "core/window_state.h"
#include "input/input.h"
#include "input/input_state.h"
#include "input/key_tables.h"
#include "input/press_counts.h"

namespace {

// A desktop point worked out in floating point, floored and kept inside an int.
int ClampedPoint(double point) {
  constexpr double kReach = 1 << 30;
  const double floored = std::floor(point);
  return static_cast<int>(floored < -kReach ? -kReach : floored > kReach ? kReach : floored);
}

void HideCursorCompletely() {
  while (ShowCursor(FALSE) >= 0) {
  }
}

}  // namespace

int GetMousePosBody(int* x, int* y) {
  POINT cursor{0, 0};
  GetCursorPos(&cursor);
  int mouseX = cursor.x;
  int mouseY = cursor.y;
  if (g_window.windowMode) {
    const double scale = WindowScaleOrOne();
    // Conversion to int cuts toward zero, also above and left of the client area.
    mouseX = static_cast<int>((cursor.x - g_window.clientRect.left) / scale);
    mouseY = static_cast<int>((cursor.y - g_window.clientRect.top) / scale);
  } else if (DesktopFullScreen()) {
    // The screen pixel stretched over the cursor's; the bars lie outside the screen.
    const RECT& place = g_window.screenPlace;
    mouseX = ScreenPixelAt(cursor.x, place.left, place.right - place.left, g_window.placedWidth);
    mouseY = ScreenPixelAt(cursor.y, place.top, place.bottom - place.top, g_window.placedHeight);
  }
  if (x) *x = mouseX;
  if (y) *y = mouseY;
  return 0;
}

int SetMousePosBody(int x, int y) {
  int pointX = x;
  int pointY = y;
  if (g_window.windowMode) {
    // The middle of the pixel's span at the window's scale, so GetMousePos reads it back.
    const double scale = WindowScaleOrOne();
    pointX = ClampedPoint(g_window.clientRect.left + (x + 0.5) * scale);
    pointY = ClampedPoint(g_window.clientRect.top + (y + 0.5) * scale);
  } else if (DesktopFullScreen()) {
    const RECT& place = g_window.screenPlace;
    pointX = DesktopPointOf(x, place.left, place.right - place.left, g_window.placedWidth);
    pointY = DesktopPointOf(y, place.top, place.bottom - place.top, g_window.placedHeight);
  }
  return SetCursorPos(pointX, pointY) ? 0 : -1;
}

int GetMouseButtonsBody() {
  unsigned char keys[256] = {};
  GetKeyboardState(keys);
  return ((keys[kVkLButton] & 0x80) ? 1 : 0) | ((keys[kVkRButton] & 0x80) ? 2 : 0) |
         ((keys[kVkMButton] & 0x80) ? 4 : 0);
}

int SetMouseCursorVisibleBody(int visible) {
  g_window.cursorRequested = visible;
  const int wanted = visible == 1 ? 1 : 0;
  if (wanted == g_window.cursorApplied) return 0;
  if (wanted) {
    while (ShowCursor(TRUE) < 0) {
    }
  } else {
    HideCursorCompletely();
  }
  // The window procedure applies the cursor itself on this message.
  if (g_window.mainWindow)
    PostMessageA(g_window.mainWindow, WM_SETCURSOR,
                 reinterpret_cast<WPARAM>(g_window.mainWindow), 0);
  g_window.cursorApplied = wanted;
  return 0;
}

void AddMouseWheel(int delta) { g_input.wheelDelta += delta; }

int GetMouseWheelBody() {
  // Whole notches are handed out; the rest of a fine-grained turn waits for the next call.
  const int notches = g_input.wheelDelta / kWheelNotch;
  g_input.wheelDelta -= notches * kWheelNotch;
  return notches;
}

void KeepCursorHidden() {
  if (g_window.cursorApplied) return;
  SetCursor(nullptr);
  HideCursorCompletely();
}

void NoteMouseButtonMessage(int button, bool down) { NoteButtonEvent(g_presses, button, down); }

int GetMouseButtonPressesBody() { return ButtonsPressed(g_presses); }

int GetMouseButtonReleasesBody() { return ButtonsReleased(g_presses); }

int GetMouseButtonPressCountBody(int button) { return ButtonPressCount(g_presses, button); }

int GetMouseButtonReleaseCountBody(int button) { return ButtonReleaseCount(g_presses, button); }
