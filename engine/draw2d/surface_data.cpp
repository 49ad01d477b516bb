/*
 * Creates, shares, locks and destroys the DirectDraw surfaces behind graphs, each reached through
 * a handle into one global table. AddSurfaceData enters a record first and then has
 * CreateSurfaceDataSurface make its surface, either here or through the registered texture maker.
 * ReleaseSurfaceDataSurface takes the surface away but leaves the record, whose stored size, flags
 * and Z buffer wish are enough to make it again. Reference counts are only kept here: the caller
 * that sees 0 has to call DeleteSurfaceData. Most operations let go of held locks before they
 * touch a surface.
 */
#include "draw2d/surface_data.h"

#include "core/log.h"
#include "core/memory.h"
#include "draw2d/display.h"
#include "draw2d/lock_hold.h"
#include "image/color_format.h"

SurfaceDataTable g_surfaceData;

namespace {

constexpr int kSurfaceDataSlots = HandleSlotCount(HANDLE_SURFACEDATA);

// A table still zero from load has no type yet and would refuse every record.
void EnsureTable() {
  if (g_surfaceData.header.slotCount == 0) ResetHandleTable(&g_surfaceData);
}

// Borrowed, not copied: the maker must stay alive until another one or null is set.
const TextureSurfaceMaker* g_textureMaker = nullptr;

int CreateStandardSurface(SurfaceData* data) {
  int screenWidth = 0;
  QueryScreenSize(&screenWidth, nullptr);
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.dwWidth = data->width;
  desc.dwHeight = data->height;
  // Surfaces wider than the screen go straight to system memory, as does everything when the
  // display asks for it.
  if (data->systemMemory || data->width > screenWidth || g_display.systemMemoryScreen)
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
  else
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
  IDirectDrawSurface7* surface = nullptr;
  if (FAILED(g_display.directDraw->CreateSurface(&desc, &surface, nullptr))) {
    // Video memory may be full or missing, so a second attempt asks for system memory before the
    // creation counts as failed.
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    surface = nullptr;
    if (FAILED(g_display.directDraw->CreateSurface(&desc, &surface, nullptr)))
      return WriteLog("標準サーフェスの作成に失敗しました\n");
  }
  DDSCAPS2 caps{};
  surface->GetCaps(&caps);
  // Records where the surface really landed, since the request may have fallen back.
  // SetSurfaceDataZBuffer refuses a Z buffer on the strength of this flag.
  data->systemMemory = (caps.dwCaps & DDSCAPS_VIDEOMEMORY) ? 0 : 1;
  data->drawable = 1;
  if (data->alphaChannel) {
    // Widened before multiplying: 65535 x 65535 does not fit a 32-bit int. The zeroed block means
    // alpha 0 until a picture is written.
    const std::size_t size = static_cast<std::size_t>(data->width) * data->height;
    data->alphaBlock = static_cast<std::uint8_t*>(PELTO_ALLOC_ZEROED(size));
    if (!data->alphaBlock) {
      // The record does not own the surface yet, so the later clean-up of the record would not
      // release it.
      surface->Release();
      return WriteLog("αチャンネル用メモリ領域の確保に失敗しました\n");
    }
    data->alphaPitch = data->width;
  }
  data->surface = surface;
  data->pixelFormat = &g_screenColorFormat;
  return 0;
}

// Ends a lock that is still held, so that a new surface starts unlocked.
void DropLock(SurfaceData* data) {
  // One Unlock is enough whatever the count, because nested locks only raise the counter and lock
  // the surface once.
  if (data->lockCount > 0 && data->surface)
    data->surface->Unlock(data->lockWholeSurface ? nullptr : &data->lockRect);
  data->lockCount = 0;
  data->lockPitch = 0;
  data->lockPointer = nullptr;
}

}  // namespace

void SetTextureSurfaceMaker(const TextureSurfaceMaker* maker) { g_textureMaker = maker; }

