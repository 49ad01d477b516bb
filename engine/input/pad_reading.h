// A pad's reading in the library's terms, and how each kind of pad's own state becomes one: an
// XInput controller's gamepad record, a DirectInput joystick's axes, hat and buttons.
// Platform-free; the records carry the platform's fields as they come.
#pragma once
#include <cstdint>

constexpr int kStickRange = 1000;        // a stick axis reads -kStickRange to kStickRange
constexpr int kDefaultPadDeadZone = 250;  // a quarter of the range around the centre reads 0

struct PadReading {
  int buttons;       // PELTO_PAD_* bits
  int stateButtons;  // GetPadState's bits
  int stick[2][2];   // [PELTO_STICK_*][0: x, right positive; 1: y, down positive]
  int trigger[2];    // [PELTO_TRIGGER_*], 0 to 255
};

// An XInput controller's state, field for field as the platform's XINPUT_GAMEPAD holds it: the
// sticks run from -32768 to 32767 with up positive, the triggers from 0 to 255.
struct XInputGamepad {
  std::uint16_t buttons;  // XINPUT_GAMEPAD_* bits
  std::uint8_t leftTrigger, rightTrigger;
  std::int16_t thumbLX, thumbLY, thumbRX, thumbRY;
};

// XINPUT_GAMEPAD_* button bits, as the platform numbers them.
enum : std::uint16_t {
  kXInputDpadUp = 0x0001, kXInputDpadDown = 0x0002, kXInputDpadLeft = 0x0004,
  kXInputDpadRight = 0x0008, kXInputStart = 0x0010, kXInputBack = 0x0020,
  kXInputLeftThumb = 0x0040, kXInputRightThumb = 0x0080, kXInputLeftShoulder = 0x0100,
  kXInputRightShoulder = 0x0200, kXInputA = 0x1000, kXInputB = 0x2000, kXInputX = 0x4000,
  kXInputY = 0x8000,
};

// GetPadState's bits of an XInput controller: the low ten PELTO_PAD_* bits, A to the right stick,
// which is the order the same controller's buttons have as a DirectInput joystick.
constexpr int kPadStateButtonMask = 0x03FF;

// One XInput stick axis (-32768 to 32767) on the library's scale under a dead zone of `zone`
// (0 to kStickRange): within the zone it reads 0, and beyond it the rest of the way runs evenly
// from 0 to the end, as a DirectInput axis does under the same dead zone.
int XInputStickAxis(int raw, int zone);
// The whole reading of an XInput controller's state; the sticks' y turned to point down.
PadReading ReadXInputGamepad(const XInputGamepad& gamepad, int zone);

// The d-pad bits of a DirectInput hat: hundredths of a degree clockwise from up, or centred (a
// low word of 0xFFFF). A diagonal sets both of its directions.
int HatDirections(std::uint32_t pov);
// A DirectInput joystick's reading: its X and Y (already on the library's scale, the dead zone
// applied by the device) as the left stick, its first hat as the d-pad, its buttons as
// GetPadState's bits. No right stick and no triggers.
PadReading ReadJoystick(int x, int y, std::uint32_t pov, const unsigned char (&buttons)[32]);
