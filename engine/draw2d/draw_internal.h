// What the 2D drawing files share. Windows builds only.
#pragma once
#include "draw2d/blitter.h"

// The drawing state's draw area.
PixelRect CurrentDrawArea();
