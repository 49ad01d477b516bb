// Making the drawn frame visible, the vertical-blank waits and the clearing of the draw target.
// Windows builds only.
#pragma once
#include <cstdint>

// The body of FlipScreen.
int FlipScreenBody();

// The copying present: the back surface onto the primary, stretched to the window's client
// area in window mode. Also repaints the window.
int PresentScreen();
// The most blanks one WaitVerticalBlank waits for (pelto.h says it), so that no call waits for
// long.
constexpr int kVerticalBlankWaitMax = 240;
// count blanks; 0 waits for the next blank to begin. -1 without DirectDraw, on a quit, or for a
// count outside 0 to kVerticalBlankWaitMax.
int WaitVerticalBlankBody(int count);
// Sleeps in 1 ms steps until VSyncLeadTime has passed since the last wait, then blocks until
// a blank begins that no present has gone into (draw2d/present_wait.h).
void WaitVBlankWithLead();
// Clears the current draw target to 0.
int ClearTarget();
