// The drawing settings of the drawing state (draw2d/draw_state.h), each passed on to the
// Direct3D device while the graph system draws in 3D. Windows builds only; everything runs under
// the library lock.
#pragma once
#include <cstdint>

// Swaps inverted edges and clamps the area to the current target; an area without width or
// height marks the draw area empty.
int SetDrawRegionBody(int x1, int y1, int x2, int y2);
// -1 for a mode that is not one of the blend modes (draw2d/blend_mode.h).
int SetBlendModeBody(int mode, int parameter);
int SetBrightnessBody(std::uint32_t color);
int SetBlendGraphSourceBody(int graph, int borderParam, int borderRange);
// -1 for a mode other than kSampleNearest and kSampleBilinear (draw2d/draw_state.h).
int SetSampleModeBody(int mode);
// The colour key of the surfaces made from now on, 0xRRGGBB.
int SetTransparentColorBody(std::uint32_t color);
// The settings read back; null pointers are skipped. Colours are 0xRRGGBB.
int GetBlendModeBody(int* mode, int* parameter);
std::uint32_t GetBrightnessBody();
std::uint32_t GetTransparentColorBody();
int GetDrawRegionBody(int* x1, int* y1, int* x2, int* y2);
int GetSampleModeBody();
int GetBlendGraphSourceBody(int* graph, int* borderParam, int* borderRange);
// Sends the whole drawing state to the 3D side (when it draws).
void TellDrawState3D();
