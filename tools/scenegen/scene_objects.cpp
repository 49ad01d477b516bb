/*
 * Keeps the scene as constants and answers ray, shadow and openness queries against them. Spheres,
 * box and floor are hit by solving equations, the torus by stepping along its distance field. Each
 * hit test writes the shared Hit only when it finds something nearer than the limit it is given,
 * which lets IntersectScene try the objects in turn. Shadows and openness use cheaper estimates of
 * their own instead of those tests. Ray directions must be of unit length throughout.
 */
#include "scene_objects.h"

#include <cmath>
#include <limits>

namespace {

struct Sphere {
  Vec3 centre;
  double radius;
  Material material;
};

// A box standing on the floor, turned about the vertical through its centre.
struct Box {
  Vec3 centre;
  Vec3 half;
  double cosYaw, sinYaw;
  Material material;
};

// A ring lying flat on the floor, around the vertical through its centre.
struct Torus {
  Vec3 centre;
  double ringRadius;
  double tubeRadius;
  Material material;
};

// Each centre is as high as its radius, so the balls rest on the floor at y = 0.
const Sphere kSpheres[] = {
    {{0.0, 1.05, 0.0}, 1.05, Material::kChrome},
    {{-2.25, 0.75, 0.85}, 0.75, Material::kCandy},
    {{1.55, 0.45, 1.65}, 0.45, Material::kGold},
    {{0.55, 0.28, 2.55}, 0.28, Material::kBlueGlass},
    {{-0.75, 0.33, 2.35}, 0.33, Material::kJade},
};

const double kBoxYaw = 0.55;
const Box kBox = {{2.15, 0.62, -1.05}, {0.62, 0.62, 0.62}, std::cos(kBoxYaw), std::sin(kBoxYaw),
                  Material::kWood};

const Torus kTorus = {{-1.25, 0.3, -1.95}, 0.78, 0.3, Material::kGlaze};

// Hits closer than this count as the surface the ray starts from.
constexpr double kEpsilon = 1e-6;

bool HitSphere(const Sphere& s, Vec3 o, Vec3 d, double maxT, Hit* hit) {
  const Vec3 oc = o - s.centre;
  const double b = Dot(oc, d);
  const double c = Dot(oc, oc) - s.radius * s.radius;
  // With d of unit length the quadratic is t * t + 2 * b * t + c = 0. Aiming at the centre of a
  // ball of radius 1 from 5 away gives b = -5, c = 24, h = 1 and t = 4.
  const double h = b * b - c;
  if (h < 0) return false;
  // Only the nearer root is tried, so a ray starting inside a ball does not hit it.
  const double t = -b - std::sqrt(h);
  if (t < kEpsilon || t >= maxT) return false;
  hit->distance = t;
  hit->point = o + d * t;
  hit->normal = (hit->point - s.centre) * (1 / s.radius);
  // The unit normal serves as texture position, so the pattern does not depend on the ball's size
  // or place.
  hit->local = hit->normal;
  hit->material = s.material;
  return true;
}

bool HitFloor(Vec3 o, Vec3 d, double maxT, Hit* hit) {
  // Only a ray going down from above the floor can hit it; this also keeps the division below away
  // from zero.
  if (d.y >= -kEpsilon || o.y <= 0) return false;
  const double t = -o.y / d.y;
  if (t >= maxT) return false;
  hit->distance = t;
  hit->point = o + d * t;
  // Removes the rounding error left in the height.
  hit->point.y = 0;
  hit->normal = {0, 1, 0};
  hit->local = hit->point;
  hit->material = Material::kFloor;
  return true;
}

bool HitBox(const Box& b, Vec3 o, Vec3 d, double maxT, Hit* hit) {
  // Turning the ray into the box's frame makes the faces axis-aligned. A turn keeps lengths, so
  // distances found there hold in the scene too.
  const Vec3 lo = RotateY(o - b.centre, b.cosYaw, -b.sinYaw);
  const Vec3 ld = RotateY(d, b.cosYaw, -b.sinYaw);
  const double origin[3] = {lo.x, lo.y, lo.z};
  const double dir[3] = {ld.x, ld.y, ld.z};
  const double half[3] = {b.half.x, b.half.y, b.half.z};
  // The ray is inside the box where it is between all three pairs of faces: from the latest entry
  // to the earliest exit.
  double enter = -std::numeric_limits<double>::infinity();
  double leave = std::numeric_limits<double>::infinity();
  int axis = 0;
  double sign = 1;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this pair of faces either misses outright or is not limited by them.
    if (std::fabs(dir[i]) < 1e-12) {
      if (std::fabs(origin[i]) > half[i]) return false;
      continue;
    }
    const double inv = 1 / dir[i];
    double t0 = (-half[i] - origin[i]) * inv;
    double t1 = (half[i] - origin[i]) * inv;
    // Travelling in the positive direction, the ray enters by the negative face, whose normal
    // points to the negative side.
    const double faceSign = t0 < t1 ? -1 : 1;
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) {
      enter = t0;
      axis = i;
      sign = faceSign;
    }
    leave = std::min(leave, t1);
  }
  // An entry behind the start also covers rays that begin inside the box.
  if (enter > leave || enter < kEpsilon || enter >= maxT) return false;
  Vec3 localNormal{};
  (axis == 0 ? localNormal.x : axis == 1 ? localNormal.y : localNormal.z) = sign;
  hit->distance = enter;
  hit->point = o + d * enter;
  // The opposite turn to the one above brings the normal back to the scene.
  hit->normal = RotateY(localNormal, b.cosYaw, b.sinYaw);
  hit->local = lo + ld * enter;
  hit->material = b.material;
  return true;
}

