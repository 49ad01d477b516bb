/*
 * Puts a header in front of each block from HeapTake and hands out the address just past it;
 * FreeTracked steps back by the same amount to find it. The headers form a doubly linked list from
 * g_tracker.newest back to the static head, which the dump and the damage check walk newest first.
 * A change to a linked header's fields must be followed by RefreshCopy, or the next check reports
 * that block as damaged.
 */
#include "memory.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "heap.h"
#include "log.h"

TrackerState g_tracker;

namespace {

constexpr std::size_t kFileFieldChars = sizeof(TrackedFields::file) - 1;
constexpr std::size_t kShownBytes = 16;

void RefreshCopy(TrackedHeader* header) {
  std::memcpy(header->copy, &header->fields, sizeof header->copy);
}

TrackedHeader* HeaderOf(void* pointer) {
  return reinterpret_cast<TrackedHeader*>(static_cast<unsigned char*>(pointer) -
                                          kTrackedHeaderSize);
}

unsigned char* DataOf(const TrackedHeader* header) {
  return reinterpret_cast<unsigned char*>(const_cast<TrackedHeader*>(header)) + kTrackedHeaderSize;
}

// With traceAll at 0, a traceSize of 256 logs just the 256-byte blocks.
bool Traced(std::uint32_t size) {
  return g_tracker.traceSize < 0 || static_cast<std::uint32_t>(g_tracker.traceSize) == size ||
         g_tracker.traceAll == 1;
}

int LogTotals() {
  return WriteLogFormat("\tTotal size:%d(%.3fkb)  Alloc num:%d", g_tracker.totalSize,
                        g_tracker.totalSize * (1.0 / 1024), g_tracker.blockCount);
}

void* AllocTrackedBlock(std::size_t size, const char* file, int line, bool zeroed) {
  // A size the header cannot record, or one that overflows with the header, fails like the heap.
  if (size > 0xFFFFFFFFu || size > SIZE_MAX - kTrackedHeaderSize) {
    DumpTrackedMemory();
    return nullptr;
  }
  auto* block = static_cast<TrackedHeader*>(HeapTake(size + kTrackedHeaderSize));
  if (block == nullptr) {
    DumpTrackedMemory();
    return nullptr;
  }
  if (zeroed) std::memset(DataOf(block), 0, size);

  // Clearing the header also supplies the zero that ends fields.file, since at most 15 of its 16
  // bytes are filled below.
  std::memset(block, 0, kTrackedHeaderSize);
  TrackedFields& fields = block->fields;
  fields.size = static_cast<std::uint32_t>(size);
  if (file != nullptr) {
    const std::size_t length = std::strlen(file);
    // The end of a path tells more than its start: "engine/core/memory.cpp" has 22 characters, so
    // the first 7 are skipped and "core/memory.cpp" is kept.
    const char* tail = length > kFileFieldChars ? file + (length - kFileFieldChars) : file;
    std::memcpy(fields.file, tail, std::strlen(tail));
  }
  // A line of -1, as WriteLog passes for its work buffer, is stored as 65535.
  fields.line = static_cast<std::uint16_t>(line);
  fields.serial = g_tracker.serial++;

  // The head stands in as predecessor of the first block, so the linking below needs no case for
  // an empty list.
  if (g_tracker.newest == nullptr) g_tracker.newest = &g_tracker.head;
  TrackedHeader* previous = g_tracker.newest;
  previous->fields.next = block;
  fields.previous = previous;
  g_tracker.newest = block;
  fields.next = nullptr;

  RefreshCopy(block);
  // The predecessor's next link has just changed, so its copy is out of date as well.
  RefreshCopy(previous);

  g_tracker.totalSize += static_cast<std::int32_t>(fields.size);
  g_tracker.blockCount += 1;

  if (Traced(fields.size)) {
    WriteLog("mem alloc  ");
    LogTrackedBlock(block);
  }
  if (g_tracker.printTotals == 1) LogTotals();
  // Must wait until both copies are refreshed, or the new links would count as damage.
  if (g_tracker.checkAlways == 1) CheckTrackedMemory();
  return DataOf(block);
}

}  // namespace

void* AllocTracked(std::size_t size, const char* file, int line) {
  return AllocTrackedBlock(size, file, line, false);
}

