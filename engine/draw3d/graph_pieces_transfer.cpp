// Pictures into texture pieces: each piece's part of a picture is converted into its texture,
// through a locked rectangle of the texture, or, when the texture cannot be locked, through a
// system-memory work texture that the device loads into it.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/log.h"
#include "draw2d/color_format_ddraw.h"
#include "draw2d/display.h"
#include "draw2d/lock_hold.h"
#include "draw3d/direct3d_context.h"
#include "draw3d/graph_pieces.h"

namespace {

bool EmptyRect(const PixelRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// What one transfer writes: the picture's rectangle to (x, y) of the texture.
struct PieceWrite {
  const GraphImage* image;
  const GraphImage* alphaImage;  // null for none
  PixelRect rect;
  int x, y;
  const SurfaceData* texture;
};

// Converts into texture pixels locked with their top-left at (originX, originY). Pixels of the
// transparent colour lose their alpha where nothing else gives them alpha, so that textures
// drawn through the alpha test leave them out.
int Convert(const PieceWrite& w, void* pixels, int pitch, int originX, int originY) {
  const ColorFormat* format = &g_d3d.formats[w.texture->textureFormatSlot].format;
  PixelTransferRequest request{};
  // A lock held from before may start elsewhere in the texture: the pointer is moved to the
  // rectangle, inside the same surface.
  request.destPixels = static_cast<std::uint8_t*>(pixels) +
                       static_cast<std::ptrdiff_t>(w.y - originY) * pitch +
                       static_cast<std::ptrdiff_t>(w.x - originX) * format->BytesPerPixel;
  request.destPitch = pitch;
  request.destFormat = format;
  request.srcPixels = w.image->pixels;
  request.srcPitch = w.image->pitch;
  request.srcFormat = &w.image->format;
  if (w.alphaImage) {
    request.alphaPixels = w.alphaImage->pixels;
    request.alphaPitch = w.alphaImage->pitch;
    request.alphaFormat = &w.alphaImage->format;
  }
  request.srcRect = w.rect;
  request.colorKeyOn = 1;
  request.colorKey = w.texture->colorKey;
  return PixelTransfer(&request);
}

// Where the pointer of a lock that was already held points in the texture.
void HeldLockOrigin(const SurfaceData* texture, int* x, int* y) {
  *x = texture->lockWholeSurface ? 0 : static_cast<int>(texture->lockRect.left);
  *y = texture->lockWholeSurface ? 0 : static_cast<int>(texture->lockRect.top);
}

// The picture goes into a system-memory texture of the same size and format, which the device
// then loads into the real one. Either step failing refuses the write, with a line in the log;
// the graph is made or loaded no further, and the program goes on.
int WriteThroughWorkTexture(const PieceWrite& w) {
  ReleaseHeldLocks();
  const SurfaceData* texture = w.texture;
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  desc.dwWidth = texture->width;
  desc.dwHeight = texture->height;
  desc.ddpfPixelFormat = g_d3d.formats[texture->textureFormatSlot].pixelFormat;
  desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
  IDirectDrawSurface7* work = nullptr;
  if (!g_display.directDraw || FAILED(g_display.directDraw->CreateSurface(&desc, &work, nullptr)))
    return WriteLog("テンポラリテクスチャサーフェスの作成に失敗しました\n");

  DDSURFACEDESC2 locked{};
  locked.dwSize = sizeof locked;
  if (FAILED(work->Lock(nullptr, &locked, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr))) {
    work->Release();
    return -1;
  }
  const int result = Convert(w, locked.lpSurface, static_cast<int>(locked.lPitch), 0, 0);
  work->Unlock(nullptr);
  const int width = w.rect.right - w.rect.left;
  const int height = w.rect.bottom - w.rect.top;
  POINT at{w.x, w.y};
  RECT area{w.x, w.y, w.x + width, w.y + height};
  texture->surface->Restore();
  const Device3D* device = CurrentDevice3D();
  if (!device || FAILED(static_cast<IDirect3DDevice7*>(device->device)
                            ->Load(texture->surface, &at, work, &area, 0))) {
    work->Release();
    return WriteLog(
        "作業用テクスチャサーフェスから描画用テクスチャサーフェスへの画像転送に失敗しました\n");
  }
  work->Release();
  return result;
}

}  // namespace

int TransferImageToPiece(const GraphImage* image, const GraphImage* alphaImage,
                         const PixelRect* rect, int x, int y, int piece) {
  const Surface3DData* record = GetSurface3DData(piece);
  if (!record || !image || !rect) return -1;
  const int handle = record->textureHandle;
  const SurfaceData* texture = GetSurfaceData(handle);
  if (!texture || !texture->surface) return -1;
  const PixelRect& r = *rect;
  // The picture's rectangle must lie in the picture and its image in the piece.
  if (EmptyRect(r) || r.left < 0 || r.top < 0 || r.right > image->width ||
      r.bottom > image->height || x < 0 || y < 0 || x + (r.right - r.left) > record->width ||
      y + (r.bottom - r.top) > record->height)
    return -1;
  if (alphaImage && (r.right > alphaImage->width || r.bottom > alphaImage->height))
    alphaImage = nullptr;
  const PieceWrite w{image, alphaImage, r, record->texX + x, record->texY + y, texture};

  if (Device3D* device = CurrentDevice3D()) FlushVertices(device);
  RECT area{w.x, w.y, w.x + (r.right - r.left), w.y + (r.bottom - r.top)};
  std::int32_t pitch = 0;
  void* pixels = nullptr;
  const int locked = LockSurfaceData(handle, &pitch, &pixels, 1, &area);
  int result = -1;
  if (locked == -1) {
    result = WriteThroughWorkTexture(w);
  } else {
    int originX = w.x;
    int originY = w.y;
    if (locked == -2) HeldLockOrigin(texture, &originX, &originY);
    result = Convert(w, pixels, pitch, originX, originY);
    UnlockSurfaceData(handle);
  }
  SetSurfaceDataColorKey(handle);
  return result;
}

int TransferImageToPieces(const GraphImage* image, const GraphImage* alphaImage,
                          const PixelRect* rect, int x, int y, GraphData* graph) {
  if (!image || !rect) return -1;
  for (std::uint32_t i = 0; i < graph->surfaceCount; ++i) {
    const int handle = static_cast<int>(graph->surfaceHandles[i]);
    const Surface3DData* piece = GetSurface3DData(handle);
    if (!piece) return -1;
    // The rectangle shows at (x, y) of the graph: the part of it, and of the picture, that
    // falls on this piece.
    const int shiftX = x - rect->left;
    const int shiftY = y - rect->top;
    const PixelRect part{
        std::max({rect->left, piece->destX - shiftX, 0}),
        std::max({rect->top, piece->destY - shiftY, 0}),
        std::min({rect->right, piece->destX + piece->width - shiftX, image->width}),
        std::min({rect->bottom, piece->destY + piece->height - shiftY, image->height})};
    if (EmptyRect(part)) continue;
    if (TransferImageToPiece(image, alphaImage, &part, part.left + shiftX - piece->destX,
                             part.top + shiftY - piece->destY, handle) == -1)
      return -1;
  }
  return 0;
}

int TransferSurfaceToPieces(IDirectDrawSurface7* surface, GraphData* graph) {
  ReleaseHeldLocks();
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  if (!surface || FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr)))
    return -1;
  GraphImage frame{};
  ColorFormatFromPixelFormat(&desc.ddpfPixelFormat, &frame.format);
  frame.width = static_cast<std::int32_t>(desc.dwWidth);
  frame.height = static_cast<std::int32_t>(desc.dwHeight);
  frame.pitch = static_cast<std::int32_t>(desc.lPitch);
  frame.pixels = desc.lpSurface;
  for (std::uint32_t i = 0; i < graph->surfaceCount; ++i) {
    const int handle = static_cast<int>(graph->surfaceHandles[i]);
    const Surface3DData* piece = GetSurface3DData(handle);
    if (!piece) continue;
    const PixelRect rect{piece->srcX, piece->srcY, piece->srcX + piece->width,
                         piece->srcY + piece->height};
    TransferImageToPiece(&frame, nullptr, &rect, 0, 0, handle);
  }
  surface->Unlock(nullptr);
  return 0;
}
