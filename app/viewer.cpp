#include "viewer.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "pelto.h"

namespace {

constexpr int kEscapeKey = 1;
constexpr int kNoScene = 13;
constexpr int kFirstScene = 6;
constexpr int kCellWidth = 82;
constexpr int kCellHeight = 62;
constexpr int kGridSize = 8;
constexpr int kFrameX = 119;
constexpr int kFrameY = 89;

int ClampToGrid(int cell) {
  if (cell >= kGridSize) return kGridSize - 1;
  if (cell <= 0) return 0;
  return cell;
}

}  // namespace

int LoadSceneFrames(int frames[kSceneFrameCount], int scene, FrameLoader loadFrame) {
  // The frames of the previous scene go first, so that reloading, which holding the button does
  // on every pass, never holds two scenes at once nor fills the library's graph table.
  for (int i = 0; i < kSceneFrameCount; ++i) {
    if (frames[i] != -1) DeleteGraph(frames[i]);
    frames[i] = -1;
  }
  for (int v = 1; v <= kGridSize; ++v) {
    for (int h = 1; h <= kGridSize; ++h) {
      char name[64];
      std::snprintf(name, sizeof name, "data\\sc%d\\sc%d_%d.%d.lzs", scene, scene, h, v);
      frames[(h - 1) * kGridSize + (v - 1)] = loadFrame(name);
    }
  }
  return 0;
}

int LoadScenePictures(int pictures[kScenePictureCount]) {
  for (int n = 1; n <= kScenePictureCount; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "data\\Sum\\%d.jpg", n);
    pictures[n - 1] = LoadGraphFromFile(name);
  }
  return 0;
}

int DrawSceneFrame(int /*scene*/, const int frames[kSceneFrameCount], int background) {
  int x = 0;
  int y = 0;
  GetMousePos(&x, &y);
  const int column = ClampToGrid(x / kCellWidth);
  const int row = ClampToGrid(y / kCellHeight);
  PutGraph(0, 0, background, 0);
  PutGraph(kFrameX, kFrameY, frames[column * kGridSize + row], 0);
  return 0;
}

int PickScene() {
  int x = 0;
  int y = 0;
  GetMousePos(&x, &y);
  if (30 < x && x < 110 && 410 < y && y < 470) return kFirstScene;
  return kNoScene;
}

int ShowLoadingScreen(int scene, int background, const int /*pictures*/[kScenePictureCount]) {
  PutGraph(0, 0, background, 0);
  PutBox(kFrameX, kFrameY, 520, 390, MakeColor(0, 0, 0), 1);
  PutFormatString(180, 260, MakeColor(255, 255, 255), "Now Scene %d Loading...", scene);
  // Shown before the frames are read, which takes a while.
  FlipScreen();
  return 0;
}

int DrawViewerTexts() {
  // Colours are made where they are used: a restore of the display may change its layout.
  PutString(120, 330, "ウインドウ上でマウスをいろいろ動かしてください。",
            MakeColor(255, 255, 255), 0);
  PutString(120, 356, "デモ版はシーン６のみになります。", MakeColor(255, 255, 255), 0);
  return 0;
}

int ViewerPass(int frames[kSceneFrameCount], int background,
               const int pictures[kScenePictureCount], FrameLoader loadFrame) {
  int result = kPassDrawn;
  DrawSceneFrame(kFirstScene, frames, background);
  const int scene = PickScene();
  // The button's state, not a press: holding it reloads the scene on every pass.
  if (scene >= 0 && scene <= 11 && (GetMouseButtons() & 1) != 0) {
    ShowLoadingScreen(scene, background, pictures);
    LoadSceneFrames(frames, scene, loadFrame);
    result = kPassReloaded;
  }
  DrawViewerTexts();
  if (ProcessMessage() == -1) return kPassWindowClosed;
  FlipScreen();
  return result;
}

int VorrelMain(FrameLoader loadFrame) {
  int frames[kSceneFrameCount];
  int pictures[kScenePictureCount];
  std::fill(std::begin(frames), std::end(frames), -1);

  ChangeWindowMode(1);
  SetWindowTitleText("Vorrel");
  SetLogOutputFlag(0);
  if (InitSystem() == -1) return -1;
  SetDrawTarget(SCREEN_BACK);
  SetMouseCursorVisible(1);

  LoadSceneFrames(frames, kFirstScene, loadFrame);
  const int background = LoadGraphFromFile("data\\Vorrelback.png");
  LoadScenePictures(pictures);

  while (CheckKeyDown(kEscapeKey) == 0) {
    // The window was closed: the program ends at once, without EndSystem.
    if (ViewerPass(frames, background, pictures, loadFrame) == kPassWindowClosed) return 0;
  }

  EndSystem();
  return 0;
}
