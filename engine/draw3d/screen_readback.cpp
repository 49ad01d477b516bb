// Reading a rectangle of the current draw target back into a graph held in texture pieces: the
// five methods, the checks and per-piece geometry they share, and the search that remembers the
// first method that works for each kind of graph.
#include "draw3d/screen_readback.h"

#include <windows.h>
#include <ddraw.h>
#include <d3d.h>

#include <algorithm>

#include "core/log.h"
#include "core/window_state.h"
#include "draw2d/color_format_ddraw.h"
#include "draw2d/display.h"
#include "draw2d/draw2d.h"
#include "draw2d/draw_state.h"
#include "draw2d/graph_record.h"
#include "draw2d/lock_hold.h"
#include "draw2d/surface_data.h"
#include "draw3d/device_state.h"
#include "draw3d/direct3d.h"
#include "draw3d/direct3d_context.h"
#include "draw3d/graph_pieces.h"
#include "image/color_format.h"
#include "image/pixel_transfer.h"
#include "pelto.h"

namespace {

// The failure lines of each method, by method number (null where a method has no such step).
struct ReadBackMessages {
  const char* sourceDc;
  const char* createWork;
  const char* destDc;
  const char* bitBlt;
  const char* releaseDc;
  const char* lockTexture;
  const char* lockWork;
};

const ReadBackMessages kMessages[6] = {
    {},
    {},  // Function1 has the one BltFast line
    {"Error  G_D3D_GetDrawScreenGraphFunction2  ＤＣ取得に失敗しました  GetDC ReturnValue:%d",
     nullptr,
     "Error  G_D3D_GetDrawScreenGraphFunction2 　作業用テクスチャサーフェスのＤＣ取得に失敗しました  GetDC ReturnValue:%d",
     "Error  G_D3D_GetDrawScreenGraphFunction2 　作業用テクスチャサーフェスへのイメージ転送に失敗しました  BitBlt  ErrorCode:%x",
     "Error  G_D3D_GetDrawScreenGraphFunction2 　作業用テクスチャサーフェスのＤＣ解放に失敗しました  ReleaseDC ReturnValue:%d",
     nullptr, nullptr},
    {"Error  G_D3D_GetDrawScreenGraphFunction3 　ＤＣ取得に失敗しました  GetDC  ReturnValue:%d",
     "Error  G_D3D_GetDrawScreenGraphFunction3 　作業用テクスチャサーフェスの作成に失敗しました  CreateSurface  ReturnValue:%d",
     "Error  G_D3D_GetDrawScreenGraphFunction3 　作業用テクスチャサーフェスのＤＣ取得に失敗しました  GetDC  ReturnValue:%d",
     "Error  G_D3D_GetDrawScreenGraphFunction3 　作業用テクスチャサーフェスへのイメージ転送に失敗しました  BitBlt  ErrorCode:%x",
     "Error  G_D3D_GetDrawScreenGraphFunction3 　作業用テクスチャサーフェスのＤＣ解放に失敗しました  ReleaseDC  ReturnValue:%d",
     "Error  G_D3D_GetDrawScreenGraphFunction3 　転送先テクスチャサーフェスのロックに失敗しました  Lock  ReturnValue:%d",
     "Error  G_D3D_GetDrawScreenGraphFunction3 　作業用テクスチャサーフェスのロックに失敗しました  Lock  ReturnValue:%d"},
    {"Error  G_D3D_GetDrawScreenGraphFunction4 　ＤＣ取得に失敗しました  GetDC  ReturnValue:%d",
     "Error  G_D3D_GetDrawScreenGraphFunction4 　作業用テクスチャサーフェスの作成に失敗しました  CreateSurface  ReturnValue:%d",
     "Error  G_D3D_GetDrawScreenGraphFunction4 　作業用テクスチャサーフェスのＤＣ取得に失敗しました  GetDC  ReturnValue:%d",
     "Error  G_D3D_GetDrawScreenGraphFunction4 　作業用テクスチャサーフェスへのイメージ転送に失敗しました  BitBlt  ErrorCode:%x",
     "Error  G_D3D_GetDrawScreenGraphFunction4 　作業用テクスチャサーフェスのＤＣ解放に失敗しました  ReleaseDC  ReturnValue:%d",
     nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr,
     "Error  G_D3D_GetDrawScreenGraphFunction5 　転送先テクスチャサーフェスのロックに失敗しました  Lock  ReturnValue:%d",
     "Error  G_D3D_GetDrawScreenGraphFunction5 　作業用テクスチャサーフェスのロックに失敗しました  Lock  ReturnValue:%d"},
};

constexpr int kLoadRetries = 10;

// A read-back after the checks every method makes: the rectangle, the graph and the source.
struct ReadBack {
  int x1, y1, x2, y2;
  const GraphData* graph;
  IDirectDrawSurface7* source;  // the current 2D draw-target surface
  int sourceWidth, sourceHeight;
  int offsetX, offsetY;  // from source coordinates to the surface's
  bool desktop;          // the front screen in window mode, read as the whole desktop
};

// One piece's share of the rectangle.
struct PieceCopy {
  const Surface3DData* piece;
  SurfaceData* texture;
  RECT from;          // on the source surface
  int width, height;  // what is copied, from (TexX, TexY) of the texture
};

int BeginReadBack(int x1, int y1, int x2, int y2, int graph, int flag, ReadBack* r) {
  ReleaseHeldLocks();
  *r = ReadBack{x1, y1, x2, y2, GetGraphData(graph), g_drawState.targetSurface, 0, 0, 0, 0, false};
  if (!r->graph || !r->graph->texture || !r->source) return -1;
  r->desktop = flag == 0 && DisplayInWindow() && g_drawState.drawTarget == SCREEN_FRONT;
  if (r->desktop) {
    r->sourceWidth = GetSystemMetrics(SM_CXSCREEN);
    r->sourceHeight = GetSystemMetrics(SM_CYSCREEN);
  } else {
    QueryGraphSizeBody(g_drawState.drawTarget, &r->sourceWidth, &r->sourceHeight);
    r->offsetX = g_drawState.windowClip.left;
    r->offsetY = g_drawState.windowClip.top;
  }
  if (x1 < 0 || x1 >= x2 || y1 < 0 || y1 >= y2 || x1 > r->sourceWidth ||
      y1 > r->sourceHeight || r->graph->width < x2 - x1 || r->graph->height < y2 - y1)
    return -1;
  return 0;
}

// The rectangle cut to the source: what a piece at (destX, destY) of the graph reads, at most.
int CutWidth(const ReadBack& r, int destX) {
  return std::min(r.x2, r.sourceWidth) - r.x1 - destX;
}
int CutHeight(const ReadBack& r, int destY) {
  return std::min(r.y2, r.sourceHeight) - r.y1 - destY;
}

// Runs fill(copy) for every piece that the rectangle reaches inside the source, then sets the
// piece texture's colour key again. Stops at the first failure; pieces written keep their pixels.
template <typename Fill>
int ForEachPiece(const ReadBack& r, Fill fill) {
  for (std::uint32_t i = 0; i < r.graph->surfaceCount; ++i) {
    const int handle = static_cast<int>(r.graph->surfaceHandles[i]);
    const Surface3DData* piece = GetSurface3DData(handle);
    SurfaceData* texture = piece ? GetSurfaceData(piece->textureHandle) : nullptr;
    if (!texture || !texture->surface) return -1;
    const int width = std::min<int>(piece->width, CutWidth(r, piece->destX));
    const int height = std::min<int>(piece->height, CutHeight(r, piece->destY));
    if (width <= 0 || height <= 0) continue;
    const int left = r.x1 + piece->destX + r.offsetX;
    const int top = r.y1 + piece->destY + r.offsetY;
    const PieceCopy copy{piece, texture, RECT{left, top, left + width, top + height}, width, height};
    if (fill(copy) == -1) return -1;
    SetSurfaceDataColorKey(piece->textureHandle);
  }
  return 0;
}

HRESULT LockSurface(IDirectDrawSurface7* surface, RECT* rect, DWORD flags,
                    DDSURFACEDESC2* desc) {
  *desc = DDSURFACEDESC2{};
  desc->dwSize = sizeof *desc;
  return surface->Lock(rect, desc, DDLOCK_WAIT | flags, nullptr);
}

// The piece's rectangle of its texture, (TexX, TexY, TexX + Width, TexY + Height), locked for
// writing; Unlock takes the same rectangle.
RECT PieceRect(const Surface3DData* piece) {
  return RECT{piece->texX, piece->texY, piece->texX + piece->width, piece->texY + piece->height};
}

// The copied part of a piece converted into its texture locked at the piece's rectangle, from
// (sourceX, sourceY) of a locked source.
int ConvertInto(const DDSURFACEDESC2& dest, const void* sourcePixels, int sourcePitch,
                const ColorFormat* sourceFormat, int sourceX, int sourceY, const PieceCopy& c) {
  ColorFormat destFormat{};
  ColorFormatFromPixelFormat(&dest.ddpfPixelFormat, &destFormat);
  PixelTransferRequest request{};
  request.destPixels = dest.lpSurface;
  request.destPitch = static_cast<int>(dest.lPitch);
  request.destFormat = &destFormat;
  request.srcPixels = sourcePixels;
  request.srcPitch = sourcePitch;
  request.srcFormat = sourceFormat;
  request.srcRect = PixelRect{sourceX, sourceY, sourceX + c.width, sourceY + c.height};
  return PixelTransfer(&request);
}

// GDI copy of the piece's share of the source into dest at (TexX, TexY).
int CopyThroughGdi(HDC sourceDc, IDirectDrawSurface7* dest, const PieceCopy& c,
                   const ReadBackMessages& m) {
  HDC destDc = nullptr;
  HRESULT result = dest->GetDC(&destDc);
  if (FAILED(result)) return WriteLogFormat(m.destDc, static_cast<int>(result));
  if (!BitBlt(destDc, c.piece->texX, c.piece->texY, c.width, c.height, sourceDc, c.from.left,
              c.from.top, SRCCOPY)) {
    const DWORD error = GetLastError();
    dest->ReleaseDC(destDc);
    return WriteLogFormat(m.bitBlt, static_cast<unsigned int>(error));
  }
  result = dest->ReleaseDC(destDc);
  if (FAILED(result)) return WriteLogFormat(m.releaseDc, static_cast<int>(result));
  return 0;
}

// The GDI methods: the source's DC for the whole read-back, fill(DC, copy) per piece.
template <typename Fill>
int ForEachPieceWithSourceDc(const ReadBack& r, const ReadBackMessages& m, Fill fill) {
  HDC sourceDc = nullptr;
  const HRESULT result = r.source->GetDC(&sourceDc);
  if (FAILED(result)) return WriteLogFormat(m.sourceDc, static_cast<int>(result));
  const int done = ForEachPiece(r, [&](const PieceCopy& c) { return fill(sourceDc, c); });
  r.source->ReleaseDC(sourceDc);
  return done;
}

// A system-memory texture of the piece texture's size and pixel format, filled over the piece's
// rectangle through GDI. Null (logged) when it cannot be made or filled.
IDirectDrawSurface7* FillWorkTexture(HDC sourceDc, const PieceCopy& c, const ReadBackMessages& m) {
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
  desc.dwWidth = c.texture->width;
  desc.dwHeight = c.texture->height;
  desc.ddpfPixelFormat.dwSize = sizeof desc.ddpfPixelFormat;
  c.texture->surface->GetPixelFormat(&desc.ddpfPixelFormat);
  desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
  IDirectDrawSurface7* work = nullptr;
  const HRESULT result = g_display.directDraw->CreateSurface(&desc, &work, nullptr);
  if (FAILED(result)) {
    WriteLogFormat(m.createWork, static_cast<int>(result));
    return nullptr;
  }
  if (CopyThroughGdi(sourceDc, work, c, m) == -1) {
    work->Release();
    return nullptr;
  }
  return work;
}

// The work texture's piece rectangle converted into the texture under two locks.
int ConvertWorkTexture(IDirectDrawSurface7* work, const PieceCopy& c, const ReadBackMessages& m) {
  RECT pieceRect = PieceRect(c.piece);
  DDSURFACEDESC2 dest{};
  HRESULT result = LockSurface(c.texture->surface, &pieceRect, DDLOCK_WRITEONLY, &dest);
  if (FAILED(result)) return WriteLogFormat(m.lockTexture, static_cast<int>(result));
  DDSURFACEDESC2 source{};
  result = LockSurface(work, nullptr, DDLOCK_READONLY, &source);
  if (FAILED(result)) {
    c.texture->surface->Unlock(&pieceRect);
    return WriteLogFormat(m.lockWork, static_cast<int>(result));
  }
  ColorFormat sourceFormat{};
  ColorFormatFromPixelFormat(&source.ddpfPixelFormat, &sourceFormat);
  const int converted = ConvertInto(dest, source.lpSurface, static_cast<int>(source.lPitch),
                                    &sourceFormat, c.piece->texX, c.piece->texY, c);
  work->Unlock(nullptr);
  c.texture->surface->Unlock(&pieceRect);
  return converted;
}

void LogFailedLoad(HRESULT result, const POINT& point, const RECT& rect, const ReadBack& r,
                   const PieceCopy& c) {
  int screenWidth = 0;
  int screenHeight = 0;
  QueryScreenSize(&screenWidth, &screenHeight);
  WriteLogFormat(
      "hr:%d  W:%d  H:%d  FullMode:%d  Point x:%d y:%d   Rect top:%d bottom:%d left:%d right:%d",
      static_cast<int>(result), screenWidth, screenHeight, g_window.windowMode ? 0 : 1,
      static_cast<int>(point.x), static_cast<int>(point.y), static_cast<int>(rect.top),
      static_cast<int>(rect.bottom), static_cast<int>(rect.left), static_cast<int>(rect.right));
  WriteLogFormat("AlphaCh:%d  AlphaTest:%d  ColorBitDepth:%d", c.texture->alphaChannel,
                 c.texture->alphaTest, c.texture->colorBitDepth);
  WriteLogFormat(
      "ScreenColor:%d  SizeX:%d  SizeY:%d  DrawPointX:%d  DrawPointY:%d  WndRect.left:%d  "
      "WndRect.top:%d  left:%d  top:%d",
      QueryScreenBitDepth(), c.width, c.height, c.piece->destX, c.piece->destY, r.offsetX,
      r.offsetY, r.x1, r.y1);
}

// The work texture's piece rectangle loaded into the texture by the device; a lost texture is
// restored and the load tried again, up to kLoadRetries times.
int LoadWorkTexture(IDirect3DDevice7* device, IDirectDrawSurface7* work, const ReadBack& r,
                    const PieceCopy& c) {
  POINT point{c.piece->texX, c.piece->texY};
  RECT rect{point.x, point.y, point.x + c.width, point.y + c.height};
  HRESULT result = device->Load(c.texture->surface, &point, work, &rect, 0);
  for (int restores = 0; result == DDERR_SURFACELOST && restores < kLoadRetries; ++restores) {
    c.texture->surface->Restore();
    Sleep(1);
    result = device->Load(c.texture->surface, &point, work, &rect, 0);
  }
  if (FAILED(result)) {
    LogFailedLoad(result, point, rect, r, c);
    return -1;
  }
  return 0;
}

}  // namespace

