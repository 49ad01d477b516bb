// The pads' motors: XInput controllers vibrate, for a time or until told otherwise, and stop
// when their time runs out (the per-frame update), when the window loses the focus and when the
// pads stop. Platform-free, over the operations in g_pads (pad_slots.h).
#pragma once
#include <cstdint>

constexpr int kMaxMotorSpeed = 255;
// Milliseconds that run until the motors are set again.
constexpr int kVibrateUntilStopped = -1;

// Sets the motors of the pad in `slot` to speeds 0 to kMaxMotorSpeed, for `milliseconds` (0 stops
// them at once; kVibrateUntilStopped keeps them going). 0; -1 for a pad that cannot vibrate (an
// empty slot, a DirectInput pad, a controller that refused), nothing then changed.
int StartPadVibration(int slot, int left, int right, int milliseconds);
// Stops every motor running (the window's part when it loses the focus).
void StopPadVibrations();
// Stops the motors whose time has come by `now` (clockMs()).
void EndTimedVibrations(std::uint32_t now);
