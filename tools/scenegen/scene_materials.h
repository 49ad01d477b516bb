// How each material looks at a point: its colour (textured where the material has a pattern) and
// how it takes the light.
#pragma once

#include "scene_objects.h"

struct SurfaceLook {
  Vec3 albedo;        // diffuse colour, linear
  double specular;    // strength of the sun's highlight
  double shininess;   // its tightness (Blinn-Phong exponent)
  double reflectance; // mirror share seen head-on; grows towards grazing angles
  Vec3 mirrorTint;    // colour of what the surface mirrors
};

SurfaceLook LookOf(const Hit& hit);
