// Tracked allocation. Every block the library takes for itself carries a header naming the
// source file and line that asked for it, its size and a serial number, linked into a list of
// live blocks. The list gives a dump of what is left at shut-down (and when an allocation
// fails), running totals, and a damage check: each header keeps a copy of its own leading
// fields, so a write in front of a block shows up as a mismatch.
#pragma once
#include <cstddef>
#include <cstdint>

// The fields the copy covers. On 32-bit Windows they take 32 bytes and the whole header 64; on
// 64-bit builds the two pointers are 8 bytes each, so fields and copy take 40 bytes each and the
// header 80 (still a multiple of 16, keeping the caller's pointer aligned).
struct TrackedFields {
  char file[16];         // last 15 characters of the caller's source file, zero-terminated
  std::uint16_t serial;  // from a counter that wraps
  std::uint16_t line;    // caller's line, kept to 16 bits
  std::uint32_t size;    // bytes asked for
  struct TrackedHeader* previous;  // older live block, or the list head
  struct TrackedHeader* next;      // newer live block, or null for the newest
};

struct TrackedHeader {
  TrackedFields fields;
  unsigned char copy[sizeof(TrackedFields)];
};

constexpr std::size_t kTrackedHeaderSize = sizeof(TrackedHeader);
static_assert(kTrackedHeaderSize % 16 == 0);
static_assert(sizeof(void*) != 4 || kTrackedHeaderSize == 64);

struct TrackerState {
  TrackedHeader head;       // never handed out; the oldest block's previous points here
  TrackedHeader* newest;    // newest live block, the head, or null before the first allocation
  std::uint16_t serial;     // next serial number
  std::int32_t totalSize;   // sum of the sizes of the live blocks
  std::int32_t blockCount;  // number of live blocks
  // Debug settings, all 0 at start: log every allocation and release; log those of this size
  // (negative: all); log the totals after each; run the damage check on each.
  int traceAll;
  int traceSize;
  int printTotals;
  int checkAlways;
};

extern TrackerState g_tracker;

void* AllocTracked(std::size_t size, const char* file, int line);
void* AllocTrackedZeroed(std::size_t size, const char* file, int line);
void FreeTracked(void* pointer);
int DumpTrackedMemory();
int CheckTrackedMemory();
int LogTrackedBlock(const TrackedHeader* header);

// Callers pass their own place in the source.
#define PELTO_ALLOC(size) AllocTracked((size), __FILE__, __LINE__)
#define PELTO_ALLOC_ZEROED(size) AllocTrackedZeroed((size), __FILE__, __LINE__)
