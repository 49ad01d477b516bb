/*
 * Turns an encoded stream into a GraphImage and reshapes finished pictures. Loading opens a memory
 * or file stream, offers it to a fixed chain of decoders with a rewind before each try, swaps in a
 * mirrored copy when asked, and fills the caller's image only once all of that has succeeded. A
 * finished picture can then be mirrored in place, freed, or given out as 24-bit bitmap rows,
 * either borrowed from the image or in a new block. Pixel blocks made here come from the tracked
 * allocator and go back through FreeTracked.
 */
#include "image/graph_image.h"

#include <algorithm>
#include <cstring>

#include "core/memory.h"
#include "image/decode_read.h"
#include "image/pixel_transfer.h"

namespace {
// The position in this table is the index reported through acceptedBy, and the earlier entry wins
// a stream that two decoders would accept.
const GraphImageDecoderEntry kDecoders[] = {
    {"BMP", DecodeBmp},   {"JPEG", DecodeJpeg}, {"PNG", DecodePng},
    {"BGRA", DecodeBgra}, {"TGA", DecodeTga},   {"DDS", DecodeDds},
};

// Being bare bytes, it needs no alignment and has size N, so std::reverse swaps whole pixels and
// keeps the byte order inside each one.
template <int N>
struct PixelBytes {
  std::uint8_t b[N];
};

template <int N>
void MirrorRows(GraphImage* image) {
  auto* row = static_cast<std::uint8_t*>(image->pixels);
  for (int y = 0; y < image->height; ++y, row += image->pitch) {
    auto* pixels = reinterpret_cast<PixelBytes<N>*>(row);
    std::reverse(pixels, pixels + image->width);
  }
}

using MirrorLoop = void (*)(GraphImage*);
constexpr MirrorLoop kMirrorLoops[] = {MirrorRows<1>, MirrorRows<2>, MirrorRows<3>, MirrorRows<4>};

// A copy of the image mirrored left to right in a new block; the old block is freed.
int ReplaceWithMirrored(GraphImage* image) {
  // A negative size means failure and must be caught before the cast to size_t, which would turn
  // it into a huge request.
  const std::int64_t size = BlockBytes(image->pitch, image->height);
  if (size < 0) return -1;
  void* mirrored = PELTO_ALLOC(static_cast<std::size_t>(size));
  if (!mirrored) return -1;
  // Zeroed fields leave colour key, alpha picture and mode words off; with one format on both
  // sides the pixels are moved unconverted, palette indices included.
  PixelTransferRequest request{};
  request.destPixels = mirrored;
  request.destPitch = image->pitch;
  request.destFormat = &image->format;
  request.srcPixels = image->pixels;
  request.srcPitch = image->pitch;
  request.srcFormat = &image->format;
  request.srcRect = {0, 0, image->width, image->height};
  request.mirror = 1;
  if (PixelTransfer(&request) != 0) {
    FreeTracked(mirrored);
    return -1;
  }
  // Freed only after the transfer succeeded, so on failure the image still owns its old block.
  FreeTracked(image->pixels);
  image->pixels = mirrored;
  return 0;
}

bool IsBmpLayout(const ColorFormat* format) {
  return format->ColorBitDepth == 24 && format->RedBitMask == 0xFF0000 &&
         format->GreenBitMask == 0xFF00 && format->BlueBitMask == 0xFF;
}
}  // namespace

const GraphImageDecoderEntry* GraphImageDecoders(int* count) {
  *count = static_cast<int>(sizeof kDecoders / sizeof kDecoders[0]);
  return kDecoders;
}

int DecodeGraphImage(const StreamFunctions* functions, void* stream, GraphImage* image,
                     int* acceptedBy) {
  if (acceptedBy) *acceptedBy = -1;
  int count = 0;
  const GraphImageDecoderEntry* decoders = GraphImageDecoders(&count);
  for (int i = 0; i < count; ++i) {
    // A decoder that refused the stream may have left it at another position.
    functions->seek(stream, 0, kStreamSeekSet);
    if (decoders[i].decode(functions, stream, image) == 0) {
      if (acceptedBy) *acceptedBy = i;
      return 0;
    }
  }
  return -1;
}

