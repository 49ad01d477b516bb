// The pads on Windows: the XInput library taken at run time (no program depends on its being
// installed) and the operations of pad_slots.h bound to it and to the DirectInput pads. Windows
// only.
#pragma once

// Starts the pads with input (InitInput, once the DirectInput object exists): loads the newest
// XInput library there is (xinput1_4.dll, xinput1_3.dll, xinput9_1_0.dll; one line in the log
// when there is none), then finds the controllers and joysticks attached.
void InitPads();
// Stops every motor, lets every pad go and frees the XInput library (EndInput).
void EndPads();
// The name of the XInput library loaded, or null.
const wchar_t* XInputLibraryName();
