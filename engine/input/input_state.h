// The input module's state record and the procedures behind its public bodies. Windows only.
#pragma once
#ifndef DIRECTINPUT_VERSION
#define DIRECTINPUT_VERSION 0x0700
#endif
#include <windows.h>
#include <mmsystem.h>
#include <objbase.h>
#include <dinput.h>

constexpr int kWheelNotch = 120;  // the system's wheel units per notch

struct InputState {
  IDirectInput7A* directInput;    // null while input is not set up
  IDirectInputDevice7A* keyboard;  // the system keyboard, or null
  HANDLE keyboardEvent;            // manual reset, signalled by DirectInput on a change
  int keyboardBuffered;            // 1 once the keyboard keeps its events for the presses
  DWORD lastPollTime;              // timeGetTime() of the last successful state read
  unsigned char keyState[256];     // c_dfDIKeyboard layout: bit 7 of byte k while key k is down
  int wheelDelta;                  // the wheel's turn in the system's units, not yet handed out
};

extern InputState g_input;

// Brings the key state up to date: from the keyboard device at most once per millisecond unless
// it signalled a change, or from the system key state without a device. 1 when it was read, 0
// when the old state was kept.
int RefreshKeyState();
