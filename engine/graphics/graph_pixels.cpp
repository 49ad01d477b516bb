/*
 * Reads pixels back from graphs and from the two screens, and saves them as picture files.
 * Single-pixel and whole-picture reads check the display, handle and size first, then meet in
 * ReadRect, which allocates a 32-bit buffer and fills it from the graph's storage or from a locked
 * display surface. Saving takes a whole picture this way and passes the encoder's output to the
 * file through a small write callback. After a successful read the buffer belongs to the caller;
 * after a failed one it is already freed.
 */
#include "graphics/graph_pixels.h"

#include <windows.h>

#include <algorithm>

#include "core/log.h"
#include "core/memory.h"
#include "core/text_encoding.h"
#include "core/wide_text.h"
#include "draw2d/display.h"
#include "draw2d/graph_record.h"
#include "draw2d/graph_storage.h"
#include "draw2d/lock_hold.h"
#include "draw3d/direct3d.h"
#include "graphics/draw_target.h"
#include "image/image_formats.h"
#include "image/picture_encode.h"
#include "pelto.h"

namespace {

bool IsScreen(int graph) { return graph == SCREEN_BACK || graph == SCREEN_FRONT; }

// Where the screen's pixel (0, 0) lies on the front surface, as drawing on SCREEN_FRONT places it.
POINT FrontOrigin() {
  const RECT place = FrontScreenPlace();
  return POINT{place.left, place.top};
}

// The screen's rectangle, in the screen's own coordinates, into the picture.
int ReadScreenRect(int screen, const PixelRect& rect, GraphImage* out) {
  // Held locks go first, since DirectDraw does not lock a whole surface that is already locked.
  ReleaseHeldLocks();
  IDirectDrawSurface7* surface = screen == SCREEN_BACK ? g_display.back : g_display.primary;
  if (!surface) return -1;
  FlushDrawing3D();
  const POINT origin = screen == SCREEN_FRONT ? FrontOrigin() : POINT{0, 0};
  DDSURFACEDESC2 desc{};
  // DirectDraw requires the structure's size to be filled in before the call.
  desc.dwSize = sizeof desc;
  if (FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) return -1;
  // The part of the rectangle the surface holds (a window partly off the desktop holds less);
  // the rest reads black.
  const int left = std::max<int>(origin.x + rect.left, 0);
  const int top = std::max<int>(origin.y + rect.top, 0);
  const int right = std::min<int>(origin.x + rect.right, static_cast<int>(desc.dwWidth));
  const int bottom = std::min<int>(origin.y + rect.bottom, static_cast<int>(desc.dwHeight));
  int result = 0;
  // With origin.x -10 and a rectangle from 0 to 100, left is 0 and the target column 0 + 10 - 0 =
  // 10, so the first ten columns keep their zeros. With no overlap at all nothing is copied and
  // the read still succeeds.
  if (left < right && top < bottom) {
    PixelTransferRequest request = TransferIntoImage(
        out, left - origin.x - rect.left, top - origin.y - rect.top, desc.lpSurface,
        static_cast<int>(desc.lPitch), &g_screenColorFormat, PixelRect{left, top, right, bottom});
    result = PixelTransfer(&request);
  }
  // Reached whether or not the transfer worked, because the surface must not stay locked.
  surface->Unlock(nullptr);
  return result;
}

// The rectangle of the graph or screen (inside it) into a picture made for it.
int ReadRect(int graph, const PixelRect& rect, GraphImage* out) {
  ColorFormatARGB32(&out->format);
  out->width = rect.right - rect.left;
  out->height = rect.bottom - rect.top;
  out->pitch = out->width * 4;
  // Rows follow each other without padding: 3 x 2 pixels give a pitch of 12 and 24 bytes. The
  // zeroing matters, as ReadScreenRect leaves pixels outside the surface unwritten.
  out->pixels = PELTO_ALLOC_ZEROED(static_cast<std::size_t>(out->pitch) * out->height);
  if (!out->pixels) return WriteLog("画像の読み取り用メモリの確保に失敗しました\n");
  const GraphData* record = IsScreen(graph) ? nullptr : GetGraphData(graph);
  const int result =
      record ? record->storage->readRect(record, rect, out) : ReadScreenRect(graph, rect, out);
  // A graph without alpha is opaque, whatever alpha bits its texture keeps for the alpha test.
  const bool alpha = record && record->alphaChannel;
  if (result == 0 && !alpha) {
    auto* pixels = static_cast<std::uint32_t*>(out->pixels);
    // Only the top byte changes: 0x00123456 becomes 0xFF123456. Pixels the screen read left at
    // zero become opaque black.
    for (int i = 0; i < out->width * out->height; ++i) pixels[i] |= 0xFF000000u;
  }
  if (result != 0) FreeGraphImage(out);
  return result;
}

// A write that succeeds but takes fewer bytes than asked counts as a failure too.
int WriteToFile(void* file, const void* bytes, std::size_t size) {
  DWORD written = 0;
  return WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr) &&
                 written == static_cast<DWORD>(size)
             ? 0
             : -1;
}

}  // namespace

