// The sound system's record, on its own so that the set-up, the sounds and the music, which all
// read it, need not call one another for it.
#include "sound/sound_system.h"

SoundState g_sound;
