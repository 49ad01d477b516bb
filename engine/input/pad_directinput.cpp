// The DirectInput joysticks as pads: listed at start-up and again after each device change,
// read on demand, let go of when they are gone.
#include "input/pad_directinput.h"

#include "core/log.h"
#include "core/window_state.h"
#include "input/pad_platform.h"

DirectPadState g_directPads;

namespace {

// DirectInput's dead zone runs 0 to 10000 over the same half range.
constexpr long kDeadZoneScale = 10000 / kStickRange;
// The raw-input devices looked through for XInput controllers.
constexpr UINT kMaxRawDevices = 256;
constexpr UINT kMaxDeviceName = 512;

static_assert(sizeof(wchar_t) == sizeof(char16_t), "device names are UTF-16");

struct Listing {
  const XInputProducts* xinput;
  int held;    // pads held when the listing began
  int listed;  // of those, the ones seen again
};

HRESULT SetAxisProperty(IDirectInputDevice7A* device, REFGUID property, DWORD axis, long value,
                        long maximum, bool range) {
  if (range) {
    DIPROPRANGE prop{};
    prop.diph.dwSize = sizeof prop;
    prop.diph.dwHeaderSize = sizeof prop.diph;
    prop.diph.dwObj = axis;
    prop.diph.dwHow = DIPH_BYOFFSET;
    prop.lMin = value;
    prop.lMax = maximum;
    return device->SetProperty(property, &prop.diph);
  }
  DIPROPDWORD prop{};
  prop.diph.dwSize = sizeof prop;
  prop.diph.dwHeaderSize = sizeof prop.diph;
  prop.diph.dwObj = axis;
  prop.diph.dwHow = DIPH_BYOFFSET;
  prop.dwData = static_cast<DWORD>(value);
  return device->SetProperty(property, &prop.diph);
}

HRESULT SetDeadZone(IDirectInputDevice7A* device, DWORD axis, int zone) {
  return SetAxisProperty(device, DIPROP_DEADZONE, axis, zone * kDeadZoneScale, 0, false);
}

// A pad that cannot be prepared is released with its message and skipped.
void SkipPad(IDirectInputDevice7A* device, const char* message) {
  device->Release();
  WriteLog(message);
}

DirectPad* HeldPad(const GUID& instance) {
  for (DirectPad& pad : g_directPads.pads)
    if (pad.device && IsEqualGUID(pad.instance, instance)) return &pad;
  return nullptr;
}

int FreeEntry() {
  for (int i = 0; i < kPadSlots; ++i)
    if (!g_directPads.pads[i].device) return i;
  return -1;
}

void ReleasePad(DirectPad& pad) {
  pad.device->Unacquire();
  pad.device->SetEventNotification(nullptr);
  pad.device->Release();
  if (pad.event) CloseHandle(pad.event);
  FreePadSlot(pad.slot);
  pad = DirectPad{};
}

// The read failures that mean the pad went, once it cannot be acquired again.
bool Unplugged(HRESULT result) {
  return result == DIERR_INPUTLOST || result == static_cast<HRESULT>(DIERR_UNPLUGGED) ||
         result == DIERR_NOTACQUIRED;
}

// Whether the listing may end: no slot is left for a new pad and every pad held was seen.
BOOL NextOrStop(const Listing& listing) {
  return CountPads() >= kPadSlots && listing.listed == listing.held ? DIENUM_STOP
                                                                     : DIENUM_CONTINUE;
}

// A new pad, made ready and given the lowest empty slot.
void AddPad(IDirectInputDevice7A* device, const GUID& instance) {
  DIDEVICEINSTANCEA info{};
  info.dwSize = sizeof info;
  device->GetDeviceInfo(&info);
  LogIndent();
  WriteLogFormat("デバイスの登録名:%s", info.tszInstanceName);
  WriteLogFormat("デバイスの製品登録名:%s", info.tszProductName);
  LogUnindent();

  if (FAILED(device->SetDataFormat(&c_dfDIJoystick)))
    return SkipPad(device, "ジョイパッドデバイスではありませんでした、又は設定に失敗しました\n");
  if (FAILED(device->SetCooperativeLevel(g_window.mainWindow,
                                         DISCL_NONEXCLUSIVE | DISCL_BACKGROUND)))
    return SkipPad(device, "ジョイパッドデバイスの協調レベルの設定に失敗しました\n");
  if (FAILED(SetAxisProperty(device, DIPROP_RANGE, DIJOFS_X, -kStickRange, kStickRange, true)))
    return SkipPad(device, "ジョイパッドデバイスのＸ軸関係の設定に失敗しました\n");
  if (FAILED(SetAxisProperty(device, DIPROP_RANGE, DIJOFS_Y, -kStickRange, kStickRange, true)))
    return SkipPad(device, "ジョイパッドデバイスのＹ軸関係の設定に失敗しました\n");
  if (FAILED(SetDeadZone(device, DIJOFS_X, g_pads.deadZone)))
    return SkipPad(device, "ジョイパッドデバイスのＸ軸の無効ゾーンの設定に失敗しました\n");
  if (FAILED(SetDeadZone(device, DIJOFS_Y, g_pads.deadZone)))
    return SkipPad(device, "ジョイパッドデバイスのＹ軸の無効ゾーンの設定に失敗しました\n");

  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  const HRESULT notification = device->SetEventNotification(event);
  if (notification != DI_OK && notification != DI_POLLEDDEVICE) {
    device->Release();
    if (event) CloseHandle(event);
    WriteLog("ジョイパッドイベントのセットアップが失敗しました\n");
    return;
  }

  device->Acquire();
  const int entry = FreeEntry();
  DirectPad& pad = g_directPads.pads[entry];
  pad.device = device;
  pad.event = event;
  pad.instance = instance;
  pad.slot = ClaimPadSlot(kPadDirectInput, entry);
  pad.listed = 1;
  WriteLog("ジョイパッドの追加は正常に終了しました\n");
}

BOOL CALLBACK ListPad(LPCDIDEVICEINSTANCEA instance, LPVOID context) {
  Listing& listing = *static_cast<Listing*>(context);
  if (DirectPad* held = HeldPad(instance->guidInstance)) {
    if (!held->listed) ++listing.listed;
    held->listed = 1;
    return NextOrStop(listing);
  }
  if (IsXInputProduct(*listing.xinput, instance->guidProduct.Data1) ||
      CountPads() >= kPadSlots)
    return NextOrStop(listing);

  WriteLog("入力装置を見つけました\n");
  IDirectInputDevice7A* device = nullptr;
  if (FAILED(g_input.directInput->CreateDeviceEx(instance->guidInstance, IID_IDirectInputDevice7A,
                                                 reinterpret_cast<void**>(&device), nullptr)) ||
      !device) {
    WriteLog("入力装置の取得に失敗しました\n");
    return DIENUM_CONTINUE;
  }
  AddPad(device, instance->guidInstance);
  return NextOrStop(listing);
}

// The raw-input devices' names, for the XInput controllers among them.
XInputProducts FindXInputProducts() {
  XInputProducts products{};
  RAWINPUTDEVICELIST devices[kMaxRawDevices];
  UINT count = kMaxRawDevices;
  const UINT listed = GetRawInputDeviceList(devices, &count, sizeof devices[0]);
  if (listed == static_cast<UINT>(-1)) return products;
  for (UINT i = 0; i < listed; ++i) {
    if (devices[i].dwType != RIM_TYPEHID) continue;
    wchar_t name[kMaxDeviceName];
    UINT size = kMaxDeviceName;
    const UINT length = GetRawInputDeviceInfoW(devices[i].hDevice, RIDI_DEVICENAME, name, &size);
    if (length == 0 || length == static_cast<UINT>(-1) || length > kMaxDeviceName) continue;
    name[kMaxDeviceName - 1] = L'\0';
    AddXInputProduct(&products, reinterpret_cast<const char16_t*>(name));
  }
  return products;
}

}  // namespace