int G_D3D_GetDrawScreenGraphFunction1(int x1, int y1, int x2, int y2, int graph, int flag) {
  ReadBack r;
  if (BeginReadBack(x1, y1, x2, y2, graph, flag, &r) == -1) return -1;
  return ForEachPiece(r, [&](const PieceCopy& c) {
    RECT from = c.from;
    const HRESULT result =
        c.texture->surface->BltFast(c.piece->texX, c.piece->texY, r.source, &from, 0);
    if (FAILED(result))
      return WriteLogFormat("Error G_D3D_GetDrawScreenGraphFunction1  BltFast ReturnValue:%d",
                            static_cast<int>(result));
    return 0;
  });
}

int G_D3D_GetDrawScreenGraphFunction2(int x1, int y1, int x2, int y2, int graph, int flag) {
  ReadBack r;
  if (BeginReadBack(x1, y1, x2, y2, graph, flag, &r) == -1) return -1;
  const ReadBackMessages& m = kMessages[2];
  return ForEachPieceWithSourceDc(r, m, [&](HDC sourceDc, const PieceCopy& c) {
    return CopyThroughGdi(sourceDc, c.texture->surface, c, m);
  });
}

int G_D3D_GetDrawScreenGraphFunction3(int x1, int y1, int x2, int y2, int graph, int flag) {
  ReadBack r;
  if (BeginReadBack(x1, y1, x2, y2, graph, flag, &r) == -1) return -1;
  const ReadBackMessages& m = kMessages[3];
  return ForEachPieceWithSourceDc(r, m, [&](HDC sourceDc, const PieceCopy& c) {
    IDirectDrawSurface7* work = FillWorkTexture(sourceDc, c, m);
    if (!work) return -1;
    const int converted = ConvertWorkTexture(work, c, m);
    work->Release();
    return converted;
  });
}