// The picture's fields are overwritten without freeing pixels it may already hold, so pass an
// empty one.
int ReadGraphPicture(int graph, GraphImage* picture) {
  if (!picture || !g_display.directDraw) return -1;
  if (!IsScreen(graph) && !GetGraphData(graph)) return -1;
  int width = 0;
  int height = 0;
  if (QueryGraphSizeBody(graph, &width, &height) == -1 || width <= 0 || height <= 0) return -1;
  return ReadRect(graph, PixelRect{0, 0, width, height}, picture);
}

int ReadPixelBody(int graph, int x, int y, int* red, int* green, int* blue, int* alpha) {
  if (!g_display.directDraw || (!IsScreen(graph) && !GetGraphData(graph))) return -1;
  int width = 0;
  int height = 0;
  if (QueryGraphSizeBody(graph, &width, &height) == -1) return -1;
  // ReadRect expects a rectangle inside the graph, so the bounds are checked before it is called.
  if (x < 0 || y < 0 || x >= width || y >= height) return -1;
  GraphImage pixel{};
  if (ReadRect(graph, PixelRect{x, y, x + 1, y + 1}, &pixel) == -1) return -1;
  const std::uint32_t value = *static_cast<const std::uint32_t*>(pixel.pixels);
  FreeGraphImage(&pixel);
  // A value of 0x80FF4020 gives red 255, green 64, blue 32 and alpha 128. Null outputs are
  // skipped.
  if (red) *red = static_cast<int>((value >> 16) & 0xFF);
  if (green) *green = static_cast<int>((value >> 8) & 0xFF);
  if (blue) *blue = static_cast<int>(value & 0xFF);
  if (alpha) *alpha = static_cast<int>(value >> 24);
  return 0;
}

int SaveGraphToFileBody(int graph, const char* fileName) {
  if (!fileName) return -1;
  char logName[kLogTextBufferSize];
  const PictureFileKind kind = PictureFileKindOf(fileName);
  if (kind == kPictureFileUnknown)
    return WriteLogFormat("ファイル %s の形式が分かりません(.png か .bmp です)",
                          TextForLog(fileName, logName));
  const GraphData* record = IsScreen(graph) ? nullptr : GetGraphData(graph);
  GraphImage picture{};
  // The pixels are read before the file is created: CREATE_ALWAYS empties an existing file, which
  // a failed read thus leaves untouched.
  if (ReadGraphPicture(graph, &picture) == -1) return -1;
  wchar_t name[kWidePathSize];
  HANDLE file = WideFileNameOf(fileName, name)
                    ? CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr)
                    : INVALID_HANDLE_VALUE;
  if (file == INVALID_HANDLE_VALUE) {
    FreeGraphImage(&picture);
    return WriteLogFormat("ファイル %s を作れませんでした", TextForLog(fileName, logName));
  }
  const ByteSink sink{file, WriteToFile};
  const bool alpha = record && record->alphaChannel;
  const int result =
      kind == kPictureFilePng ? EncodePng(picture, alpha, sink) : EncodeBmp(picture, sink);
  // The file was opened without sharing, so the DeleteFileW below, which removes a half-written
  // file, needs the handle closed first.
  CloseHandle(file);
  FreeGraphImage(&picture);
  if (result == -1) {
    DeleteFileW(name);
    return WriteLogFormat("ファイル %s に書き込めませんでした", TextForLog(fileName, logName));
  }
  return 0;
}
