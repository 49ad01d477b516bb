// Direct3D devices, the screen's Z buffer and the viewport; the tear-down of the 3D path, and
// its release and re-creation around a rebuild of the display, which keep every handle.
#include <cstring>

#include "core/fatal.h"
#include "core/log.h"
#include "draw2d/display.h"
#include "draw2d/draw_state.h"
#include "draw2d/surface_data.h"
#include "draw3d/device_state.h"
#include "draw3d/direct3d.h"
#include "draw3d/direct3d_context.h"
#include "draw3d/graph_pieces.h"

namespace {

IDirect3DDevice7* PlatformDevice(const Device3D& device) {
  return static_cast<IDirect3DDevice7*>(device.device);
}

// Creates the kind of device whose GUID AcceptDevice stored in the description, so the enumeration
// must have succeeded before. The caller owns the reference it gets; null means failure, already
// logged.
IDirect3DDevice7* CreatePlatformDevice(IDirectDrawSurface7* surface) {
  WriteLog("３Ｄデバイスを作成します... ");
  IDirect3DDevice7* device = nullptr;
  if (!surface ||
      FAILED(g_d3d.object->CreateDevice(g_d3d.description.deviceGUID, surface, &device))) {
    WriteLog("３Ｄデバイスの作成に失敗しました\n");
    return nullptr;
  }
  return device;
}

// Runs f(handle) for every surface record that holds a texture.
template <typename F>
void ForEachTextureRecord(F f) {
  ForEachHandle(&g_surfaceData, [&](int handle) {
    const SurfaceData* data = GetSurfaceData(handle);
    if (data && data->texture) f(handle);
  });
}

// Makes a Z buffer of the screen's size and attaches it to the back surface. g_d3d.zBuffer is
// written only after both steps succeed, and a buffer that cannot be attached is released at once.
// An earlier pointer would be overwritten, so the old buffer has to be gone by then.
int AttachZBuffer() {
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  desc.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
  int width = 0;
  int height = 0;
  QueryScreenSize(&width, &height);
  desc.dwWidth = static_cast<DWORD>(width);
  desc.dwHeight = static_cast<DWORD>(height);
  desc.ddpfPixelFormat = g_d3d.zBufferFormat;
  IDirectDrawSurface7* zBuffer = nullptr;
  if (!g_display.directDraw || !g_display.back ||
      FAILED(g_display.directDraw->CreateSurface(&desc, &zBuffer, nullptr)))
    return -1;
  if (FAILED(g_display.back->AddAttachedSurface(zBuffer))) {
    zBuffer->Release();
    return -1;
  }
  g_d3d.zBuffer = zBuffer;
  return 0;
}

}  // namespace

// Takes the first free slot and returns its number, or -1 when the path is off, all four slots are
// in use or the creation fails. After a failed creation the slot stays zeroed and free, because
// inUse is set only by InitDeviceRecord.
int CreateDevice3D(IDirectDrawSurface7* surface) {
  if (!Direct3DPathOn()) return -1;
  int slot = 0;
  while (slot < kDevice3DSlots && g_draw3D.devices[slot].inUse) ++slot;
  if (slot == kDevice3DSlots) return -1;
  Device3D& record = g_draw3D.devices[slot];
  std::memset(&record, 0, sizeof record);

  IDirect3DDevice7* device = CreatePlatformDevice(surface);
  if (!device) return -1;
  // These states must match the cache that InitDeviceRecord fills in below: clamp is 3, flat
  // shading 1 and point filtering 0. States are sent only where they differ from the cache, so a
  // mismatch would leave the device with a wrong value.
  for (DWORD stage = 0; stage < 4; ++stage) {
    device->SetTextureStageState(stage, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTFG_POINT);
    device->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTFN_POINT);
  }
  device->SetRenderState(D3DRENDERSTATE_LASTPIXEL, TRUE);
  device->SetRenderState(D3DRENDERSTATE_COLORKEYBLENDENABLE, FALSE);
  device->SetRenderState(D3DRENDERSTATE_LIGHTING, FALSE);
  device->SetRenderState(D3DRENDERSTATE_TEXTUREPERSPECTIVE, FALSE);
  device->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
  device->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, FALSE);
  device->SetRenderState(D3DRENDERSTATE_DITHERENABLE, FALSE);
  // A quad's two triangles wind opposite ways: with the device's default culling one of them
  // would never be drawn.
  device->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
  InitDeviceRecord(&record, device, surface);
  WriteLog("３Ｄデバイスの作成に成功しました\n");
  return slot;
}

