#include <climits>
#include <cstdio>
#include <cstdlib>

#include "lzs.h"
#include "pelto.h"
#include "viewer.h"

namespace {

// A block kept from one frame to the next. A scene load reads 64 frames of nearly one size, and
// under Wine writing into a fresh block is slow (by all signs a page fault a page): the 64 file
// reads of a load took 36 to 46 ms into fresh blocks, 3 ms into kept ones (bench_scene).
struct WorkBlock {
  unsigned char* bytes;
  std::size_t size;
};

WorkBlock g_fileBlock;
WorkBlock g_pictureBlock;

// Room for size bytes (one at least, so that an empty file is not taken for a failed
// allocation), or null when the block cannot grow; it keeps what it had then.
unsigned char* Reserve(WorkBlock* block, std::size_t size) {
  if (size == 0) size = 1;
  if (block->size >= size) return block->bytes;
  auto* grown = static_cast<unsigned char*>(std::malloc(size));
  if (!grown) return nullptr;
  std::free(block->bytes);
  block->bytes = grown;
  block->size = size;
  return grown;
}

// The whole file, in the file block, or null. Returns null without a message when the file
// opens but cannot be measured or read whole.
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
  unsigned char* buffer = Reserve(&g_fileBlock, static_cast<std::size_t>(length));
  if (!buffer) {
    std::printf("    Memory alloc Error!!\n");
    std::fclose(file);
    return nullptr;
  }
  const std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(length), file);
  std::fclose(file);
  if (got != static_cast<std::size_t>(length)) return nullptr;
  *size = got;
  return buffer;
}

}  // namespace

// A damaged file (see DecodeLzs) gives -1 without a message and without making a graph.
int LoadLzsGraph(const char* fileName) {
  std::size_t fileSize = 0;
  const unsigned char* buffer = ReadLzsFile(fileName, &fileSize);
  if (!buffer) return -1;

  const std::int64_t n = DecodeLzs(buffer, fileSize, nullptr);
  if (n < 0) return -1;
  // CreateGraphFromBuffer takes an int size: a larger picture cannot be handed on.
  unsigned char* output =
      n <= INT_MAX ? Reserve(&g_pictureBlock, static_cast<std::size_t>(n)) : nullptr;
  if (!output) {
    std::printf("    Memory alloc Error!!\n");
    return -1;
  }
  if (DecodeLzs(buffer, fileSize, output) < 0) return -1;
  return CreateGraphFromBuffer(output, static_cast<int>(n), nullptr, 0, 1, 0);
}
