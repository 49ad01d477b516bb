// Keyboard, mouse and pads as the rest of the library sees them. Windows builds only, but for
// the character buffer (char_buffer.h), which is platform-free.
#pragma once

#include "input/char_buffer.h"

// Brings DirectInput up: the system keyboard and the pads (pad_platform.h). 0, -1 on failure, 1
// when the keyboard's change event could not be set up (the keyboard is then read by the clock).
int InitInput();
// Brings input up again when it is down (a rebuild of the display ends it) and no close was
// requested: the pads' calls begin with it.
void BringInputUp();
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

// Presses and releases (input/press_counts.h). The window procedure's part: each key message
// (counted only while the keyboard keeps no buffer of its own) and each mouse-button message,
// button 0 left, 1 right, 2 middle.
void NoteKeyMessageForPresses(unsigned long lParam, bool down);
void NoteMouseButtonMessage(int button, bool down);
// The public ProcessMessage's part: what came since the last call becomes the frame's.
void StartInputFrame();
int CheckKeyPressedBody(int key);
int CheckKeyReleasedBody(int key);
int GetKeyPressCountBody(int key);
int GetKeyReleaseCountBody(int key);
int GetMouseButtonPressesBody();
int GetMouseButtonReleasesBody();
int GetMouseButtonPressCountBody(int button);
int GetMouseButtonReleaseCountBody(int button);
int SetMousePosBody(int x, int y);
