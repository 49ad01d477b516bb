// Keyboard, mouse and pads as the rest of the library sees them. Windows builds only, but for
// the character buffer (char_buffer.h), which is platform-free.
#pragma once

#include "input/char_buffer.h"

// Brings DirectInput up: the system keyboard and the pads (pad_platform.h). 0, -1 on failure, 1
// when the keyboard's change event could not be set up (the keyboard is then read by the clock).
int InitInput();
// Releases the pads, the DirectInput devices and object; the keyboard then answers from the
// system's key state.
int EndInput();
// Empties the keyboard's event buffer, so that it never overflows; run by every ProcessMessage.
void DrainKeyboardEvents();

// The window procedure's part in hiding the cursor: while it is to be hidden, every mouse and
// cursor message hides it again.
void KeepCursorHidden();

// The bodies of the public input calls.
int SetMouseCursorVisibleBody(int visible);
int GetMousePosBody(int* x, int* y);
int GetMouseButtonsBody();
int CheckKeyDownBody(int key);
int GetKeyStatesBody(unsigned char states[256]);
int GetMouseWheelBody();
// The window procedure's part in the wheel: each WM_MOUSEWHEEL's turn.
void AddMouseWheel(int delta);
