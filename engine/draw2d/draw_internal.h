// What the 2D drawing files share. Windows builds only.
#pragma once
#include <cstdint>

#include "draw2d/blitter.h"
#include "draw2d/surface_data.h"

// The drawing state's draw area.
PixelRect CurrentDrawArea();
// G_DDraw_DrawGraph's software path for a planned rectangle.
int DrawGraphSoftware(const GraphBlitPlan& plan, const SurfaceData* data, int transparent,
                      std::uint32_t key);
