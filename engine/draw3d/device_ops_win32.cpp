// The drawing state's device operations on a Direct3D 7 device.
#include <cstring>

#include "draw2d/lock_hold.h"
#include "draw3d/device_state.h"
#include "draw3d/direct3d_context.h"

namespace {

// The drawing state holds the device as an opaque pointer; the functions of this table turn it
// back here, so the pointer they are given must be an IDirect3DDevice7.
IDirect3DDevice7* Device(void* device) { return static_cast<IDirect3DDevice7*>(device); }

int SetRenderState(void* device, std::uint32_t state, std::uint32_t value) {
  return FAILED(Device(device)->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value)) ? -1
                                                                                              : 0;
}

void SetTextureStageState(void* device, std::uint32_t stage, std::uint32_t type,
                          std::uint32_t value) {
  Device(device)->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), value);
}

void SetTexture(void* device, std::uint32_t stage, void* texture) {
  Device(device)->SetTexture(stage, static_cast<IDirectDrawSurface7*>(texture));
}

void DrawPrimitive(void* device, std::uint32_t primitive, std::uint32_t fvf, const void* vertices,
                   std::uint32_t count) {
  // Direct3D 7 takes the vertices through a non-const pointer, hence the cast. The count is one of
  // vertices, not of triangles or lines: a quad drawn as a strip passes 4.
  Device(device)->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(primitive), fvf,
                                const_cast<void*>(vertices), count, 0);
}

// The device renders into surfaces the 2D side may hold locked: they are let go first.
void BeginScene(void* device) {
  ReleaseHeldLocks();
  Device(device)->BeginScene();
}
void EndScene(void* device) { Device(device)->EndScene(); }

int SetViewport(void* device, const Viewport3D* viewport) {
  D3DVIEWPORT7 v{};
  v.dwX = static_cast<DWORD>(viewport->x);
  v.dwY = static_cast<DWORD>(viewport->y);
  v.dwWidth = static_cast<DWORD>(viewport->width);
  v.dwHeight = static_cast<DWORD>(viewport->height);
  v.dvMinZ = viewport->minZ;
  v.dvMaxZ = viewport->maxZ;
  return FAILED(Device(device)->SetViewport(&v)) ? -1 : 0;
}

int SetRenderTarget(void* device, void* surface) {
  return FAILED(Device(device)->SetRenderTarget(static_cast<IDirectDrawSurface7*>(surface), 0)) ? -1
                                                                                                : 0;
}

// Filled by position, so the order must follow the members of Device3DOps. BeginScene and EndScene
// have the same signature: swapped, they would still compile.
const Device3DOps kDirect3D7Ops = {SetRenderState, SetTextureStageState, SetTexture,
                                   DrawPrimitive,  BeginScene,           EndScene,
                                   SetViewport,    SetRenderTarget};

}  // namespace

void ResetDraw3DState() {
  // This clears the operations pointer too, so the table is set after it, not before. The device
  // records are zeroed along with their pointers and nothing is released here: devices still
  // needed for a release must be dealt with earlier.
  std::memset(&g_draw3D, 0, sizeof g_draw3D);
  g_draw3D.ops = &kDirect3D7Ops;
}
