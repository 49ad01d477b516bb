// Stand-ins for a DirectInput 7 object and device that count what is asked of them, for tests of
// the input module's rules without real hardware. Windows only.
#pragma once
#ifndef DIRECTINPUT_VERSION
// Defined ahead of dinput.h, which picks the interface versions it declares by this macro; a value
// the including file has already set is kept.
#define DIRECTINPUT_VERSION 0x0700
#endif
#include <windows.h>
#include <dinput.h>

#include <cstring>
#include <deque>
#include <vector>

// Tests script a device by filling its queues and fields, then read the counters after the code
// under test has run. Calls with no queue or counter behind them give fixed answers. References
// are not tracked, so whoever holds the object owns its lifetime.
class FakeInputDevice : public IDirectInputDevice7A {
 public:
  // Results handed out in turn; an empty queue answers DI_OK.
  std::deque<HRESULT> stateResults, acquireResults, dataResults;
  // One entry is used up by each call that hands out no events, even when that call returns a
  // failure.
  std::deque<DWORD> dataCounts;  // entries each GetDeviceData reports
  std::deque<DIDEVICEOBJECTDATA_DX3> events;  // or, when there are any, the events handed out
  HRESULT dataFormatResult = DI_OK;
  unsigned char state[256] = {};
  int stateReads = 0, acquires = 0, dataCalls = 0, releases = 0;
  std::vector<DWORD> dataSizes;
  // As a joystick: offered by the object's listing while attached, with this first field of
  // its product GUID; the dead zones set on its axes, in turn.
  bool attached = true;
  DWORD product = 0;
  std::vector<DWORD> deadZones;

  STDMETHOD_(HRESULT, QueryInterface)(REFIID, void**) override { return E_NOINTERFACE; }
  STDMETHOD_(ULONG, AddRef)() override { return 1; }
  // Counts the call and reports no references left, but deletes nothing, so the counters can still
  // be read afterwards.
  STDMETHOD_(ULONG, Release)() override { return ++releases, 0; }
  STDMETHOD(GetCapabilities)(LPDIDEVCAPS) override { return DI_OK; }
  STDMETHOD(EnumObjects)(LPDIENUMDEVICEOBJECTSCALLBACKA, LPVOID, DWORD) override { return DI_OK; }
  STDMETHOD(GetProperty)(REFGUID, LPDIPROPHEADER) override { return DI_OK; }
  STDMETHOD(SetProperty)(REFGUID property, LPCDIPROPHEADER header) override {
    // Compared by address because the DIPROP_ names are small integers cast to GUID references;
    // there is no GUID behind them to read.
    if (&property == &DIPROP_DEADZONE)
      deadZones.push_back(reinterpret_cast<const DIPROPDWORD*>(header)->dwData);
    return DI_OK;
  }
  STDMETHOD(Acquire)() override {
    ++acquires;
    return Next(acquireResults);
  }
  STDMETHOD(Unacquire)() override { return DI_OK; }
  STDMETHOD(GetDeviceState)(DWORD size, LPVOID data) override {
    ++stateReads;
    const HRESULT result = Next(stateResults);
    // The buffer is written only on success, and never with more than the 256 bytes that state
    // holds.
    if (SUCCEEDED(result)) std::memcpy(data, state, size < 256 ? size : 256);
    return result;
  }
  // On entry count is the room in data, on return the number of entries reported. With three
  // events queued and room for two, the call hands out two and leaves the third for the next call.
  // The flags are ignored, so every successful read removes what it hands out.
  STDMETHOD(GetDeviceData)(DWORD size, LPDIDEVICEOBJECTDATA data, LPDWORD count, DWORD) override {
    ++dataCalls;
    dataSizes.push_back(size);
    const HRESULT result = Next(dataResults);
    // A failing result leaves the events queued for a later call and goes on to the scripted
    // counts.
    if (!events.empty() && SUCCEEDED(result)) {
      DWORD handed = 0;
      auto* out = reinterpret_cast<DIDEVICEOBJECTDATA_DX3*>(data);
      for (; handed < *count && !events.empty(); ++handed) {
        out[handed] = events.front();
        events.pop_front();
      }
      *count = handed;
      return result;
    }
    // This path sets the count alone and leaves data untouched. A scripted 5 with room for 3
    // reports 3; an empty queue reports 0.
    DWORD available = 0;
    if (!dataCounts.empty()) {
      available = dataCounts.front();
      dataCounts.pop_front();
    }
    *count = available < *count ? available : *count;
    return result;
  }
  STDMETHOD(SetDataFormat)(LPCDIDATAFORMAT) override { return dataFormatResult; }
  STDMETHOD(SetEventNotification)(HANDLE) override { return DI_OK; }
  STDMETHOD(SetCooperativeLevel)(HWND, DWORD) override { return DI_OK; }
  STDMETHOD(GetObjectInfo)(LPDIDEVICEOBJECTINSTANCEA, DWORD, DWORD) override { return DI_OK; }
  STDMETHOD(GetDeviceInfo)(LPDIDEVICEINSTANCEA info) override {
    std::strcpy(info->tszInstanceName, "Pad");
    std::strcpy(info->tszProductName, "Stick");
    return DI_OK;
  }
  STDMETHOD(RunControlPanel)(HWND, DWORD) override { return DI_OK; }
  STDMETHOD(Initialize)(HINSTANCE, DWORD, REFGUID) override { return DI_OK; }
  STDMETHOD(CreateEffect)(REFGUID, LPCDIEFFECT, LPDIRECTINPUTEFFECT*, LPUNKNOWN) override {
    return E_NOTIMPL;
  }
  STDMETHOD(EnumEffects)(LPDIENUMEFFECTSCALLBACKA, LPVOID, DWORD) override { return DI_OK; }
  STDMETHOD(GetEffectInfo)(LPDIEFFECTINFOA, REFGUID) override { return E_NOTIMPL; }
  STDMETHOD(GetForceFeedbackState)(LPDWORD) override { return E_NOTIMPL; }
  STDMETHOD(SendForceFeedbackCommand)(DWORD) override { return E_NOTIMPL; }
  STDMETHOD(EnumCreatedEffectObjects)(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, LPVOID,
                                      DWORD) override {
    return DI_OK;
  }
  STDMETHOD(Escape)(LPDIEFFESCAPE) override { return E_NOTIMPL; }
  STDMETHOD(Poll)() override { return DI_OK; }
  STDMETHOD(SendDeviceData)(DWORD, LPCDIDEVICEOBJECTDATA, LPDWORD, DWORD) override {
    return E_NOTIMPL;
  }
  STDMETHOD(EnumEffectsInFile)(LPCSTR, LPDIENUMEFFECTSINFILECALLBACK, LPVOID, DWORD) override {
    return E_NOTIMPL;
  }
  STDMETHOD(WriteEffectToFile)(LPCSTR, DWORD, LPDIFILEEFFECT, DWORD) override {
    return E_NOTIMPL;
  }

