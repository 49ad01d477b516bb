// Turning the device's state fields into render and texture-stage states: the values are worked
// out in full, then only those that differ from the device's caches are sent (all of them under
// force-all).
#include <algorithm>

#include "draw3d/device_stage_tables.h"
#include "draw3d/device_state.h"

using namespace d3d;

namespace {

// The values the device should have after the application.
struct Wanted {
  // Filled from the device's caches at first, so a value no set-up touches compares equal and is
  // not sent.
  int alphaFunc, alphaRef, alphaTestEnable, alphaBlendEnable;
  std::uint32_t textureFactor;
  int srcBlend, destBlend;  // -1: left as it is
  TextureStage3D stages[kTextureStages3D];
};

// Shapes without a texture: stage 0 passes the diffuse colour and alpha through and stage 1 ends
// the chain. Starting from the cached stages keeps the arguments not set here equal to the caches,
// so they cost no call.
void SetupShapes(const Device3D& device, int blendOn, Wanted* wanted) {
  std::copy(device.stages, device.stages + kTextureStages3D, wanted->stages);
  TextureStage3D& first = wanted->stages[0];
  first.colorOp = first.alphaOp = TOP_SELECTARG2;
  first.colorArg2 = first.alphaArg2 = TA_DIFFUSE;
  wanted->stages[1].colorOp = wanted->stages[1].alphaOp = TOP_DISABLE;
  for (TextureStage3D& stage : wanted->stages) stage.texture = nullptr;
  wanted->alphaTestEnable = 0;
  wanted->alphaBlendEnable = blendOn;
}

// Place within a group of three set-up rows: 0 plain, 1 alpha channel, 2 alpha test. The channel
// wins when both flags are set.
int AlphaKind(const Device3D& device) {
  if (device.alphaChannel) return 1;
  return device.alphaTest ? 2 : 0;
}

// A bright, alpha-modulated graph with an alpha channel takes row 1 + 3 + 6 = 10 counted from the
// base. The rows hold null textures, so a caller sets its textures after this call, not before.
void UseSetup(const Device3D& device, int base, Wanted* wanted) {
  const int entry =
      base + AlphaKind(device) + 3 * (device.alphaModulate ? 1 : 0) + 6 * (device.bright ? 1 : 0);
  std::copy(kStageSetups3D[entry], kStageSetups3D[entry] + kTextureStages3D, wanted->stages);
}

// The blend graph's alpha against the threshold: an alpha test for a hard edge, a scaled and
// shifted alpha blended in for a soft one.
void SetupBlendGraph(const Device3D& device, Wanted* wanted) {
  UseSetup(device, kBlendGraphSetups3D, wanted);
  wanted->stages[0].texture = device.blendGraphTexture;
  // With an alpha channel, stage 1 multiplies the edge by the specular alpha, so the graph moves
  // on to stage 2.
  wanted->stages[AlphaKind(device) == 1 ? 2 : 1].texture = device.texture;

  const int threshold = device.borderThreshold;
  if (device.borderRange <= 1) {
    wanted->alphaTestEnable = 1;
    const bool graphAlpha = device.alphaChannel || device.alphaTest;
    // Every alpha is at least 0, so a reference of 0 would let fully transparent pixels of the
    // graph through; 1 stops them.
    wanted->alphaRef = threshold == 0 && graphAlpha ? 1 : threshold;
    wanted->alphaFunc = 7;  // greater or equal
    wanted->alphaBlendEnable = 0;
    // A factor alpha of 0 makes stage 0's addition change nothing: the blend graph's alpha goes on
    // unshifted.
    wanted->textureFactor = 0x00FFFFFFu;
    return;
  }
  wanted->alphaTestEnable = 0;
  wanted->alphaBlendEnable = 1;
  const SoftEdgeStep3D* step = kSoftEdgeSteps3D;
  while (device.borderRange > step->maxRange) ++step;
  // The narrower the range, the stronger the multiplication and the steeper the edge: range 64
  // takes MODULATE4X, 65 takes MODULATE2X, 129 takes MODULATE.
  wanted->stages[1].alphaOp = step->alphaOp;

  // Falls from the step's scale at threshold 0 to 0 at threshold 255. From the pivot up the blend
  // graph's alpha is raised, below it lowered. In the widest step (scale 512, pivot 256),
  // threshold 0 adds 255, 127 gives 258 and adds 1, 128 gives 255 and subtracts 1, and 255
  // subtracts 255.
  const int a = step->scale - threshold * step->scale / 255;
  int factorAlpha;
  if (a >= step->pivot) {
    wanted->stages[0].alphaOp = TOP_ADD;
    factorAlpha = (a - step->pivot) * step->factorScale / 256;
  } else {
    wanted->stages[0].alphaOp = TOP_SUBTRACT;
    factorAlpha = 255 - a * 255 / step->pivot;
  }
  // A threshold outside 0 to 255 would otherwise give a value too large or too small for the
  // factor's top byte.
  factorAlpha = std::clamp(factorAlpha, 0, 255);
  wanted->textureFactor = static_cast<std::uint32_t>(factorAlpha) << 24 | 0x00FFFFFFu;
}

void SetupGraph(const Device3D& device, int blendOn, Wanted* wanted) {
  UseSetup(device, 0, wanted);
  wanted->stages[0].texture = device.texture;
  // An alpha channel blends by its alpha and needs no test; where it alone turns blending on,
  // the factors are set here, since the blend mode leaves them as the last draw had them.
  if (device.alphaTest && !device.alphaChannel) {
    wanted->alphaTestEnable = 1;
    wanted->alphaRef = 128;
    wanted->alphaFunc = 5;  // greater
  } else {
    wanted->alphaTestEnable = 0;
  }
  if (device.alphaChannel && !blendOn) {
    wanted->srcBlend = BLEND_SRCALPHA;
    wanted->destBlend = BLEND_INVSRCALPHA;
  }
  wanted->alphaBlendEnable = device.alphaChannel || blendOn ? 1 : 0;
}

template <typename T>
void SendRenderState(Device3D* device, std::uint32_t state, T* cache, T value) {
  if (!device->forceAll && *cache == value) return;
  g_draw3D.ops->setRenderState(device->device, state, static_cast<std::uint32_t>(value));
  *cache = value;
}

// -1 marks a value the set-up does not use. It is skipped even under force-all, and the cache
// keeps what was last sent.
void SendStageValue(Device3D* device, int stage, std::uint32_t type, std::int16_t* cache,
                    std::int16_t value) {
  if (value == -1 || (!device->forceAll && *cache == value)) return;
  g_draw3D.ops->setTextureStageState(device->device, static_cast<std::uint32_t>(stage), type,
                                     static_cast<std::uint32_t>(value));
  *cache = value;
}

void SendStage(Device3D* device, int index, const TextureStage3D& wanted) {
  TextureStage3D& cache = device->stages[index];
  if (device->forceAll || cache.texture != wanted.texture) {
    g_draw3D.ops->setTexture(device->device, static_cast<std::uint32_t>(index), wanted.texture);
    cache.texture = wanted.texture;
  }
  SendStageValue(device, index, TSS_ALPHAOP, &cache.alphaOp, wanted.alphaOp);
  SendStageValue(device, index, TSS_ALPHAARG1, &cache.alphaArg1, wanted.alphaArg1);
  SendStageValue(device, index, TSS_ALPHAARG2, &cache.alphaArg2, wanted.alphaArg2);
  SendStageValue(device, index, TSS_COLOROP, &cache.colorOp, wanted.colorOp);
  SendStageValue(device, index, TSS_COLORARG1, &cache.colorArg1, wanted.colorArg1);
  SendStageValue(device, index, TSS_COLORARG2, &cache.colorArg2, wanted.colorArg2);
}

void Send(Device3D* device, const Wanted& wanted) {
  SendRenderState(device, ALPHAFUNC, &device->alphaFunc, wanted.alphaFunc);
  SendRenderState(device, ALPHAREF, &device->alphaRef, wanted.alphaRef);
  SendRenderState(device, ALPHATESTENABLE, &device->alphaTestEnable, wanted.alphaTestEnable);
  SendRenderState(device, ALPHABLENDENABLE, &device->alphaBlendEnable, wanted.alphaBlendEnable);
  SendRenderState(device, TEXTUREFACTOR, &device->textureFactor, wanted.textureFactor);
  if (wanted.srcBlend != -1) SendRenderState(device, SRCBLEND, &device->srcBlend, wanted.srcBlend);
  if (wanted.destBlend != -1)
    SendRenderState(device, DESTBLEND, &device->destBlend, wanted.destBlend);
  // A stage after a disabled one is not looked at; under force-all every stage is sent.
  for (int stage = 0; stage < kTextureStages3D; ++stage) {
    // Stages 0 and 1 are compared in any case. A graph without a blend graph has stage 1 off, so
    // stages 2 and 3 are passed over and their caches stay as they were.
    if (stage >= 2 && !device->forceAll && wanted.stages[stage - 1].alphaOp == TOP_DISABLE) break;
    SendStage(device, stage, wanted.stages[stage]);
  }
}

}  // namespace

