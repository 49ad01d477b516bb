/*
 * Turns a folder of pictures into a SceneSource. ReadPictureFile decodes one file to RGB, and
 * ReadPictureFolder does so for the background and every grid cell, scaling as it goes. The scaled
 * frames sit in one shared vector that both callbacks hold and only read. The source is filled in
 * after the last picture has loaded, so a failure leaves it untouched.
 */
#include "picture_folder.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "background_art.h"
#include "image/graph_image.h"
#include "rgba_rows.h"

const char* const kPictureExtensions[] = {".png", ".jpg", ".jpeg", ".bmp", ".tga", nullptr};

namespace {

// The picture file of a grid cell; empty when there is none.
std::string FindCellPicture(const std::string& folder, int column, int row) {
  const std::string stem = folder + "/" + std::to_string(column) + "." + std::to_string(row);
  // The first extension that exists wins, so with both 3.7.png and 3.7.jpg present the PNG is
  // used.
  for (const char* const* extension = kPictureExtensions; *extension; ++extension) {
    const std::string path = stem + *extension;
    if (std::filesystem::is_regular_file(path)) return path;
  }
  return {};
}

}  // namespace

bool ReadPictureFile(const std::string& path, RgbPicture* picture, std::string* error) {
  GraphImage image{};
  if (LoadGraphImage(path.c_str(), nullptr, 0, 0, 0, &image) != 0) {
    *error = path + ": cannot be read, or no decoder accepts it";
    return false;
  }
  std::vector<unsigned char> rgba;
  const bool expanded = ExpandToRgba(&image, &rgba);
  // The size is copied out because the image is freed before the checks, which lets every later
  // return skip the cleanup.
  const int width = image.width, height = image.height;
  FreeGraphImage(&image);
  if (!expanded || width <= 0 || height <= 0) {
    *error = path + ": the decoded picture cannot be converted to RGB";
    return false;
  }
  *picture = RgbPicture(width, height);
  // Copies three of every four bytes and drops the alpha without blending it.
  for (std::size_t i = 0, pixels = std::size_t(width) * height; i < pixels; ++i)
    for (int c = 0; c < 3; ++c) picture->rgb[i * 3 + c] = rgba[i * 4 + c];
  return true;
}

bool ReadPictureFolder(const std::string& folder, const std::string& backgroundFile,
                       SceneSource* source, std::string* error) {
  RgbPicture background;
  if (!ReadPictureFile(backgroundFile, &background, error)) return false;

  // Shared by the callbacks, which outlive this call.
  auto frames = std::make_shared<std::vector<RgbPicture>>(kGridSize * kGridSize);
  // Frames are stored column by column: column 3, row 7 lands at index 2 * 8 + 6 = 22. Both
  // callbacks repeat this formula, so all three must change together.
  for (int column = 1; column <= kGridSize; ++column) {
    for (int row = 1; row <= kGridSize; ++row) {
      const std::string path = FindCellPicture(folder, column, row);
      if (path.empty()) {
        *error = folder + ": no picture for column " + std::to_string(column) + ", row " +
                 std::to_string(row) + " (looked for " + std::to_string(column) + "." +
                 std::to_string(row) + ".png, .jpg, .jpeg, .bmp, .tga)";
        return false;
      }
      RgbPicture picture;
      if (!ReadPictureFile(path, &picture, error)) return false;
      (*frames)[(column - 1) * kGridSize + (row - 1)] =
          ScaleRgbPicture(picture, kFrameWidth, kFrameHeight);
    }
  }

  source->background = ScaleRgbPicture(background, kBackgroundWidth, kBackgroundHeight);
  // Capturing the shared pointer by value keeps the frames alive as long as either callback
  // exists.
  source->frame = [frames](int column, int row) {
    return (*frames)[(column - 1) * kGridSize + (row - 1)];
  };
  // Scales afresh on each call, starting from the stored frame and not the original picture.
  // Number 1 maps to column 1, row 2.
  source->scenePicture = [frames](int number) {
    int column = 0, row = 0;
    ScenePictureCell(number, &column, &row);
    return ScaleRgbPicture((*frames)[(column - 1) * kGridSize + (row - 1)], kScenePictureWidth,
                           kScenePictureHeight);
  };
  return true;
}