int G_D3D_GetDrawScreenGraphFunction4(int x1, int y1, int x2, int y2, int graph, int flag) {
  ReadBack r;
  if (BeginReadBack(x1, y1, x2, y2, graph, flag, &r) == -1) return -1;
  const Device3D* device = CurrentDevice3D();
  if (!device) return -1;
  auto* platformDevice = static_cast<IDirect3DDevice7*>(device->device);
  const ReadBackMessages& m = kMessages[4];
  return ForEachPieceWithSourceDc(r, m, [&](HDC sourceDc, const PieceCopy& c) {
    IDirectDrawSurface7* work = FillWorkTexture(sourceDc, c, m);
    if (!work) return -1;
    const int loaded = LoadWorkTexture(platformDevice, work, r, c);
    work->Release();
    return loaded;
  });
}

int G_D3D_GetDrawScreenGraphFunction5(int x1, int y1, int x2, int y2, int graph, int flag) {
  ReadBack r;
  if (BeginReadBack(x1, y1, x2, y2, graph, flag, &r) == -1 || r.desktop) return -1;
  // The rectangle, cut to the source, lands at (0, 0) of the screen-sized work surface.
  const int width = CutWidth(r, 0);
  const int height = CutHeight(r, 0);
  int screenWidth = 0;
  int screenHeight = 0;
  QueryScreenSize(&screenWidth, &screenHeight);
  IDirectDrawSurface7* work = g_display.workSurface2;
  if (!work || width <= 0 || height <= 0 || width > screenWidth || height > screenHeight)
    return -1;
  const RECT from{x1 + r.offsetX, y1 + r.offsetY, x1 + r.offsetX + width,
                  y1 + r.offsetY + height};
  if (SurfaceCopy(work, r.source, 0, 0, from, -1) == -1) return -1;
  const ReadBackMessages& m = kMessages[5];
  RECT workRect{0, 0, width, height};
  DDSURFACEDESC2 source{};
  const HRESULT locked = LockSurface(work, &workRect, DDLOCK_READONLY, &source);
  if (FAILED(locked)) return WriteLogFormat(m.lockWork, static_cast<int>(locked));
  bool workLocked = true;
  const int done = ForEachPiece(r, [&](const PieceCopy& c) {
    RECT pieceRect = PieceRect(c.piece);
    DDSURFACEDESC2 dest{};
    const HRESULT result = LockSurface(c.texture->surface, &pieceRect, DDLOCK_WRITEONLY, &dest);
    if (FAILED(result)) {
      work->Unlock(&workRect);  // before the message
      workLocked = false;
      return WriteLogFormat(m.lockTexture, static_cast<int>(result));
    }
    const int converted =
        ConvertInto(dest, source.lpSurface, static_cast<int>(source.lPitch), &g_screenColorFormat,
                    c.piece->destX, c.piece->destY, c);
    c.texture->surface->Unlock(&pieceRect);
    return converted;
  });
  if (workLocked) work->Unlock(&workRect);
  return done;
}