double TorusDistance(const Torus& tr, Vec3 p) {
  const Vec3 q = p - tr.centre;
  // Distance to the circle at the tube's core, less the tube's radius. With radii 0.78 and 0.3, a
  // point level with the ring and 1.48 from its centre gives 0.7 - 0.3 = 0.4.
  const double ring = std::sqrt(q.x * q.x + q.z * q.z) - tr.ringRadius;
  return std::sqrt(ring * ring + q.y * q.y) - tr.tubeRadius;
}

// Where the ray enters and leaves the sphere around the torus; false when it misses it.
bool TorusBounds(const Torus& tr, Vec3 o, Vec3 d, double* enter, double* leave) {
  const double radius = tr.ringRadius + tr.tubeRadius;
  const Vec3 oc = o - tr.centre;
  const double b = Dot(oc, d);
  const double h = b * b - (Dot(oc, oc) - radius * radius);
  if (h < 0) return false;
  *enter = std::max(0.0, -b - std::sqrt(h));
  *leave = -b + std::sqrt(h);
  // A sphere wholly behind the start is no hit; when the start lies inside it, enter has been
  // raised to 0.
  return *leave > 0;
}

// Steps along the ray by the distance to the torus until it is reached.
bool HitTorus(const Torus& tr, Vec3 o, Vec3 d, double maxT, Hit* hit) {
  double t = 0, leave = 0;
  if (!TorusBounds(tr, o, d, &t, &leave)) return false;
  leave = std::min(leave, maxT);
  // A step as long as the distance cannot pass through the surface. Steps shrink near a grazed
  // surface, so the count is capped, and a ray that uses them all up counts as a miss.
  for (int step = 0; step < 96 && t < leave; ++step) {
    const double h = TorusDistance(tr, o + d * t);
    if (h < 1e-5) {
      if (t < kEpsilon * 10) return false;
      const Vec3 p = o + d * t;
      const Vec3 q = p - tr.centre;
      const double flat = std::sqrt(q.x * q.x + q.z * q.z);
      // The nearest point on the core circle; the normal points away from it. flat cannot be zero
      // here because the tube is thinner than the ring's radius.
      const Vec3 ringPoint{q.x * tr.ringRadius / flat, 0, q.z * tr.ringRadius / flat};
      hit->distance = t;
      hit->point = p;
      hit->normal = Normalize(q - ringPoint);
      hit->local = q;
      hit->material = tr.material;
      return true;
    }
    t += h;
  }
  return false;
}

// The smallest ratio of clearance to distance along a ray leaving a surface, walking the ray
// from t to leave by the object's distance field: 0 when the ray meets the object, small when it
// grazes it.
template <typename Distance>
double MarchClearance(Distance distance, Vec3 o, Vec3 d, double t, double leave) {
  double clearance = 1;
  for (int step = 0; step < 48 && t < leave; ++step) {
    const double h = distance(o + d * t);
    if (h < 1e-4) return 0;
    // Clearance over distance approximates the angle by which the ray misses, comparable with the
    // sun's radius. t must start above zero, so both callers begin at 0.02 or more.
    clearance = std::min(clearance, h / t);
    // The minimum step keeps a ray that skims the surface moving on.
    t += std::max(h, 0.01);
  }
  return clearance;
}

double TorusClearance(const Torus& tr, Vec3 o, Vec3 d) {
  double t = 0, leave = 0;
  if (!TorusBounds(tr, o, d, &t, &leave)) return 1;
  return MarchClearance([&](Vec3 p) { return TorusDistance(tr, p); }, o, d, std::max(t, 0.02),
                        leave);
}

