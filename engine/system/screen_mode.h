// The display's start, its mode changes and its end as a whole: the DirectDraw steps of the
// display (draw2d/display.h) with, around them, the graph system, Direct3D, the default font and
// the on-screen log, the 2D surfaces and the first empty frame. Windows builds only; everything
// runs under the library lock.
#pragma once

// The DirectDraw object, the first mode change and one empty frame. -1 when the display is up
// already.
int InitDisplay();
// Changes the screen mode (-1 keeps a value); force rebuilds an unchanged mode. Every graph is
// deleted. 0, or -1 when it fell back to the old mode, -2 when to 640 x 480 x 16. Before
// InitDisplay the values are only kept.
int ApplyScreenMode(int width, int height, int bitDepth, int force, int refreshRate);
int EndDisplay();
// Keeps the screen surfaces in video memory (1) or system memory (0); on a display that is up
// the mode is rebuilt at once and a screen draw target chosen again.
int SetUseVideoMemoryScreenBody(int flag);
// The bodies of the public SetScreenMode (-1 for a size not above 0 or a depth other than 8, 16
// and 32; else as ApplyScreenMode) and SetWaitVerticalBlank (the program's wish, which start-up
// keeps).
int SetScreenModeBody(int width, int height, int bitDepth);
int SetWaitVerticalBlankSetting(int flag);
// The graph system's set-up: Direct3D is brought up between its two halves when the display did
// not bring it up and 3D drawing is allowed.
int StartGraphSystem();
