// What the rest of the library asks of the sound side. Windows builds only.
#pragma once
#include <windows.h>

// Brings DirectSound up over the main window; a failure is reported and not fatal.
int InitSound();
int EndSound();
// The per-frame update of playing sounds, and the check of the music's status.
int UpdateSound();
int CheckMusicStatus();
// Stops the music and MIDI; the first step of taking sound down.
int StopMusicAndMidi();
// The window procedure hands MCI and music notifications here.
LRESULT HandleMusicMessage(UINT message, WPARAM wParam, LPARAM lParam);
