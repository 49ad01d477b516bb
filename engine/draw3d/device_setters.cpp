// The setters of a device's states, and the scene begin that sends all of them again. A setter
// leaves the batch alone when the value is the one the device has (unless everything is being
// re-sent); otherwise it draws the batch first, so a batch never mixes states. The flush draws
// the batch and ends the scene.
#include "core/log.h"
#include "draw3d/device_state.h"
#include "draw3d/direct3d.h"

using namespace d3d;

namespace {

// -1 without a usable device; 0 at once when `same` holds and force-all is off; else flushes and
// returns what `change` gives.
template <typename Same, typename Change>
int Update(Device3D* device, Same same, Change change) {
  if (!DeviceUsable3D(device)) return -1;
  if (!device->forceAll && same(*device)) return 0;
  // Must come before the change: the gathered vertices belong to the old state and would otherwise
  // be drawn with the new one.
  FlushVertices(device);
  return change(*device);
}

// A field the next state application turns into device states.
int SetStateField(int Device3D::*field, int value) {
  return Update(
      CurrentDevice3D(), [&](const Device3D& d) { return d.*field == value; },
      [&](Device3D& d) {
        d.*field = value;
        // Nothing is sent here. Several fields set in a row share one application, at the next
        // ReserveVertices.
        d.stateDirty = 1;
        return 0;
      });
}

// A render state kept in a field of its own.
int SetCachedRenderState(Device3D* device, int Device3D::*cache, std::uint32_t state, int value) {
  // Sent at once rather than through the dirty flag, since ApplyDrawState3D does not handle these
  // states.
  return Update(
      device, [&](const Device3D& d) { return d.*cache == value; },
      [&](Device3D& d) {
        g_draw3D.ops->setRenderState(d.device, state, static_cast<std::uint32_t>(value));
        d.*cache = value;
        return 0;
      });
}

int SetFilter(Device3D* device, int mode) {
  // Turned down before Update, so a bad mode neither flushes the batch nor reaches the cache.
  if (mode != 0 && mode != 1) return -1;
  return Update(
      device, [&](const Device3D& d) { return d.filter == mode; },
      [&](Device3D& d) {
        for (std::uint32_t stage = 0; stage < 4; ++stage) {
          // Direct3D counts its filters from 1: mode 0 becomes 1, point sampling, and mode 1
          // becomes 2, linear.
          g_draw3D.ops->setTextureStageState(d.device, stage, TSS_MAGFILTER, mode + 1u);
          g_draw3D.ops->setTextureStageState(d.device, stage, TSS_MINFILTER, mode + 1u);
        }
        d.filter = mode;
        return 0;
      });
}

int SetZEnable(Device3D* device, int flag) {
  // Only 1 turns the depth test on; 2 or -1 is stored and sent as 0.
  return SetCachedRenderState(device, &Device3D::zEnable, ZENABLE, flag == 1 ? 1 : 0);
}

int SetColorKey(Device3D* device, int flag) {
  return SetCachedRenderState(device, &Device3D::colorKey, COLORKEYENABLE, flag);
}

int SetAddressMode(Device3D* device, int mode) {
  return Update(
      device, [&](const Device3D& d) { return d.addressMode == mode; },
      [&](Device3D& d) {
        // Counts 3, 2, 1, 0: the test looks at the value before the decrement, so the unsigned
        // counter ends the loop after stage 0.
        for (std::uint32_t stage = 4; stage-- > 0;)
          g_draw3D.ops->setTextureStageState(d.device, stage, TSS_ADDRESS,
                                             static_cast<std::uint32_t>(mode));
        d.addressMode = mode;
        return 0;
      });
}

// What a scene begin sends before the state application.
void SendBaseStates(Device3D& device) {
  const Device3DOps& ops = *g_draw3D.ops;
  ops.setRenderState(device.device, LASTPIXEL, 1);
  for (std::uint32_t stage = 0; stage < 4; ++stage)
    ops.setTextureStageState(device.device, stage, TSS_ADDRESS,
                             static_cast<std::uint32_t>(device.addressMode));
  // Stages 0 and 3 read the first set (the graph, or the blend graph in front of one), stages 1
  // and 2 the second (the graph behind a blend graph).
  static const std::uint32_t kCoordinateSets[4] = {0, 1, 1, 0};
  for (std::uint32_t stage = 0; stage < 4; ++stage)
    ops.setTextureStageState(device.device, stage, TSS_TEXCOORDINDEX, kCoordinateSets[stage]);
  // Perspective, shade mode and lighting have no setter here; a change to their fields reaches the
  // device with the next scene begin.
  ops.setRenderState(device.device, TEXTUREPERSPECTIVE,
                     static_cast<std::uint32_t>(device.perspective));
  ops.setRenderState(device.device, SHADEMODE, static_cast<std::uint32_t>(device.shadeMode));
  ops.setRenderState(device.device, COLORKEYENABLE, static_cast<std::uint32_t>(device.colorKey));
  ops.setRenderState(device.device, LIGHTING, static_cast<std::uint32_t>(device.lighting));
  ops.setRenderState(device.device, DITHERENABLE, 0);
}

}  // namespace

