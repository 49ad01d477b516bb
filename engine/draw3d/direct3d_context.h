// The Direct3D object and what its set-up found: the chosen device, the texture formats and
// size limits, the Z-buffer format and the screen's Z buffer. The devices themselves and the
// drawing state live in draw3d/device_state.h. Windows builds only; everything runs under the
// library lock.
#pragma once
#include <windows.h>
#include <ddraw.h>
#include <d3d.h>

#include <cstdint>

#include "draw2d/surface_data.h"
#include "draw3d/device_state.h"
#include "image/color_format.h"

// Texture format slots.
enum : int {
  kTextureFormatPlain16 = 0,
  kTextureFormatPlain32 = 1,
  kTextureFormatAlpha16 = 2,
  kTextureFormatAlpha32 = 3,
  kTextureFormatAlphaTest16 = 4,
  kTextureFormatAlphaTest32 = 5,
  kTextureFormatTarget16 = 6,
  kTextureFormatTarget32 = 7,
  kTextureFormatTargetAlpha = 8,
  kTextureFormatSlots = 10,
};

struct TextureFormat {
  DDPIXELFORMAT pixelFormat;
  ColorFormat format;  // ColorBitDepth 0: the slot is empty
};

constexpr std::uint32_t kTextureCapsPow2 = 1u << 1;
constexpr std::uint32_t kTextureCapsSquareOnly = 1u << 5;

struct Direct3DContext {
  IDirect3D7* object;  // null: the 3D path is off
  D3DDEVICEDESC7 description;
  int minTextureSize, maxTextureSize;
  std::uint32_t textureCaps;
  TextureFormat formats[kTextureFormatSlots];
  DDPIXELFORMAT zBufferFormat;
  IDirectDrawSurface7* zBuffer;  // the screen's, null when none
  int useZBuffer;                // survives the clearing of the context
  int readBackChoice[2];         // [0] graphs without alpha, [1] with; -1 for none yet
  int setUp;                     // the set-up succeeded and has not been ended
};

extern Direct3DContext g_d3d;

// Takes the Direct3D object (null to drop it, after it was released) and turns the path on or
// off with it, handing the texture surfaces' maker to the surface records or taking it back.
void SetDirect3DObject(IDirect3D7* object);

// The slot a texture of this request is made in, after the request's normalisation.
int TextureFormatSlotFor(const SurfaceFormatRequest* request);
// Makes the texture surface of a texture record: size, pixel format of its slot, managed unless
// a render target. Stores the slot in the record. -1 with the failure lines when it cannot.
int CreateTextureSurface(SurfaceData* data);

// Zeroes the drawing side of the 3D context and points it at the Direct3D 7 device operations.
void ResetDraw3DState();
// Gets the Direct3D object from the DirectDraw object; -1 (logged) when it cannot.
int QueryDirect3DObject();

int CreateDevice3D(IDirectDrawSurface7* surface);
int RecreateDevice3D(int slot);
int DeleteAllDevices3D();
int CreateZBuffer();
int ReleaseZBuffer();
// The viewport from a draw area in target coordinates (the window clip is added).
int ViewportFromDrawArea(const RECT& area);
