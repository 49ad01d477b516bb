// Moving decoded pictures into 2D surfaces.
#include <algorithm>

#include "core/log.h"
#include "core/memory.h"
#include "draw2d/display.h"
#include "draw2d/lock_hold.h"
#include "draw2d/surface2d.h"
#include "image/bmp_gdi.h"
#include "image/color_format.h"

namespace {

// Bounds are half-open, so equal edges already hold no pixel. Clipping can also leave right below
// left, as when a piece starts at column 512 and the picture ends at 500.
bool EmptyRect(const PixelRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// On an 8-bit screen the picture goes through a GDI bitmap, which maps it onto the palette.
int WriteThroughGdi(const GraphImage* image, const PixelRect& rect, IDirectDrawSurface7* surface,
                    int x, int y) {
  ReleaseHeldLocks();
  BmpInfoHeader header{};
  void* pixels = nullptr;
  const int converted = GraphImageToBmp(image, &header, &pixels, 0);
  if (converted == -1) return WriteLog("GraphImage を BMP に変換する処理が失敗しました\n");
  HBITMAP bitmap = CreateDibFromBmp(&header, pixels);
  // Only a result of 1 leaves a buffer to free here. It goes before the bitmap is checked, so the
  // failure path frees it too; the blit below reads from the bitmap alone.
  if (converted == 1) FreeTracked(pixels);
  if (!bitmap) return WriteLog("ＢＭＰデータからＢＭＰハンドルを作成する処理が失敗しました\n");
  HDC surfaceDc = nullptr;
  int result = -1;
  if (SUCCEEDED(surface->GetDC(&surfaceDc))) {
    HDC memoryDc = CreateCompatibleDC(surfaceDc);
    HGDIOBJ old = SelectObject(memoryDc, bitmap);
    result = BitBlt(surfaceDc, x, y, rect.right - rect.left, rect.bottom - rect.top, memoryDc,
                    rect.left, rect.top, SRCCOPY)
                 ? 0
                 : -1;
    // GDI does not delete a bitmap that is still selected into a device context, so the old object
    // goes back in first.
    SelectObject(memoryDc, old);
    DeleteDC(memoryDc);
    surface->ReleaseDC(surfaceDc);
  }
  DeleteObject(bitmap);
  return result;
}

int WriteColor(const GraphImage* image, const PixelRect& rect, IDirectDrawSurface7* surface, int x,
               int y) {
  ReleaseHeldLocks();
  // The target takes the size of the source rectangle: source columns 20 to 50 written at x = 10
  // lock columns 10 to 40. DirectDraw then returns a pointer to the top left pixel of that
  // rectangle, which is why the request sets no destX or destY.
  RECT lockRect{x, y, x + rect.right - rect.left, y + rect.bottom - rect.top};
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  if (FAILED(surface->Lock(&lockRect, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr)))
    return WriteLog("２Ｄサーフェスのロックに失敗しました\n");
  PixelTransferRequest request{};
  request.destPixels = desc.lpSurface;
  request.destPitch = static_cast<int>(desc.lPitch);
  request.destFormat = &g_screenColorFormat;
  request.srcPixels = image->pixels;
  request.srcPitch = image->pitch;
  request.srcFormat = &image->format;
  request.srcRect = rect;
  const int result = PixelTransfer(&request);
  surface->Unlock(&lockRect);
  return result;
}

// The alpha plane takes the picture's own alpha, else the red channel of a separate alpha
// picture, else 255.
void WriteAlphaPlane(const GraphImage* image, const GraphImage* alphaImage, const PixelRect& rect,
                     SurfaceData* data, int x, int y) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  const GraphImage* source = image->format.AlphaBitMask ? image : alphaImage;
  if (!source) {
    // The plane holds one byte a pixel, counted from the surface's origin: with a pitch of 256,
    // column 5 of row 2 is byte 517.
    for (int row = 0; row < height; ++row)
      std::fill_n(data->alphaBlock + (y + row) * data->alphaPitch + x, width, 255);
    return;
  }
  ColorFormat plane{};
  ColorFormatFromMasks(&plane, 8, 0, 0, 0, 0xFF);
  PixelTransferRequest request{};
  request.destPixels = data->alphaBlock;
  request.destPitch = data->alphaPitch;
  request.destFormat = &plane;
  request.srcPixels = source->pixels;
  request.srcPitch = source->pitch;
  request.srcFormat = &source->format;
  // Unlike the locked colour pixels, destPixels is the start of the whole plane, so the position
  // has to be given here.
  request.destX = x;
  request.destY = y;
  request.srcRect = rect;
  request.alphaOnly = 1;
  request.redIsAlpha = source == alphaImage;
  PixelTransfer(&request);
}

}  // namespace

