/*
 * Turns a camera position into a picture by following rays from the eye. RenderScene samples the
 * pixel corners, Sample turns each picture position into a ray, and Trace finds what it meets and
 * adds haze. Shade lights that surface and calls Trace again for its mirror image, until the
 * bounce limit ends the recursion. Colours stay linear until ToneTable makes bytes of the averaged
 * samples. Apart from that table, built once, a render shares no changing state with others.
 */
#include "scene_render.h"

#include <cmath>
#include <vector>

#include "scene_materials.h"
#include "scene_noise.h"
#include "scene_objects.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFarAway = 1e4;
// A path can mirror twice; the third surface shows only its own lit colour.
constexpr int kMaxBounces = 2;
constexpr double kSunRadius = 0.07;  // radians; larger than the real sun, for soft shadows
constexpr double kHaze = 0.012;      // per unit of distance
constexpr double kExposure = 1.1;

const Vec3 kToSun = Normalize(Vec3{-0.55, 0.75, 0.45});
const Vec3 kSunColour{1.6, 1.48, 1.3};
const Vec3 kZenith{0.09, 0.25, 0.65};
const Vec3 kHorizon{0.58, 0.68, 0.82};
const Vec3 kGroundBounce{0.32, 0.28, 0.24};

Vec3 Sky(Vec3 d) {
  const double up = std::max(d.y, 0.0);
  // The square root brings the blue in quickly: a quarter of the way up, the mix is already half
  // zenith.
  Vec3 colour = Mix(kHorizon, kZenith, std::sqrt(up));
  // Fair-weather clouds on a plane far above.
  if (d.y > 0.02) {
    // Dividing by the height projects the direction onto a flat layer; the added 0.08 limits the
    // stretching near the horizon.
    const double x = d.x / (d.y + 0.08) * 1.3 + 11, z = d.z / (d.y + 0.08) * 1.3 + 3;
    const double cloud = Smoothstep(0.5, 0.75, FractalNoise2(x, z, 4));
    colour = Mix(colour, Vec3{0.95, 0.95, 0.97}, cloud * Smoothstep(0.02, 0.25, d.y) * 0.85);
  }
  const double sun = std::max(Dot(d, kToSun), 0.0);
  const double sun2 = sun * sun, sun4 = sun2 * sun2, sun12 = sun4 * sun4 * sun4;
  // Below 0.99 the power is under about 0.0002, so skipping it there leaves no visible edge.
  const double disc = sun > 0.99 ? std::pow(sun, 900) : 0;
  colour = colour + kSunColour * (0.25 * sun12 + 4 * disc);
  return colour;
}

Vec3 Trace(Vec3 origin, Vec3 direction, int bounce);

Vec3 Shade(const Hit& hit, Vec3 direction, int bounce) {
  const SurfaceLook look = LookOf(hit);
  const Vec3 n = hit.normal;
  const Vec3 toEye = -direction;
  // Raised off the surface so that shadow and mirror rays do not meet it again at their start.
  const Vec3 lifted = hit.point + n * 1e-4;

  const double facing = Dot(n, kToSun);
  const double sunlit = facing > 0 ? facing * SunVisibility(lifted, kToSun, kSunRadius) : 0;
  const double open = AmbientOpenness(hit.point, n);
  // Upward faces get pure sky light, downward ones pure ground bounce, and upright walls half of
  // each.
  const Vec3 skyLight = Mix(kGroundBounce, Mix(kHorizon, kZenith, 0.5), 0.5 + 0.5 * n.y) * 0.42;

  Vec3 colour = look.albedo * (skyLight * open + kSunColour * sunlit);
  if (sunlit > 0) {
    // The sun is in front of the surface here and the eye is not behind it, so the sum cannot be
    // zero.
    const Vec3 half = Normalize(kToSun + toEye);
    const double highlight = std::pow(std::max(Dot(n, half), 0.0), look.shininess);
    // sunlit already contains facing; dividing takes it out again and leaves the shadow. The floor
    // of 0.2 fades highlights at low sun: facing 0.1 in full sun keeps half.
    colour = colour + kSunColour * (look.specular * highlight * sunlit / std::max(facing, 0.2));
  }

  if (look.reflectance > 0 && bounce < kMaxBounces) {
    const double cosine = std::max(Dot(n, toEye), 0.0);
    // Schlick's approximation of the Fresnel effect, with half the rise for weak mirrors. Edge on,
    // a reflectance of 0.85 reaches 1, but 0.07 reaches only 0.535.
    const double share = look.reflectance + (1 - look.reflectance) * std::pow(1 - cosine, 5) *
                                                (look.reflectance > 0.3 ? 1.0 : 0.5);
    const Vec3 mirrored = Trace(lifted, Reflect(direction, n), bounce + 1);
    colour = colour * (1 - share) + mirrored * look.mirrorTint * share;
  }
  return colour;
}

