/*
 * Tracks a circular buffer with running byte totals, one for what the device has played and one
 * for what was written; their difference is what is queued. The caller advances the ring by the
 * device cursor, asks for the free spans, fills them and raises the written total itself.
 */
#include "sound/music_ring.h"

void ResetMusicRing(MusicRing* ring, std::uint32_t bytes, std::uint32_t frameBytes) {
  *ring = MusicRing{};
  ring->frameBytes = frameBytes > 0 ? frameBytes : 1;
  ring->bytes = bytes / ring->frameBytes * ring->frameBytes;
  ring->dataEnd = kMusicNoEnd;
}

// Calls must come less than one lap apart, since a full lap reads as no movement.
void AdvanceMusicRing(MusicRing* ring, std::uint32_t cursor) {
  if (ring->bytes == 0 || cursor >= ring->bytes) return;
  const std::uint32_t step = cursor >= ring->lastCursor ? cursor - ring->lastCursor
                                                        : ring->bytes - ring->lastCursor + cursor;
  ring->lastCursor = cursor;
  ring->played += step;
  if (ring->played > ring->written) {
    // Writing goes on at the first whole frame the device has not reached.
    const std::uint64_t frame = ring->frameBytes;
    // With 4-byte frames, written 100 and played 110 resume at 112, adding 12 to stale.
    const std::uint64_t resumed = (ring->played + frame - 1) / frame * frame;
    ring->stale += resumed - ring->written;
    ring->written = resumed;
    ++ring->starved;
  }
}

int FreeMusicRingSpans(const MusicRing* ring, RingSpan spans[2]) {
  const std::uint64_t queued = ring->written - ring->played;
  if (ring->bytes == 0 || queued >= ring->bytes) return 0;
  // Rounding down spares a frame the device is partway through.
  const auto free =
      static_cast<std::uint32_t>(ring->bytes - queued) / ring->frameBytes * ring->frameBytes;
  if (free == 0) return 0;
  const auto at = static_cast<std::uint32_t>(ring->written % ring->bytes);
  const std::uint32_t toWrap = ring->bytes - at;
  if (free <= toWrap) {
    spans[0] = {at, free};
    return 1;
  }
  spans[0] = {at, toWrap};
  spans[1] = {0, free - toWrap};
  return 2;
}

void MarkMusicRingEnd(MusicRing* ring) {
  if (ring->dataEnd == kMusicNoEnd) ring->dataEnd = ring->written;
}

bool MusicRingFinished(const MusicRing* ring) {
  return ring->dataEnd != kMusicNoEnd && ring->played >= ring->dataEnd;
}

std::uint64_t MusicRingPlayedData(const MusicRing* ring) {
  // Starving before the first write can leave stale above played.
  return ring->played > ring->stale ? ring->played - ring->stale : 0;
}