 private:
  // Takes the queue by reference so that each result is used once.
  static HRESULT Next(std::deque<HRESULT>& results) {
    if (results.empty()) return DI_OK;
    const HRESULT result = results.front();
    results.pop_front();
    return result;
  }
};

// An object whose enumeration offers `attached` joysticks, each made as one of `devices`; a
// device whose `attached` is cleared is not offered.
class FakeDirectInput : public IDirectInput7A {
 public:
  explicit FakeDirectInput(int attached) : devices(attached) {}
  // CreateDeviceEx hands out pointers into this vector, so it must not be resized while one is in
  // use.
  std::vector<FakeInputDevice> devices;
  int offered = 0, created = 0, releases = 0;

  STDMETHOD_(HRESULT, QueryInterface)(REFIID, void**) override { return E_NOINTERFACE; }
  STDMETHOD_(ULONG, AddRef)() override { return 1; }
  STDMETHOD_(ULONG, Release)() override { return ++releases, 0; }
  STDMETHOD(CreateDevice)(REFGUID, LPDIRECTINPUTDEVICEA*, LPUNKNOWN) override {
    return E_NOTIMPL;
  }
  STDMETHOD(EnumDevices)(DWORD, LPDIENUMDEVICESCALLBACKA callback, LPVOID context,
                         DWORD) override {
    for (std::size_t i = 0; i < devices.size(); ++i) {
      if (!devices[i].attached) continue;
      DIDEVICEINSTANCEA instance{};
      instance.dwSize = sizeof instance;
      // The index serves as the instance GUID, by which CreateDeviceEx finds the device again.
      // With the middle one of three devices detached, 0 and 2 are offered.
      instance.guidInstance.Data1 = static_cast<unsigned long>(i);
      instance.guidProduct.Data1 = devices[i].product;
      // Counted before the callback runs, so the device it stops on is included.
      ++offered;
      if (callback(&instance, context) == DIENUM_STOP) break;
    }
    return DI_OK;
  }
  STDMETHOD(GetDeviceStatus)(REFGUID) override { return DI_OK; }
  STDMETHOD(RunControlPanel)(HWND, DWORD) override { return DI_OK; }
  STDMETHOD(Initialize)(HINSTANCE, DWORD) override { return DI_OK; }
  STDMETHOD(FindDevice)(REFGUID, LPCSTR, LPGUID) override { return E_NOTIMPL; }
  // Only the GUID's first field is read, and it must be an index below devices.size(), as
  // EnumDevices gives. Creating the same instance twice returns the same device, with its counters
  // and queues carried on.
  STDMETHOD(CreateDeviceEx)(REFGUID instance, REFIID, LPVOID* out, LPUNKNOWN) override {
    ++created;
    *out = static_cast<IDirectInputDevice7A*>(&devices[instance.Data1]);
    return DI_OK;
  }
};
