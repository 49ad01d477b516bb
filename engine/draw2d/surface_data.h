// Surface records: each DirectDraw surface that holds a graph's pixels, whether an off-screen
// surface of the 2D side or a texture surface of the 3D side, is owned by one SurfaceData record
// named by a HANDLE_SURFACEDATA handle. 2D surfaces and texture pieces share a record by
// reference count; the side that drops the last reference deletes it. A record can lose its
// DirectDraw surface (display rebuilt or lost) and get a new one while it, its handle and its
// references stay. Windows builds only; every operation runs under the library lock.
#pragma once
#include <windows.h>
#include <ddraw.h>

#include <cstdint>

#include "core/handle.h"

struct ColorFormat;

// The six flag bytes a graph hands on to the storage it asks for.
struct SurfaceFormatRequest {
  std::uint8_t texture;       // 1: a texture surface of the 3D side
  std::uint8_t alphaChannel;  // the surface carries alpha
  std::uint8_t drawable;      // may be a draw target
  std::uint8_t systemMemory;  // made in system memory
  std::uint8_t alphaTest;     // drawn with the 3D side's alpha test
  std::uint8_t colorBitDepth;
};

// A texture is drawn with one kind of alpha: a draw target without the alpha test, an alpha
// channel instead of the alpha test. The texture record keeps the settled flags, so that the
// format chosen for it and the way it is drawn agree.
inline void SettleTextureAlpha(SurfaceFormatRequest* request) {
  if (request->drawable || request->alphaChannel) request->alphaTest = 0;
}

struct SurfaceData {
  HandleRecordHeader header;
  std::int32_t* deletionFlag;  // set to 1 when the record is deleted; null when none
  std::uint8_t texture;
  std::uint8_t alphaChannel;
  std::uint8_t drawable;      // standard surfaces set it to 1 when made
  std::uint8_t systemMemory;  // asked for, then 1 when the surface did not land in video memory
  std::uint8_t alphaTest;
  std::uint8_t colorBitDepth;
  std::uint32_t textureFormatSlot;
  std::uint32_t zBufferWanted;
  IDirectDrawSurface7* surface;  // null while released
  IDirectDrawSurface7* zBuffer;
  std::uint8_t* alphaBlock;  // standard surfaces with alpha: width x height bytes
  std::int32_t alphaPitch;
  std::uint32_t colorKey;  // 0x00RRGGBB
  std::uint16_t width, height;
  std::int32_t references;
  std::int32_t lockPitch;
  void* lockPointer;
  std::int32_t lockCount;  // 0 when not locked
  RECT lockRect;           // the rectangle locked, which Unlock must be given again
  std::int32_t lockWholeSurface;
  // The layout of the surface's pixels, set when the surface is made: the screen's for standard
  // surfaces, the texture slot's for textures.
  const ColorFormat* pixelFormat;
};

using SurfaceDataTable = HandleTable<SurfaceData, HANDLE_SURFACEDATA>;
extern SurfaceDataTable g_surfaceData;

// The texture side of the records belongs to the Direct3D set-up, which hands it over while its
// object exists (null when it goes). Without it texture records get no surface and no Z buffer
// is made.
struct TextureSurfaceMaker {
  // Makes the texture surface of a texture record, with its slot and pixel format; -1 logged.
  int (*createTexture)(SurfaceData* data);
  const DDPIXELFORMAT* zBufferFormat;
};
void SetTextureSurfaceMaker(const TextureSurfaceMaker* maker);

// Deletes every record (when the table is set up) and empties the table with zero counters.
int ResetSurfaceDataTable();
int DeleteAllSurfaceData();

// Returns the handle or -1. A null request asks for a standard surface with every flag 0.
int AddSurfaceData(int references, int width, int height, std::uint32_t colorKey,
                   const SurfaceFormatRequest* request);
// Makes the DirectDraw surface when the record has none; the caller sets the colour key again.
int CreateSurfaceDataSurface(int handle);
// Ends a lock still held, then frees the alpha block, the Z buffer and the surface.
int ReleaseSurfaceDataSurface(int handle);
int DeleteSurfaceData(int handle);
// Stores the int to be set to 1 when the record is deleted and sets it to 0 now; null clears it.
int SetSurfaceDataDeletionFlag(int handle, std::int32_t* flag);
// Both return the new count, or -1 for a refused handle. The count does not go below 0.
int AddSurfaceDataRef(int handle);
int ReleaseSurfaceDataRef(int handle);
SurfaceData* GetSurfaceData(int handle);
// The transparent colour as the screen pixel the colour key matches (0 on an 8-bit screen).
std::uint32_t SurfaceDataScreenKey(const SurfaceData* data);
int SetSurfaceDataColorKey(int handle);
int SetSurfaceDataZBuffer(int handle, int wanted);
// 0 when the surface is not lost; -1 when it was (it is restored, its pixels are gone) or when
// the record has no surface.
int RestoreSurfaceData(int handle);
// 0 when locked now; -2 when it was locked already (the stored pitch and pointer are given and
// the lock count goes up); -1 on failure. rect null locks the whole surface.
int LockSurfaceData(int handle, std::int32_t* pitch, void** pointer, int writeOnly,
                    const RECT* rect);
// Counts the lock down and unlocks the surface when it reaches 0. -1 for a refused handle, a
// record that is not locked, or a failed Unlock.
int UnlockSurfaceData(int handle);
int FillSurfaceData(int handle, int red, int green, int blue, int alpha);
