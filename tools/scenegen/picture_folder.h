// The viewer's data made from pictures someone took: 64 pictures named by grid cell and a
// background, each decoded by the library's own decoders and scaled to the size the viewer wants.
//
// In the folder, the picture of column C and row R (1 to 8) is "C.R" with one of the extensions
// below, tried in that order: "3.7.jpg" is column 3 (left to right), row 7 (top to bottom).
#pragma once

#include <string>

#include "scene_layout.h"

// The extensions looked for, in order, as a null-terminated list.
extern const char* const kPictureExtensions[];

// Decodes a picture file into RGB; false with a one-line reason.
bool ReadPictureFile(const std::string& path, RgbPicture* picture, std::string* error);

// Reads every picture before anything is written: false with a one-line reason naming the first
// missing or unreadable one. Frames are scaled to 400 x 300, the background to 640 x 480; the
// scene pictures are the frames of ScenePictureCell at 160 x 120.
bool ReadPictureFolder(const std::string& folder, const std::string& backgroundFile,
                       SceneSource* source, std::string* error);
