// The DirectInput pads: the joysticks that are not XInput controllers, each held in one of the
// slots of pad_slots.h while it is attached. Windows only.
#pragma once

#include "input/input_state.h"
#include "input/pad_device_name.h"
#include "input/pad_reading.h"
#include "input/pad_slots.h"

struct DirectPad {
  IDirectInputDevice7A* device;  // null: the entry is free
  HANDLE event;                  // manual reset, signalled by DirectInput on a change
  GUID instance;                 // the joystick, to know it again in a later listing
  int slot;                      // its public number
  int listed;                    // found by the listing under way
};

struct DirectPadState {
  DirectPad pads[kPadSlots];  // indexed by the pad's number in its slot (PadSlot::device)
};

extern DirectPadState g_directPads;

// Lists the attached joysticks through g_input.directInput: one held already keeps its slot, a
// new one is prepared (its axes on the library's scale, the dead zone in force) into the lowest
// empty slot, one no longer attached is let go of with its slot. XInput controllers among them
// are left to XInput. With every slot taken the listing ends once each pad held was seen.
void ListDirectInputPads(const XInputProducts& xinput);
// The same, leaving out the XInput controllers the system's raw-input devices name while the
// XInput library is loaded.
void EnumeratePads();
// The pad's reading (PadOps::readDevice): polled and read, acquired again and read once more
// when the read fails. A pad that is unplugged, or lost and not to be acquired again, is let go
// of and its slot freed.
int ReadDirectInputPad(int device, PadReading* reading);
// Gives every pad held the dead zone (0 to kStickRange) on both axes.
void SetDirectInputDeadZone(int zone);
// Lets every pad go, each slot freed.
void ReleaseDirectInputPads();