// Gives an existing record a new platform device and keeps its settings; a record that still has a
// device is left alone. RestoreDirect3D passes the current slot, which matters because setters
// such as SetBlendState3D and SetCullMode3D take no device argument.
int RecreateDevice3D(int slot) {
  if (slot < 0 || slot >= kDevice3DSlots || !Direct3DPathOn()) return -1;
  Device3D& record = g_draw3D.devices[slot];
  if (record.device) return 0;
  IDirect3DDevice7* device =
      CreatePlatformDevice(static_cast<IDirectDrawSurface7*>(record.defaultTarget));
  if (!device) return -1;
  device->SetRenderState(D3DRENDERSTATE_DITHERENABLE, FALSE);
  WriteLog("３Ｄデバイスの作成に成功しました\n");
  // Stored before the setters run, since DeviceUsable3D rejects a record without a platform
  // device.
  record.device = device;

  // Everything the record holds is sent again to the new device.
  record.forceAll = 1;
  // The new device already draws to defaultTarget, so only a different target has to be set again.
  void* const target = record.currentTarget;
  record.currentTarget = nullptr;
  if (target && target != record.defaultTarget) SetRenderTarget3D(target);
  record.texture = nullptr;
  // Every texture surface is new: the blend graph's is sent again with the drawing state.
  record.blendGraphTexture = nullptr;
  // Vertices still waiting from before the release are dropped.
  record.write = record.batch;
  record.vertexCount = 0;
  SetBlendState3D(record.alphaTest, record.alphaChannel, record.blendMode);
  record.stateDirty = 1;
  ApplyDrawState3D(&record);
  SetCullMode3D(0);
  SetFilter3D(record.filter);
  SetColorKey3D(record.colorKey);
  // Copied first, so that the argument does not point into the record passed along with it.
  const Viewport3D viewport = record.viewport;
  SetViewport3D(&record, &viewport);
  // The textures' surfaces were released with the old device. Each record keeps its handle, gets a
  // new surface and then has its colour key set on it.
  ForEachTextureRecord([](int handle) {
    CreateSurfaceDataSurface(handle);
    SetSurfaceDataColorKey(handle);
  });
  if (g_d3d.useZBuffer == 1) {
    if (AttachZBuffer() == -1) FatalStop("Ｚバッファの作成に失敗しました");
    if (record.zEnable) SetZEnable3D(1);
  }
  // No return lies between setting this flag and clearing it, so forced sending cannot stay on.
  record.forceAll = 0;
  return 0;
}

// Zeroing a record also frees its slot. A record can be in use without a platform device, between
// ReleaseDirect3DForRestore and the re-creation, so the pointer is tested before Release.
int DeleteAllDevices3D() {
  for (Device3D& record : g_draw3D.devices) {
    if (!record.inUse) continue;
    if (record.device) PlatformDevice(record)->Release();
    std::memset(&record, 0, sizeof record);
    WriteLog("３Ｄデバイスの削除は正常に終了しました\n");
  }
  return 0;
}

// With the path off this only notes the wish in useZBuffer; InitDirect3D carries the flag over its
// clearing of the context and calls back here once the Z-buffer format is known. An existing
// buffer counts as success.
int CreateZBuffer() {
  if (!Direct3DPathOn()) {
    g_d3d.useZBuffer = 1;
    return 0;
  }
  if (g_d3d.zBuffer) return 0;
  if (AttachZBuffer() == -1) return WriteLog("Ｚバッファの作成に失敗しました");
  SetZEnable3D(1);
  return 0;
}

int ReleaseZBuffer() {
  if (!g_d3d.zBuffer) return 0;
  SetZEnable3D(0);
  // Attaching gave the back surface a reference of its own. Detaching drops that one, and the
  // Release below drops ours.
  if (g_display.back) g_display.back->DeleteAttachedSurface(0, g_d3d.zBuffer);
  g_d3d.zBuffer->Release();
  g_d3d.zBuffer = nullptr;
  return 0;
}

