// The rebuild of the display after its surfaces were lost, keeping every graph record and
// handle. Windows builds only; runs under the library lock.
#pragma once

// Movies' streams and the Direct3D device go, the DirectDraw object and the screen are made
// again, Direct3D and the draw state come back, and the lost graphs are marked and reloaded.
int RestoreGraphics();
