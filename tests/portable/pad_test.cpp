// The pads over stand-in XInput controllers and a stand-in clock: the readings, the numbering
// by slot as controllers come and go, how often an empty controller is asked for, vibration
// and its stops, and the public bodies' argument checks. Also the rules that turn a DirectInput
// joystick's state and a raw-input device name into the library's terms.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "input/pad_calls.h"
#include "input/pad_device_name.h"
#include "input/pad_reading.h"
#include "input/pad_slots.h"
#include "input/pad_vibration.h"
#include "pelto.h"

namespace {

using Strings = std::vector<std::string>;

// What the stand-ins hold and what they were asked.
struct FakePads {
  bool connected[kXInputUsers];
  XInputGamepad gamepad[kXInputUsers];
  int stateCalls[kXInputUsers];
  bool refuseVibration;
  Strings motors;  // "user left right" for each vibration set
  std::uint32_t now;
  // The DirectInput side.
  int deviceResult;
  PadReading deviceReading;
  std::vector<int> devicesRead, deadZones;
  int listings;
};

FakePads g_fake;

const PadOps kFakeOps = {
    [](int user, XInputGamepad* gamepad) {
      ++g_fake.stateCalls[user];
      if (!g_fake.connected[user]) return -1;
      *gamepad = g_fake.gamepad[user];
      return 0;
    },
    [](int user, std::uint16_t left, std::uint16_t right) {
      g_fake.motors.push_back(std::to_string(user) + " " + std::to_string(left) + " " +
                              std::to_string(right));
      return g_fake.refuseVibration ? -1 : 0;
    },
    [] { return g_fake.now; },
    [](int device, PadReading* reading) {
      g_fake.devicesRead.push_back(device);
      if (g_fake.deviceResult == 0) *reading = g_fake.deviceReading;
      return g_fake.deviceResult;
    },
    [](int zone) { g_fake.deadZones.push_back(zone); },
    [] { ++g_fake.listings; },
};

// A machine without the XInput library.
const PadOps kWithoutXInputOps = {nullptr, nullptr, [] { return g_fake.now; },
                                  nullptr, nullptr, nullptr};

XInputGamepad Pressing(std::uint16_t buttons) {
  XInputGamepad gamepad{};
  gamepad.buttons = buttons;
  return gamepad;
}

class PadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_fake = FakePads{};
    g_pads.deadZone = kDefaultPadDeadZone;
  }
  void TearDown() override {
    StopPads();
    g_pads.deadZone = kDefaultPadDeadZone;
  }

  // Controllers on these users (A held on each, and the user's number as the left trigger, so
  // each reads differently), then the pads started.
  void StartWith(std::vector<int> users) {
    for (int user : users) Connect(user);
    StartPads(&kFakeOps);
  }
  void Connect(int user) {
    g_fake.connected[user] = true;
    g_fake.gamepad[user] = Pressing(kXInputA);
    g_fake.gamepad[user].leftTrigger = static_cast<std::uint8_t>(10 + user);
  }
  // The update at a time on the stand-in clock.
  void UpdateAt(std::uint32_t now) {
    g_fake.now = now;
    UpdatePads();
  }
  // The user whose controller is in the slot, told by its trigger; -1 for a released reading.
  static int UserIn(int slot) {
    const int trigger = GetPadTriggerBody(slot, PELTO_TRIGGER_LEFT);
    return trigger == 0 ? -1 : trigger - 10;
  }
};

