// Decoded pictures. A GraphImage is a picture in memory with the ColorFormat that says how to
// read its pixels; the decoders make them from streams and the graph loaders write them into
// graphs. Six decoders are tried in a fixed order; nothing looks at a file's name.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/stream.h"
#include "image/color_format.h"

struct GraphImage {
  ColorFormat format;
  std::int32_t width;
  std::int32_t height;
  std::int32_t pitch;  // bytes from the start of one row to the start of the next
  void* pixels;        // top row first; a tracked block owned by the image
};

// A decoder reads the stream from its current position (the chain seeks to 0 first). It returns
// 0 with the image filled and owning its pixel block, or -1 with every block it allocated freed
// and the image untouched. Only the BMP decoder's GDI conversion logs.
using GraphImageDecoder = int (*)(const StreamFunctions* functions, void* stream,
                                  GraphImage* image);

int DecodeBmp(const StreamFunctions* functions, void* stream, GraphImage* image);
int DecodeJpeg(const StreamFunctions* functions, void* stream, GraphImage* image);
int DecodePng(const StreamFunctions* functions, void* stream, GraphImage* image);
int DecodeBgra(const StreamFunctions* functions, void* stream, GraphImage* image);
int DecodeTga(const StreamFunctions* functions, void* stream, GraphImage* image);
int DecodeDds(const StreamFunctions* functions, void* stream, GraphImage* image);

struct GraphImageDecoderEntry {
  const char* name;  // "BMP", "JPEG", "PNG", "BGRA", "TGA", "DDS"
  GraphImageDecoder decode;
};

// The chain in the order it is tried.
const GraphImageDecoderEntry* GraphImageDecoders(int* count);

// Tries each decoder of the chain from the start of the stream; the first that accepts ends it.
// When acceptedBy is not null it receives the index of that decoder in the chain (-1 when none).
int DecodeGraphImage(const StreamFunctions* functions, void* stream, GraphImage* image,
                     int* acceptedBy = nullptr);

// Decodes a file (fromMemory 0) or a memory image (fromMemory 1), mirrored left to right when
// reversed is 1. The caller owns the image's pixel block afterwards.
int LoadGraphImage(const char* fileName, const void* bytes, std::int32_t size, int fromMemory,
                   int reversed, GraphImage* image);

// Left to right in place; pixels of 1 to 4 bytes. -1 for an empty picture.
int MirrorGraphImage(GraphImage* image);

// Frees the pixel block (when any) and clears the record.
void FreeGraphImage(GraphImage* image);

// The 40-byte BITMAPINFOHEADER, laid out as Windows lays it out, for the platform-free side.
struct BmpInfoHeader {
  std::uint32_t size;
  std::int32_t width;
  std::int32_t height;
  std::uint16_t planes;
  std::uint16_t bitCount;
  std::uint32_t compression;
  std::uint32_t sizeImage;
  std::int32_t xPelsPerMeter;
  std::int32_t yPelsPerMeter;
  std::uint32_t clrUsed;
  std::uint32_t clrImportant;
};
static_assert(sizeof(BmpInfoHeader) == 40, "BITMAPINFOHEADER is 40 bytes");

// A top-down 24-bit header of the image's size, and its pixels as 24-bit rows padded to 4 bytes.
// Returns 0 when *pixels is the image's own block, 1 when it is a new tracked block the caller
// now owns, -1 when a block could not be allocated.
int GraphImageToBmp(const GraphImage* image, BmpInfoHeader* header, void** pixels, int forceCopy);
