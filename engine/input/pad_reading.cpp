/*
 * Turns raw XInput and DirectInput pad states into a PadReading, with no state of its own. An
 * XInput record has its buttons mapped through a table and its sticks scaled, dead-zoned and
 * turned over in y; a joystick's axes arrive ready and its hat becomes d-pad bits.
 */
#include "input/pad_reading.h"

#include "input/key_tables.h"
#include "pelto.h"

namespace {

struct ButtonPair {
  std::uint16_t xinput;
  int pad;
};

constexpr ButtonPair kXInputButtons[] = {
    {kXInputA, PELTO_PAD_A},
    {kXInputB, PELTO_PAD_B},
    {kXInputX, PELTO_PAD_X},
    {kXInputY, PELTO_PAD_Y},
    {kXInputLeftShoulder, PELTO_PAD_LEFT_SHOULDER},
    {kXInputRightShoulder, PELTO_PAD_RIGHT_SHOULDER},
    {kXInputBack, PELTO_PAD_BACK},
    {kXInputStart, PELTO_PAD_START},
    {kXInputLeftThumb, PELTO_PAD_LEFT_STICK},
    {kXInputRightThumb, PELTO_PAD_RIGHT_STICK},
    {kXInputDpadUp, PELTO_PAD_UP},
    {kXInputDpadDown, PELTO_PAD_DOWN},
    {kXInputDpadLeft, PELTO_PAD_LEFT},
    {kXInputDpadRight, PELTO_PAD_RIGHT},
};

// The hat's centre: DirectInput gives 0xFFFF in the low word (some drivers only there).
constexpr std::uint32_t kHatCentred = 0xFFFF;

}  // namespace

int XInputStickAxis(int raw, int zone) {
  // The negative side is one step longer: both ends reach the full range.
  const int scaled = raw >= 0 ? raw * kStickRange / 32767 : raw * kStickRange / 32768;
  const int distance = scaled < 0 ? -scaled : scaled;
  // With zone at kStickRange every distance ends here, which keeps the division below from
  // dividing by 0.
  if (distance <= zone) return 0;
  // With zone 250, raw 16384 scales to 500 and (500 - 250) * 1000 / 750 gives 333; raw 32767 gives
  // 1000.
  const int beyond = (distance - zone) * kStickRange / (kStickRange - zone);
  return scaled < 0 ? -beyond : beyond;
}

PadReading ReadXInputGamepad(const XInputGamepad& gamepad, int zone) {
  PadReading reading{};
  for (const ButtonPair& pair : kXInputButtons)
    if (gamepad.buttons & pair.xinput) reading.buttons |= pair.pad;
  reading.stateButtons = reading.buttons & kPadStateButtonMask;
  reading.stick[PELTO_STICK_LEFT][0] = XInputStickAxis(gamepad.thumbLX, zone);
  // Negated after scaling, as an int, so raw -32768 becomes 1000 without overflow.
  reading.stick[PELTO_STICK_LEFT][1] = -XInputStickAxis(gamepad.thumbLY, zone);
  reading.stick[PELTO_STICK_RIGHT][0] = XInputStickAxis(gamepad.thumbRX, zone);
  reading.stick[PELTO_STICK_RIGHT][1] = -XInputStickAxis(gamepad.thumbRY, zone);
  reading.trigger[PELTO_TRIGGER_LEFT] = gamepad.leftTrigger;
  reading.trigger[PELTO_TRIGGER_RIGHT] = gamepad.rightTrigger;
  return reading;
}

int HatDirections(std::uint32_t pov) {
  // Tested first: 0xFFFF taken as an angle would come to 29535, which reads up and left.
  if ((pov & 0xFFFF) == kHatCentred) return 0;
  // Eight sectors of 45 degrees, each direction taking the three around it: a hat that reports
  // every degree reads a diagonal only near one.
  const std::uint32_t angle = pov % 36000;
  int bits = 0;
  // The bounds are strict: 4500 gives up and right, 2250 up alone, 9000 right alone.
  if (angle < 6750 || angle > 29250) bits |= PELTO_PAD_UP;
  if (angle > 2250 && angle < 15750) bits |= PELTO_PAD_RIGHT;
  if (angle > 11250 && angle < 24750) bits |= PELTO_PAD_DOWN;
  if (angle > 20250 && angle < 33750) bits |= PELTO_PAD_LEFT;
  return bits;
}

PadReading ReadJoystick(int x, int y, std::uint32_t pov, const unsigned char (&buttons)[32]) {
  PadReading reading{};
  reading.buttons = HatDirections(pov);
  // The numbered buttons reach stateButtons only; buttons holds just the hat's bits.
  reading.stateButtons = PadButtonBits(buttons);
  reading.stick[PELTO_STICK_LEFT][0] = x;
  reading.stick[PELTO_STICK_LEFT][1] = y;
  return reading;
}
