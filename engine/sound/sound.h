// What the rest of the library asks of the sound side. Windows builds only.
#pragma once
#include <windows.h>

// Brings DirectSound up (sound_system.h tells what it makes); a failure is reported and not
// fatal: the library runs on without sound. 0, or -1 when sound was already on or could not
// start.
int InitSound();
// Takes it down; -1 when sound is off.
int EndSound();
// The per-frame update: the playing music refilled (and stopped at its end), looping sounds
// and the silent buffer whose memory was lost written again. Then the check of MCI music, which
// is never started.
int UpdateSound();
int CheckMusicStatus();
// Stops the playing music (no MIDI is ever played); the first step of taking sound down.
int StopMusicAndMidi();
// The window procedure hands MCI and music-graph notifications here; nothing sends them, as no
// MCI or MIDI music is ever played.
LRESULT HandleMusicMessage(UINT message, WPARAM wParam, LPARAM lParam);
