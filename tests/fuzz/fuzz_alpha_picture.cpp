// Loads a picture from a file together with its "_a" alpha picture, the way a graph is loaded
// from a file (LoadGraphImageWithAlpha in graphics/graph_load.cpp, which is Windows-only): the
// picture through a file stream, the alpha file's name made from the picture's
// (MakeAlphaFileName), the alpha picture loaded when it is there; then the graph's alpha plane
// written as the 2D surfaces write it (the picture's own alpha, else the alpha picture's red).
//
// Input: a flag byte (bit 0: loaded mirrored), the file name's length and bytes (in a folder of
// its own; "/" and zero bytes become "_"), the picture's size (4 bytes, big-endian) and bytes,
// and the alpha picture's bytes: the rest.
//
// Checks: the alpha file's name is "_a" in front of the last "." of the whole name, or at its
// end, and is refused exactly when it would not fit; a picture decodes the same from its file as
// from its bytes in memory, and mirrored as the plain one mirrored; a refused load keeps nothing;
// the alpha plane's transfer is taken and gives the generic loop's bytes; freeing both returns
// every tracked block.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/memory.h"
#include "fuzz_input.h"
#include "image/alpha_file_name.h"
#include "image/color_format.h"
#include "image/graph_image.h"
#include "image/pixel_transfer.h"

namespace {

// The folder the files are written to, one for the whole run; each input removes its files, and
// the folder goes when the run ends.
const std::string& Folder() {
  // Never destroyed: the exit handler reads it.
  static const std::string& folder = *new std::string([] {
    const char* tmp = std::getenv("TMPDIR");
    std::string made = std::string(tmp && *tmp ? tmp : "/tmp") + "/pelto_alpha_XXXXXX";
    FuzzCheck(mkdtemp(made.data()) != nullptr);
    std::atexit([] { rmdir(Folder().c_str()); });
    return made;
  }());
  return folder;
}

// False for a name the file system refuses (".." is a folder, say).
bool WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

// The alpha file's name by its rule, worked out here.
std::string ExpectedAlphaName(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  const std::size_t at = dot == std::string::npos ? name.size() : dot;
  return name.substr(0, at) + "_a" + name.substr(at);
}

bool SameImage(const GraphImage& a, const GraphImage& b) {
  if (std::memcmp(&a.format, &b.format, sizeof a.format) != 0 || a.width != b.width ||
      a.height != b.height || a.pitch != b.pitch)
    return false;
  const std::size_t rowBytes = std::size_t(a.width) * a.format.BytesPerPixel;
  for (std::int32_t y = 0; y < a.height; ++y)
    if (std::memcmp(static_cast<const std::uint8_t*>(a.pixels) + std::size_t(y) * a.pitch,
                    static_cast<const std::uint8_t*>(b.pixels) + std::size_t(y) * b.pitch,
                    rowBytes) != 0)
      return false;
  return true;
}

bool MirroredImage(const GraphImage& plain, const GraphImage& mirrored) {
  if (std::memcmp(&plain.format, &mirrored.format, sizeof plain.format) != 0 ||
      plain.width != mirrored.width || plain.height != mirrored.height)
    return false;
  const std::size_t bytes = plain.format.BytesPerPixel;
  for (std::int32_t y = 0; y < plain.height; ++y) {
    const auto* a = static_cast<const std::uint8_t*>(plain.pixels) + std::size_t(y) * plain.pitch;
    const auto* b =
        static_cast<const std::uint8_t*>(mirrored.pixels) + std::size_t(y) * mirrored.pitch;
    for (std::int32_t x = 0; x < plain.width; ++x)
      if (std::memcmp(a + x * bytes, b + (plain.width - 1 - x) * bytes, bytes) != 0) return false;
  }
  return true;
}

// Loads the file as a graph would (mirrored or not), checked against the same bytes from memory
// (when the file holds them) and against the other direction. False when it does not load; then
// nothing is kept.
bool LoadChecked(const char* path, bool written, const std::uint8_t* bytes, std::size_t size,
                 int reversed, GraphImage* image) {
  const std::int32_t blocks = g_tracker.blockCount;
  GraphImage fromMemory{};
  const int memoryResult =
      LoadGraphImage(nullptr, bytes, static_cast<std::int32_t>(size), 1, reversed, &fromMemory);
  if (LoadGraphImage(path, nullptr, 0, 0, reversed, image) != 0) {
    FuzzCheck(g_tracker.blockCount == blocks + (memoryResult == 0 ? 1 : 0));
    FuzzCheck(!written || memoryResult != 0);
    if (memoryResult == 0) FreeGraphImage(&fromMemory);
    return false;
  }
  FuzzCheck(written && memoryResult == 0 && SameImage(*image, fromMemory));
  FreeGraphImage(&fromMemory);
  GraphImage other{};
  FuzzCheck(LoadGraphImage(path, nullptr, 0, 0, !reversed, &other) == 0);
  FuzzCheck(MirroredImage(*image, other));
  FreeGraphImage(&other);
  return true;
}

// The alpha plane as the 2D surfaces write it, through PixelTransfer and its generic loop.
void CheckAlphaPlane(const GraphImage& picture, const GraphImage* alpha) {
  const GraphImage* source = picture.format.AlphaBitMask ? &picture : alpha;
  if (!source) return;
  ColorFormat plane{};
  ColorFormatFromMasks(&plane, 8, 0, 0, 0, 0xFF);
  const std::size_t bytes = std::size_t(picture.width) * picture.height;
  std::vector<std::uint8_t> fast(bytes, 0x5A), generic(bytes, 0x5A);
  PixelTransferRequest request{};
  request.destPitch = picture.width;
  request.destFormat = &plane;
  request.srcPixels = source->pixels;
  request.srcPitch = source->pitch;
  request.srcFormat = &source->format;
  request.srcRect = {0, 0, picture.width, picture.height};
  request.alphaOnly = 1;
  request.redIsAlpha = source == alpha;
  request.destPixels = fast.data();
  FuzzCheck(PixelTransfer(&request) == 0);
  request.destPixels = generic.data();
  FuzzCheck(PixelTransferGeneric(&request) == 0);
  FuzzCheck(fast == generic);
}

}  // namespace

extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=64";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& folder = Folder();
  if (size > 0x100000) return 0;
  FuzzInput input(data, size);
  const int reversed = input.Byte() & 1;
  const std::size_t nameLength = input.Byte();
  std::string name;
  for (std::size_t i = 0; i < nameLength; ++i) {
    const char c = static_cast<char>(input.Byte());
    name += c == '/' || c == '\0' ? '_' : c;
  }
  const std::size_t head = 2 + nameLength + 4;
  const std::size_t pictureSize =
      head > size ? 0 : std::min<std::size_t>(input.Word(), size - head);
  const std::uint8_t* picture = data + std::min(head, size);
  const std::uint8_t* alphaBytes = picture + pictureSize;
  const std::size_t alphaSize = size - std::min(head + pictureSize, size);

  const std::string path = folder + "/" + name;
  char alphaName[kAlphaFileNameSize];
  const bool named = MakeAlphaFileName(path.c_str(), alphaName);
  FuzzCheck(named == (path.size() + 3 <= kAlphaFileNameSize));
  FuzzCheck(named ? ExpectedAlphaName(path) == alphaName : alphaName[0] == '\0');
  const bool written = WriteFile(path, picture, pictureSize);
  const bool alphaWritten = named && WriteFile(alphaName, alphaBytes, alphaSize);

  const std::int32_t blocks = g_tracker.blockCount;
  GraphImage image{};
  if (LoadChecked(path.c_str(), written, picture, pictureSize, reversed, &image)) {
    GraphImage alpha{};
    const bool haveAlpha =
        named && LoadChecked(alphaName, alphaWritten, alphaBytes, alphaSize, reversed, &alpha);
    // An alpha picture of another size makes no graph.
    if (!haveAlpha || (alpha.width == image.width && alpha.height == image.height))
      CheckAlphaPlane(image, haveAlpha ? &alpha : nullptr);
    FreeGraphImage(&alpha);
    FreeGraphImage(&image);
  }
  FuzzCheck(g_tracker.blockCount == blocks);
  std::remove(path.c_str());
  if (named) std::remove(alphaName);
  return 0;
}