int LoadGraphImage(const char* fileName, const void* bytes, std::int32_t size, int fromMemory,
                   int reversed, GraphImage* image) {
  const StreamFunctions* functions =
      fromMemory ? GetMemoryStreamFunctions() : GetFileStreamFunctions();
  void* stream = fromMemory ? OpenMemoryStream(bytes, size) : OpenFileStream(fileName);
  if (!stream) return -1;
  // Decoding into a local keeps the caller's image unchanged on every failure.
  GraphImage decoded{};
  if (DecodeGraphImage(functions, stream, &decoded) != 0) {
    functions->close(stream);
    return -1;
  }
  // Only the value 1 mirrors. If mirroring fails, decoded still holds the unmirrored block, which
  // is freed below.
  if (reversed == 1 && ReplaceWithMirrored(&decoded) != 0) {
    functions->close(stream);
    FreeGraphImage(&decoded);
    return -1;
  }
  *image = decoded;
  functions->close(stream);
  return 0;
}

int MirrorGraphImage(GraphImage* image) {
  const int bytes = image->format.BytesPerPixel;
  // The byte range keeps the table index below within 0 to 3.
  if (image->width <= 0 || image->height <= 0 || !image->pixels || bytes < 1 || bytes > 4)
    return -1;
  kMirrorLoops[bytes - 1](image);
  return 0;
}

void FreeGraphImage(GraphImage* image) {
  if (image->pixels) FreeTracked(image->pixels);
  std::memset(image, 0, sizeof *image);
}

int GraphImageToBmp(const GraphImage* image, BmpInfoHeader* header, void** pixels, int forceCopy) {
  std::memset(header, 0, sizeof *header);
  header->size = sizeof *header;
  header->width = image->width;
  // A negative height marks the rows as top-down, which is how the image stores them.
  header->height = -image->height;
  header->planes = 1;
  header->bitCount = 24;
  // Widened before multiplying by 24 so the bit count cannot overflow an int. A width of 5 needs
  // 15 bytes, padded to 16.
  const std::int64_t rowBytes = PaddedRowBytes(std::int64_t{image->width} * 24);
  const std::int64_t size = BlockBytes(rowBytes, image->height);
  if (size < 0 || !image->pixels) return -1;
  // A forced copy counts as a different layout, so it goes through PixelTransfer below.
  const bool sameLayout = IsBmpLayout(&image->format) && forceCopy != 1;
  // The block is lent, not given: it stays valid only as long as the image keeps it.
  if (sameLayout && image->pitch == rowBytes) {
    *pixels = image->pixels;
    return 0;
  }
  // Zeroed because the copies below write pixels only, which leaves the row padding untouched.
  auto* copy = static_cast<std::uint8_t*>(PELTO_ALLOC_ZEROED(static_cast<std::size_t>(size)));
  if (!copy) return -1;
  if (sameLayout) {
    const auto* src = static_cast<const std::uint8_t*>(image->pixels);
    for (int y = 0; y < image->height; ++y)
      std::memcpy(copy + y * rowBytes, src + std::int64_t{y} * image->pitch,
                  static_cast<std::size_t>(image->width) * 3);
  } else {
    ColorFormat rgb24{};
    ColorFormatRGB24(&rgb24);
    PixelTransferRequest request{};
    request.destPixels = copy;
    request.destPitch = static_cast<int>(rowBytes);
    request.destFormat = &rgb24;
    request.srcPixels = image->pixels;
    request.srcPitch = image->pitch;
    request.srcFormat = &image->format;
    request.srcRect = {0, 0, image->width, image->height};
    if (PixelTransfer(&request) != 0) {
      FreeTracked(copy);
      return -1;
    }
  }
  *pixels = copy;
  return 1;
}
