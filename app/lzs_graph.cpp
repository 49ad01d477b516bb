#include <climits>
#include <cstdio>
#include <cstdlib>

#include "lzs.h"
#include "pelto.h"
#include "viewer.h"

namespace {

// The whole file, or null. Returns null without a message when the file opens but cannot be
// measured or read whole.
unsigned char* ReadLzsFile(const char* fileName, std::size_t* size) {
  std::FILE* file = std::fopen(fileName, "rb");
  if (!file) {
    std::printf("    File open Error!!\n");
    return nullptr;
  }
  long length = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
  if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    return nullptr;
  }
  // One byte at least, so that an empty file is not taken for a failed allocation.
  unsigned char* buffer = static_cast<unsigned char*>(std::malloc(length > 0 ? length : 1));
  if (!buffer) {
    std::printf("    Memory alloc Error!!\n");
    std::fclose(file);
    return nullptr;
  }
  const std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(length), file);
  std::fclose(file);
  if (got != static_cast<std::size_t>(length)) {
    std::free(buffer);
    return nullptr;
  }
  *size = got;
  return buffer;
}

}  // namespace

// A damaged file (see DecodeLzs) gives -1 without a message and without making a graph.
int LoadLzsGraph(const char* fileName) {
  std::size_t fileSize = 0;
  unsigned char* buffer = ReadLzsFile(fileName, &fileSize);
  if (!buffer) return -1;

  const std::int64_t n = DecodeLzs(buffer, fileSize, nullptr);
  if (n < 0) {
    std::free(buffer);
    return -1;
  }
  // CreateGraphFromBuffer takes an int size: a larger picture cannot be handed on.
  unsigned char* output =
      n <= INT_MAX ? static_cast<unsigned char*>(std::malloc(n > 0 ? n : 1)) : nullptr;
  if (!output) {
    std::printf("    Memory alloc Error!!\n");
    std::free(buffer);
    return -1;
  }
  const std::int64_t decoded = DecodeLzs(buffer, fileSize, output);
  std::free(buffer);
  int handle = -1;
  if (decoded >= 0) handle = CreateGraphFromBuffer(output, static_cast<int>(n), nullptr, 0, 1, 0);
  std::free(output);
  return handle;
}
