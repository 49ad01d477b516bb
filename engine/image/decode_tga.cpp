// TGA: true colour and colour-mapped pictures of 16, 24 and 32 bits, raw or run-length, in any
// of the four orientations. The header is read at the start; a footer, when the file ends with
// one, can point at an extension area whose attributes type says whether alpha is present.
#include <algorithm>
#include <cstring>

#include "core/memory.h"
#include "image/decode_read.h"
#include "image/graph_image.h"
#include "image/image_formats.h"

namespace {

constexpr std::int64_t kHeaderBytes = 18;
constexpr std::int64_t kFooterBytes = 26;
constexpr std::int64_t kExtensionBytes = 495;
constexpr char kSignature[16] = {'T', 'R', 'U', 'E', 'V', 'I', 'S', 'I',
                                 'O', 'N', '-', 'X', 'F', 'I', 'L', 'E'};
constexpr int kMaxSide = 4096;

// Bit 0: 32-bit pixels carry alpha; bit 1: 16-bit pixels do.
constexpr int kDefaultAlphaFlags = 1;

struct TgaHeader {
  int mapType;
  int imageType;
  int mapFirst;
  int mapLength;
  int mapEntryBits;
  int xOrigin, yOrigin;
  int width, height;
  int pixelBits;
  int descriptor;
  bool mapped;
  bool runLength;
  int depth;  // bits of a colour: the map entry's for colour-mapped pictures
};

TgaHeader ParseHeader(const std::uint8_t* p) {
  TgaHeader h{};
  h.mapType = p[1];
  h.imageType = p[2];
  h.mapFirst = Le16(p + 3);
  h.mapLength = Le16(p + 5);
  h.mapEntryBits = p[7];
  h.xOrigin = Le16(p + 8);
  h.yOrigin = Le16(p + 10);
  h.width = Le16(p + 12);
  h.height = Le16(p + 14);
  h.pixelBits = p[16];
  h.descriptor = p[17];
  h.mapped = h.imageType == 1 || h.imageType == 9;
  h.runLength = h.imageType == 9 || h.imageType == 10;
  h.depth = h.mapped ? h.mapEntryBits : h.pixelBits;
  return h;
}

bool Acceptable(const std::uint8_t* bytes, const TgaHeader& h, int alphaFlags) {
  const bool knownType =
      h.imageType == 1 || h.imageType == 2 || h.imageType == 9 || h.imageType == 10;
  const bool knownDepth = h.depth == 16 || h.depth == 24 || h.depth == 32;
  const bool alphaMismatch = (alphaFlags & 1) && h.depth != 32 && (alphaFlags & 2) && h.depth != 16;
  return bytes[0] == 0 && knownType && h.xOrigin == 0 && h.yOrigin == 0 && h.width > 0 &&
         h.height > 0 && h.width < kMaxSide && h.height < kMaxSide && knownDepth &&
         !alphaMismatch && (!h.mapped || h.pixelBits == 8);
}

void SetFormat(ColorFormat* format, int depth, int alphaFlags) {
  if (depth == 16)
    (alphaFlags & 2) ? ColorFormatA1R5G5B5(format) : ColorFormatX1R5G5B5(format);
  else if (depth == 24)
    ColorFormatRGB24(format);
  else
    (alphaFlags & 1) ? ColorFormatARGB32(format) : ColorFormatRGB32(format);
}

// Looks for a footer in the last 26 bytes. Sets the alpha flags and where run-length data end;
// -1 when a footer names an extension area that cannot be read whole.
int ReadFooter(const StreamFunctions* functions, void* stream, std::int64_t base, std::int64_t end,
               int* alphaFlags, std::int64_t* dataEnd) {
  *alphaFlags = kDefaultAlphaFlags;
  *dataEnd = end;
  std::uint8_t footer[kFooterBytes];
  if (end - base < kFooterBytes || !SeekTo(functions, stream, end - kFooterBytes) ||
      !ReadExactly(functions, stream, footer, sizeof footer) ||
      std::memcmp(footer + 8, kSignature, sizeof kSignature) != 0)
    return 0;
  *dataEnd = end - kFooterBytes;
  const std::uint32_t extensionOffset = Le32(footer);
  if (extensionOffset == 0) return 0;
  std::uint8_t extension[kExtensionBytes];
  if (!SeekTo(functions, stream, base + extensionOffset) ||
      !ReadExactly(functions, stream, extension, sizeof extension))
    return -1;
  *alphaFlags = extension[kExtensionBytes - 1] == 3 ? 3 : 0;
  return 0;
}

// A value of the file's pixel data and the colour it stands for.
struct MappedValues {
  const std::uint8_t* table;
  int colourBytes;
  int ValueBytes() const { return 1; }
  const std::uint8_t* Colour(const std::uint8_t* value) const {
    return table + *value * colourBytes;
  }
};

struct DirectValues {
  int colourBytes;
  int ValueBytes() const { return colourBytes; }
  const std::uint8_t* Colour(const std::uint8_t* value) const { return value; }
};

template <typename Values>
void WriteValues(const Values& values, const std::uint8_t* data, std::int64_t count,
                 std::uint8_t* out) {
  const int step = values.ValueBytes();
  const int bytes = values.colourBytes;
  for (std::int64_t i = 0; i < count; ++i)
    std::memcpy(out + i * bytes, values.Colour(data + i * step), static_cast<std::size_t>(bytes));
}

// Packets are cut at the picture's end; pixels past the end of the data stay as they are.
template <typename Values>
void DecodeRunLength(const Values& values, const std::uint8_t* data, std::int64_t dataBytes,
                     std::int64_t pixelCount, std::uint8_t* out) {
  const int step = values.ValueBytes();
  const int bytes = values.colourBytes;
  std::int64_t written = 0;
  std::int64_t at = 0;
  while (written < pixelCount && at < dataBytes) {
    const std::uint8_t packet = data[at++];
    const std::int64_t count = std::min<std::int64_t>((packet & 0x7F) + 1, pixelCount - written);
    if (packet & 0x80) {
      if (dataBytes - at < step) break;
      const std::uint8_t* colour = values.Colour(data + at);
      at += step;
      for (std::int64_t i = 0; i < count; ++i)
        std::memcpy(out + (written + i) * bytes, colour, static_cast<std::size_t>(bytes));
      written += count;
    } else {
      const std::int64_t present = std::min(count, (dataBytes - at) / step);
      WriteValues(values, data + at, present, out + written * bytes);
      at += present * step;
      written += present;
      if (present < count) break;
    }
  }
}

// Reads the pixel values (all of a raw picture, or the run-length data up to dataEnd) and turns
// them into colours in pixels.
template <typename Values>
int ReadPixels(const StreamFunctions* functions, void* stream, const Values& values, bool runLength,
               std::int64_t pixelCount, std::int64_t dataEnd, std::uint8_t* pixels) {
  const int step = values.ValueBytes();
  std::int64_t dataBytes = pixelCount * step;
  if (runLength) {
    // No picture needs more than a packet header per pixel.
    const std::int64_t position = functions->tell(stream);
    dataBytes = std::clamp<std::int64_t>(dataEnd - position, 0, pixelCount * (step + 1));
  }
  if (dataBytes == 0) return 0;
  auto* data = static_cast<std::uint8_t*>(PELTO_ALLOC(static_cast<std::size_t>(dataBytes)));
  if (!data) return -1;
  const std::size_t got = ReadUpTo(functions, stream, data, static_cast<std::size_t>(dataBytes));
  int status = 0;
  if (runLength)
    DecodeRunLength(values, data, static_cast<std::int64_t>(got), pixelCount, pixels);
  else if (got == static_cast<std::size_t>(dataBytes))
    WriteValues(values, data, pixelCount, pixels);
  else
    status = -1;
  FreeTracked(data);
  return status;
}

// The map entries from the header's first index on, up to entry 255; the rest are skipped.
int ReadColourMap(const StreamFunctions* functions, void* stream, const TgaHeader& h,
                  int entryBytes, std::uint8_t* table) {
  const std::int64_t mapBytes = std::int64_t{h.mapLength} * entryBytes;
  if (StreamBytesLeft(functions, stream) < mapBytes) return -1;
  const int kept = h.mapFirst < 256 ? std::min(h.mapLength, 256 - h.mapFirst) : 0;
  if (kept > 0 && !ReadExactly(functions, stream, table + h.mapFirst * entryBytes,
                               static_cast<std::size_t>(kept * entryBytes)))
    return -1;
  const std::int64_t skipped = mapBytes - std::int64_t{kept} * entryBytes;
  return SeekTo(functions, stream, functions->tell(stream) + skipped) ? 0 : -1;
}

void ReverseRows(GraphImage* image) {
  auto* pixels = static_cast<std::uint8_t*>(image->pixels);
  for (int top = 0, bottom = image->height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(pixels + top * image->pitch, pixels + (top + 1) * image->pitch,
                     pixels + bottom * image->pitch);
}

}  // namespace

int DecodeTga(const StreamFunctions* functions, void* stream, GraphImage* image) {
  const std::int64_t base = functions->tell(stream);
  const std::int64_t size = StreamBytesLeft(functions, stream);
  if (base < 0 || size < kHeaderBytes) return -1;
  int alphaFlags = 0;
  std::int64_t dataEnd = 0;
  if (ReadFooter(functions, stream, base, base + size, &alphaFlags, &dataEnd) != 0) return -1;

  std::uint8_t headerBytes[kHeaderBytes];
  if (!SeekTo(functions, stream, base) ||
      !ReadExactly(functions, stream, headerBytes, sizeof headerBytes))
    return -1;
  const TgaHeader h = ParseHeader(headerBytes);
  if (!Acceptable(headerBytes, h, alphaFlags)) return -1;

  const int bytes = h.depth / 8;
  std::uint8_t table[256 * 4] = {};
  if (h.mapped) {
    if (ReadColourMap(functions, stream, h, bytes, table) != 0) return -1;
  } else if (h.mapType == 1) {
    // A true-colour file may still carry a colour map; its pixels follow it.
    const std::int64_t mapBytes = std::int64_t{h.mapLength} * ((h.mapEntryBits + 7) / 8);
    if (!SeekTo(functions, stream, functions->tell(stream) + mapBytes)) return -1;
  }

  GraphImage result{};
  SetFormat(&result.format, h.depth, alphaFlags);
  result.width = h.width;
  result.height = h.height;
  result.pitch = h.width * bytes;
  const std::int64_t pixelCount = std::int64_t{h.width} * h.height;
  const std::int64_t blockBytes = BlockBytes(result.pitch, h.height);
  if (blockBytes < 0) return -1;
  // A raw picture must be in the stream whole: refuse before allocating for it.
  const int valueBytes = h.mapped ? 1 : bytes;
  if (!h.runLength && StreamBytesLeft(functions, stream) < pixelCount * valueBytes) return -1;
  auto* pixels =
      static_cast<std::uint8_t*>(PELTO_ALLOC_ZEROED(static_cast<std::size_t>(blockBytes)));
  if (!pixels) return -1;
  const int status = h.mapped ? ReadPixels(functions, stream, MappedValues{table, bytes},
                                           h.runLength, pixelCount, dataEnd, pixels)
                              : ReadPixels(functions, stream, DirectValues{bytes}, h.runLength,
                                           pixelCount, dataEnd, pixels);
  if (status != 0) {
    FreeTracked(pixels);
    return -1;
  }
  result.pixels = pixels;
  if ((h.descriptor & 0x20) == 0) ReverseRows(&result);
  if (h.descriptor & 0x10) MirrorGraphImage(&result);
  *image = result;
  return 0;
}