// A rectangle that does not fit is refused, not clipped; the graph writers below clip before they
// call. An 8-bit screen gets its colours through GDI and no alpha plane. Other screens get the
// colours first and then the plane, if the record has one.
int WriteImageToSurface2D(const GraphImage* image, const GraphImage* alphaImage,
                          const PixelRect* rect, int x, int y, int handle) {
  if (!g_display.directDraw) return -1;
  const Surface2D* piece = GetSurface2D(handle);
  if (!piece) return -1;
  const int dataHandle = static_cast<int>(piece->surfaceData);
  SurfaceData* data = GetSurfaceData(dataHandle);
  if (!data || !data->surface) return -1;
  const PixelRect& r = *rect;
  // The picture's rectangle, the piece and the alpha picture must hold what is copied.
  if (r.left < 0 || r.top < 0 || r.right > image->width || r.bottom > image->height ||
      EmptyRect(r) || x < 0 || y < 0 || x + (r.right - r.left) > piece->width ||
      y + (r.bottom - r.top) > piece->height)
    return -1;
  // An alpha picture that is too small is no error. It is dropped, and a picture without alpha of
  // its own then gets 255 throughout.
  if (alphaImage && (r.right > alphaImage->width || r.bottom > alphaImage->height))
    alphaImage = nullptr;
  // From piece to surface coordinates: for a piece at sourceX 64, x = 10 becomes column 74.
  const int surfaceX = piece->sourceX + x;
  const int surfaceY = piece->sourceY + y;

  if (ScreenIs8Bit()) {
    if (WriteThroughGdi(image, r, data->surface, surfaceX, surfaceY) == -1) return -1;
    SetSurfaceDataColorKey(dataHandle);
    return 0;
  }
  if (WriteColor(image, r, data->surface, surfaceX, surfaceY) == -1) return -1;
  if (data->alphaBlock) WriteAlphaPlane(image, alphaImage, r, data, surfaceX, surfaceY);
  SetSurfaceDataColorKey(dataHandle);
  return 0;
}

int WriteImageToGraph2D(const GraphImage* image, const GraphImage* alphaImage, int x, int y,
                        GraphData* graph) {
  int result = 0;
  for (std::uint32_t i = 0; i < graph->surfaceCount; ++i) {
    const int handle = static_cast<int>(graph->surfaceHandles[i]);
    const Surface2D* piece = GetSurface2D(handle);
    if (!piece) return -1;
    // The piece shows the picture from (x, y) on, as far as the picture reaches.
    const int left = x + piece->xInGraph;
    const int top = y + piece->yInGraph;
    const PixelRect rect{left, top, std::min(left + piece->width, image->width),
                         std::min(top + piece->height, image->height)};
    // A piece the picture does not reach keeps its pixels and does not count as a failure.
    if (EmptyRect(rect)) continue;
    // One -1 sticks in the result through the OR, while the remaining pieces are still written.
    result |= WriteImageToSurface2D(image, alphaImage, &rect, 0, 0, handle);
  }
  return result;
}

int WriteImageRectToGraph2D(const GraphImage* image, const GraphImage* alphaImage,
                            const PixelRect* rect, int x, int y, GraphData* graph) {
  int result = 0;
  for (std::uint32_t i = 0; i < graph->surfaceCount; ++i) {
    const int handle = static_cast<int>(graph->surfaceHandles[i]);
    const Surface2D* piece = GetSurface2D(handle);
    if (!piece) return -1;
    // The part of the rectangle's image in the graph that falls on this piece.
    const int left = std::max(x, static_cast<int>(piece->xInGraph));
    const int top = std::max(y, static_cast<int>(piece->yInGraph));
    const int right = std::min(x + rect->right - rect->left, piece->xInGraph + piece->width);
    const int bottom = std::min(y + rect->bottom - rect->top, piece->yInGraph + piece->height);
    // Back from graph to picture coordinates. With a rectangle from 10 to 60, x = 230 and pieces
    // 256 wide, the first piece covers graph columns 230 to 256 and takes picture columns 10 to
    // 36. The second covers 256 to 280 and takes 36 to 60, written at its column 0.
    const PixelRect part{rect->left + left - x, rect->top + top - y, rect->left + right - x,
                         rect->top + bottom - y};
    if (EmptyRect(part)) continue;
    result |= WriteImageToSurface2D(image, alphaImage, &part, left - piece->xInGraph,
                                    top - piece->yInGraph, handle);
  }
  return result;
}

int FillGraphColor2D(GraphData* graph, int red, int green, int blue, int alpha) {
  ReleaseHeldLocks();
  int result = 0;
  for (std::uint32_t i = 0; i < graph->surfaceCount; ++i) {
    const Surface2D* piece = GetSurface2D(static_cast<int>(graph->surfaceHandles[i]));
    if (!piece) return -1;
    // The fill covers the piece's whole surface, including what lies outside a derived graph's
    // rectangle.
    result |= FillSurfaceData(static_cast<int>(piece->surfaceData), red, green, blue, alpha);
  }
  return result;
}