void* AllocTrackedZeroed(std::size_t size, const char* file, int line) {
  return AllocTrackedBlock(size, file, line, true);
}

void FreeTracked(void* pointer) {
  if (pointer == nullptr) return;
  TrackedHeader* header = HeaderOf(pointer);
  TrackedFields& fields = header->fields;
  g_tracker.totalSize -= static_cast<std::int32_t>(fields.size);
  g_tracker.blockCount -= 1;

  // Runs before the block is unlinked, so the block being released is checked too.
  if (g_tracker.checkAlways == 1) CheckTrackedMemory();

  TrackedHeader* previous = fields.previous;
  TrackedHeader* next = fields.next;
  if (previous != nullptr) previous->fields.next = next;
  if (next != nullptr) next->fields.previous = previous;
  // Releasing the last live block makes the head the newest again, which the walks treat as an
  // empty list.
  if (g_tracker.newest == header) g_tracker.newest = previous;

  if (next != nullptr) RefreshCopy(next);
  if (previous != nullptr) RefreshCopy(previous);

  if (Traced(fields.size)) {
    WriteLog("mem free  ");
    LogTrackedBlock(header);
  }
  if (g_tracker.printTotals == 1) LogTotals();
  // Comes last because the trace above still reads the header and the first data bytes.
  HeapGive(header);
}

int DumpTrackedMemory() {
  WriteLog("\n");
  WriteLogFormat("Alloc memory dump");
  for (TrackedHeader* header = g_tracker.newest; header != nullptr && header != &g_tracker.head;
       header = header->fields.previous) {
    LogTrackedBlock(header);
  }
  LogTotals();
  WriteLog("\n");
  return 0;
}

int CheckTrackedMemory() {
  for (TrackedHeader* header = g_tracker.newest; header != nullptr && header != &g_tracker.head;
       header = header->fields.previous) {
    // The walk stops at the first mismatch, because the damaged header's previous link may be
    // overwritten too and cannot be followed.
    if (std::memcmp(&header->fields, header->copy, sizeof header->copy) != 0) {
      WriteLog("以下のメモリ確保情報が破損しました");
      LogTrackedBlock(header);
      return -1;
    }
  }
  return 0;
}

int LogTrackedBlock(const TrackedHeader* header) {
  const TrackedFields& fields = header->fields;
  // A damaged name may have lost its terminator, so the search and the %.*s below stay within the
  // 16 bytes of the field.
  const void* end = std::memchr(fields.file, '\0', sizeof fields.file);
  const int fileLength = static_cast<int>(
      end != nullptr ? static_cast<const char*>(end) - fields.file : sizeof fields.file);
  // At most 255 characters fit, which is WriteLog's limit for its stack buffer, so logging a block
  // never allocates another one.
  char text[256];
  int length =
      std::snprintf(text, sizeof text, "\tsize:%d(%.3fkb)  file:%.*s  line:%d  ID:%d  data:<",
                    static_cast<int>(fields.size), fields.size * (1.0 / 1024), fileLength,
                    fields.file, fields.line, fields.serial);

  // A damaged header may claim more than the block holds; the copy keeps the other version of
  // the size, and the smaller of the two is safe to read.
  std::uint32_t copiedSize;
  std::memcpy(&copiedSize, header->copy + offsetof(TrackedFields, size), sizeof copiedSize);
  std::size_t shown = fields.size < copiedSize ? fields.size : copiedSize;
  if (shown > kShownBytes) shown = kShownBytes;

  const unsigned char* data = DataOf(header);
  for (std::size_t i = 0; i < shown; ++i) {
    text[length++] = data[i] < 0x20 || data[i] >= 0x80 ? '.' : static_cast<char>(data[i]);
  }
  std::memcpy(text + length, "> [", 3);
  length += 3;
  for (std::size_t i = 0; i < shown; ++i) {
    length += std::snprintf(text + length, sizeof text - length, "%02x ", data[i]);
  }
  // Replaces the space after the last byte: the data 41 0A reads "A." between the angle brackets
  // and "[41 0a]" here.
  text[length - 1] = ']';
  text[length++] = '\n';
  text[length] = '\0';
  return WriteLog(text);
}