int ApplyDrawState3D(Device3D* device) {
  if (!DeviceUsable3D(device)) return -1;
  // -1 also stands for "nothing to do", so callers cannot take it as a failure.
  if (!device->stateDirty && !device->forceAll) return -1;
  device->stateDirty = 0;

  const int mode =
      device->blendMode >= 0 && device->blendMode < kBlendModeCount3D ? device->blendMode : 0;
  const BlendRow3D& row = kBlendRows3D[mode];
  Wanted wanted{
      device->alphaFunc,     device->alphaRef, device->alphaTestEnable, device->alphaBlendEnable,
      device->textureFactor, row.srcBlend,     row.destBlend,           {}};

  if (device->texture == nullptr) {
    SetupShapes(*device, row.blendOn, &wanted);
    device->discard = 0;
    // The type decides the vertex size and format of the batch, so vertices gathered under another
    // type must be drawn before it changes; the setters flush before they mark the state dirty.
    device->vertexType = 0;
  } else if (device->blendGraphTexture != nullptr) {
    // A soft edge blends even under a mode that does not, and such a mode's row has no factors to
    // offer.
    if (!row.blendOn) {
      wanted.srcBlend = BLEND_SRCALPHA;
      wanted.destBlend = BLEND_INVSRCALPHA;
    }
    SetupBlendGraph(*device, &wanted);
    // At threshold 255 nothing is to show: FlushVertices then drops the batch instead of drawing
    // it.
    device->discard = device->borderThreshold == 255 ? 1 : 0;
    device->vertexType = 2;
  } else {
    SetupGraph(*device, row.blendOn, &wanted);
    device->discard = 0;
    device->vertexType = 1;
  }
  Send(device, wanted);
  return 0;
}
