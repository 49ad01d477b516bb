// The pads on Windows: the DirectInput joysticks listed again as they come and go, read and let
// go of, over the stand-in DirectInput object; and the XInput library taken at run time. No pad
// exists under Wine, so the XInput side's rules are the portable suite's (pad_test.cpp there).
#include <gtest/gtest.h>
#include <windows.h>
#include <dbt.h>
#include <xinput.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fake_direct_input.h"
#include "input/pad_calls.h"
#include "input/pad_directinput.h"
#include "input/pad_platform.h"
#include "input/pad_reading.h"
#include "input/pad_slots.h"
#include "log_fixture.h"
#include "pelto.h"
#include "system/window.h"
#include "window_state.h"

// The XInput bits carry the platform's numbers.
static_assert(kXInputDpadUp == XINPUT_GAMEPAD_DPAD_UP &&
              kXInputDpadDown == XINPUT_GAMEPAD_DPAD_DOWN &&
              kXInputDpadLeft == XINPUT_GAMEPAD_DPAD_LEFT &&
              kXInputDpadRight == XINPUT_GAMEPAD_DPAD_RIGHT &&
              kXInputStart == XINPUT_GAMEPAD_START && kXInputBack == XINPUT_GAMEPAD_BACK &&
              kXInputLeftThumb == XINPUT_GAMEPAD_LEFT_THUMB &&
              kXInputRightThumb == XINPUT_GAMEPAD_RIGHT_THUMB &&
              kXInputLeftShoulder == XINPUT_GAMEPAD_LEFT_SHOULDER &&
              kXInputRightShoulder == XINPUT_GAMEPAD_RIGHT_SHOULDER &&
              kXInputA == XINPUT_GAMEPAD_A && kXInputB == XINPUT_GAMEPAD_B &&
              kXInputX == XINPUT_GAMEPAD_X && kXInputY == XINPUT_GAMEPAD_Y &&
              kXInputUsers == XUSER_MAX_COUNT);