TEST(PadReading, XInputButtonsBecomeTheLibrarysBitsAndTheFirstTenAreGetPadStatesToo) {
  struct Case {
    std::uint16_t xinput;
    int buttons, stateButtons;
  };
  const int faces = PELTO_PAD_A | PELTO_PAD_B | PELTO_PAD_X | PELTO_PAD_Y;
  const int shoulders = PELTO_PAD_LEFT_SHOULDER | PELTO_PAD_RIGHT_SHOULDER;
  // GetPadState's bits are button n of the same controller seen through DirectInput.
  const Case cases[] = {
      {kXInputA | kXInputB | kXInputX | kXInputY, faces, 0x0F},
      {kXInputLeftShoulder | kXInputRightShoulder, shoulders, 0x30},
      {kXInputBack | kXInputStart, PELTO_PAD_BACK | PELTO_PAD_START, 0xC0},
      {kXInputLeftThumb, PELTO_PAD_LEFT_STICK, 0x100},
      {kXInputRightThumb | kXInputA, PELTO_PAD_RIGHT_STICK | PELTO_PAD_A, 0x201},
      // The d-pad is not among GetPadState's buttons.
      {kXInputDpadUp | kXInputDpadLeft, PELTO_PAD_UP | PELTO_PAD_LEFT, 0},
      {kXInputDpadDown | kXInputDpadRight | kXInputY,
       PELTO_PAD_DOWN | PELTO_PAD_RIGHT | PELTO_PAD_Y, PELTO_PAD_Y},
      {0x0C00, 0, 0},  // bits the platform leaves unnamed read as nothing
      {0xFFFF, 0x3FFF, 0x03FF},
  };
  for (const Case& c : cases) {
    const PadReading reading = ReadXInputGamepad(Pressing(c.xinput), kDefaultPadDeadZone);
    EXPECT_EQ(reading.buttons, c.buttons) << std::hex << c.xinput;
    EXPECT_EQ(reading.stateButtons, c.stateButtons) << std::hex << c.xinput;
  }
}

