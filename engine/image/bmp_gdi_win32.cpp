/*
 * Lets GDI turn a BMP into 24-bit pixels by drawing it into a top-down DIB section. Both public
 * functions take the same path: drop the height's sign, open the section and its DC, draw, then
 * close the DC, after which only the bitmap is left to free. ConvertBmpThroughGdi copies the
 * section's pixels into a block of its own and deletes the bitmap, while CreateDibFromBmp hands
 * the bitmap to its caller, who must delete it.
 */
#include <cstring>

#include "core/log.h"
#include "core/memory.h"
#include "image/bmp_gdi.h"
#include "image/decode_read.h"

// DrawInto passes the header to GDI as a BITMAPINFO, so the two header types must have the same
// size.
static_assert(sizeof(BmpInfoHeader) == sizeof(BITMAPINFOHEADER));

namespace {

// A top-down 24-bit section of the given size selected into a new memory DC.
struct DibTarget {
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ previous;
  void* bits;
};

bool OpenDibTarget(int width, int height, DibTarget* target) {
  *target = {};
  target->dc = CreateCompatibleDC(nullptr);
  if (!target->dc) return false;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height makes the section top-down, so its memory starts with the top row.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  target->bitmap = CreateDIBSection(target->dc, &info, DIB_RGB_COLORS, &target->bits, nullptr, 0);
  if (!target->bitmap) {
    DeleteDC(target->dc);
    return false;
  }
  target->previous = SelectObject(target->dc, target->bitmap);
  return true;
}

// Draws all rows of the picture into the section; false when GDI did not take them.
bool DrawInto(const DibTarget& target, const BmpInfoHeader* header, const void* pixels,
              int height) {
  const int lines =
      SetDIBitsToDevice(target.dc, 0, 0, static_cast<DWORD>(header->width),
                        static_cast<DWORD>(height), 0, 0, 0, static_cast<UINT>(height), pixels,
                        reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS);
  // GDI may batch drawing; the flush finishes it before target.bits is read directly.
  GdiFlush();
  return lines > 0;
}

// Deselects the section and deletes the DC; the bitmap is kept.
HBITMAP CloseDibTarget(DibTarget* target) {
  // The bitmap must leave the DC before either is deleted.
  SelectObject(target->dc, target->previous);
  DeleteDC(target->dc);
  return target->bitmap;
}

// 0 for a height GDI cannot take.
int AbsoluteHeight(const BmpInfoHeader* header) {
  // Widened first, because negating -2147483648 would overflow 32 bits.
  const std::int64_t height = header->height;
  const std::int64_t rows = height < 0 ? -height : height;
  return rows > kMaxImageBytes ? 0 : static_cast<int>(rows);
}

}  // namespace

int ConvertBmpThroughGdi(const BmpInfoHeader* info, const void* bits, std::size_t,
                         GraphImage* image) {
  const int width = info->width;
  const int height = AbsoluteHeight(info);
  if (width <= 0 || height <= 0) return -1;
  // Matches the section's own row padding, so one copy takes all rows: width 5 gives 15 bytes,
  // padded to 16.
  const std::int64_t pitch = PaddedRowBytes(std::int64_t{width} * 24);
  const std::int64_t size = BlockBytes(pitch, height);
  if (size < 0) return -1;
  DibTarget target;
  if (!OpenDibTarget(width, height, &target)) return WriteLog("ＤＩＢの作成に失敗しました3");
  const bool drawn = DrawInto(target, info, bits, height);
  const HBITMAP bitmap = CloseDibTarget(&target);
  if (!drawn) {
    DeleteObject(bitmap);
    return -1;
  }
  void* pixels = PELTO_ALLOC(static_cast<std::size_t>(size));
  if (!pixels) {
    DeleteObject(bitmap);
    return WriteLog("２４ビットカラー化したグラフィックを格納するメモリ領域の確保に失敗しました");
  }
  // target.bits belongs to the bitmap, so the copy comes before DeleteObject.
  std::memcpy(pixels, target.bits, static_cast<std::size_t>(size));
  DeleteObject(bitmap);
  GraphImage result{};
  ColorFormatRGB24(&result.format);
  result.width = width;
  result.height = height;
  result.pitch = static_cast<std::int32_t>(pitch);
  result.pixels = pixels;
  *image = result;
  return 0;
}

HBITMAP CreateDibFromBmp(const BmpInfoHeader* header, const void* pixels) {
  const int height = AbsoluteHeight(header);
  if (header->width <= 0 || height <= 0 || !pixels) return nullptr;
  DibTarget target;
  if (!OpenDibTarget(header->width, height, &target)) return nullptr;
  const bool drawn = DrawInto(target, header, pixels, height);
  const HBITMAP bitmap = CloseDibTarget(&target);
  if (!drawn) {
    DeleteObject(bitmap);
    return nullptr;
  }
  return bitmap;
}
