// The XInput controllers among the pads: which of the four users are connected, and their
// readings. Platform-free, over the operations in g_pads (pad_slots.h).
#pragma once

#include "input/pad_reading.h"

// Asks each connected controller for its state, freeing the slot of one that is gone; with
// `askEmpty` also asks the users with no controller, and gives a controller found there the
// lowest empty slot (none while all eight are taken: it is asked for again later).
void PollXInputUsers(bool askEmpty);
// The reading of the XInput controller in `slot` under the dead zone in force. 0; -1 when it is
// gone, its slot then freed.
int ReadXInputPad(int slot, PadReading* reading);