TEST(PadReading, StickAxesReachBothEndsAndReadZeroInsideTheDeadZone) {
  struct Case {
    int raw, zone, axis;
  };
  const Case cases[] = {
      {0, 250, 0},        {32767, 250, 1000},  {-32768, 250, -1000},
      {8191, 250, 0},     {-8191, 250, 0},      // a quarter of the way out is still the centre
      {16384, 250, 333},  {-16384, 250, -333},  // beyond it the rest runs evenly from 0
      {9830, 250, 65},    {100, 0, 3},         {32767, 0, 1000},
      {-32768, 0, -1000}, {32767, 1000, 0},    {-32768, 1000, 0},  // all dead zone
      {32767, 999, 1000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(XInputStickAxis(c.raw, c.zone), c.axis) << c.raw << " in zone " << c.zone;
}

TEST(PadReading, SticksPointDownLikeTheScreenAndTriggersPassThrough) {
  XInputGamepad gamepad{};
  gamepad.thumbLX = 32767;
  gamepad.thumbLY = 32767;  // up
  gamepad.thumbRX = -32768;
  gamepad.thumbRY = -32768;  // down
  gamepad.leftTrigger = 7;
  gamepad.rightTrigger = 255;
  const PadReading reading = ReadXInputGamepad(gamepad, kDefaultPadDeadZone);
  EXPECT_EQ(reading.stick[PELTO_STICK_LEFT][0], 1000);
  EXPECT_EQ(reading.stick[PELTO_STICK_LEFT][1], -1000);
  EXPECT_EQ(reading.stick[PELTO_STICK_RIGHT][0], -1000);
  EXPECT_EQ(reading.stick[PELTO_STICK_RIGHT][1], 1000);
  EXPECT_EQ(reading.trigger[PELTO_TRIGGER_LEFT], 7);
  EXPECT_EQ(reading.trigger[PELTO_TRIGGER_RIGHT], 255);
}

TEST(PadReading, AHatGivesTheDpadInEightSectors) {
  struct Case {
    std::uint32_t pov;
    int bits;
  };
  const Case cases[] = {
      {0xFFFFFFFF, 0},         {0xFFFF, 0},  // centred in the low word alone
      {0, PELTO_PAD_UP},       {4500, PELTO_PAD_UP | PELTO_PAD_RIGHT},
      {9000, PELTO_PAD_RIGHT}, {13500, PELTO_PAD_RIGHT | PELTO_PAD_DOWN},
      {18000, PELTO_PAD_DOWN}, {22500, PELTO_PAD_DOWN | PELTO_PAD_LEFT},
      {27000, PELTO_PAD_LEFT}, {31500, PELTO_PAD_LEFT | PELTO_PAD_UP},
      {100, PELTO_PAD_UP},  // a hat that reports every degree: a diagonal only near one
      {2250, PELTO_PAD_UP},    {2300, PELTO_PAD_UP | PELTO_PAD_RIGHT},
      {35900, PELTO_PAD_UP},   {29250, PELTO_PAD_LEFT},
  };
  for (const Case& c : cases) EXPECT_EQ(HatDirections(c.pov), c.bits) << c.pov;
}

TEST(PadReading, AJoystickGivesItsButtonsToGetPadStateAndItsHatToTheDpad) {
  unsigned char buttons[32] = {};
  buttons[0] = 0x80;
  buttons[12] = 0x80;
  buttons[31] = 0x80;
  buttons[3] = 0x7F;  // only the top bit counts
  const PadReading reading = ReadJoystick(-400, 700, 9000, buttons);
  EXPECT_EQ(static_cast<unsigned>(reading.stateButtons), 0x80001001u);
  EXPECT_EQ(reading.buttons, PELTO_PAD_RIGHT);
  EXPECT_EQ(reading.stick[PELTO_STICK_LEFT][0], -400);
  EXPECT_EQ(reading.stick[PELTO_STICK_LEFT][1], 700);
  EXPECT_EQ(reading.stick[PELTO_STICK_RIGHT][0], 0);
  EXPECT_EQ(reading.trigger[PELTO_TRIGGER_RIGHT], 0);
}

TEST(PadDeviceName, XInputControllersAreKnownByIgAndTheirIds) {
  struct Case {
    const char16_t* name;
    int xinput, identified;
    std::uint16_t vendor, product;
  };
  const Case cases[] = {
      {u"\\\\?\\HID#VID_045E&PID_028E&IG_00#3&2a0c8e5b&0&0000#{4d1e55b2-f16f-11cf-88cb-"
       u"001111000030}",
       1, 1, 0x045E, 0x028E},
      {u"\\\\?\\hid#vid_045e&pid_02ff&ig_01#8&1a2b&0&0000#{4d1e55b2}", 1, 1, 0x045E, 0x02FF},
      {u"\\\\?\\HID#VID_054C&PID_05C4&MI_03#7&3b6c&0&0000#{4d1e55b2}", 0, 1, 0x054C, 0x05C4},
      {u"\\\\?\\HID#VID_046D&PID_C52B&MI_01&Col01#8&2a", 0, 1, 0x046D, 0xC52B},
      {u"\\\\?\\HID#IG_00#no ids", 1, 0, 0, 0},
      {u"\\\\?\\HID#VID_45E&PID_028E&IG_00#", 1, 0, 0, 0},    // three digits
      {u"\\\\?\\HID#VID_045E1&PID_028E&IG_00#", 1, 0, 0, 0},  // five
      {u"\\\\?\\HID#VID_04XE&PID_028E&IG_00#", 1, 0, 0, 0},
      {u"\\\\?\\HID#VID_045E&PID_028", 0, 0, 0, 0},  // ends inside the id
      {u"", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const RawPadName name = ReadRawPadName(c.name);
    const std::u16string text(c.name);
    const std::string shown(text.begin(), text.end());
    EXPECT_EQ(name.xinput, c.xinput) << shown;
    EXPECT_EQ(name.identified, c.identified) << shown;
    EXPECT_EQ(name.vendor, c.vendor) << shown;
    EXPECT_EQ(name.product, c.product) << shown;
  }
  EXPECT_EQ(ReadRawPadName(nullptr).identified, 0);
}

TEST(PadDeviceName, OnlyIdentifiedXInputControllersAreListedOnceAsDirectInputIds) {
  XInputProducts products{};
  AddXInputProduct(&products, u"\\\\?\\HID#VID_045E&PID_028E&IG_00#1");
  AddXInputProduct(&products, u"\\\\?\\HID#VID_045E&PID_028E&IG_01#2");  // a second of them
  AddXInputProduct(&products, u"\\\\?\\HID#VID_054C&PID_05C4&MI_03#3");  // no XInput
  AddXInputProduct(&products, u"\\\\?\\HID#IG_00#4");                    // no ids
  ASSERT_EQ(products.count, 1);
  // DirectInput's product GUID starts with MAKELONG(vendor, product).
  EXPECT_TRUE(IsXInputProduct(products, 0x028E045Eu));
  EXPECT_FALSE(IsXInputProduct(products, 0x045E028Eu));
  EXPECT_FALSE(IsXInputProduct(products, 0x05C4054Cu));

  // A full table keeps what it has.
  for (int i = 0; i < kMaxXInputProducts + 4; ++i) {
    char16_t name[] = u"HID#VID_1000&PID_0000&IG_00";
    name[20] = static_cast<char16_t>(u'A' + i % 6);
    name[19] = static_cast<char16_t>(u'0' + i / 6);
    AddXInputProduct(&products, name);
  }
  EXPECT_EQ(products.count, kMaxXInputProducts);
  EXPECT_TRUE(IsXInputProduct(products, 0x028E045Eu));
}

TEST_F(PadTest, ControllersTakeTheLowestSlotsAndKeepThemWhileOthersComeAndGo) {
  StartWith({1, 3});
  EXPECT_EQ(GetPadCountBody(), 2);
  EXPECT_EQ(UserIn(0), 1);
  EXPECT_EQ(UserIn(1), 3);
  EXPECT_EQ(g_fake.listings, 1);  // the DirectInput pads listed at the start

  // Pulled out: its number reads released and centred, the other keeps its own.
  g_fake.connected[1] = false;
  UpdateAt(10);
  EXPECT_EQ(GetPadCountBody(), 1);
  int buttons = 9, x = 9, y = 9;
  EXPECT_EQ(GetPadStateBody(0, &buttons, &x, &y), -1);
  EXPECT_EQ(buttons, 0);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(GetPadButtonsBody(0), 0);
  EXPECT_EQ(UserIn(1), 3);
  EXPECT_EQ(GetPadButtonsBody(1), PELTO_PAD_A);

  // Plugged in: seen at the next ask of the empty users, into the freed number.
  Connect(0);
  UpdateAt(500);
  EXPECT_EQ(GetPadCountBody(), 1);
  UpdateAt(1000);
  EXPECT_EQ(GetPadCountBody(), 2);
  EXPECT_EQ(UserIn(0), 0);
  EXPECT_EQ(UserIn(1), 3);

  // A read finds one gone before any update does.
  g_fake.connected[3] = false;
  EXPECT_EQ(GetPadStickBody(1, PELTO_STICK_LEFT, &x, &y), 0);
  EXPECT_EQ(GetPadCountBody(), 1);
  EXPECT_EQ(GetPadStateBody(1, nullptr, nullptr, nullptr), -1);

  // Back on the same user after a device change: seen at once, in the lowest free number.
  Connect(3);
  NotePadDevicesChanged();
  UpdateAt(1010);
  EXPECT_EQ(UserIn(1), 3);
  EXPECT_EQ(g_fake.listings, 2);  // the change lists the DirectInput pads again
  UpdateAt(1020);
  EXPECT_EQ(g_fake.listings, 2);
}

TEST_F(PadTest, AControllerFindsNoSlotWhileAllAreTakenAndTakesTheFirstFreed) {
  StartWith({});
  for (int device = 0; device < kPadSlots - 1; ++device)
    EXPECT_EQ(ClaimPadSlot(kPadDirectInput, device), device);
  Connect(2);
  Connect(0);
  UpdateAt(1000);
  EXPECT_EQ(GetPadCountBody(), kPadSlots);
  EXPECT_EQ(UserIn(kPadSlots - 1), 0);  // the users are asked in order
  EXPECT_EQ(ClaimPadSlot(kPadDirectInput, 9), -1);

  FreePadSlot(3);
  UpdateAt(1500);
  EXPECT_EQ(GetPadCountBody(), kPadSlots - 1);
  UpdateAt(2000);
  EXPECT_EQ(UserIn(3), 2);
}

TEST_F(PadTest, ConnectedControllersAreAskedEachUpdateAndEmptyUsersOnceASecond) {
  StartWith({2});
  for (int& calls : g_fake.stateCalls) calls = 0;
  for (std::uint32_t now = 100; now < 1000; now += 100) UpdateAt(now);
  EXPECT_EQ(g_fake.stateCalls[2], 9);
  EXPECT_EQ(g_fake.stateCalls[0] + g_fake.stateCalls[1] + g_fake.stateCalls[3], 0);
  UpdateAt(1000);
  EXPECT_EQ(g_fake.stateCalls[0], 1);
  EXPECT_EQ(g_fake.stateCalls[3], 1);
  UpdateAt(1999);
  EXPECT_EQ(g_fake.stateCalls[0], 1);
  UpdateAt(2000);
  EXPECT_EQ(g_fake.stateCalls[0], 2);
  // A device change asks at once, and the second that follows starts from then.
  NotePadDevicesChanged();
  UpdateAt(2100);
  EXPECT_EQ(g_fake.stateCalls[0], 3);
  UpdateAt(3000);
  EXPECT_EQ(g_fake.stateCalls[0], 3);
  UpdateAt(3100);
  EXPECT_EQ(g_fake.stateCalls[0], 4);
}

TEST_F(PadTest, WithoutXInputNothingIsAskedAndNoPadVibrates) {
  StartPads(&kWithoutXInputOps);
  NotePadDevicesChanged();
  for (std::uint32_t now = 0; now <= 3000; now += 1000) UpdateAt(now);
  EXPECT_EQ(GetPadCountBody(), 0);
  EXPECT_EQ(GetPadButtonsBody(0), 0);
  EXPECT_EQ(SetPadVibrationBody(0, 100, 100, 100), -1);
  EXPECT_EQ(SetPadDeadZoneBody(100), 0);
}

TEST_F(PadTest, VibrationRunsForItsTimeAndStopsWhenItRunsOut) {
  StartWith({0, 1});
  g_fake.now = 5000;
  ASSERT_EQ(SetPadVibrationBody(1, 255, 128, 100), 0);
  EXPECT_EQ(g_fake.motors, Strings{"1 65535 32896"});
  UpdateAt(5099);
  EXPECT_EQ(g_fake.motors.size(), 1u);
  UpdateAt(5100);
  EXPECT_EQ(g_fake.motors, (Strings{"1 65535 32896", "1 0 0"}));
  UpdateAt(6000);
  EXPECT_EQ(g_fake.motors.size(), 2u);

  // Set again while running: the new time counts from then.
  g_fake.motors.clear();
  ASSERT_EQ(SetPadVibrationBody(0, 10, 0, 300), 0);
  UpdateAt(6200);
  ASSERT_EQ(SetPadVibrationBody(0, 20, 0, 300), 0);
  UpdateAt(6400);
  EXPECT_EQ(g_fake.motors, (Strings{"0 2570 0", "0 5140 0"}));
  UpdateAt(6500);
  EXPECT_EQ(g_fake.motors.back(), "0 0 0");

  // A time that runs past the clock's turn.
  g_fake.motors.clear();
  g_fake.now = 0xFFFFFF00u;
  ASSERT_EQ(SetPadVibrationBody(0, 1, 1, 0x200), 0);
  UpdateAt(0xFFFFFFFFu);
  UpdateAt(0xFFu);
  EXPECT_EQ(g_fake.motors.size(), 1u);
  UpdateAt(0x100u);
  EXPECT_EQ(g_fake.motors.back(), "0 0 0");
}

TEST_F(PadTest, VibrationWithoutATimeStopsOnlyWhenToldOrWhenThePadsStop) {
  StartWith({0, 1, 2});
  ASSERT_EQ(SetPadVibrationBody(0, 50, 60, kVibrateUntilStopped), 0);
  ASSERT_EQ(SetPadVibrationBody(2, 70, 80, kVibrateUntilStopped), 0);
  for (std::uint32_t now = 0; now <= 60000; now += 10000) UpdateAt(now);
  EXPECT_EQ(g_fake.motors.size(), 2u);
  // The window losing the focus stops those running, and only those.
  StopPadVibrations();
  EXPECT_EQ(g_fake.motors, (Strings{"0 12850 15420", "2 17990 20560", "0 0 0", "2 0 0"}));
  StopPadVibrations();
  EXPECT_EQ(g_fake.motors.size(), 4u);

  // 0 milliseconds, or both speeds 0, stop at once.
  g_fake.motors.clear();
  ASSERT_EQ(SetPadVibrationBody(1, 90, 90, kVibrateUntilStopped), 0);
  ASSERT_EQ(SetPadVibrationBody(1, 90, 90, 0), 0);
  ASSERT_EQ(SetPadVibrationBody(2, 90, 90, kVibrateUntilStopped), 0);
  ASSERT_EQ(SetPadVibrationBody(2, 0, 0, 5000), 0);
  EXPECT_EQ(g_fake.motors, (Strings{"1 23130 23130", "1 0 0", "2 23130 23130", "2 0 0"}));
  UpdateAt(100000);
  EXPECT_EQ(g_fake.motors.size(), 4u);

  // The pads stopping (EndSystem) stop the motors.
  g_fake.motors.clear();
  ASSERT_EQ(SetPadVibrationBody(1, 255, 255, 1000), 0);
  StopPads();
  EXPECT_EQ(g_fake.motors, (Strings{"1 65535 65535", "1 0 0"}));
}

TEST_F(PadTest, APadThatCannotVibrateRefusesAndNothingIsLeftToStop) {
  StartWith({0});
  ASSERT_EQ(ClaimPadSlot(kPadDirectInput, 0), 1);
  struct Case {
    const char* name;
    int pad, left, right, milliseconds;
  };
  const Case cases[] = {
      {"a DirectInput pad", 1, 100, 100, 100},
      {"a number with no pad", 2, 100, 100, 100},
      {"a number past the last", kPadSlots, 100, 100, 100},
      {"a negative number", -1, 100, 100, 100},
      {"a left speed past 255", 0, 256, 0, 100},
      {"a negative right speed", 0, 0, -1, 100},
      {"a time before -1", 0, 10, 10, -2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SetPadVibrationBody(c.pad, c.left, c.right, c.milliseconds), -1) << c.name;
  EXPECT_TRUE(g_fake.motors.empty());

  // A controller that refuses is left as it was, with no time to run out.
  g_fake.refuseVibration = true;
  EXPECT_EQ(SetPadVibrationBody(0, 100, 100, 100), -1);
  g_fake.refuseVibration = false;
  UpdateAt(1000);
  StopPadVibrations();
  EXPECT_EQ(g_fake.motors.size(), 1u);

  // One pulled out while it runs is not told to stop, and its number's next pad does not run.
  ASSERT_EQ(SetPadVibrationBody(0, 100, 100, 500), 0);
  g_fake.connected[0] = false;
  UpdateAt(1100);
  Connect(0);
  NotePadDevicesChanged();
  UpdateAt(1200);
  ASSERT_EQ(UserIn(0), 0);
  UpdateAt(2000);
  StopPadVibrations();
  EXPECT_EQ(g_fake.motors.size(), 2u);
}

TEST_F(PadTest, BadNumbersSticksAndTriggersGiveMinusOneAndWriteNothing) {
  StartWith({0});
  int x = 7, y = 7, buttons = 7;
  const std::vector<std::function<int()>> calls = {
      [&] { return GetPadStateBody(-1, &buttons, &x, &y); },
      [&] { return GetPadStateBody(kPadSlots, &buttons, &x, &y); },
      [&] { return GetPadStickBody(0, 2, &x, &y); },
      [&] { return GetPadStickBody(0, -1, &x, &y); },
      [&] { return GetPadStickBody(kPadSlots, 0, &x, &y); },
      [&] { return GetPadTriggerBody(0, 2); },
      [&] { return GetPadTriggerBody(-1, 0); },
      [&] { return GetPadButtonsBody(kPadSlots); },
      [&] { return GetPadButtonsBody(-1); },
      [&] { return SetPadDeadZoneBody(-1); },
      [&] { return SetPadDeadZoneBody(kStickRange + 1); },
  };
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i](), -1) << "call " << i;
    EXPECT_EQ(x + y + buttons, 21) << "call " << i;
  }
  EXPECT_EQ(g_pads.deadZone, kDefaultPadDeadZone);
  EXPECT_TRUE(g_fake.deadZones.empty());
  // Null pointers skip their readings.
  EXPECT_EQ(GetPadStateBody(0, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(GetPadStickBody(0, PELTO_STICK_RIGHT, nullptr, nullptr), 0);
}

TEST_F(PadTest, TheDeadZoneSetHoldsForControllersAndIsHandedToTheDirectInputPads) {
  g_fake.gamepad[0] = Pressing(0);
  g_fake.gamepad[0].thumbLX = 6553;   // a fifth of the way
  g_fake.gamepad[0].thumbRY = -6553;  // a fifth of the way down
  g_fake.connected[0] = true;
  StartPads(&kFakeOps);
  int x = 9, y = 9;
  ASSERT_EQ(GetPadStickBody(0, PELTO_STICK_LEFT, &x, &y), 0);
  EXPECT_EQ(x, 0);  // inside the quarter that is the default
  ASSERT_EQ(SetPadDeadZoneBody(100), 0);
  ASSERT_EQ(GetPadStickBody(0, PELTO_STICK_LEFT, &x, &y), 0);
  EXPECT_EQ(x, 110);
  ASSERT_EQ(GetPadStickBody(0, PELTO_STICK_RIGHT, &x, &y), 0);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 110);
  ASSERT_EQ(SetPadDeadZoneBody(0), 0);
  ASSERT_EQ(SetPadDeadZoneBody(kStickRange), 0);
  ASSERT_EQ(GetPadStickBody(0, PELTO_STICK_LEFT, &x, &y), 0);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(g_fake.deadZones, (std::vector<int>{100, 0, kStickRange}));
  // It holds over a stop and start of the pads.
  StopPads();
  StartPads(&kFakeOps);
  EXPECT_EQ(g_pads.deadZone, kStickRange);
}

TEST_F(PadTest, ADirectInputPadIsReadThroughItsOperationInItsSlot) {
  StartWith({0});
  ASSERT_EQ(ClaimPadSlot(kPadDirectInput, 5), 1);
  g_fake.deviceReading.stateButtons = 0x30;
  g_fake.deviceReading.buttons = PELTO_PAD_DOWN;
  g_fake.deviceReading.stick[0][0] = -300;
  g_fake.deviceReading.stick[0][1] = 200;
  int buttons = 0, x = 0, y = 0;
  EXPECT_EQ(GetPadStateBody(1, &buttons, &x, &y), 0);
  EXPECT_EQ(buttons, 0x30);
  EXPECT_EQ(x, -300);
  EXPECT_EQ(y, 200);
  EXPECT_EQ(GetPadButtonsBody(1), PELTO_PAD_DOWN);
  EXPECT_EQ(g_fake.devicesRead, (std::vector<int>{5, 5}));
  // A failed read reads released and centred.
  g_fake.deviceResult = -1;
  EXPECT_EQ(GetPadStateBody(1, &buttons, &x, &y), -1);
  EXPECT_EQ(buttons + x + y, 0);
  EXPECT_EQ(GetPadButtonsBody(1), 0);
}

}  // namespace
