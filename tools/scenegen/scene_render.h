// Renders the generated scene by ray tracing: lit and shaded by one sun with soft shadows, sky
// light, mirror reflections and distance haze, smoothed where neighbouring samples differ.
#pragma once

#include "rgb_picture.h"

// Where the camera stands: turned about the scene's vertical axis (0 looks from the front, +z,
// positive angles move the camera to the right) and raised above the floor (0 level, 90 overhead).
struct ViewAngles {
  double orbitDegrees;
  double elevationDegrees;
};

RgbPicture RenderScene(ViewAngles view, int width, int height);
