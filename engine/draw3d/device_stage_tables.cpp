#include "draw3d/device_stage_tables.h"

#include <climits>

using namespace d3d;

namespace {

constexpr std::int16_t kKeep = -1;

// One operation with its arguments, first argument first.
struct StageOp {
  std::int16_t op, arg1, arg2;
};

constexpr TextureStage3D Stage(StageOp color, StageOp alpha) {
  return TextureStage3D{nullptr,    alpha.arg1, alpha.arg2, alpha.op,
                        color.arg1, color.arg2, color.op};
}
constexpr StageOp Select1(std::int16_t arg) { return {TOP_SELECTARG1, arg, kKeep}; }
constexpr StageOp Select2(std::int16_t arg) { return {TOP_SELECTARG2, kKeep, arg}; }
constexpr StageOp Modulate(std::int16_t a, std::int16_t b) { return {TOP_MODULATE, a, b}; }
constexpr StageOp Add(std::int16_t a, std::int16_t b) { return {TOP_ADD, a, b}; }

constexpr TextureStage3D kOff = Stage({TOP_DISABLE, kKeep, kKeep}, {TOP_DISABLE, kKeep, kKeep});

// Stage 0 without a blend graph: colour from the texture, brightened by the diffuse colour when
// bright; alpha from the diffuse colour (no alpha in the graph), the texture, or their product.
constexpr StageOp kTexture = Select1(TA_TEXTURE);
constexpr StageOp kTextureDiffuse = Modulate(TA_TEXTURE, TA_DIFFUSE);
constexpr StageOp kDiffuse = Select2(TA_DIFFUSE);

// Stage 0 with a blend graph: the blend graph's alpha shifted by the texture factor.
constexpr TextureStage3D kEdge = Stage(Select2(TA_DIFFUSE), Add(TA_TEXTURE, TA_TFACTOR));
constexpr StageOp kCurrent = Select1(TA_CURRENT);
constexpr StageOp kSpecularEdge = Modulate(TA_SPECULAR, TA_CURRENT);
constexpr StageOp kTextureEdge = Modulate(TA_TEXTURE, TA_CURRENT);
constexpr StageOp kDiffuseEdge = Modulate(TA_DIFFUSE, TA_CURRENT);

}  // namespace

const BlendRow3D kBlendRows3D[kBlendModeCount3D] = {
    {-1, -1, 0},                             // none
    {BLEND_SRCALPHA, BLEND_INVSRCALPHA, 1},  // alpha
    {BLEND_SRCALPHA, BLEND_ONE, 1},          // add
    {BLEND_INVDESTCOLOR, BLEND_ZERO, 1},     // sub: inverts the destination
    {BLEND_ZERO, BLEND_SRCCOLOR, 1},         // mul
    {BLEND_SRCALPHA, BLEND_ONE, 1},          // the adding step of sub
    {-1, -1, 0},                             // xor
};

const TextureStage3D kStageSetups3D[kStageSetupCount3D][kTextureStages3D] = {
    // No blend graph: plain, alpha channel, alpha test.
    {Stage(kTexture, kDiffuse), kOff, kOff, kOff},
    {Stage(kTexture, kTexture), kOff, kOff, kOff},
    {Stage(kTexture, kTexture), kOff, kOff, kOff},
    // Alpha modulated.
    {Stage(kTexture, kDiffuse), kOff, kOff, kOff},
    {Stage(kTexture, kTextureDiffuse), kOff, kOff, kOff},
    {Stage(kTexture, kTextureDiffuse), kOff, kOff, kOff},
    // Bright.
    {Stage(kTextureDiffuse, kDiffuse), kOff, kOff, kOff},
    {Stage(kTextureDiffuse, kTexture), kOff, kOff, kOff},
    {Stage(kTextureDiffuse, kTexture), kOff, kOff, kOff},
    // Bright and alpha modulated.
    {Stage(kTextureDiffuse, kDiffuse), kOff, kOff, kOff},
    {Stage(kTextureDiffuse, kTextureDiffuse), kOff, kOff, kOff},
    {Stage(kTextureDiffuse, kTextureDiffuse), kOff, kOff, kOff},

    // Blend graph: plain, alpha channel (the graph at stage 2), alpha test.
    {kEdge, Stage(kTexture, kCurrent), kOff, kOff},
    {kEdge, Stage(kCurrent, kSpecularEdge), Stage(kTexture, kTextureEdge), kOff},
    {kEdge, Stage(kTexture, kTextureEdge), kOff, kOff},
    // Alpha modulated.
    {kEdge, Stage(kTexture, kDiffuseEdge), kOff, kOff},
    {kEdge, Stage(kCurrent, kSpecularEdge), Stage(kTexture, kTextureEdge),
     Stage(kCurrent, kDiffuseEdge)},
    {kEdge, Stage(kTexture, kTextureEdge), Stage(kCurrent, kDiffuseEdge), kOff},
    // Bright.
    {kEdge, Stage(kTextureDiffuse, kCurrent), kOff, kOff},
    {kEdge, Stage(kCurrent, kSpecularEdge), Stage(kTextureDiffuse, kTextureEdge), kOff},
    {kEdge, Stage(kTextureDiffuse, kTextureEdge), kOff, kOff},
    // Bright and alpha modulated.
    {kEdge, Stage(kTextureDiffuse, kDiffuseEdge), kOff, kOff},
    {kEdge, Stage(kCurrent, kSpecularEdge), Stage(kTextureDiffuse, kTextureEdge),
     Stage(kCurrent, kDiffuseEdge)},
    {kEdge, Stage(kTextureDiffuse, kTextureEdge), Stage(kCurrent, kDiffuseEdge), kOff},
};

const SoftEdgeStep3D kSoftEdgeSteps3D[3] = {
    {64, TOP_MODULATE4X, 1280, 1024, 64},
    {128, TOP_MODULATE2X, 768, 512, 128},
    {INT_MAX, TOP_MODULATE, 512, 256, 255},
};