void ListDirectInputPads(const XInputProducts& xinput) {
  if (!g_input.directInput) return;
  Listing listing{&xinput, 0, 0};
  for (DirectPad& pad : g_directPads.pads) {
    pad.listed = 0;
    if (pad.device) ++listing.held;
  }
  if (FAILED(g_input.directInput->EnumDevices(DIDEVTYPE_JOYSTICK, ListPad, &listing,
                                               DIEDFL_ATTACHEDONLY)))
    return;  // nothing known to be gone
  for (DirectPad& pad : g_directPads.pads)
    if (pad.device && !pad.listed) ReleasePad(pad);
}

void EnumeratePads() {
  // Without the XInput library an XInput controller is read as the joystick it also is.
  ListDirectInputPads(XInputLibraryName() ? FindXInputProducts() : XInputProducts{});
}

int ReadDirectInputPad(int device, PadReading* reading) {
  if (device < 0 || device >= kPadSlots || !g_directPads.pads[device].device) return -1;
  DirectPad& pad = g_directPads.pads[device];
  DIJOYSTATE state{};
  pad.device->Poll();
  const HRESULT result = pad.device->GetDeviceState(sizeof state, &state);
  if (FAILED(result)) {
    if (FAILED(pad.device->Acquire())) {
      if (Unplugged(result)) ReleasePad(pad);
      return -1;
    }
    pad.device->Poll();
    if (FAILED(pad.device->GetDeviceState(sizeof state, &state))) return -1;
  }
  *reading = ReadJoystick(static_cast<int>(state.lX), static_cast<int>(state.lY),
                          static_cast<std::uint32_t>(state.rgdwPOV[0]), state.rgbButtons);
  return 0;
}

void SetDirectInputDeadZone(int zone) {
  for (DirectPad& pad : g_directPads.pads) {
    if (!pad.device) continue;
    // Properties of the axes are set while the device is not acquired.
    pad.device->Unacquire();
    SetDeadZone(pad.device, DIJOFS_X, zone);
    SetDeadZone(pad.device, DIJOFS_Y, zone);
    pad.device->Acquire();
  }
}

void ReleaseDirectInputPads() {
  for (DirectPad& pad : g_directPads.pads)
    if (pad.device) ReleasePad(pad);
}
