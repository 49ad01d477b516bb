// The built-in scene as the viewer's data: frames rendered from the 8 x 8 grid of viewpoints and
// twelve scene pictures from all the way round.
#pragma once

#include "scene_layout.h"
#include "scene_render.h"

// The viewpoint of a grid cell: the orbit runs from -60 degrees in column 1 to +60 in column 8,
// the elevation from 50 degrees in row 1 down to 8 in row 8.
ViewAngles GridViewAngles(int column, int row);

// Frames of frameWidth x frameHeight (the viewer wants 400 x 300; smaller sizes are for tests).
SceneSource GeneratedScene(int frameWidth = kFrameWidth, int frameHeight = kFrameHeight);