int ResetSurfaceDataTable() {
  // The records go first, while the table can still find them and their surfaces.
  DeleteAllSurfaceData();
  ResetHandleTable(&g_surfaceData);
  return 0;
}

int DeleteAllSurfaceData() {
  // Deletes each record whatever its reference count.
  ForEachHandle(&g_surfaceData, DeleteSurfaceData);
  return 0;
}

int AddSurfaceData(int references, int width, int height, std::uint32_t colorKey,
                   const SurfaceFormatRequest* request) {
  EnsureTable();
  if (g_surfaceData.header.count >= kSurfaceDataSlots)
    return WriteLog("サーフェスのデータ数が許容量を越えました。\n");
  // Works on a copy, so that the caller's request stays unchanged and a null request becomes one
  // with every flag 0. From here on request is never null.
  SurfaceFormatRequest settled{};
  if (request) settled = *request;
  if (settled.texture) SettleTextureAlpha(&settled);
  request = &settled;
  // The record keeps the size in 16 bits.
  if (width < 1 || width > 0xFFFF || height < 1 || height > 0xFFFF)
    return request->texture ? -1 : WriteLog("標準サーフェスの作成に失敗しました\n");

  SurfaceData* data = static_cast<SurfaceData*>(PELTO_ALLOC_ZEROED(sizeof(SurfaceData)));
  if (!data) return WriteLog("サーフェス用データを保存するメモリ領域の確保に失敗しました\n");
  data->texture = request->texture;
  data->alphaChannel = request->alphaChannel;
  data->drawable = request->drawable;
  data->systemMemory = request->systemMemory;
  data->alphaTest = request->alphaTest;
  data->colorBitDepth = request->colorBitDepth;
  data->width = static_cast<std::uint16_t>(width);
  data->height = static_cast<std::uint16_t>(height);
  data->colorKey = colorKey;
  data->references = references;
  // The record enters the table before it has a surface, because CreateSurfaceDataSurface finds it
  // by handle. From then on a failure must go through DeleteSurfaceData, which also frees the
  // slot.
  const int handle = AddHandleRecord(&g_surfaceData, data);
  if (handle == -1) {
    FreeTracked(data);
    return WriteLog("サーフェスのデータ数が許容量を越えました。\n");
  }

  if (CreateSurfaceDataSurface(handle) == -1) {
    DeleteSurfaceData(handle);
    return -1;
  }
  SetSurfaceDataColorKey(handle);
  return handle;
}

int CreateSurfaceDataSurface(int handle) {
  SurfaceData* data = GetSurfaceData(handle);
  if (!data || !g_display.directDraw) return -1;
  if (data->surface) return 0;
  if (data->texture) {
    if (!g_textureMaker || g_textureMaker->createTexture(data) == -1) return -1;
  } else if (CreateStandardSurface(data) == -1) {
    return -1;
  }
  // The wish outlives a released surface, so a rebuilt one gets its Z buffer back here. When none
  // is wanted the call returns at once.
  SetSurfaceDataZBuffer(handle, static_cast<int>(data->zBufferWanted));
  return 0;
}

int ReleaseSurfaceDataSurface(int handle) {
  ReleaseHeldLocks();
  SurfaceData* data = GetSurfaceData(handle);
  if (!data) return -1;
  // Must come first, while the surface to be unlocked still exists.
  DropLock(data);
  if (data->alphaBlock) {
    FreeTracked(data->alphaBlock);
    data->alphaBlock = nullptr;
  }
  if (data->zBuffer) {
    // The attachment and the record each hold a reference to the Z buffer, so it is detached and
    // then released.
    if (data->surface) data->surface->DeleteAttachedSurface(0, data->zBuffer);
    data->zBuffer->Release();
    data->zBuffer = nullptr;
  }
  if (data->surface) {
    data->surface->Release();
    data->surface = nullptr;
  }
  return 0;
}

