// DirectInput: the object and the system keyboard, with the pads started and ended beside them
// (pad_platform.h); CheckKeyDown and the keys' presses.
#include <cstring>

#include "core/fatal.h"
#include "core/log.h"
#include "core/system_hooks.h"
#include "core/window_state.h"
#include "input/input.h"
#include "input/input_state.h"
#include "input/key_tables.h"
#include "input/pad_platform.h"
#include "input/press_counts.h"

// Starts all zero. A null directInput makes the key checks bring input up, and a null keyboard
// makes RefreshKeyState use the system key state.
InputState g_input;

namespace {

constexpr const char* kKeyboardDeviceFailed = "キーボードデバイスの取得に失敗しました";

// The device buffer holds this many keyboard events between two drains.
constexpr DWORD kKeyboardBufferEvents = 100;
// Events taken per GetDeviceData call while draining.
constexpr DWORD kDrainBatch = 5;

// DrainKeyboardEvents passes this size as the record stride. DirectInput 8's record has a further
// field, which the version 7 interface does not expect.
static_assert(sizeof(DIDEVICEOBJECTDATA_DX3) == 16, "DirectInput 7 object data is 16 bytes");

// Takes the pointer by reference, so the owner's copy becomes null and a second call does nothing.
template <typename Interface>
void ReleaseAndClear(Interface*& object) {
  if (object) object->Release();
  object = nullptr;
}

bool EventSignalled(HANDLE event) {
  // A zero timeout only looks and never waits. The events are manual reset, so looking does not
  // use up the signal. A null event counts as not signalled, which leaves reading to the clock.
  return event && WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

// Input is down (not yet set up, or taken down by a rebuild of the display) and no close is on
// its way: the next call that needs it brings it up.
bool InputToBringUp() { return !g_input.directInput && !g_window.closeRequested; }

// DI_POLLEDDEVICE is a success too: the event is set, but the device has to be polled before it
// reports changes, as GetPadStateBody does.
bool NotificationSet(HRESULT result) { return result == DI_OK || result == DI_POLLEDDEVICE; }

// Pads, keyboard and object, each cleared as it goes.
void ReleaseInputObjects() {
  EndPads();
  if (g_input.keyboard) {
    g_input.keyboard->Unacquire();
    ReleaseAndClear(g_input.keyboard);
  }
  if (g_input.keyboardEvent) CloseHandle(g_input.keyboardEvent);
  g_input.keyboardEvent = nullptr;
  ReleaseAndClear(g_input.directInput);
}

// A keyboard that cannot be set up. At start-up the program cannot go on; a running program's
// set-up again (its input was taken down by a restore) fails the call that asked for it, and the
// next call tries again. Everything is released first, so that the shut-down a stop runs finds
// input already taken down.
int KeyboardFailed(const char* message) {
  ReleaseInputObjects();
  if (!g_window.initialised) FatalStop(message);
  LogUnindent();
  return WriteLogFormat("%s", message);
}

}  // namespace

int InitInput() {
  if (g_input.directInput) return 0;

  std::memset(&g_input, 0, sizeof g_input);
  ClearPresses(g_presses);
  WriteLog("DirectInput関係初期化処理\n");
  LogIndent();

  WriteLog("DirectInputオブジェクトの取得中... ");
  if (FAILED(CoCreateInstance(CLSID_DirectInput, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IDirectInput7A,
                              reinterpret_cast<void**>(&g_input.directInput))) ||
      !g_input.directInput) {
    g_input.directInput = nullptr;
    WriteLog("取得に失敗\n");
    LogUnindent();
    return -1;
  }
  WriteLog("成功\n");
  LogIndent();
  WriteLog("引き続き初期化処理... ");
  if (FAILED(g_input.directInput->Initialize(GetModuleHandleA(nullptr), 0x700))) {
    WriteLog("初期化に失敗\n");
    ReleaseAndClear(g_input.directInput);
    LogUnindent();
    LogUnindent();
    return -1;
  }
  WriteLog("初期化成功\n");
  LogUnindent();

  BringWindowToTop(g_window.mainWindow);
  g_systemHooks.processMessages();

  WriteLog("ジョイパッドの初期化... \n");
  InitPads();
  WriteLog("ジョイパッドの初期化は正常に終了しました\n");

  WriteLog("キーボードデバイスの初期化... ");
  if (FAILED(g_input.directInput->CreateDeviceEx(GUID_SysKeyboard, IID_IDirectInputDevice7A,
                                                 reinterpret_cast<void**>(&g_input.keyboard),
                                                 nullptr)) ||
      !g_input.keyboard) {
    g_input.keyboard = nullptr;
    return KeyboardFailed(kKeyboardDeviceFailed);
  }
  if (FAILED(g_input.keyboard->SetDataFormat(&c_dfDIKeyboard)))
    return KeyboardFailed("キーボードデバイスのデータ形式の設定に失敗しました");
  if (FAILED(g_input.keyboard->SetCooperativeLevel(g_window.mainWindow,
                                                   DISCL_NONEXCLUSIVE | DISCL_BACKGROUND)))
    return KeyboardFailed("キーボードデバイスの協調レベルの設定に失敗しました");

  DIPROPDWORD bufferSize{};
  bufferSize.diph.dwSize = sizeof bufferSize;
  bufferSize.diph.dwHeaderSize = sizeof bufferSize.diph;
  bufferSize.diph.dwObj = 0;
  bufferSize.diph.dwHow = DIPH_DEVICE;
  bufferSize.dwData = kKeyboardBufferEvents;
  // Without its buffer the keyboard's presses are counted from the window's key messages.
  g_input.keyboardBuffered =
      SUCCEEDED(g_input.keyboard->SetProperty(DIPROP_BUFFERSIZE, &bufferSize.diph));
  if (!g_input.keyboardBuffered) WriteLog("キーボードのプロパティ設定に失敗しました\n");

  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!NotificationSet(g_input.keyboard->SetEventNotification(event))) {
    // Read by the clock from now on; the first read acquires the device.
    if (event) CloseHandle(event);
    WriteLog("キーボードイベントのセットアップが失敗しました\n");
    LogUnindent();
    return 1;
  }
  g_input.keyboardEvent = event;
  if (FAILED(g_input.keyboard->Acquire()) && FAILED(g_input.keyboard->Acquire()))
    return KeyboardFailed(kKeyboardDeviceFailed);

