/*
 * Loads an XInput library at run time and fills the operations table through which the slot code
 * reaches XInput, the clock and the DirectInput pads. InitPads binds the two XInput entries or
 * leaves them null, then starts the pads on the table. g_xinput holds the module and its entry
 * points until EndPads, and the two wrappers call through it unchecked, so they may be bound only
 * while it is loaded.
 */
#include "input/pad_platform.h"

#include <windows.h>
#include <xinput.h>

#include "core/clock.h"
#include "core/log.h"
#include "input/pad_directinput.h"
#include "input/pad_slots.h"

namespace {

using GetStateCall = DWORD(WINAPI*)(DWORD, XINPUT_STATE*);
using SetStateCall = DWORD(WINAPI*)(DWORD, XINPUT_VIBRATION*);

// Newest first.
const wchar_t* const kXInputLibraries[] = {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll"};

struct XInputLibrary {
  HMODULE module;
  const wchar_t* name;
  GetStateCall getState;
  SetStateCall setState;
};

XInputLibrary g_xinput;

template <typename Call>
Call Find(HMODULE module, const char* name) {
  return reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

bool LoadXInput() {
  for (const wchar_t* name : kXInputLibraries) {
    HMODULE module = LoadLibraryW(name);
    if (!module) continue;
    const auto getState = Find<GetStateCall>(module, "XInputGetState");
    const auto setState = Find<SetStateCall>(module, "XInputSetState");
    // A library lacking either function is freed and the next, older one tried.
    if (getState && setState) {
      g_xinput = XInputLibrary{module, name, getState, setState};
      return true;
    }
    FreeLibrary(module);
  }
  return false;
}

int GetXInputState(int user, XInputGamepad* gamepad) {
  XINPUT_STATE state{};
  if (g_xinput.getState(static_cast<DWORD>(user), &state) != ERROR_SUCCESS) return -1;
  gamepad->buttons = state.Gamepad.wButtons;
  gamepad->leftTrigger = state.Gamepad.bLeftTrigger;
  gamepad->rightTrigger = state.Gamepad.bRightTrigger;
  gamepad->thumbLX = state.Gamepad.sThumbLX;
  gamepad->thumbLY = state.Gamepad.sThumbLY;
  gamepad->thumbRX = state.Gamepad.sThumbRX;
  gamepad->thumbRY = state.Gamepad.sThumbRY;
  return 0;
}

int SetXInputVibration(int user, std::uint16_t left, std::uint16_t right) {
  XINPUT_VIBRATION vibration{left, right};
  return g_xinput.setState(static_cast<DWORD>(user), &vibration) == ERROR_SUCCESS ? 0 : -1;
}

std::uint32_t ClockMs() { return GetTimeMs(); }

// The XInput operations are filled in once the library is found.
PadOps g_padOps = {
    nullptr, nullptr, ClockMs, ReadDirectInputPad, SetDirectInputDeadZone, EnumeratePads,
};

}  // namespace

void InitPads() {
  // A library still held is used again, not loaded twice, so the one FreeLibrary in EndPads
  // matches.
  const bool loaded = g_xinput.module || LoadXInput();
  if (!loaded) WriteLog("XInput のライブラリが見つからないため XInput のパッドは使えません\n");
  // Set before StartPads, which polls the XInput users at once.
  g_padOps.getXInputState = loaded ? GetXInputState : nullptr;
  g_padOps.setXInputVibration = loaded ? SetXInputVibration : nullptr;
  StartPads(&g_padOps);
}

void EndPads() {
  // The motors are stopped through the library, so this comes before it is freed.
  StopPads();
  ReleaseDirectInputPads();
  if (g_xinput.module) FreeLibrary(g_xinput.module);
  g_xinput = XInputLibrary{};
}

// Points to a name in kXInputLibraries; null again after EndPads.
const wchar_t* XInputLibraryName() { return g_xinput.name; }
