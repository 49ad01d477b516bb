// The Direct3D device as the display and the 2D side see it: set-up and tear-down with the
// display, the pending-drawing flush that comes before every 2D access to a surface, and the
// release and re-creation of the graphics restore. Windows builds only.
#pragma once

int InitDirect3D();
int EndDirect3D();
int ReleaseDirect3DForRestore();
int RestoreDirect3D();
int RestoreLostTextures();
// Draws the primitives waiting in the batch and ends an open scene.
int FlushDrawing3D();
// The viewport follows the draw area; -1 when it cannot be set.
int SetViewportFromDrawArea();