int DeleteSurfaceData(int handle) {
  if (!GetSurfaceData(handle)) return -1;
  // Needs the handle to be valid still, so it runs before the record leaves the table. References
  // are not checked.
  ReleaseSurfaceDataSurface(handle);
  SurfaceData* data = RemoveHandleRecord(&g_surfaceData, handle);
  if (data->deletionFlag) *data->deletionFlag = 1;
  FreeTracked(data);
  return 0;
}

int SetSurfaceDataDeletionFlag(int handle, std::int32_t* flag) {
  return RegisterDeletionFlag(GetSurfaceData(handle), flag);
}

int AddSurfaceDataRef(int handle) {
  SurfaceData* data = GetSurfaceData(handle);
  if (!data) return -1;
  return ++data->references;
}

int ReleaseSurfaceDataRef(int handle) {
  SurfaceData* data = GetSurfaceData(handle);
  if (!data) return -1;
  // Never below 0: -1 would read as a refused handle.
  if (data->references > 0) --data->references;
  return data->references;
}

SurfaceData* GetSurfaceData(int handle) { return GetHandleRecord(&g_surfaceData, handle); }

// The key holds the colour bits only: the byte above a 32-bit pixel's channels is not part of
// its colour, and a key carrying it would not match pixels whose spare bits differ.
std::uint32_t SurfaceDataScreenKey(const SurfaceData* data) {
  if (ScreenIs8Bit()) return 0;
  const ColorFormat& f = g_screenColorFormat;
  const std::uint32_t c = data->colorKey;
  // For the key 0x00FF00FF the shifts give red 255, green 0 and blue 255.
  return MakeColorInFormat(&f, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF) &
         (f.RedBitMask | f.GreenBitMask | f.BlueBitMask);
}

int SetSurfaceDataColorKey(int handle) {
  ReleaseHeldLocks();
  SurfaceData* data = GetSurfaceData(handle);
  if (!data) return -1;
  DDCOLORKEY key{};
  if (data->texture) {
    const std::uint32_t c = data->colorKey;
    if (!data->pixelFormat)
      return WriteLog("テクスチャサーフェスのカラーキーの設定に失敗しました\n");
    // A texture has a pixel format of its own, so its key is packed in that format, as an opaque
    // pixel, and not in the screen's.
    key.dwColorSpaceLowValue =
        PackColor(data->pixelFormat, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, 255);
  } else {
    key.dwColorSpaceLowValue = SurfaceDataScreenKey(data);
  }
  // Equal ends make the range a single colour.
  key.dwColorSpaceHighValue = key.dwColorSpaceLowValue;
  if (!data->surface || FAILED(data->surface->SetColorKey(DDCKEY_SRCBLT, &key)))
    return WriteLog(data->texture ? "テクスチャサーフェスのカラーキーの設定に失敗しました\n"
                                   : "標準サーフェスのカラーキーの設定に失敗しました\n");
  return 0;
}

int SetSurfaceDataZBuffer(int handle, int wanted) {
  ReleaseHeldLocks();
  SurfaceData* data = GetSurfaceData(handle);
  if (!data) return -1;
  wanted = wanted ? 1 : 0;
  const int attached = data->zBuffer ? 1 : 0;
  // Wish and state are compared separately: after a release the wish is still 1 with nothing
  // attached, and the buffer has to be made.
  if (static_cast<int>(data->zBufferWanted) == wanted && attached == wanted) return 0;
  // Without a surface the wish waits for the next CreateSurfaceDataSurface.
  if (data->surface && wanted && !attached) {
    if (data->systemMemory || !data->drawable) return -1;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
    desc.dwWidth = data->width;
    desc.dwHeight = data->height;
    IDirectDrawSurface7* zBuffer = nullptr;
    if (g_textureMaker) desc.ddpfPixelFormat = *g_textureMaker->zBufferFormat;
    if (!g_textureMaker || FAILED(g_display.directDraw->CreateSurface(&desc, &zBuffer, nullptr)))
      return WriteLog("Ｚバッファの作成に失敗しました\n");
    if (FAILED(data->surface->AddAttachedSurface(zBuffer))) {
      zBuffer->Release();
      return WriteLog("Ｚバッファの作成に失敗しました\n");
    }
    data->zBuffer = zBuffer;
  }
  if (data->surface && !wanted && attached) {
    data->surface->DeleteAttachedSurface(0, data->zBuffer);
    data->zBuffer->Release();
    data->zBuffer = nullptr;
  }
  // Reached only on success, so a Z buffer that could not be made leaves the earlier wish in
  // place.
  data->zBufferWanted = static_cast<std::uint32_t>(wanted);
  return 0;
}

