// The pads as the public calls number them: eight slots, each empty or holding one XInput
// controller or one DirectInput pad. A pad keeps its slot while it stays plugged in; a pad
// plugged in takes the lowest empty slot. Platform-free: the platform is reached through a table
// of operations (PadOps; pad_platform_win32.cpp binds it on Windows). Everything runs under the
// library lock.
#pragma once
#include <cstdint>

#include "input/pad_reading.h"

constexpr int kPadSlots = 8;     // PELTO_MAX_PADS
constexpr int kXInputUsers = 4;  // the controllers XInput serves
// An XInput controller that is not connected is asked for at most this often: the platform's
// call is slow for an empty user. A device change asks at once.
constexpr std::uint32_t kEmptyUserPollMs = 1000;

enum PadSource : int { kPadEmpty = 0, kPadXInput = 1, kPadDirectInput = 2 };

struct PadOps {
  // XInput; both null without the library. Controller `user`'s state, 0; -1 while no controller
  // is connected there.
  int (*getXInputState)(int user, XInputGamepad* state);
  // Its two motors' speeds, 0 to 65535 (0 stops them). 0; -1 on failure.
  int (*setXInputVibration)(int user, std::uint16_t left, std::uint16_t right);
  // Milliseconds of a clock that runs round.
  std::uint32_t (*clockMs)();
  // DirectInput pad `device`'s reading. 0; -1 when it could not be read (a pad found gone is
  // let go of by then, its slot freed).
  int (*readDevice)(int device, PadReading* reading);
  // Gives every DirectInput pad held this dead zone (0 to kStickRange).
  void (*setDeviceDeadZone)(int zone);
  // Lists the DirectInput pads attached: new ones take slots, those gone free theirs.
  void (*listDevices)();
};

struct PadSlot {
  PadSource source;
  int device;                  // the XInput user, or the DirectInput pad's number
  int vibrating;               // its motors were set running
  int vibrationTimed;          // they stop at vibrationEnd
  std::uint32_t vibrationEnd;  // clockMs()
};

struct PadState {
  const PadOps* ops;  // null while the pads are not started
  PadSlot slots[kPadSlots];
  int userSlot[kXInputUsers];   // the slot each XInput controller holds, -1 while none is there
  std::uint32_t lastEmptyPoll;  // clockMs() when the empty users were last asked
  int devicesChanged;           // the system told of a device change since the last update
  int deadZone;                 // 0 to kStickRange; kept over a stop and start of the pads
};

extern PadState g_pads;

// The lowest empty slot, given to the pad; -1 when all are taken.
int ClaimPadSlot(PadSource source, int device);
// Empties a slot (its pad is gone; its motors are not told).
void FreePadSlot(int slot);
// The pads held now.
int CountPads();

// Starts the pads over the operations: every slot empty, then every XInput controller asked for
// at once, in user order, and the DirectInput pads listed.
void StartPads(const PadOps* ops);
// Stops every motor running, empties every slot and lets the operations go.
void StopPads();

// The per-frame update: the XInput controllers connected are read (one gone frees its slot),
// the empty users asked for once a second or at once after a device change, the DirectInput
// pads listed again after a device change, and vibrations whose time ran out stopped.
void UpdatePads();
// The window procedure's part: the system told of devices added or removed.
void NotePadDevicesChanged();
