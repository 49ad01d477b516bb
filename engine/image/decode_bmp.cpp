// BMP: 4, 8 and 24 bits per pixel without compression are read here; the rest (1, 16 and 32
// bits, bit fields, run-length data) goes to the platform's GDI conversion.
#include <cstring>

#include "core/memory.h"
#include "image/bmp_gdi.h"
#include "image/decode_read.h"
#include "image/graph_image.h"

namespace {

constexpr std::int64_t kFileHeaderBytes = 14;
constexpr std::size_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;

// What GDI is handed: a 40-byte header followed by the colour table or the three masks.
struct BmpInfo {
  // The table must follow the header directly, since ConvertRest passes only the header's address
  // and GDI finds the colours or masks behind it.
  BmpInfoHeader header;
  std::uint8_t table[256][4];
};

// Width and height are read as signed, because a negative height marks a file stored top row
// first.
BmpInfoHeader ParseInfoHeader(const std::uint8_t* p) {
  BmpInfoHeader h{};
  h.size = Le32(p);
  h.width = Le32Signed(p + 4);
  h.height = Le32Signed(p + 8);
  h.planes = Le16(p + 12);
  h.bitCount = Le16(p + 14);
  h.compression = Le32(p + 16);
  h.sizeImage = Le32(p + 20);
  h.xPelsPerMeter = Le32Signed(p + 24);
  h.yPelsPerMeter = Le32Signed(p + 28);
  h.clrUsed = Le32(p + 32);
  h.clrImportant = Le32(p + 36);
  return h;
}

bool SupportedForm(const BmpInfoHeader& h) {
  switch (h.compression) {
    case kRgb:
      return h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8 || h.bitCount == 16 ||
             h.bitCount == 24 || h.bitCount == 32;
    case kRle8:
      return h.bitCount == 8;
    case kRle4:
      return h.bitCount == 4;
    case kBitFields:
      return h.bitCount == 16 || h.bitCount == 32;
    default:
      return false;
  }
}

// Colour table entries the file gives: clrUsed when it names fewer than the bit count allows.
std::uint32_t TableEntries(const BmpInfoHeader& h) {
  // Callers pass only bit counts up to 8, so the result never exceeds the 256 entries of
  // BmpInfo::table. At 8 bits, clrUsed 16 gives 16, while 0 or 300 gives 256.
  const std::uint32_t full = 1u << h.bitCount;
  return h.clrUsed != 0 && h.clrUsed < full ? h.clrUsed : full;
}

void SetPalette(ColorFormat* format, const BmpInfo& info) {
  // The file's entries are blue, green, red, as the masks set here expect; the fourth byte is
  // cleared instead of copied.
  ColorFormatPalette8(format);
  for (int i = 0; i < 256; ++i) {
    std::memcpy(format->PaletteEntries[i], info.table[i], 3);
    format->PaletteEntries[i][3] = 0;
  }
}

// 4 bits without compression: one byte per pixel, rows padded to 4 bytes, top row first.
int ExpandNibbles(const StreamFunctions* functions, void* stream, const BmpInfo& info,
                  std::int64_t fileRowBytes, int height, bool bottomUp, GraphImage* result) {
  const int width = info.header.width;
  const std::int64_t pitch = (std::int64_t{width} + 3) / 4 * 4;
  const std::int64_t size = BlockBytes(pitch, height);
  if (size < 0) return -1;
  // Zeroed, because the loop writes only width bytes of each row and the padding would otherwise
  // stay undefined.
  auto* pixels = static_cast<std::uint8_t*>(PELTO_ALLOC_ZEROED(static_cast<std::size_t>(size)));
  auto* row = static_cast<std::uint8_t*>(PELTO_ALLOC(static_cast<std::size_t>(fileRowBytes)));
  // If either allocation failed, the loop is skipped and the code below frees whichever succeeded.
  int status = pixels && row ? 0 : -1;
  for (int y = 0; status == 0 && y < height; ++y) {
    if (!ReadExactly(functions, stream, row, static_cast<std::size_t>(fileRowBytes))) {
      status = -1;
      break;
    }
    // A bottom-up file starts with the lowest row: with height 3, its rows go to 2, 1, 0.
    std::uint8_t* out = pixels + (bottomUp ? height - 1 - y : y) * pitch;
    for (int x = 0; x < width; ++x) {
      const std::uint8_t pair = row[x / 2];
      // The high half is the left pixel: 0x3A gives index 3, then 10.
      out[x] = static_cast<std::uint8_t>(x % 2 == 0 ? pair >> 4 : pair & 0x0F);
    }
  }
  if (row) FreeTracked(row);
  if (status != 0) {
    if (pixels) FreeTracked(pixels);
    return -1;
  }
  SetPalette(&result->format, info);
  result->pitch = static_cast<std::int32_t>(pitch);
  result->pixels = pixels;
  return 0;
}

// 8 and 24 bits without compression: the file's rows as they are, top row first.
int ReadRows(const StreamFunctions* functions, void* stream, const BmpInfo& info,
             std::int64_t rowBytes, int height, bool bottomUp, GraphImage* result) {
  // DecodeBmp has already checked this product through BlockBytes, with the same rowBytes and
  // height.
  auto* pixels = static_cast<std::uint8_t*>(
      PELTO_ALLOC(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height)));
  if (!pixels) return -1;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* out = pixels + (bottomUp ? height - 1 - y : y) * rowBytes;
    if (!ReadExactly(functions, stream, out, static_cast<std::size_t>(rowBytes))) {
      FreeTracked(pixels);
      return -1;
    }
  }
  if (info.header.bitCount == 8)
    SetPalette(&result->format, info);
  else
    ColorFormatRGB24(&result->format);
  result->pitch = static_cast<std::int32_t>(rowBytes);
  result->pixels = pixels;
  return 0;
}

