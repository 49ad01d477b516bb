// The graph system's life. StartGraphSystem (system/screen_mode.h) runs the set-up in two halves
// with Direct3D between them: the opening log line and fresh records (-1 when the system is up
// already), then the choice of the 3D path, the draw target and area and the font settings.
// Windows builds only; everything runs under the library lock.
#pragma once

int BeginGraphSystem();
int CompleteGraphSystem();
// Removes every graph and font handle.
int StopGraphSystem();