int SetBlendState3D(int alphaTest, int alphaChannel, int blendMode) {
  // The three fields are compared and changed together, so a new combination costs one flush
  // instead of up to three.
  return Update(
      CurrentDevice3D(),
      [&](const Device3D& d) {
        return d.alphaTest == alphaTest && d.alphaChannel == alphaChannel &&
               d.blendMode == blendMode;
      },
      [&](Device3D& d) {
        d.alphaTest = alphaTest;
        d.alphaChannel = alphaChannel;
        d.blendMode = blendMode;
        d.stateDirty = 1;
        return 0;
      });
}

// Null is a valid value: the next application then sets the device up for untextured shapes.
int SetTexture3D(void* texture) {
  return Update(
      CurrentDevice3D(), [&](const Device3D& d) { return d.texture == texture; },
      [&](Device3D& d) {
        d.texture = texture;
        d.stateDirty = 1;
        return 0;
      });
}

int SetBlendGraphSource3D(void* blendTexture, int textureWidth, int textureHeight, int threshold,
                          int range) {
  return Update(
      CurrentDevice3D(),
      [&](const Device3D& d) {
        // -1 for the threshold or the range means "keep", so it counts as equal here and is not
        // stored below.
        return d.blendGraphTexture == blendTexture &&
               (threshold == -1 || d.borderThreshold == threshold) &&
               (range == -1 || d.borderRange == range);
      },
      [&](Device3D& d) {
        d.blendGraphTexture = blendTexture;
        // The scales turn pixels into texture coordinates: a width of 256 gives 1/256. Without a
        // blend texture or a positive size the earlier scales stay.
        if (blendTexture != nullptr && textureWidth > 0 && textureHeight > 0) {
          g_draw3D.blendScaleX = 1.0f / static_cast<float>(textureWidth);
          g_draw3D.blendScaleY = 1.0f / static_cast<float>(textureHeight);
        }
        if (threshold != -1) d.borderThreshold = threshold;
        if (range != -1) d.borderRange = range;
        d.stateDirty = 1;
        return 0;
      });
}

int SetBright3D(int flag) { return SetStateField(&Device3D::bright, flag); }
int SetAlphaModulate3D(int flag) { return SetStateField(&Device3D::alphaModulate, flag); }
// The public setters act on the current device, while the helpers take one as an argument so that
// BeginScene3D can use them on the device it is given.
int SetFilter3D(int mode) { return SetFilter(CurrentDevice3D(), mode); }
int SetZEnable3D(int flag) { return SetZEnable(CurrentDevice3D(), flag); }
int SetColorKey3D(int flag) { return SetColorKey(CurrentDevice3D(), flag); }
int SetAddressMode3D(int mode) { return SetAddressMode(CurrentDevice3D(), mode); }

