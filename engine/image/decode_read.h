// Helpers the picture decoders share: exact reads, the bytes left in a stream, little-endian
// fields, and the size limits every decoder applies before it allocates.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/stream.h"

// Pixel blocks and file data kept in memory stay below 2^31 bytes. The fuzz targets lower the
// limit so that small inputs claiming huge pictures do not spend their time allocating.
#ifdef PELTO_FUZZ_MAX_IMAGE_BYTES
constexpr std::int64_t kMaxImageBytes = PELTO_FUZZ_MAX_IMAGE_BYTES;
#else
constexpr std::int64_t kMaxImageBytes = 0x7FFFFFFF;
#endif

// Element size 1, so that both stream kinds count bytes at the end of the data.
inline bool ReadExactly(const StreamFunctions* functions, void* stream, void* buffer,
                        std::size_t size) {
  if (size == 0) return true;
  return functions->read(buffer, 1, size, stream) == size;
}

// Up to size bytes; returns how many were read.
inline std::size_t ReadUpTo(const StreamFunctions* functions, void* stream, void* buffer,
                            std::size_t size) {
  if (size == 0) return 0;
  return functions->read(buffer, 1, size, stream);
}

// Bytes from the current position to the end; the position is kept. -1 when it cannot be told.
inline std::int64_t StreamBytesLeft(const StreamFunctions* functions, void* stream) {
  const std::int32_t position = functions->tell(stream);
  if (position < 0 || functions->seek(stream, 0, kStreamSeekEnd) != 0) return -1;
  const std::int32_t end = functions->tell(stream);
  if (functions->seek(stream, position, kStreamSeekSet) != 0 || end < position) return -1;
  return std::int64_t{end} - position;
}

// Moves to offset, which must lie within the data (its end at most): a file stream takes a
// position past the end and a memory stream stops at the end, so that neither check alone is
// the same for both.
inline bool SeekTo(const StreamFunctions* functions, void* stream, std::int64_t offset) {
  if (offset < 0 || offset > kMaxImageBytes) return false;
  if (functions->seek(stream, 0, kStreamSeekEnd) != 0 || functions->tell(stream) < offset)
    return false;
  return functions->seek(stream, static_cast<std::int32_t>(offset), kStreamSeekSet) == 0 &&
         functions->tell(stream) == offset;
}

inline std::uint16_t Le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

inline std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

inline std::int32_t Le32Signed(const std::uint8_t* p) { return static_cast<std::int32_t>(Le32(p)); }

// A row of that many bits padded to a multiple of 4 bytes.
inline std::int64_t PaddedRowBytes(std::int64_t bits) { return (bits + 31) / 32 * 4; }

// The bytes of `height` rows, or -1 when either factor is not positive or the total reaches 2^31.
inline std::int64_t BlockBytes(std::int64_t rowBytes, std::int64_t height) {
  if (rowBytes <= 0 || height <= 0 || rowBytes > kMaxImageBytes || height > kMaxImageBytes)
    return -1;
  const std::int64_t total = rowBytes * height;
  return total > kMaxImageBytes ? -1 : total;
}