// dataBytes: the pixel data GDI is given, already checked to be in the stream.
int ConvertRest(const StreamFunctions* functions, void* stream, BmpInfo* info,
                std::int64_t dataBytes, int height, GraphImage* result) {
  // The 24-bit result can be far larger than the data read, about 24 times for 1 bit per pixel, so
  // its size is checked before anything is allocated.
  if (BlockBytes(PaddedRowBytes(std::int64_t{info->header.width} * 24), height) < 0) return -1;
  void* bits = PELTO_ALLOC(static_cast<std::size_t>(dataBytes));
  if (!bits) return -1;
  if (!ReadExactly(functions, stream, bits, static_cast<std::size_t>(dataBytes))) {
    FreeTracked(bits);
    return -1;
  }
  BmpInfoHeader& h = info->header;
  // The file's header may have been longer, but in BmpInfo the table starts at byte 40, so the
  // size must say so.
  h.size = kInfoHeaderBytes;
  h.sizeImage = static_cast<std::uint32_t>(dataBytes);
  h.clrUsed = h.bitCount <= 8 ? TableEntries(h) : 0;
  h.clrImportant = 0;
  // The height keeps its sign in the header, so GDI itself turns bottom-up rows over and no
  // bottomUp is needed.
  const int status = ConvertBmpThroughGdi(&h, bits, static_cast<std::size_t>(dataBytes), result);
  FreeTracked(bits);
  return status;
}

}  // namespace

// Reads both headers, then the table or masks, then seeks to the pixel data and picks one of three
// readers. The image is written only on success; a reader that fails frees its own buffers.
int DecodeBmp(const StreamFunctions* functions, void* stream, GraphImage* image) {
  // The file's offsets count from its own start, which need not be the start of the stream.
  const std::int64_t base = functions->tell(stream);
  std::uint8_t fileHeader[kFileHeaderBytes];
  if (base < 0 || !ReadExactly(functions, stream, fileHeader, sizeof fileHeader) ||
      fileHeader[0] != 'B' || fileHeader[1] != 'M')
    return -1;
  const std::int64_t dataOffset = base + Le32(fileHeader + 10);

  std::uint8_t infoBytes[kInfoHeaderBytes];
  if (!ReadExactly(functions, stream, infoBytes, sizeof infoBytes)) return -1;
  BmpInfo info{};
  info.header = ParseInfoHeader(infoBytes);
  const BmpInfoHeader& h = info.header;
  if (h.size < kInfoHeaderBytes || h.width <= 0 || h.height == 0 || !SupportedForm(h)) return -1;
  // Widened before negating, as -2147483648 has no positive 32-bit counterpart.
  const std::int64_t height = h.height < 0 ? -std::int64_t{h.height} : h.height;
  if (height > kMaxImageBytes) return -1;
  const bool bottomUp = h.height > 0;

  // The table follows the whole header; the masks sit at byte 40, where V4 and V5 headers keep
  // them too.
  if (h.bitCount <= 8) {
    const std::size_t tableBytes = std::size_t{TableEntries(h)} * 4;
    if (!SeekTo(functions, stream, base + kFileHeaderBytes + h.size)) return -1;
    // A short table is accepted: info starts zeroed, so entries the stream lacks stay black.
    ReadUpTo(functions, stream, info.table, tableBytes);
  } else if (h.compression == kBitFields) {
    if (!SeekTo(functions, stream, base + kFileHeaderBytes + kInfoHeaderBytes) ||
        !ReadExactly(functions, stream, info.table, 12))
      return -1;
  }

  if (!SeekTo(functions, stream, dataOffset)) return -1;
  const std::int64_t available = StreamBytesLeft(functions, stream);
  if (available <= 0) return -1;
  // Five pixels of 4 bits are 20 bits, which take 3 bytes, padded to 4.
  const std::int64_t rowBytes = PaddedRowBytes(std::int64_t{h.width} * h.bitCount);
  std::int64_t dataBytes = 0;
  if (h.compression == kRle8 || h.compression == kRle4) {
    // The size of run-length data does not follow from the dimensions, so sizeImage is used when
    // it is set and below what is left, and otherwise the whole rest of the stream.
    dataBytes = h.sizeImage != 0 && h.sizeImage < available ? h.sizeImage : available;
  } else {
    dataBytes = BlockBytes(rowBytes, height);
    if (dataBytes < 0 || dataBytes > available) return -1;
  }

  GraphImage result{};
  const int rows = static_cast<int>(height);
  int status = -1;
  // Run-length 4-bit and 8-bit pictures fail these tests on compression and go to ConvertRest.
  if (h.compression == kRgb && h.bitCount == 4)
    status = ExpandNibbles(functions, stream, info, rowBytes, rows, bottomUp, &result);
  else if (h.compression == kRgb && (h.bitCount == 8 || h.bitCount == 24))
    status = ReadRows(functions, stream, info, rowBytes, rows, bottomUp, &result);
  else
    status = ConvertRest(functions, stream, &info, dataBytes, rows, &result);
  if (status != 0) return -1;
  result.width = h.width;
  result.height = rows;
  *image = result;
  return 0;
}
