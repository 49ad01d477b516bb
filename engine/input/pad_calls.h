// The bodies of the public pad calls (pelto.h says what each gives). Platform-free: the pads are
// the slots of pad_slots.h.
#pragma once

int GetPadCountBody();
int GetPadStateBody(int pad, int* buttons, int* x, int* y);
int GetPadButtonsBody(int pad);
int GetPadStickBody(int pad, int stick, int* x, int* y);
int GetPadTriggerBody(int pad, int trigger);
int SetPadDeadZoneBody(int zone);
int SetPadVibrationBody(int pad, int left, int right, int milliseconds);
