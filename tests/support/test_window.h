// A plain window for programs and tests that bring the display up themselves. Windows only.
#pragma once
#include <windows.h>

// A captioned window whose client area is width x height, shown.
inline HWND CreateTestWindow(int width, int height) {
  static ATOM windowClass = [] {
    WNDCLASSEXA c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = DefWindowProcA;
    c.hInstance = GetModuleHandleA(nullptr);
    c.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    c.lpszClassName = "PeltoTestWindow";
    return RegisterClassExA(&c);
  }();
  if (!windowClass) return nullptr;
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  RECT rect{0, 0, width, height};
  AdjustWindowRect(&rect, style, FALSE);
  return CreateWindowExA(0, "PeltoTestWindow", "Pelto test", style, 40, 30, rect.right - rect.left,
                         rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleA(nullptr),
                         nullptr);
}

inline void PumpTestMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}
