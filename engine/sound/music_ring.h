// The arithmetic of a looping streaming buffer: which bytes may be written next, how far the
// device has played, and where the music's data ends. Counts run over the whole play, so a full
// ring and an empty one never look alike. Platform-free.
#pragma once
#include <cstdint>

constexpr std::uint64_t kMusicNoEnd = ~0ull;

struct MusicRing {
  std::uint32_t bytes;       // the buffer's size, a whole number of frames
  std::uint32_t frameBytes;  // writes are whole frames
  std::uint64_t written;     // bytes written since the play started
  std::uint64_t played;      // bytes the device has played since then
  std::uint32_t lastCursor;  // the play cursor at the last look
  std::uint64_t dataEnd;     // `written` where the music's data ended, or kMusicNoEnd
  std::uint32_t starved;     // times the device played past what was written
  std::uint64_t stale;       // bytes it played then that were never written: not the music
};

struct RingSpan {
  std::uint32_t offset;
  std::uint32_t bytes;
};

// An empty ring of `bytes` bytes (cut to whole frames) whose play cursor stands at 0.
void ResetMusicRing(MusicRing* ring, std::uint32_t bytes, std::uint32_t frameBytes);
// Takes the device's play cursor: what was played since the last look. When the device played
// past the written bytes (the refills fell behind by a whole ring), the stale bytes count as
// played (and as stale) and writing goes on after them. A stall of a whole ring's length or more
// between two looks cannot be seen in the cursor.
void AdvanceMusicRing(MusicRing* ring, std::uint32_t cursor);
// The free whole frames from the write position on, as one or two spans (split where the buffer
// wraps); returns how many.
int FreeMusicRingSpans(const MusicRing* ring, RingSpan spans[2]);
// The data has ended (once): playing ends when the device reaches this point.
void MarkMusicRingEnd(MusicRing* ring);
// Whether everything up to the end of the data has been played.
bool MusicRingFinished(const MusicRing* ring);
// The bytes of music the device has played: what it played, less the stale bytes.
std::uint64_t MusicRingPlayedData(const MusicRing* ring);
