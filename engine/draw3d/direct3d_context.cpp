// The Direct3D object and the texture surfaces made in the formats its set-up found.
#include "draw3d/direct3d_context.h"

#include "core/log.h"
#include "draw2d/display.h"
#include "draw2d/draw2d.h"
#include "draw3d/device_state.h"
#include "draw3d/direct3d.h"

Direct3DContext g_d3d;

// Success and failure both go through SetDirect3DObject, so the path flag and the hooks agree with
// the object in either case. WriteLog's return value serves as the failure result.
int QueryDirect3DObject() {
  IDirect3D7* object = nullptr;
  if (!g_display.directDraw || FAILED(g_display.directDraw->QueryInterface(
                                   IID_IDirect3D7, reinterpret_cast<void**>(&object)))) {
    SetDirect3DObject(nullptr);
    return WriteLog("Direct3Dオブジェクトの作成に失敗しました\n");
  }
  SetDirect3DObject(object);
  return 0;
}

// Does not release the object held before, so a caller that drops it calls Release first. The
// maker is static because its address is handed out, and it points at zBufferFormat, which the
// set-up fills in only later.
void SetDirect3DObject(IDirect3D7* object) {
  static const TextureSurfaceMaker kMaker{CreateTextureSurface, &g_d3d.zBufferFormat};
  g_d3d.object = object;
  g_draw3D.pathOn = object != nullptr;
  SetTextureSurfaceMaker(object ? &kMaker : nullptr);
  SetDeviceFlush(object ? FlushDrawing3D : nullptr);
}

// Works on a copy, so the caller's request stays as it was. Drawable is tested first, then alpha
// channel, then alpha test, and a depth other than 16 counts as 32. A drawable with alpha gets
// slot 8 at either depth; alpha test alone at 16 bits gets slot 4.
int TextureFormatSlotFor(const SurfaceFormatRequest* request) {
  SurfaceFormatRequest r = *request;
  SettleTextureAlpha(&r);
  const bool deep = r.colorBitDepth != 16;
  if (r.drawable) {
    if (r.alphaChannel || r.alphaTest) return kTextureFormatTargetAlpha;
    return deep ? kTextureFormatTarget32 : kTextureFormatTarget16;
  }
  if (r.alphaChannel) return deep ? kTextureFormatAlpha32 : kTextureFormatAlpha16;
  if (r.alphaTest) return deep ? kTextureFormatAlphaTest32 : kTextureFormatAlphaTest16;
  return deep ? kTextureFormatPlain32 : kTextureFormatPlain16;
}

int CreateTextureSurface(SurfaceData* data) {
  if (!Direct3DPathOn() || !g_display.directDraw) return -1;
  const SurfaceFormatRequest request{data->texture,      data->alphaChannel, data->drawable,
                                     data->systemMemory, data->alphaTest,    data->colorBitDepth};
  const int slot = TextureFormatSlotFor(&request);
  data->textureFormatSlot = static_cast<std::uint32_t>(slot);
  // Points into the shared format table, not at a copy. The slot and this pointer are already set
  // when the creation below fails.
  data->pixelFormat = &g_d3d.formats[slot].format;
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_TEXTURESTAGE;
  desc.dwWidth = data->width;
  desc.dwHeight = data->height;
  desc.ddpfPixelFormat = g_d3d.formats[slot].pixelFormat;
  desc.ddsCaps.dwCaps = data->drawable ? DDSCAPS_TEXTURE | DDSCAPS_3DDEVICE : DDSCAPS_TEXTURE;
  // A render target cannot be a managed texture, so just the other textures ask for management.
  desc.ddsCaps.dwCaps2 = data->drawable ? 0 : DDSCAPS2_TEXTUREMANAGE;
  IDirectDrawSurface7* surface = nullptr;
  // An empty slot has no usable pixel format, so it fails before DirectDraw is asked.
  if (g_d3d.formats[slot].format.ColorBitDepth == 0 ||
      FAILED(g_display.directDraw->CreateSurface(&desc, &surface, nullptr))) {
    WriteLog("テクスチャサーフェスの作成に失敗しました\n");
    WriteLogFormat("DrawValid:%d  AlphaChFlag%d  AlphaTestFlag:%d  ColorBitDepth:%d",
                   data->drawable, data->alphaChannel, data->alphaTest, data->colorBitDepth);
    return -1;
  }
  data->surface = surface;
  return 0;
}
