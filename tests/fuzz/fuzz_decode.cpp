// Decodes arbitrary bytes from a memory stream with the whole decoder chain, or with the one
// decoder that PELTO_FUZZ_DECODER names ("BMP", "PNG", ...), then frees the picture. Checks: a
// refusal leaves the image record untouched and no tracked block behind; an accepted picture's
// rows lie inside its pixel block (every byte is read, so ASan sees a short block); freeing it
// returns every tracked block.
//
// Allocations above 64 MB fail (return null) instead of ending the run: a header can ask for
// any size, and a decoder must then refuse cleanly. The largest picture the library takes, a
// 4095 x 4095 TGA of 32 bits, fits; larger blocks only slow the search down.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/memory.h"
#include "core/stream.h"
#include "image/graph_image.h"

#ifndef PELTO_FUZZ_DECODER
#define PELTO_FUZZ_DECODER nullptr  // the chain
#endif

namespace {

void Check(bool holds) {
  if (!holds) std::abort();
}

GraphImageDecoder ChosenDecoder() {
  const char* name = PELTO_FUZZ_DECODER;
  if (name == nullptr) return nullptr;
  int count = 0;
  const GraphImageDecoderEntry* decoders = GraphImageDecoders(&count);
  for (int i = 0; i < count; ++i)
    if (std::strcmp(decoders[i].name, name) == 0) return decoders[i].decode;
  std::abort();
}

int Decode(const StreamFunctions* functions, void* stream, GraphImage* image) {
  static const GraphImageDecoder decoder = ChosenDecoder();
  if (decoder == nullptr) return DecodeGraphImage(functions, stream, image);
  return decoder(functions, stream, image);
}

void ReadEveryRow(const GraphImage& image) {
  Check(image.width >= 0 && image.height >= 0);
  if (image.width == 0 || image.height == 0) return;
  Check(image.pixels != nullptr);
  const std::size_t rowBytes = std::size_t(image.width) * image.format.BytesPerPixel;
  Check(image.pitch > 0 && std::size_t(image.pitch) >= rowBytes);
  const auto* pixels = static_cast<const unsigned char*>(image.pixels);
  unsigned sum = 0;
  for (std::int32_t y = 0; y < image.height; ++y)
    for (std::size_t x = 0; x < rowBytes; ++x) sum += pixels[std::size_t(y) * image.pitch + x];
  // Keeps the reads from being optimised away.
  volatile unsigned sink = sum;
  (void)sink;
}

}  // namespace

extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=64";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > INT32_MAX) return 0;
  const std::int32_t blocks = g_tracker.blockCount;
  void* stream = OpenMemoryStream(data, static_cast<std::int32_t>(size));
  Check(stream != nullptr);
  const StreamFunctions* functions = GetMemoryStreamFunctions();

  GraphImage image;
  std::memset(&image, 0xA5, sizeof image);
  GraphImage untouched;
  std::memcpy(&untouched, &image, sizeof image);

  if (Decode(functions, stream, &image) == 0) {
    ReadEveryRow(image);
    FreeGraphImage(&image);
  } else {
    Check(std::memcmp(&image, &untouched, sizeof image) == 0);
  }
  functions->close(stream);
  Check(g_tracker.blockCount == blocks);
  return 0;
}