Vec3 Trace(Vec3 origin, Vec3 direction, int bounce) {
  Hit hit;
  if (!IntersectScene(origin, direction, kFarAway, &hit)) return Sky(direction);
  const Vec3 colour = Shade(hit, direction, bounce);
  const double haze = 1 - std::exp(-hit.distance * kHaze);
  // Haze takes the sky's colour at the horizon in the ray's direction, so distant floor blends
  // into it. At distance 8.6 it makes up about a tenth.
  return Mix(colour, Sky(Vec3{direction.x, 0.0, direction.z}) * 0.95, haze);
}

struct Camera {
  Vec3 position;
  Vec3 right, up, forward;
  double halfHeight;  // tan of half the vertical field of view
  int width, height;
};

Camera PlaceCamera(ViewAngles view, int width, int height) {
  const Vec3 target{0.0, 0.7, 0.25};
  const double distance = 8.6;
  const double orbit = view.orbitDegrees * kPi / 180;
  const double rise = view.elevationDegrees * kPi / 180;
  Camera camera;
  // Both angles at 0 put the camera at (0, 0.7, 8.85), level with the target and looking along -z.
  camera.position = target + Vec3{std::sin(orbit) * std::cos(rise), std::sin(rise),
                                  std::cos(orbit) * std::cos(rise)} * distance;
  camera.forward = Normalize(target - camera.position);
  camera.right = Normalize(Cross(camera.forward, Vec3{0, 1, 0}));
  // Already of unit length, since right and forward are unit vectors at right angles.
  camera.up = Cross(camera.right, camera.forward);
  camera.halfHeight = std::tan(19.0 * kPi / 180);
  camera.width = width;
  camera.height = height;
  return camera;
}

// The colour seen through the picture at (x, y), in pixel units from the top left corner.
Vec3 Sample(const Camera& camera, double x, double y) {
  // One scale, taken from the height, serves both axes, so pixels are square and a wider picture
  // shows more at the sides.
  const double scale = 2 * camera.halfHeight / camera.height;
  const double sx = (x - camera.width * 0.5) * scale;
  // Picture rows run downwards while up points upwards, hence the reversed difference.
  const double sy = (camera.height * 0.5 - y) * scale;
  const Vec3 direction = Normalize(camera.forward + camera.right * sx + camera.up * sy);
  return Trace(camera.position, direction, 0);
}

// Film-like response (a fit of the ACES curve), then the screen's gamma, through a table.
class ToneTable {
 public:
  static constexpr int kSteps = 4096;
  static constexpr double kTop = 8.0;  // linear values above this come out white anyway

  ToneTable() {
    for (int i = 0; i <= kSteps; ++i) {
      const double x = kTop * i / kSteps * kExposure;
      const double film = Clamp01(x * (2.51 * x + 0.03) / (x * (2.43 * x + 0.59) + 0.14));
      bytes_[i] = static_cast<std::uint8_t>(std::pow(film, 1 / 2.2) * 255 + 0.5);
    }
  }
  std::uint8_t operator()(double linear) const {
    // Entries are 1/512 apart, so a linear value of 1 reads entry 512. The clamp keeps the index
    // within the table, whose extra last entry is for kTop itself.
    const double at = std::clamp(linear / kTop, 0.0, 1.0) * kSteps;
    return bytes_[static_cast<int>(at + 0.5)];
  }

 private:
  std::uint8_t bytes_[kSteps + 1];
};

double Contrast(Vec3 a, Vec3 b) {
  return std::max({std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
}

}  // namespace

RgbPicture RenderScene(ViewAngles view, int width, int height) {
  const Camera camera = PlaceCamera(view, width, height);
  // One sample at every pixel corner; a pixel is the mean of its four corners, and where they
  // disagree four more samples inside it join them.
  const int cornersWide = width + 1;
  // Neighbouring pixels share corners, so a 400 x 300 picture starts from 401 x 301 samples, not
  // four per pixel.
  std::vector<Vec3> corners(std::size_t(cornersWide) * (height + 1));
  for (int y = 0; y <= height; ++y)
    for (int x = 0; x <= width; ++x) corners[std::size_t(y) * cornersWide + x] = Sample(camera, x, y);

  static const ToneTable ToByte;
  RgbPicture picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Vec3* row = &corners[std::size_t(y) * cornersWide + x];
      const Vec3 c[4] = {row[0], row[1], row[cornersWide], row[cornersWide + 1]};
      Vec3 sum = c[0] + c[1] + c[2] + c[3];
      double spread = 0;
      for (int i = 1; i < 4; ++i) spread = std::max(spread, Contrast(c[0], c[i]));
      int count = 4;
      // The extra samples sit at the quarter points: bit 0 of i picks x + 0.25 or x + 0.75, bit 1
      // does the same for y.
      if (spread > 0.25) {
        for (int i = 0; i < 4; ++i)
          sum = sum + Sample(camera, x + 0.25 + 0.5 * (i & 1), y + 0.25 + 0.5 * (i >> 1));
        count = 8;
      }
      // Averaging comes before the tone curve, while the values still add up as light does.
      const Vec3 mean = sum * (1.0 / count);
      std::uint8_t* out = picture.At(x, y);
      out[0] = ToByte(mean.x);
      out[1] = ToByte(mean.y);
      out[2] = ToByte(mean.z);
    }
  }
  return picture;
}
