// The files the viewer reads, below its own folder:
//   data/Vorrelback.png        the 640 x 480 background
//   data/sc6/sc6_C.R.lzs       frame of column C and row R (1 to 8): a 24-bit BMP in an LZS container
//   data/Sum/N.jpg             scene picture N (1 to 12)
#pragma once

#include <functional>
#include <string>

#include "rgb_picture.h"

constexpr int kGridSize = 8;
constexpr int kFrameWidth = 400;
constexpr int kFrameHeight = 300;
constexpr int kSceneNumber = 6;
constexpr int kScenePictureCount = 12;
constexpr int kScenePictureWidth = 160;
constexpr int kScenePictureHeight = 120;

// Where each file goes, given the folder the viewer starts in.
std::string BackgroundPath(const std::string& viewerDir);
std::string FramePath(const std::string& viewerDir, int column, int row);
std::string ScenePicturePath(const std::string& viewerDir, int number);

// What to write. The callbacks are called from several threads at once.
struct SceneSource {
  RgbPicture background;
  std::function<RgbPicture(int column, int row)> frame;
  std::function<RgbPicture(int number)> scenePicture;
};

// Writes every file, making the folders; frames are made on `threads` threads (at least one).
// The frame of column 8, row 8 is written last, so that its presence means the set is whole.
// False with a one-line reason when a file cannot be encoded or written.
bool WriteSceneData(const SceneSource& source, const std::string& viewerDir, int threads,
                    std::string* error);

// The frame a scene picture is taken from when it is not rendered for itself: the twelve spread
// over the grid, three rows of four.
void ScenePictureCell(int number, int* column, int* row);