const ReadBackMethod kReadBackMethods[6] = {
    G_D3D_GetDrawScreenGraphFunction5, G_D3D_GetDrawScreenGraphFunction1,
    G_D3D_GetDrawScreenGraphFunction3, G_D3D_GetDrawScreenGraphFunction2,
    G_D3D_GetDrawScreenGraphFunction4, nullptr};

int ReadScreenToGraph3D(int x1, int y1, int x2, int y2, int graph, int flag) {
  if (!Direct3DPathOn()) return -1;
  if (g_draw3D.targetUnusable) return 0;
  const GraphData* record = GetGraphData(graph);
  const Surface3DData* first =
      record && record->surfaceCount > 0
          ? GetSurface3DData(static_cast<int>(record->surfaceHandles[0]))
          : nullptr;
  const SurfaceData* texture = first ? GetSurfaceData(first->textureHandle) : nullptr;
  if (!texture) return -1;
  FlushDrawing3D();
  int& choice = g_d3d.readBackChoice[texture->alphaChannel || texture->alphaTest ? 1 : 0];
  if (choice != -1) {
    const int result = kReadBackMethods[choice](x1, y1, x2, y2, graph, flag);
    if (result >= 0) return result;
  }
  for (int i = 0; kReadBackMethods[i]; ++i) {
    if (kReadBackMethods[i](x1, y1, x2, y2, graph, flag) == 0) {
      choice = i;
      return 0;
    }
  }
  choice = -1;
  return -1;
}
