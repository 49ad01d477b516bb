#include "scene_materials.h"

#include <cmath>

#include "scene_noise.h"

namespace {

constexpr Vec3 kWhite{1, 1, 1};

// Veined marble: thin bands bent by fractal noise. 1 on a vein, 0 between.
double MarbleVein(Vec3 p, double frequency) {
  const double turbulence = FractalNoise2(p.x * 1.7, p.z * 1.7, 4);
  const double wave = std::fabs(std::sin((p.x * 0.8 + p.z * 0.45) * frequency + 7 * turbulence));
  const double calm = 1 - wave, calm2 = calm * calm;
  return calm2 * calm2 * calm2;
}

// Floor tiles: one metre squares of cream and green marble, set in dark grout. Far off, where a
// pixel covers several tiles, the pattern fades into their mean colour instead of shimmering.
SurfaceLook FloorLook(Vec3 p, double distance) {
  const Vec3 distantMean{0.3, 0.32, 0.29};
  const double fade = Smoothstep(14, 40, distance);
  if (fade >= 1) return {distantMean, 0.25, 60, 0.0, kWhite};
  const double cellX = std::floor(p.x), cellZ = std::floor(p.z);
  const bool dark = (static_cast<long long>(cellX) + static_cast<long long>(cellZ)) & 1;
  const double edge = std::min({p.x - cellX, cellX + 1 - p.x, p.z - cellZ, cellZ + 1 - p.z});
  // Each tile cut from another part of the block: offset the pattern per tile.
  const Vec3 q = p + Vec3{cellZ * 3.7, 0, cellX * 5.3};
  const double vein = MarbleVein(q, 3.0);
  const double cloud = FractalNoise2(q.x * 3.1, q.z * 3.1, 2);
  Vec3 albedo = dark ? Mix(Vec3{0.02, 0.07, 0.06}, Vec3{0.45, 0.52, 0.47}, vein * 0.8)
                     : Mix(Vec3{0.78, 0.74, 0.66}, Vec3{0.32, 0.31, 0.33}, vein * 0.7);
  albedo = albedo * (0.85 + 0.3 * cloud);
  const double grout = Smoothstep(0.012, 0.025, edge);
  albedo = Mix(Mix(Vec3{0.08, 0.07, 0.06}, albedo, grout), distantMean, fade);
  return {albedo, 0.5 * grout, 60, 0.0, kWhite};
}

// Candy stripes wound round a tilted axis.
SurfaceLook CandyLook(Vec3 n) {
  const Vec3 axis = Normalize(Vec3{0.35, 1, 0.2});
  const double band = std::sin(Dot(n, axis) * 14 + std::atan2(n.z, n.x) * 2);
  const double red = Smoothstep(-0.15, 0.15, band);
  const Vec3 albedo = Mix(Vec3{0.85, 0.82, 0.75}, Vec3{0.75, 0.05, 0.06}, red);
  return {albedo, 0.8, 90, 0.05, kWhite};
}

// End grain rings along the box's x axis, stretched by noise.
SurfaceLook WoodLook(Vec3 p) {
  const double warp = FractalNoise(p * Vec3{0.8, 3, 3}, 4);
  const double rings = std::sqrt((p.y + 0.9) * (p.y + 0.9) + (p.z + 0.4) * (p.z + 0.4)) * 9 + warp * 5;
  const double wave = 0.5 + 0.5 * std::sin(rings * 2 * 3.14159265358979);
  const double ring = wave * wave * wave;
  const double grain = FractalNoise(p * Vec3{2, 40, 40}, 2);
  Vec3 albedo = Mix(Vec3{0.58, 0.35, 0.16}, Vec3{0.28, 0.13, 0.05}, ring);
  albedo = albedo * (0.85 + 0.25 * grain);
  // Darker bands along the edges, as on a framed crate: on a face the largest coordinate is
  // the face itself, the next largest says how near an edge the point is.
  const double ax = std::fabs(p.x), ay = std::fabs(p.y), az = std::fabs(p.z);
  const double nearEdge = ax + ay + az - std::max({ax, ay, az}) - std::min({ax, ay, az});
  albedo = albedo * (1 - 0.45 * Smoothstep(0.5, 0.52, nearEdge));
  return {albedo, 0.25, 20, 0.0, kWhite};
}

// A glazed ceramic ring with fine speckles.
SurfaceLook GlazeLook(Vec3 p) {
  const double speckle = Smoothstep(0.72, 0.8, ValueNoise(p * 38));
  const double pool = FractalNoise(p * 4, 3);
  const Vec3 albedo =
      Mix(Mix(Vec3{0.03, 0.28, 0.32}, Vec3{0.1, 0.5, 0.5}, pool), Vec3{0.9, 0.85, 0.7}, speckle);
  return {albedo, 1.0, 120, 0.08, kWhite};
}

}  // namespace

SurfaceLook LookOf(const Hit& hit) {
  switch (hit.material) {
    case Material::kFloor:
      return FloorLook(hit.local, hit.distance);
    case Material::kChrome:
      return {{0.03, 0.03, 0.03}, 1.5, 400, 0.85, {0.95, 0.94, 0.92}};
    case Material::kCandy:
      return CandyLook(hit.local);
    case Material::kGold:
      return {{0.35, 0.22, 0.05}, 1.4, 150, 0.6, {1.0, 0.78, 0.35}};
    case Material::kBlueGlass:
      return {{0.04, 0.12, 0.55}, 1.2, 200, 0.12, kWhite};
    case Material::kJade:
      return {{0.1, 0.45, 0.2}, 0.9, 80, 0.07, kWhite};
    case Material::kWood:
      return WoodLook(hit.local);
    case Material::kGlaze:
      return GlazeLook(hit.local);
  }
  return {{0.5, 0.5, 0.5}, 0, 1, 0, kWhite};
}
