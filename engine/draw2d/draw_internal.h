// What the 2D drawing files share. Windows builds only.
#pragma once
#include <cstdint>

#include "draw2d/blitter.h"
#include "draw2d/surface_data.h"

// The drawing state's draw area.
PixelRect CurrentDrawArea();
// Before 2D access to a surface, everything drawn through the 3D device is finished.
void FlushDrawing3DBefore2D();
// G_DDraw_DrawGraph's software path for a planned rectangle.
int DrawGraphSoftware(const GraphBlitPlan& plan, const SurfaceData* data, int transparent,
                      std::uint32_t key);
