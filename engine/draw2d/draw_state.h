// The drawing state every drawing operation reads: the draw target and its surface, the window
// clip, the draw area, the blend mode and its parameter, the blend graph, the brightness and the
// transparent colour. One record, shared by the 2D and the 3D sides. Windows builds only.
#pragma once
#include <windows.h>
#include <ddraw.h>

#include <cstdint>

#include "draw2d/blend_mode.h"

// The sample modes of scaled and turned graphs (drawMode).
constexpr int kSampleNearest = 0;
constexpr int kSampleBilinear = 1;

struct DrawingState {
  int drawTarget;  // SCREEN_BACK, SCREEN_FRONT or a graph handle
  IDirectDrawSurface7* targetSurface;
  int targetInVideoMemory;
  RECT windowClip;  // its left and top are added to every drawing position
  RECT drawArea;    // in target coordinates; right and bottom excluded
  float drawAreaF[4];
  int drawAreaEmpty;
  RECT requestedDrawArea;  // as last asked for, before clamping
  int drawMode;            // kSampleNearest or kSampleBilinear
  int blendMode;
  int blendParam;  // 0-255
  int blendGraph;  // -1 for none
  int blendBorderParam;
  int blendBorderRange;
  std::uint32_t brightness;        // 0xRRGGBB
  std::uint32_t transparentColor;  // 0xRRGGBB; the colour key of each new surface
  int use3DBoxes;                  // boxes go to the 3D side; survives the reset below
};

extern DrawingState g_drawState;

// Clears the record to its defaults (target SCREEN_FRONT, no blend graph, white brightness),
// keeping use3DBoxes.
void ResetDrawState();