int RestoreSurfaceData(int handle) {
  ReleaseHeldLocks();
  SurfaceData* data = GetSurfaceData(handle);
  if (!data || !data->surface) return -1;
  // A lost Z buffer is restored on its own and does not affect the result; only the loss of the
  // main surface gives -1.
  if (data->zBuffer && data->zBuffer->IsLost() == DDERR_SURFACELOST) data->zBuffer->Restore();
  if (data->surface->IsLost() != DDERR_SURFACELOST) return 0;
  data->surface->Restore();
  return -1;
}

int LockSurfaceData(int handle, std::int32_t* pitch, void** pointer, int writeOnly,
                    const RECT* rect) {
  ReleaseHeldLocks();
  SurfaceData* data = GetSurfaceData(handle);
  if (!data) return -1;
  // A nested lock gets the area of the first one: its own rect and writeOnly have no effect, and
  // the pointer refers to the rectangle locked first. It still needs its own UnlockSurfaceData.
  if (data->lockCount > 0) {
    if (pitch) *pitch = data->lockPitch;
    if (pointer) *pointer = data->lockPointer;
    ++data->lockCount;
    return -2;
  }
  if (!data->surface) return WriteLog("グラフィックのロックに失敗しました\n");
  RECT area{};
  if (rect) area = *rect;
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  const DWORD flags = DDLOCK_WAIT | (writeOnly ? DDLOCK_WRITEONLY : 0);
  if (FAILED(data->surface->Lock(rect ? &area : nullptr, &desc, flags, nullptr)))
    return WriteLog("グラフィックのロックに失敗しました\n");
  // Unlock must be given the rectangle that was locked.
  data->lockRect = area;
  data->lockWholeSurface = rect ? 0 : 1;
  data->lockPitch = static_cast<std::int32_t>(desc.lPitch);
  data->lockPointer = desc.lpSurface;
  data->lockCount = 1;
  if (pitch) *pitch = data->lockPitch;
  if (pointer) *pointer = data->lockPointer;
  return 0;
}

int UnlockSurfaceData(int handle) {
  SurfaceData* data = GetSurfaceData(handle);
  if (!data || data->lockCount <= 0) return -1;
  // With two locks held, the first call takes the count from 2 to 1 and leaves the surface locked;
  // the second one unlocks it.
  if (--data->lockCount > 0) return 0;
  const HRESULT result =
      data->surface ? data->surface->Unlock(data->lockWholeSurface ? nullptr : &data->lockRect)
                    : DD_OK;
  data->lockPitch = 0;
  data->lockPointer = nullptr;
  return FAILED(result) ? -1 : 0;
}

int FillSurfaceData(int handle, int red, int green, int blue, int alpha) {
  ReleaseHeldLocks();
  SurfaceData* data = GetSurfaceData(handle);
  if (!data || !data->surface) return -1;
  // A record without a layout of its own is filled as a screen-format surface.
  const ColorFormat* format = data->pixelFormat ? data->pixelFormat : &g_screenColorFormat;
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = PackColor(format, red, green, blue, alpha);
  if (FAILED(data->surface->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx)))
    return -1;
  return 0;
}
