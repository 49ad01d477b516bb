// Where the screen shows in full screen of the desktop kind: stretched into the desktop with its
// aspect kept and centred, the rest left as black bars; and which screen pixel a point of the
// desktop lands on. Platform-free.
#pragma once

struct FitRect {
  int left, top, right, bottom;
};

// The largest rectangle of the screen's aspect that fits the area (width x height at left, top),
// centred in it. Where the aspects differ, the side that does not fill the area is cut toward
// zero; sizes not above 0 give an empty rectangle at the area's corner.
FitRect FitScreenInto(int left, int top, int width, int height, int screenWidth, int screenHeight);

// The screen pixel under a point of one axis of the desktop: the pixel whose stretched span holds
// the point's centre, `start` and `size` being the placed screen's on that axis. Points in the
// bars lie outside 0 .. screenSize - 1.
int ScreenPixelAt(int point, int start, int size, int screenSize);

// The other way: the point of one axis of the desktop in the middle of a screen pixel's stretched
// span, so that ScreenPixelAt gives the pixel back; a pixel outside the screen gives a point in
// the bars or beyond, clamped to +-2^24 pixels first so the sum cannot overflow.
int DesktopPointOf(int pixel, int start, int size, int screenSize);
