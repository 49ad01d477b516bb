/*
 * Runs the motors of XInput pads and stops them when their time is up. StartPadVibration records
 * in the slot whether and until when the motors run; EndTimedVibrations and StopPadVibrations go
 * by those fields.
 */
#include "input/pad_vibration.h"

#include "input/pad_slots.h"

namespace {

// 0 to 255 onto the platform's 0 to 65535, both ends kept.
constexpr int kMotorScale = 257;

int SetMotors(const PadSlot& slot, int left, int right) {
  const PadOps* ops = g_pads.ops;
  if (!ops || !ops->setXInputVibration || slot.source != kPadXInput) return -1;
  return ops->setXInputVibration(slot.device, static_cast<std::uint16_t>(left * kMotorScale),
                                 static_cast<std::uint16_t>(right * kMotorScale));
}

void Stop(PadSlot& slot) {
  // The result is ignored and the flags are cleared anyway, so a failed stop is not tried again.
  SetMotors(slot, 0, 0);
  slot.vibrating = 0;
  slot.vibrationTimed = 0;
}

// Whether `now` has reached `end` on a clock that runs round.
bool Reached(std::uint32_t now, std::uint32_t end) {
  // End 0x10 and now 0xFFFFFFF0 differ by -32, so not reached. Holds for spans under 2^31 ms.
  return static_cast<std::int32_t>(now - end) >= 0;
}

}  // namespace

int StartPadVibration(int slot, int left, int right, int milliseconds) {
  PadSlot& pad = g_pads.slots[slot];
  const bool stopping = milliseconds == 0 || (left == 0 && right == 0);
  if (stopping) {
    left = 0;
    right = 0;
  }
  // On failure the slot keeps its earlier vibration flags and end time.
  if (SetMotors(pad, left, right) != 0) return -1;
  pad.vibrating = stopping ? 0 : 1;
  pad.vibrationTimed = !stopping && milliseconds != kVibrateUntilStopped;
  if (pad.vibrationTimed)
    pad.vibrationEnd = g_pads.ops->clockMs() + static_cast<std::uint32_t>(milliseconds);
  return 0;
}

void StopPadVibrations() {
  for (PadSlot& slot : g_pads.slots)
    if (slot.vibrating) Stop(slot);
}

void EndTimedVibrations(std::uint32_t now) {
  for (PadSlot& slot : g_pads.slots)
    if (slot.vibrating && slot.vibrationTimed && Reached(now, slot.vibrationEnd)) Stop(slot);
}
