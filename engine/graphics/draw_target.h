// The draw target: the back or front screen or a graph, set on both the 2D and the 3D side.
// Windows builds only; everything runs under the library lock.
#pragma once

#include <windows.h>

// Where the screen lies on the front surface, as drawing on SCREEN_FRONT places it: the window's
// client area in window mode, the screen's place on the desktop in full screen of the desktop
// kind, an empty rectangle (the surface's own origin) in exclusive full screen.
RECT FrontScreenPlace();

// The body of the public SetDrawTarget. -1 before the graph system is up or for an unknown
// handle; a target both sides refuse leaves the previous one.
int SetDrawTargetBody(int target);
int GetDrawTargetBody();
// The draw target's graph went: drawing goes to the back screen (or nowhere while the graph
// system is down).
void DropDrawTarget();
