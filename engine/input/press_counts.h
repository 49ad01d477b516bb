// Presses and releases between frames: every key and mouse-button transition the platform
// reports is counted as it comes, and each public ProcessMessage hands the counts gathered since
// the previous one to the program as the frame's. Platform-free.
#pragma once

constexpr int kPressKeyCodes = 256;  // the key state's codes, 0 to 255
constexpr int kPressButtons = 3;     // left, right, middle: bits 1, 2 and 4 of the mouse buttons

struct PressCount {
  int presses;
  int releases;
};

struct PressRecord {
  PressCount keysComing[kPressKeyCodes];  // since the last frame began
  PressCount keysFrame[kPressKeyCodes];   // the frame's: what the program reads
  PressCount buttonsComing[kPressButtons];
  PressCount buttonsFrame[kPressButtons];
  // Each key as its last buffered event left it, so that a down after a down (a repeat some
  // keyboards' drivers report) is not a second press.
  unsigned char keyHeld[kPressKeyCodes];
};

extern PressRecord g_presses;

// A key's buffered event: counted only when it changes what the key's last event said.
void NoteBufferedKeyEvent(PressRecord& record, int code, bool down);
// A key message of the window (WM_KEYDOWN and the like, their lParam): the key is the scan code
// with 0x80 added for an extended key, as the key codes are; a down whose key was already down
// (the system's auto-repeat, bit 30) is not a press.
void NoteKeyMessage(PressRecord& record, unsigned long lParam, bool down);
// A mouse button went down (a double click too) or up; button is 0, 1 or 2.
void NoteButtonEvent(PressRecord& record, int button, bool down);
// Ends the frame: what came since the last frame began becomes the frame's, and counting starts
// afresh.
void StartPressFrame(PressRecord& record);
// Forgets everything, the held keys too.
void ClearPresses(PressRecord& record);

// The frame's counts. -1 for a code outside 0 to 255, or for a button that is not exactly one
// of the mouse-button bits (1, 2, 4).
int KeyPressCount(const PressRecord& record, int code);
int KeyReleaseCount(const PressRecord& record, int code);
int ButtonPressCount(const PressRecord& record, int buttonBit);
int ButtonReleaseCount(const PressRecord& record, int buttonBit);
// The mouse-button bits of the buttons pressed (released) at least once in the frame.
int ButtonsPressed(const PressRecord& record);
int ButtonsReleased(const PressRecord& record);
