// The fixed tables the device's drawing state is built from: the blend factors of each blend
// mode, the texture-stage set-ups for every alpha kind, alpha modulation, brightness and blend
// graph, and the soft-edge steps of the blend graph.
#pragma once
#include <cstdint>

#include "draw3d/device_state.h"

constexpr int kBlendModeCount3D = 7;
constexpr int kStageSetupCount3D = 24;
constexpr int kBlendGraphSetups3D = 12;  // where the set-ups with a blend graph start
constexpr int kTextureStages3D = 4;

struct BlendRow3D {
  int srcBlend, destBlend;  // -1: left as the device has it
  int blendOn;
};

// A soft edge of a blend graph for ranges up to maxRange: stage 1 multiplies the blend graph's
// alpha, shifted by the texture factor's alpha, with alphaOp.
struct SoftEdgeStep3D {
  int maxRange;
  std::int16_t alphaOp;
  int scale, pivot, factorScale;
};

// Index: blend mode 0 to 6.
extern const BlendRow3D kBlendRows3D[kBlendModeCount3D];
// Index: alpha kind + 3 x alpha-modulate + 6 x bright, plus kBlendGraphSetups3D with a blend
// graph. Alpha kind: 0 plain, 1 alpha channel, 2 alpha test alone. The textures are all null.
extern const TextureStage3D kStageSetups3D[kStageSetupCount3D][kTextureStages3D];
// By rising maxRange; the last one takes every range.
extern const SoftEdgeStep3D kSoftEdgeSteps3D[3];