// The device keeps no cull mode: it is sent every time.
int SetCullMode3D(int flag) {
  // Never the same, so each call flushes the batch, even when the mode is repeated.
  return Update(
      CurrentDevice3D(), [](const Device3D&) { return false; },
      [&](Device3D& d) {
        const std::uint32_t mode = flag ? 3 : 1;  // counter-clockwise, none
        return g_draw3D.ops->setRenderState(d.device, CULLMODE, mode) == 0 ? 0 : -1;
      });
}

int SetRenderTarget3D(void* surface) {
  return Update(
      CurrentDevice3D(), [&](const Device3D& d) { return d.currentTarget == surface; },
      [&](Device3D& d) {
        // Null asks for the default target. The field below keeps the null, not the surface it
        // stands for, so asking for the default again is seen as no change.
        void* target = surface != nullptr ? surface : d.defaultTarget;
        // After a failure the field still names the old target, so the same request is tried again
        // next time.
        if (g_draw3D.ops->setRenderTarget(d.device, target) != 0) return -1;
        d.currentTarget = surface;
        return 0;
      });
}

int SetViewport3D(Device3D* device, const Viewport3D* viewport) {
  if (viewport == nullptr) return -1;
  // Copied first because the pointer may lead into the device itself, as it does from
  // BeginScene3D.
  const Viewport3D wanted = *viewport;
  return Update(
      device,
      [&](const Device3D& d) {
        return d.viewport.x == wanted.x && d.viewport.y == wanted.y &&
               d.viewport.width == wanted.width && d.viewport.height == wanted.height;
      },
      [&](Device3D& d) {
        const int result = g_draw3D.ops->setViewport(d.device, &wanted);
        // Kept even when the device refuses it, so the next scene begin sends it again.
        d.viewport = wanted;
        if (result != 0) return WriteLog("ビューポートのセットに失敗しました\n");
        return 0;
      });
}

int BeginScene3D(Device3D* device) {
  if (!DeviceUsable3D(device)) return -1;
  // A scene already begun counts as success and nothing is sent again.
  if (device->inScene) return 0;
  g_draw3D.ops->beginScene(device->device);
  device->inScene = 1;
  // Lets the calls below through although they pass the device's own values, and makes
  // ApplyDrawState3D run even when the state is not dirty.
  device->forceAll = 1;
  SetViewport3D(device, &device->viewport);
  SetColorKey(device, device->colorKey);
  SendBaseStates(*device);
  SetFilter(device, device->filter);
  ApplyDrawState3D(device);
  SetZEnable(device, device->zEnable);
  SetAddressMode(device, device->addressMode);
  // Left on, it would make every later setter flush the batch and send its value again, changed or
  // not.
  device->forceAll = 0;
  return 0;
}

int EndScene3D(Device3D* device) {
  if (!DeviceUsable3D(device)) return -1;
  if (!device->inScene) return 0;
  // Before endScene, since the gathered vertices have to be drawn inside the scene.
  FlushVertices(device);
  g_draw3D.ops->endScene(device->device);
  device->inScene = 0;
  return 0;
}

void SetDrawColor3D(int blendMode, int blendParam, std::uint32_t brightness) {
  const std::uint32_t rgb = brightness & 0x00FFFFFFu;
  // Without a blend mode the parameter is ignored and the colour is opaque. Mode 1, parameter 128
  // and brightness 0x808080 give 0x80808080, with both flags below set to 1.
  const std::uint32_t alpha =
      blendMode != 0 ? static_cast<std::uint32_t>(blendParam) & 0xFFu : 255u;
  g_draw3D.drawColor = alpha << 24 | rgb;
  // Full white and full alpha would multiply by one, so they select the set-ups without those
  // multiplications. Either call may flush the batch; the draw colour alone does not.
  SetBright3D(rgb != 0x00FFFFFFu ? 1 : 0);
  SetAlphaModulate3D(blendMode != 0 && blendParam != 255 ? 1 : 0);
}

int FlushDrawing3D() {
  Device3D* device = CurrentDevice3D();
  if (!device) return 0;
  // EndScene3D flushes too, but returns before that when no scene is open, so the batch is emptied
  // here in either case.
  FlushVertices(device);
  EndScene3D(device);
  return 0;
}
