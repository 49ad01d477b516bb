/*
 * Hashes the integer grid points around a position to fixed values and blends between them, then
 * layers such noise at rising frequencies. The plane versions use the grid points of y = 0, so
 * they match the solid noise there while hashing four corners instead of eight. Nothing is stored
 * between calls.
 */
#include "scene_noise.h"

#include <cstdint>

namespace {

double LatticeValue(std::int64_t x, std::int64_t y, std::int64_t z) {
  // Unsigned arithmetic wraps, so negative grid coordinates hash as predictably as positive ones.
  std::uint64_t h = std::uint64_t(x) * 0x9E3779B97F4A7C15ull ^ std::uint64_t(y) * 0xC2B2AE3D27D4EB4Full ^
                    std::uint64_t(z) * 0x165667B19E3779F9ull;
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  return double(h >> 11) * (1.0 / 9007199254740992.0);  // 53 bits into [0, 1)
}

// The slope is zero at 0 and 1, so neighbouring cells join without a crease.
double Fade(double t) { return t * t * (3 - 2 * t); }

}  // namespace

double ValueNoise(Vec3 p) {
  const double fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
  // Floor comes before the cast, which would cut towards zero: -0.3 belongs to cell -1 at offset
  // 0.7.
  const auto ix = std::int64_t(fx), iy = std::int64_t(fy), iz = std::int64_t(fz);
  const double tx = Fade(p.x - fx), ty = Fade(p.y - fy), tz = Fade(p.z - fz);
  double plane[2];
  for (int dz = 0; dz < 2; ++dz) {
    const double a = LatticeValue(ix, iy, iz + dz), b = LatticeValue(ix + 1, iy, iz + dz);
    const double c = LatticeValue(ix, iy + 1, iz + dz), d = LatticeValue(ix + 1, iy + 1, iz + dz);
    const double bottom = a + (b - a) * tx, top = c + (d - c) * tx;
    plane[dz] = bottom + (top - bottom) * ty;
  }
  return plane[0] + (plane[1] - plane[0]) * tz;
}

double FractalNoise(Vec3 p, int octaves) {
  double sum = 0, weight = 0.5, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += weight * ValueNoise(p);
    total += weight;
    // A factor slightly off 2 keeps the grids of successive octaves from lining up.
    p = p * 2.03;
    weight *= 0.5;
  }
  // Dividing by the summed weights (0.9375 for four octaves) keeps the range; octaves must be at
  // least 1.
  return sum / total;
}

double ValueNoise2(double x, double z) {
  const double fx = std::floor(x), fz = std::floor(z);
  const auto ix = std::int64_t(fx), iz = std::int64_t(fz);
  const double tx = Fade(x - fx), tz = Fade(z - fz);
  const double a = LatticeValue(ix, 0, iz), b = LatticeValue(ix + 1, 0, iz);
  const double c = LatticeValue(ix, 0, iz + 1), d = LatticeValue(ix + 1, 0, iz + 1);
  const double near = a + (b - a) * tx, far = c + (d - c) * tx;
  return near + (far - near) * tz;
}

double FractalNoise2(double x, double z, int octaves) {
  double sum = 0, weight = 0.5, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += weight * ValueNoise2(x, z);
    total += weight;
    x *= 2.03;
    z *= 2.03;
    weight *= 0.5;
  }
  return sum / total;
}
