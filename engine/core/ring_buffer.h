// A growable byte queue over a tracked block. An all-zero record is an empty ring with no
// storage. The stored bytes run from start for count bytes, wrapping from the end of the storage
// to its beginning; a start or end equal to capacity means 0 and is folded back by each call.
#pragma once
#include <cstdint>

struct RingBuffer {
  unsigned char* storage;  // tracked block of capacity bytes, or null
  std::int32_t start;      // offset of the oldest stored byte
  std::int32_t end;        // offset where the next byte goes
  std::int32_t count;      // bytes stored
  std::int32_t capacity;   // size of the storage
};

// Makes room for extra more bytes, growing to count + extra + 1000. Returns 0, or -1 when the
// storage could not be grown: the ring is then empty and has no storage. A negative extra is
// refused with -1 and changes nothing.
int RingReserve(RingBuffer* ring, int extra);
// Appends length bytes. Returns 0, or -1.
int RingPut(RingBuffer* ring, const void* bytes, int length);
// Copies the oldest length bytes to destination and, unless peek is non-zero, removes them.
// Returns -1 and copies nothing when fewer than length bytes are stored (or length is negative).
int RingGet(RingBuffer* ring, int length, void* destination, int peek);
// For reading or writing in place. RingFreeSpan gives the free bytes that follow the stored ones
// without a wrap (address in *at; 0 when the ring is full), and RingCommit stores n bytes written
// there. RingStoredSpan gives the oldest stored bytes that lie without a wrap, and RingDrop
// removes n of them.
int RingFreeSpan(RingBuffer* ring, unsigned char** at);
void RingCommit(RingBuffer* ring, int n);
int RingStoredSpan(RingBuffer* ring, const unsigned char** at);
void RingDrop(RingBuffer* ring, int n);
// Frees the storage and clears the record.
int RingRelease(RingBuffer* ring);
