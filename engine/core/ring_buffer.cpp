/*
 * Keeps a byte queue in one tracked block that wraps at its end and grows on demand. Bytes go in
 * through RingPut or, without a copy, through RingFreeSpan and then RingCommit; they come out
 * through RingGet or RingStoredSpan and RingDrop. The count field decides how much is stored,
 * since start and end are equal both when the ring is empty and when it is full.
 */
#include "ring_buffer.h"

#include <algorithm>
#include <cstring>

#include "log.h"
#include "memory.h"

namespace {

constexpr std::int64_t kGrowthSlack = 1000;

// A position may rest at capacity after a move that ends exactly there; it is folded to 0 before
// its next use.
void Fold(RingBuffer* ring) {
  if (ring->start == ring->capacity) ring->start = 0;
  if (ring->end == ring->capacity) ring->end = 0;
}

}  // namespace

int RingReserve(RingBuffer* ring, int extra) {
  if (extra < 0) return -1;
  Fold(ring);
  if (static_cast<std::int64_t>(ring->capacity) >= std::int64_t{ring->count} + extra) return 0;

  // The slack spares later small puts a new block: 300 stored bytes and 800 extra give a capacity
  // of 2100.
  const std::int64_t capacity = std::int64_t{ring->count} + extra + kGrowthSlack;
  // A capacity the record cannot hold fails like a failed allocation.
  unsigned char* storage = nullptr;
  if (capacity <= INT32_MAX) {
    storage = static_cast<unsigned char*>(PELTO_ALLOC(static_cast<std::size_t>(capacity)));
  }
  if (storage == nullptr) {
    // The stored bytes are lost on failure; the ring is left empty but usable.
    FreeTracked(ring->storage);
    *ring = RingBuffer{};
    return WriteLogFormat("リングバッファの再確保に失敗しました(確保しようとしたサイズ %lld byte)",
                          static_cast<long long>(capacity));
  }

  if (ring->count > 0) {
    // Straightens wrapped data: with capacity 1000, start 900 and count 300, 100 bytes come from
    // the end and 200 from the front.
    const std::int32_t first = std::int64_t{ring->start} + ring->count > ring->capacity
                                   ? ring->capacity - ring->start
                                   : ring->count;
    std::memcpy(storage, ring->storage + ring->start, first);
    std::memcpy(storage + first, ring->storage, ring->count - first);
  }
  FreeTracked(ring->storage);
  ring->storage = storage;
  ring->start = 0;
  ring->end = ring->count;
  ring->capacity = static_cast<std::int32_t>(capacity);
  return 0;
}

int RingPut(RingBuffer* ring, const void* bytes, int length) {
  Fold(ring);
  // May move the data to a new block and free the old one, so end is read only afterwards and
  // bytes must not point into the ring.
  if (RingReserve(ring, length) == -1) {
    return WriteLogFormat("リングバッファへのデータの追加に失敗しました(追加する長さ %d byte)",
                          length);
  }
  if (length == 0) return 0;

  const auto* source = static_cast<const unsigned char*>(bytes);
  if (std::int64_t{ring->end} + length > ring->capacity) {
    const std::int32_t first = ring->capacity - ring->end;
    std::memcpy(ring->storage + ring->end, source, first);
    std::memcpy(ring->storage, source + first, length - first);
    ring->end = ring->end + length - ring->capacity;
  } else {
    std::memcpy(ring->storage + ring->end, source, length);
    ring->end += length;
  }
  ring->count += length;
  return 0;
}

int RingGet(RingBuffer* ring, int length, void* destination, int peek) {
  // All or nothing: a request for more than is stored copies no bytes.
  if (length < 0 || ring->count < length) return -1;
  Fold(ring);
  if (length == 0) return 0;

  auto* target = static_cast<unsigned char*>(destination);
  if (std::int64_t{ring->start} + length > ring->capacity) {
    const std::int32_t first = ring->capacity - ring->start;
    std::memcpy(target, ring->storage + ring->start, first);
    std::memcpy(target + first, ring->storage, length - first);
    if (!peek) ring->start = ring->start + length - ring->capacity;
  } else {
    std::memcpy(target, ring->storage + ring->start, length);
    if (!peek) ring->start += length;
  }
  if (!peek) ring->count -= length;
  return 0;
}

int RingFreeSpan(RingBuffer* ring, unsigned char** at) {
  Fold(ring);
  *at = ring->storage + ring->end;
  // The longest run writable in one piece: with capacity 1000, end 200 and count 900 it is 100, as
  // the stored data begins again at 300.
  return std::min(ring->capacity - ring->end, ring->capacity - ring->count);
}

// n must not exceed the span RingFreeSpan gave, as nothing is checked here.
void RingCommit(RingBuffer* ring, int n) {
  ring->end += n;
  ring->count += n;
}

int RingStoredSpan(RingBuffer* ring, const unsigned char** at) {
  Fold(ring);
  *at = ring->storage + ring->start;
  // Wrapped data takes two rounds of this and RingDrop, the second starting at the front of the
  // block.
  return std::min(ring->count, ring->capacity - ring->start);
}

void RingDrop(RingBuffer* ring, int n) {
  ring->start += n;
  ring->count -= n;
}

int RingRelease(RingBuffer* ring) {
  FreeTracked(ring->storage);
  *ring = RingBuffer{};
  return 0;
}
