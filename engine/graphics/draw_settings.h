// The drawing settings of the drawing state (draw2d/draw_state.h), each passed on to the
// Direct3D device while the graph system draws in 3D. Windows builds only; everything runs under
// the library lock.
#pragma once
#include <cstdint>

// Swaps inverted edges and clamps the area to the current target; an area without width or
// height marks the draw area empty.
int SetDrawRegion(int x1, int y1, int x2, int y2);
int SetBlendMode(int mode, int parameter);
int SetBrightness(std::uint32_t color);
int SetBlendGraphSource(int graph, int borderParam, int borderRange);
int SetSampleMode(int mode);
// Sends the whole drawing state to the 3D side (when it draws).
void TellDrawState3D();