namespace {

using Lines = std::vector<std::string>;

// Whether this run keeps the XInput libraries from loading (the pads_without_xinput entry).
bool XInputDisabled() {
  const char* overrides = std::getenv("WINEDLLOVERRIDES");
  return overrides && std::strstr(overrides, "xinput1_4");
}

void SetJoystick(FakeInputDevice& device, long x, long y, DWORD pov, int button) {
  DIJOYSTATE state{};
  state.lX = x;
  state.lY = y;
  for (DWORD& hat : state.rgdwPOV) hat = 0xFFFFFFFF;
  state.rgdwPOV[0] = pov;
  state.rgbButtons[button] = 0x80;
  std::memcpy(device.state, &state, sizeof state);
}

class DirectInputPadTest : public LogFileTest {
 protected:
  void TearDown() override {
    g_directPads = DirectPadState{};
    StopPads();
    g_pads.deadZone = kDefaultPadDeadZone;
    g_input = InputState{};
    LogFileTest::TearDown();
  }
  void Use(FakeDirectInput* directInput) {
    g_input = InputState{};
    g_input.directInput = directInput;
  }
  static int SlotOf(const FakeInputDevice& device) {
    for (const DirectPad& pad : g_directPads.pads)
      if (pad.device == &device) return pad.slot;
    return -1;
  }
};

TEST_F(DirectInputPadTest, PadsKeepTheirSlotsAcrossListingsAndGoWhenNoLongerAttached) {
  FakeDirectInput directInput(3);
  Use(&directInput);
  const XInputProducts none{};
  ListDirectInputPads(none);
  ASSERT_EQ(CountPads(), 3);
  EXPECT_EQ(directInput.created, 3);
  const size_t linesAtStart = ReadLogLines().size();

  directInput.devices[1].attached = false;
  ListDirectInputPads(none);
  EXPECT_EQ(CountPads(), 2);
  EXPECT_EQ(directInput.devices[1].releases, 1);
  EXPECT_EQ(SlotOf(directInput.devices[0]), 0);
  EXPECT_EQ(SlotOf(directInput.devices[2]), 2);
  EXPECT_EQ(directInput.created, 3);  // those held are not made again
  EXPECT_EQ(ReadLogLines().size(), linesAtStart);

  // Plugged in again: made anew, into the number it left.
  directInput.devices[1].attached = true;
  ListDirectInputPads(none);
  EXPECT_EQ(CountPads(), 3);
  EXPECT_EQ(directInput.created, 4);
  EXPECT_EQ(SlotOf(directInput.devices[1]), 1);
  EXPECT_EQ(ReadLogLines().size(), linesAtStart + 4);  // the lines of one pad added

  ReleaseDirectInputPads();
  EXPECT_EQ(CountPads(), 0);
  EXPECT_EQ(directInput.devices[0].releases, 1);
  EXPECT_EQ(directInput.devices[1].releases, 2);  // once when it went
  EXPECT_EQ(directInput.devices[2].releases, 1);
}

TEST_F(DirectInputPadTest, AnXInputControllerIsLeftToXInput) {
  FakeDirectInput directInput(2);
  directInput.devices[0].product = 0x028E045E;  // MAKELONG(0x045E, 0x028E)
  Use(&directInput);
  XInputProducts xinput{};
  AddXInputProduct(&xinput, u"\\\\?\\HID#VID_045E&PID_028E&IG_00#3&2a0c8e5b&0&0000");
  ListDirectInputPads(xinput);
  EXPECT_EQ(directInput.created, 1);
  EXPECT_EQ(CountPads(), 1);
  EXPECT_EQ(SlotOf(directInput.devices[1]), 0);
  EXPECT_EQ(ReadLogLines().front(), "T:入力装置を見つけました");
}

TEST_F(DirectInputPadTest, WithEverySlotTakenTheListingStillSeesEachPadHeld) {
  FakeDirectInput directInput(4);
  Use(&directInput);
  for (int user = 0; user < kPadSlots - 2; ++user) ClaimPadSlot(kPadXInput, user);
  const XInputProducts none{};
  ListDirectInputPads(none);
  EXPECT_EQ(directInput.offered, 2);  // full: the listing ends
  EXPECT_EQ(CountPads(), kPadSlots);
  ListDirectInputPads(none);
  EXPECT_EQ(directInput.offered, 4);  // ends once both held were seen
  EXPECT_EQ(CountPads(), kPadSlots);
  EXPECT_EQ(directInput.devices[0].releases + directInput.devices[1].releases, 0);

  FreePadSlot(3);
  ListDirectInputPads(none);
  EXPECT_EQ(SlotOf(directInput.devices[2]), 3);
  EXPECT_EQ(directInput.created, 3);
}

TEST_F(DirectInputPadTest, AFailedReadIsAcquiredAgainAndAPadThatWentIsLetGo) {
  struct Case {
    const char* name;
    std::vector<HRESULT> stateResults, acquireResults;
    int result;
    bool gone;
  };
  const Case cases[] = {
      {"lost, acquired again", {DIERR_INPUTLOST, DI_OK}, {DI_OK}, 0, false},
      {"unplugged",
       {static_cast<HRESULT>(DIERR_UNPLUGGED)},
       {static_cast<HRESULT>(DIERR_UNPLUGGED)},
       -1,
       true},
      {"not acquired, and not to be", {DIERR_NOTACQUIRED}, {DIERR_OTHERAPPHASPRIO}, -1, true},
      {"lost, and not to be acquired", {DIERR_INPUTLOST}, {E_FAIL}, -1, true},
      {"another failure", {E_FAIL}, {E_FAIL}, -1, false},
      {"lost twice", {DIERR_INPUTLOST, DIERR_INPUTLOST}, {DI_OK}, -1, false},
  };
  for (const Case& c : cases) {
    FakeDirectInput directInput(1);
    Use(&directInput);
    ListDirectInputPads(XInputProducts{});
    FakeInputDevice& device = directInput.devices[0];
    SetJoystick(device, 400, -600, 0, 3);
    device.stateResults.assign(c.stateResults.begin(), c.stateResults.end());
    device.acquireResults.assign(c.acquireResults.begin(), c.acquireResults.end());
    device.acquires = 0;
    PadReading reading{};
    EXPECT_EQ(ReadDirectInputPad(0, &reading), c.result) << c.name;
    EXPECT_EQ(device.acquires, 1) << c.name;
    EXPECT_EQ(CountPads(), c.gone ? 0 : 1) << c.name;
    EXPECT_EQ(device.releases, c.gone ? 1 : 0) << c.name;
    if (c.result == 0) {
      EXPECT_EQ(reading.stateButtons, 8) << c.name;
      EXPECT_EQ(reading.stick[0][0], 400) << c.name;
      EXPECT_EQ(reading.stick[0][1], -600) << c.name;
    }
    ReleaseDirectInputPads();
  }
}

// InitPads over the stand-in object: the real XInput library finds no controller, the joysticks
// are read through the public bodies, and a device change lists them again.
TEST_F(DirectInputPadTest, StartedPadsReadJoysticksThroughTheBodiesAndFollowDeviceChanges) {
  FakeDirectInput directInput(2);
  Use(&directInput);
  SetJoystick(directInput.devices[0], -500, 300, 27000, 2);
  InitPads();
  ASSERT_EQ(GetPadCountBody(), 2);
  int buttons = 0, x = 0, y = 0;
  EXPECT_EQ(GetPadStateBody(0, &buttons, &x, &y), 0);
  EXPECT_EQ((std::vector<int>{buttons, x, y}), (std::vector<int>{4, -500, 300}));
  EXPECT_EQ(GetPadButtonsBody(0), PELTO_PAD_LEFT);
  x = y = 9;
  EXPECT_EQ(GetPadStickBody(0, PELTO_STICK_RIGHT, &x, &y), 0);
  EXPECT_EQ(x + y, 0);
  EXPECT_EQ(GetPadTriggerBody(0, PELTO_TRIGGER_LEFT), 0);
  EXPECT_EQ(SetPadVibrationBody(0, 100, 100, 100), -1);

  // The dead zone in DirectInput's units, on both axes of each pad; new pads get it too.
  EXPECT_EQ(directInput.devices[0].deadZones, (std::vector<DWORD>{2500, 2500}));
  ASSERT_EQ(SetPadDeadZoneBody(100), 0);
  EXPECT_EQ(directInput.devices[1].deadZones, (std::vector<DWORD>{2500, 2500, 1000, 1000}));

  directInput.devices[0].attached = false;
  NotePadDevicesChanged();
  UpdatePads();
  EXPECT_EQ(GetPadCountBody(), 1);
  EXPECT_EQ(GetPadStateBody(0, &buttons, &x, &y), -1);
  EXPECT_EQ(buttons + x + y, 0);
  directInput.devices[0].attached = true;
  directInput.devices[0].deadZones.clear();
  NotePadDevicesChanged();
  UpdatePads();
  EXPECT_EQ(SlotOf(directInput.devices[0]), 0);
  EXPECT_EQ(directInput.devices[0].deadZones, (std::vector<DWORD>{1000, 1000}));

  EndPads();
  EXPECT_EQ(GetPadCountBody(), 0);
  EXPECT_EQ(directInput.devices[0].releases, 2);
  EXPECT_EQ(directInput.devices[1].releases, 1);
}

// The window procedure's part: a change of the devices is noted for the next update, and the
// window losing the focus stops every motor running.
TEST_F(DirectInputPadTest, TheWindowNotesDeviceChangesAndStopsTheMotorsWhenItLosesTheFocus) {
  static std::vector<std::string> motors;
  static const PadOps controllerOnFirstUser = {
      [](int user, XInputGamepad*) { return user == 0 ? 0 : -1; },
      [](int user, std::uint16_t left, std::uint16_t right) {
        motors.push_back(std::to_string(user) + " " + std::to_string(left) + " " +
                         std::to_string(right));
        return 0;
      },
      [] { return 0u; },
      nullptr,
      nullptr,
      nullptr,
  };
  const int active = g_window.active, startup = g_window.startupInProgress;
  g_window.startupInProgress = 1;  // the activation's other work waits for the start-up
  motors.clear();
  StartPads(&controllerOnFirstUser);
  ASSERT_EQ(SetPadVibrationBody(0, 255, 0, -1), 0);

  MainWindowProc(nullptr, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0);
  EXPECT_EQ(g_pads.devicesChanged, 0);
  MainWindowProc(nullptr, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
  EXPECT_EQ(g_pads.devicesChanged, 1);

  MainWindowProc(nullptr, WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(motors, Lines{"0 65535 0"});
  MainWindowProc(nullptr, WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_EQ(motors, (Lines{"0 65535 0", "0 0 0"}));
  g_window.active = active;
  g_window.startupInProgress = startup;
}

// Run twice: with Wine's own XInput libraries, and in pads_without_xinput with none of them
// (tests/CMakeLists.txt). Either way the program goes on and finds no controller.
TEST_F(DirectInputPadTest, TheNewestXInputLibraryThereIsLoadsAtRunTime) {
  FakeDirectInput directInput(0);
  Use(&directInput);
  InitPads();
  EXPECT_EQ(GetPadCountBody(), 0);
  const Lines lines = ReadLogLines();
  const std::string missing = "T:XInput のライブラリが見つからないため XInput のパッドは使えません";
  if (XInputDisabled()) {
    EXPECT_EQ(XInputLibraryName(), nullptr);
    EXPECT_EQ(GetModuleHandleW(L"xinput1_4.dll"), nullptr);
    EXPECT_EQ(lines, Lines{missing});
  } else {
    ASSERT_NE(XInputLibraryName(), nullptr);
    EXPECT_EQ(std::wstring(XInputLibraryName()), L"xinput1_4.dll");
    EXPECT_NE(GetModuleHandleW(L"xinput1_4.dll"), nullptr);
    EXPECT_TRUE(lines.empty());
  }
  // Asked for again and again, no controller turns up.
  for (int i = 0; i < 3; ++i) {
    NotePadDevicesChanged();
    UpdatePads();
  }
  EXPECT_EQ(GetPadCountBody(), 0);
  EndPads();
  EXPECT_EQ(XInputLibraryName(), nullptr);
}

}  // namespace
