/*
 * Supplies the background and two callbacks that render a view whenever one is asked for.
 */
#include "scene_generate.h"

#include "background_art.h"

namespace {

constexpr double kOrbitFirst = -60, kOrbitLast = 60;
constexpr double kElevationFirst = 50, kElevationLast = 8;
constexpr double kScenePictureElevation = 24;

}  // namespace

ViewAngles GridViewAngles(int column, int row) {
  // Eight cells have seven gaps, so column 4 is at -60 + 120 * 3 / 7, about -8.6 degrees.
  const double step = 1.0 / (kGridSize - 1);
  return {kOrbitFirst + (kOrbitLast - kOrbitFirst) * (column - 1) * step,
          kElevationFirst + (kElevationLast - kElevationFirst) * (row - 1) * step};
}

SceneSource GeneratedScene(int frameWidth, int frameHeight) {
  SceneSource source;
  source.background = DrawBackground();
  // The sizes are captured by value because the callback outlives this call.
  source.frame = [frameWidth, frameHeight](int column, int row) {
    return RenderScene(GridViewAngles(column, row), frameWidth, frameHeight);
  };
  // Every 30 degrees round the scene, the first from the front.
  source.scenePicture = [](int number) {
    // Picture 4 is seen from 90 degrees; the frame size arguments do not affect these pictures.
    return RenderScene({(number - 1) * 30.0, kScenePictureElevation}, kScenePictureWidth,
                       kScenePictureHeight);
  };
  return source;
}