  WriteLog("初期化成功\n");
  g_input.lastPollTime = timeGetTime();
  LogUnindent();
  WriteLog("DirectInput 関連の初期化は正常に終了しました\n");
  return 0;
}

void BringInputUp() {
  if (InputToBringUp()) InitInput();
}

int EndInput() {
  if (!g_input.directInput) return 0;
  WriteLog("DirectInput 関連の終了処理... 完了\n");
  ReleaseInputObjects();
  return 0;
}

int RefreshKeyState() {
  if (!g_input.keyboard) {
    unsigned char virtualKeyState[256];
    // When the system gives no state, all keys read as up instead of as leftover stack bytes.
    if (!GetKeyboardState(virtualKeyState)) std::memset(virtualKeyState, 0, sizeof virtualKeyState);
    MapVirtualKeyState(virtualKeyState, g_input.keyState);
    return 1;
  }

  const DWORD now = timeGetTime();
  // Two calls in the same millisecond without a key change read the device once; the second
  // returns 0 and keeps the state.
  if (now == g_input.lastPollTime && !EventSignalled(g_input.keyboardEvent)) return 0;

  if (FAILED(g_input.keyboard->GetDeviceState(sizeof g_input.keyState, g_input.keyState))) {
    // The device can be lost to the system, so it is acquired and read once more. On failure
    // neither lastPollTime nor the event changes, so the next call tries again at once.
    if (FAILED(g_input.keyboard->Acquire())) return 0;
    if (FAILED(g_input.keyboard->GetDeviceState(sizeof g_input.keyState, g_input.keyState)))
      return 0;
  }
  g_input.lastPollTime = now;
  // A manual-reset event stays signalled until reset, and every later call would then read the
  // device. A change arriving just before the reset is still seen in the next millisecond.
  if (EventSignalled(g_input.keyboardEvent)) ResetEvent(g_input.keyboardEvent);
  return 1;
}

int CheckKeyDownBody(int key) {
  g_systemHooks.waitWhileInactive();
  if (InputToBringUp()) return InitInput();
  // Codes outside the 256-byte state are never down.
  if (key < 0 || key > 255) return 0;
  RefreshKeyState();
  return (g_input.keyState[key] & 0x80) ? 1 : 0;
}

int GetKeyStatesBody(unsigned char states[256]) {
  if (!states) return -1;
  g_systemHooks.waitWhileInactive();
  if (InputToBringUp() && InitInput() == -1) return -1;
  RefreshKeyState();
  for (int key = 0; key < 256; ++key) states[key] = (g_input.keyState[key] & 0x80) ? 1 : 0;
  return 0;
}

void DrainKeyboardEvents() {
  if (!g_input.keyboard) return;
  DIDEVICEOBJECTDATA_DX3 events[kDrainBatch];
  for (;;) {
    DWORD count = kDrainBatch;
    const HRESULT result = g_input.keyboard->GetDeviceData(
        sizeof events[0], reinterpret_cast<LPDIDEVICEOBJECTDATA>(events), &count, 0);
    if (FAILED(result)) {
      if (result == DIERR_INPUTLOST || result == DIERR_NOTACQUIRED) {
        // The keys released while the device was away sent nothing: each next down counts.
        std::memset(g_presses.keyHeld, 0, sizeof g_presses.keyHeld);
        g_input.keyboard->Acquire();
      }
      return;
    }
    for (DWORD i = 0; i < count && i < kDrainBatch; ++i)
      NoteBufferedKeyEvent(g_presses, static_cast<int>(events[i].dwOfs & 0xFF),
                           (events[i].dwData & 0x80) != 0);
    if (count != kDrainBatch) return;
  }
}

void NoteKeyMessageForPresses(unsigned long lParam, bool down) {
  if (!g_input.keyboard || !g_input.keyboardBuffered) NoteKeyMessage(g_presses, lParam, down);
}

void StartInputFrame() { StartPressFrame(g_presses); }

int CheckKeyPressedBody(int key) {
  const int count = KeyPressCount(g_presses, key);
  return count < 0 ? -1 : count > 0 ? 1 : 0;
}

int CheckKeyReleasedBody(int key) {
  const int count = KeyReleaseCount(g_presses, key);
  return count < 0 ? -1 : count > 0 ? 1 : 0;
}

int GetKeyPressCountBody(int key) { return KeyPressCount(g_presses, key); }

int GetKeyReleaseCountBody(int key) { return KeyReleaseCount(g_presses, key); }