double BoxDistance(const Box& b, Vec3 p) {
  const Vec3 q = RotateY(p - b.centre, b.cosYaw, -b.sinYaw);
  // Outside, only the axes on which the point is beyond a face count: excesses of 0.3 and 0.4 give
  // 0.5. Inside, out is zero and the result is negative.
  const Vec3 out{std::max(std::fabs(q.x) - b.half.x, 0.0), std::max(std::fabs(q.y) - b.half.y, 0.0),
                 std::max(std::fabs(q.z) - b.half.z, 0.0)};
  const double inside = std::min(
      std::max({std::fabs(q.x) - b.half.x, std::fabs(q.y) - b.half.y, std::fabs(q.z) - b.half.z}),
      0.0);
  return Length(out) + inside;
}

double BoxClearance(const Box& b, Vec3 o, Vec3 d) {
  // The sphere around the box bounds the walk.
  const double radius = Length(b.half);
  const Vec3 oc = o - b.centre;
  const double along = Dot(oc, d);
  // Enlarging the squared radius by 1.6 widens the sphere by about a quarter, so rays passing just
  // outside the box are still measured for half shadow.
  const double h = along * along - (Dot(oc, oc) - radius * radius * 1.6);
  if (h < 0) return 1;
  return MarchClearance([&](Vec3 p) { return BoxDistance(b, p); }, o, d,
                        std::max(0.02, -along - std::sqrt(h)), -along + std::sqrt(h));
}

// Openness lost to a ball of the given radius around centre, seen from a surface point; nothing
// worth counting beyond eight radii.
double BallOcclusion(Vec3 point, Vec3 normal, Vec3 centre, double radius) {
  const Vec3 toward = centre - point;
  const double squared = Dot(toward, toward);
  // A ball whose centre is behind the surface takes nothing away, so a ball does not darken
  // itself.
  if (squared > 64 * radius * radius || Dot(normal, toward) <= 0) return 0;
  const double distance = std::sqrt(squared);
  if (distance < 1e-9) return 0;
  const double facing = Dot(normal, toward) / distance;
  if (facing <= 0) return 0;
  // Falls with the square of the distance, like the ball's apparent area: radius 0.3 straight
  // ahead at 0.6 costs 0.25.
  const double size = radius / distance;
  return facing * size * size;
}

}  // namespace

bool IntersectScene(Vec3 origin, Vec3 direction, double maxDistance, Hit* hit) {
  bool found = false;
  // Each hit lowers the limit for the tests after it, so whatever is left in hit at the end is the
  // nearest.
  double nearest = maxDistance;
  for (const Sphere& s : kSpheres)
    if (HitSphere(s, origin, direction, nearest, hit)) found = true, nearest = hit->distance;
  if (HitBox(kBox, origin, direction, nearest, hit)) found = true, nearest = hit->distance;
  if (HitTorus(kTorus, origin, direction, nearest, hit)) found = true, nearest = hit->distance;
  if (HitFloor(origin, direction, nearest, hit)) found = true;
  return found;
}

double SunVisibility(Vec3 point, Vec3 toSun, double sunRadius) {
  double visible = 1;
  for (const Sphere& s : kSpheres) {
    const Vec3 toCentre = s.centre - point;
    const double along = Dot(toCentre, toSun);
    // Skips balls behind the point, including the one it lies on when that side faces the sun.
    if (along <= 0) continue;
    const double miss = Length(toCentre - toSun * along);
    // The angle between the sun's centre and the ball's edge: -sunRadius hides the disc,
    // +sunRadius clears it, and a ray just touching the ball gives 0.5.
    visible *= Smoothstep(-sunRadius, sunRadius, (miss - s.radius) / along);
  }
  // Clearance is never negative, so the ramp starts at 0. With sunRadius 0.07, a clearance of
  // 0.035 is a quarter of the way and lets through about 0.16.
  visible *= Smoothstep(0, 2 * sunRadius, BoxClearance(kBox, point, toSun));
  visible *= Smoothstep(0, 2 * sunRadius, TorusClearance(kTorus, point, toSun));
  return visible;
}

double AmbientOpenness(Vec3 point, Vec3 normal) {
  double occlusion = 0;
  for (const Sphere& s : kSpheres) occlusion += BallOcclusion(point, normal, s.centre, s.radius);
  occlusion += BallOcclusion(point, normal, kBox.centre, kBox.half.x * 1.15);
  // The ring as eight balls along it.
  static const struct RingBalls {
    // Filled on the first call; C++ makes other threads wait until that is done.
    Vec3 at[8];
    RingBalls() {
      for (int i = 0; i < 8; ++i) {
        const double a = i * (3.14159265358979 / 4);
        at[i] = kTorus.centre +
                Vec3{std::cos(a) * kTorus.ringRadius, 0, std::sin(a) * kTorus.ringRadius};
      }
    }
  } ring;
  for (const Vec3& at : ring.at)
    occlusion += BallOcclusion(point, normal, at, kTorus.tubeRadius * 1.1);
  // Losses are simply added and may exceed 1 where objects crowd together, hence the clamp.
  return 1 - Clamp01(occlusion);
}
