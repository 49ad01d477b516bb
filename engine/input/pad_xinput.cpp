/*
 * Polling claims and frees slots as controllers come and go, while reading one slot frees it on
 * the spot when its controller does not answer; both keep g_pads.userSlot in step, where -1 means
 * the user has no slot.
 */
#include "input/pad_xinput.h"

#include "input/pad_slots.h"

namespace {

// The controller of `user` was found gone: its slot goes free.
void LoseUser(int user) {
  FreePadSlot(g_pads.userSlot[user]);
  g_pads.userSlot[user] = -1;
}

}  // namespace

void PollXInputUsers(bool askEmpty) {
  const PadOps* ops = g_pads.ops;
  if (!ops || !ops->getXInputState) return;
  for (int user = 0; user < kXInputUsers; ++user) {
    const bool connected = g_pads.userSlot[user] >= 0;
    if (!connected && !askEmpty) continue;
    XInputGamepad gamepad{};
    // Zero is XInput's success code, so any other answer counts as no controller.
    const bool answered = ops->getXInputState(user, &gamepad) == 0;
    if (connected && !answered) LoseUser(user);
    if (!connected && answered) g_pads.userSlot[user] = ClaimPadSlot(kPadXInput, user);
  }
}

int ReadXInputPad(int slot, PadReading* reading) {
  const PadOps* ops = g_pads.ops;
  const int user = g_pads.slots[slot].device;
  XInputGamepad gamepad{};
  // Missing operations count as a lost controller here, whereas PollXInputUsers then leaves the
  // slots as they are.
  if (!ops || !ops->getXInputState || ops->getXInputState(user, &gamepad) != 0) {
    LoseUser(user);
    return -1;
  }
  *reading = ReadXInputGamepad(gamepad, g_pads.deadZone);
  return 0;
}
