// The viewer's 640 x 480 background: a dark backdrop with the title, the bevelled frame the scene
// is shown in, and the scene button the user clicks to load the scene again.
#pragma once

#include "rgb_picture.h"

constexpr int kBackgroundWidth = 640;
constexpr int kBackgroundHeight = 480;

// Where the viewer puts the 400 x 300 frame, and the button it answers clicks in (inclusive).
struct PixelRect {
  int left, top, right, bottom;
};
constexpr PixelRect kFrameArea = {119, 89, 519, 389};
constexpr PixelRect kSceneButton = {31, 411, 109, 469};

RgbPicture DrawBackground();
