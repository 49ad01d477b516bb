/*
 * Checks the arguments of the public pad calls and answers them from the slots in g_pads. The read
 * calls take a fresh reading through ReadPad, which asks XInput or the table's readDevice by the
 * slot's source, and keep nothing between calls. The setters change the shared dead zone or hand a
 * vibration to StartPadVibration.
 */
#include "input/pad_calls.h"

#include "input/pad_slots.h"
#include "input/pad_vibration.h"
#include "input/pad_xinput.h"
#include "pelto.h"

namespace {

bool PadNumber(int pad) { return pad >= 0 && pad < kPadSlots; }
// Sticks and triggers are both numbered 0 (left) and 1 (right).
bool Side(int side) { return side == 0 || side == 1; }

// The pad's reading now. 0; -1 when no pad is there (any more) or it could not be read, the
// reading then that of a pad let go: nothing pressed, sticks centred.
int ReadPad(int pad, PadReading* reading) {
  *reading = PadReading{};
  // readDevice may let a lost pad go, which empties this very slot, so the slot is not looked at
  // again after the read.
  const PadSlot& slot = g_pads.slots[pad];
  int result = -1;
  if (slot.source == kPadXInput)
    result = ReadXInputPad(pad, reading);
  else if (slot.source == kPadDirectInput && g_pads.ops && g_pads.ops->readDevice)
    result = g_pads.ops->readDevice(slot.device, reading);
  if (result != 0) *reading = PadReading{};
  return result;
}

}  // namespace

int GetPadCountBody() { return CountPads(); }

int GetPadStateBody(int pad, int* buttons, int* x, int* y) {
  if (!PadNumber(pad)) return -1;
  PadReading reading;
  const int result = ReadPad(pad, &reading);
  if (buttons) *buttons = reading.stateButtons;
  if (x) *x = reading.stick[PELTO_STICK_LEFT][0];
  if (y) *y = reading.stick[PELTO_STICK_LEFT][1];
  return result;
}

int GetPadButtonsBody(int pad) {
  if (!PadNumber(pad)) return -1;
  PadReading reading;
  // The result is dropped: an empty slot gives 0, and -1 stands for a bad pad number alone.
  ReadPad(pad, &reading);
  return reading.buttons;
}

int GetPadStickBody(int pad, int stick, int* x, int* y) {
  if (!PadNumber(pad) || !Side(stick)) return -1;
  PadReading reading;
  ReadPad(pad, &reading);
  if (x) *x = reading.stick[stick][0];
  if (y) *y = reading.stick[stick][1];
  return 0;
}

int GetPadTriggerBody(int pad, int trigger) {
  if (!PadNumber(pad) || !Side(trigger)) return -1;
  PadReading reading;
  ReadPad(pad, &reading);
  return reading.trigger[trigger];
}

int SetPadDeadZoneBody(int zone) {
  if (zone < 0 || zone > kStickRange) return -1;
  // Stored even while no operations are bound; a DirectInput pad added later takes its zone from
  // here.
  g_pads.deadZone = zone;
  if (g_pads.ops && g_pads.ops->setDeviceDeadZone) g_pads.ops->setDeviceDeadZone(zone);
  return 0;
}

int SetPadVibrationBody(int pad, int left, int right, int milliseconds) {
  // StartPadVibration indexes the slots unchecked, so the number must be tested here.
  if (!PadNumber(pad) || left < 0 || left > kMaxMotorSpeed || right < 0 || right > kMaxMotorSpeed ||
      milliseconds < kVibrateUntilStopped)
    return -1;
  return StartPadVibration(pad, left, right, milliseconds);
}
