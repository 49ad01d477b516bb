// Keyboard, mouse and pads as the rest of the library sees them. Windows builds only.
#pragma once

// Releases the DirectInput devices and object; the keyboard then answers from the system's
// key state.
int EndInput();
