// The objects of the generated scene and the geometric questions the renderer asks of them: the
// nearest surface along a ray, how much of the sun a point sees, and how open its surroundings
// are. The floor is the plane y = 0; y points up.
#pragma once

#include "scene_math.h"

enum class Material { kFloor, kChrome, kCandy, kGold, kBlueGlass, kJade, kWood, kGlaze };

struct Hit {
  double distance;  // along the ray, in units of its (unit) direction
  Vec3 point;
  Vec3 normal;      // unit, facing the ray's side
  Vec3 local;       // the point in the object's own frame, for its texture
  Material material;
};

// The nearest surface within maxDistance; false when the ray meets none (it sees the sky).
bool IntersectScene(Vec3 origin, Vec3 direction, double maxDistance, Hit* hit);

// The share of the sun's disc (angular radius sunRadius) seen from the point along toSun, 0 to 1:
// objects between soften into penumbras rather than cutting hard edges.
double SunVisibility(Vec3 point, Vec3 toSun, double sunRadius);

// How much of the sky the surroundings leave open above the point, 0 to 1: darkens creases and
// the floor under and beside the objects.
double AmbientOpenness(Vec3 point, Vec3 normal);
