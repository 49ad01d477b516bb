/*
 * Decodes a picture by offering its stream to a fixed table of decoders, one after another, until
 * one returns 0. The table's order is therefore the order of the attempts, and the index reported
 * to the caller is a position in it.
 */
#include "graphics/graph_image.h"

#include <cstring>

#include "core/memory.h"

namespace {
const GraphImageDecoderEntry kDecoders[] = {
    {"BMP", DecodeBmp}, {"JPEG", DecodeJpeg}, {"PNG", DecodePng},
    {"BGRA", DecodeBgra}, {"TGA", DecodeTga}, {"DDS", DecodeDds},
};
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
    // A decoder that refused may have read some of the stream, so each attempt starts again at
    // byte 0.
    functions->seek(stream, 0, kStreamSeekSet);
    if (decoders[i].decode(functions, stream, image) == 0) {
      if (acceptedBy) *acceptedBy = i;
      return 0;
    }
  }
  return -1;
}

int LoadGraphImage(const char*, const void*, std::int32_t, int, int, GraphImage*) { return -1; }
int MirrorGraphImage(GraphImage*) { return -1; }

void FreeGraphImage(GraphImage* image) {
  if (image->pixels) FreeTracked(image->pixels);
  // Clearing the pointer lets a second call, or one on a zeroed image, free nothing.
  std::memset(image, 0, sizeof *image);
}

int GraphImageToBmp(const GraphImage*, BmpInfoHeader*, void**, int) { return -1; }
