// Three-component vectors for the renderer: points, directions and linear RGB colours.
#pragma once

#include <algorithm>
#include <cmath>

// Does vector arithmetic in doubles on values passed by copy, so no helper changes its arguments.
// Multiplying two vectors works component by component, as tinting a colour needs; the geometric
// products are Dot and Cross.
struct Vec3 {
  double x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(double s, Vec3 a) { return a * s; }
inline Vec3 operator*(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
// The length is the divisor, so it must not be zero.
inline Vec3 Normalize(Vec3 a) { return a * (1.0 / Length(a)); }
inline Vec3 Mix(Vec3 a, Vec3 b, double t) { return a * (1 - t) + b * t; }
// n must be of unit length: d = (1, -1, 0) on n = (0, 1, 0) then gives (1, 1, 0).
inline Vec3 Reflect(Vec3 d, Vec3 n) { return d - n * (2 * Dot(d, n)); }

inline double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
inline double Smoothstep(double edge0, double edge1, double v) {
  const double t = Clamp01((v - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}

// Turns about the vertical axis: the box's own frame and back.
inline Vec3 RotateY(Vec3 v, double cosA, double sinA) {
  // Negating sinA alone gives the inverse turn, so one stored cosine and sine serve both ways.
  return {v.x * cosA + v.z * sinA, v.y, -v.x * sinA + v.z * cosA};
}
