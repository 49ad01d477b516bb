// Keyboard, mouse and pads as the rest of the library sees them. Windows builds only.
#pragma once

// Brings DirectInput up: the system keyboard and up to eight pads. 0, -1 on failure, 1 when the
// keyboard's change event could not be set up (the keyboard is then read by the clock).
int InitInput();
// Releases the DirectInput devices and object; the keyboard then answers from the system's
// key state.
int EndInput();
// Empties the keyboard's event buffer, so that it never overflows; run by every ProcessMessage.
void DrainKeyboardEvents();

// The character buffer that the window procedure fills.
int InitCharBuffer();
// Appends one byte; -1 when the buffer is full.
int PutChar(int ch);
// A key went down: the control keys (delete and the arrows) put their character.
void PutControlKeyChar(int virtualKey);

// The window procedure's part in hiding the cursor: while it is to be hidden, every mouse and
// cursor message hides it again.
void KeepCursorHidden();
