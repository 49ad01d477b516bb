/*
 * Keeps the table of pad slots and drives the pads' life: StartPads, then UpdatePads for each
 * frame, then StopPads. All of it works on g_pads, whose ops is set before any polling and cleared
 * last; UpdatePads does nothing while it is null.
 */
#include "input/pad_slots.h"

#include "input/pad_vibration.h"
#include "input/pad_xinput.h"

PadState g_pads = {nullptr, {}, {-1, -1, -1, -1}, 0, 0, kDefaultPadDeadZone};

namespace {

void EmptyAllSlots() {
  for (PadSlot& slot : g_pads.slots) slot = PadSlot{};
  // 0 is a real slot number, so an absent controller needs -1.
  for (int& slot : g_pads.userSlot) slot = -1;
}

}  // namespace

int ClaimPadSlot(PadSource source, int device) {
  for (int i = 0; i < kPadSlots; ++i) {
    PadSlot& slot = g_pads.slots[i];
    if (slot.source != kPadEmpty) continue;
    slot = PadSlot{};
    slot.source = source;
    slot.device = device;
    return i;
  }
  return -1;
}

void FreePadSlot(int slot) {
  if (slot >= 0 && slot < kPadSlots) g_pads.slots[slot] = PadSlot{};
}

int CountPads() {
  int count = 0;
  for (const PadSlot& slot : g_pads.slots)
    if (slot.source != kPadEmpty) ++count;
  return count;
}

void StartPads(const PadOps* ops) {
  EmptyAllSlots();
  g_pads.ops = ops;
  g_pads.devicesChanged = 0;
  PollXInputUsers(true);
  g_pads.lastEmptyPoll = ops->clockMs();
  if (ops->listDevices) ops->listDevices();
}

void StopPads() {
  // Done before the slots are emptied, as they record which motors run.
  if (g_pads.ops) StopPadVibrations();
  EmptyAllSlots();
  g_pads.ops = nullptr;
}

void UpdatePads() {
  const PadOps* ops = g_pads.ops;
  if (!ops) return;
  const std::uint32_t now = ops->clockMs();
  const bool changed = g_pads.devicesChanged != 0;
  // Cleared before the listing, so a change noted during it waits for the next update.
  g_pads.devicesChanged = 0;
  // Unsigned subtraction carries over the clock's wrap: 0x300 - 0xFFFFFF00 is 1024, so the poll is
  // due.
  const bool askEmpty = changed || now - g_pads.lastEmptyPoll >= kEmptyUserPollMs;
  PollXInputUsers(askEmpty);
  if (askEmpty) g_pads.lastEmptyPoll = now;
  if (changed && ops->listDevices) ops->listDevices();
  EndTimedVibrations(now);
}

void NotePadDevicesChanged() { g_pads.devicesChanged = 1; }
