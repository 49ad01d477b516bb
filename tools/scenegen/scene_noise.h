// Smooth pseudo-random patterns for the materials, from a fixed integer hash: the same input gives
// the same value on every run.
#pragma once

#include "scene_math.h"

// Value noise in [0, 1], smooth in all three directions.
double ValueNoise(Vec3 p);

// The same over a plane, at half the cost: for the floor and the clouds.
double ValueNoise2(double x, double z);

// Fractal noise: octaves of ValueNoise, each at twice the frequency and half the weight; [0, 1].
double FractalNoise(Vec3 p, int octaves);

// Fractal noise over a plane.
double FractalNoise2(double x, double z, int octaves);