// An unusable target counts as success and leaves the viewport alone; an empty or inverted area
// gives -1. For an area from x 10 to 110 and a window clip starting at 5, the viewport starts at
// 15 and is 100 wide.
int ViewportFromDrawArea(const RECT& area) {
  if (g_draw3D.targetUnusable) return 0;
  if (area.right <= area.left || area.bottom <= area.top) return -1;
  Device3D* device = CurrentDevice3D();
  if (!device) return -1;
  const Viewport3D viewport{area.left + static_cast<int>(g_drawState.windowClip.left),
                            area.top + static_cast<int>(g_drawState.windowClip.top),
                            area.right - area.left,
                            area.bottom - area.top,
                            0.0f,
                            1.0f};
  return SetViewport3D(device, &viewport);
}

int SetViewportFromDrawArea() { return ViewportFromDrawArea(g_drawState.drawArea); }

// The order matters: the scene ends and the texture is unset before the texture records go, and
// the Z buffer is switched off while the device still exists. The object is released last, and
// SetDirect3DObject then turns off the path that the earlier steps test.
int EndDirect3D() {
  if (!Direct3DPathOn()) return -1;
  WriteLog("Direct3D 関連の終了処理を行います\n");
  if (Device3D* device = CurrentDevice3D()) EndScene3D(device);
  g_draw3D.endSceneAfterDraw = 0;
  SetTexture3D(nullptr);
  DeleteAllSurface3DData();
  ReleaseZBuffer();
  DeleteAllDevices3D();
  g_d3d.object->Release();
  SetDirect3DObject(nullptr);
  WriteLog("Direct3D 関連の終了処理は正常に終了しました\n");
  g_d3d.setUp = 0;
  return 0;
}

// Releases the platform objects but keeps setUp, the device record and the texture records, from
// which RestoreDirect3D builds everything again. An object that is already released is no error.
int ReleaseDirect3DForRestore() {
  if (!g_d3d.setUp) return -1;
  Device3D& record = g_draw3D.devices[g_draw3D.current];
  if (record.device) {
    EndScene3D(&record);
    ForEachTextureRecord([](int handle) { ReleaseSurfaceDataSurface(handle); });
    PlatformDevice(record)->Release();
    // Cleared before ReleaseZBuffer, so CurrentDevice3D yields null from here on and the released
    // device cannot be reached through it.
    record.device = nullptr;
    ReleaseZBuffer();
    WriteLog("Ｄｉｒｅｃｔ３Ｄデバイスを削除しました\n");
  }
  WriteLog("Ｄｉｒｅｃｔ３Ｄオブジェクトを解放します\n");
  if (!Direct3DPathOn()) {
    WriteLog("Ｄｉｒｅｃｔ３Ｄオブジェクトは既に解放されています\n");
    return 0;
  }
  g_d3d.object->Release();
  SetDirect3DObject(nullptr);
  WriteLog("Ｄｉｒｅｃｔ３Ｄオブジェクトを解放しました\n");
  return 0;
}

int RestoreDirect3D() {
  if (!g_d3d.setUp) return 0;
  WriteLog("Ｄｉｒｅｃｔ３Ｄオブジェクトを取得します\n");
  if (Direct3DPathOn()) {
    WriteLog("Ｄｉｒｅｃｔ３Ｄオブジェクトは既に取得されていますn");
    return 0;
  }
  if (QueryDirect3DObject() == -1) return -1;
  WriteLog("Ｄｉｒｅｃｔ３Ｄオブジェクトは正常に取得されました\n");
  Device3D& record = g_draw3D.devices[g_draw3D.current];
  // The rebuilt display has new surfaces, so both pointers are replaced first: RecreateDevice3D
  // creates the device on defaultTarget and then switches to currentTarget.
  record.defaultTarget = g_display.primary;
  record.currentTarget = g_drawState.targetSurface;
  RecreateDevice3D(g_draw3D.current);
  return 0;
}

int RestoreLostTextures() {
  if (!Direct3DPathOn()) return 0;
  ForEachTextureRecord([](int handle) { RestoreSurfaceData(handle); });
  return 0;
}
