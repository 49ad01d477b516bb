// The parts of a WAV file that need no stream: the walk over a RIFF file's chunks, which checks
// every size against the file, and the IMA ADPCM step. Platform-free.
#pragma once
#include <cstdint>

#include "sound/sound_caps.h"

constexpr std::uint32_t kNoFactChunk = 0xFFFFFFFFu;

// The fmt chunk's fields as they stand in the file (for a compressed form they need not describe
// PCM), and the extensible form's sub-format tag (else 0).
struct WaveFormatChunk {
  PcmFormat fields;
  std::uint16_t subFormat;
};

struct WaveChunks {
  WaveFormatChunk format;
  std::uint32_t dataOffset;  // file position of the data chunk's first byte
  std::uint32_t dataBytes;
  std::uint32_t factFrames;  // from the fact chunk, or kNoFactChunk
};

enum WaveChunkResult : int {
  kWaveChunksFound = 0,
  kWaveBadRiffSize,     // the RIFF size cannot even hold the form type
  kWaveBadFormatChunk,  // an fmt chunk too short for its fields, or past the file's end
  kWaveNoFormatChunk,
  kWaveNoDataChunk,
  kWaveDataPastEnd,  // the data chunk claims more bytes than the file holds
};

// Reads `bytes` bytes at `offset` of the file; false when they are not all there.
using WaveReader = bool (*)(void* context, std::uint32_t offset, void* out, std::uint32_t bytes);

// Walks the chunks after the 12-byte RIFF header, in whatever order they come, each padded to an
// even size, within the RIFF size and the file (`fileBytes`), until the fmt, data and fact chunks
// are all found or the file ends. Unknown chunks are skipped; of each kind the first counts.
WaveChunkResult FindWaveChunks(std::uint32_t riffSize, std::uint32_t fileBytes, WaveReader read,
                               void* context, WaveChunks* chunks);
// The log line for a result other than found.
const char* WaveChunkMessage(WaveChunkResult result);

// One channel's IMA ADPCM state; DecodeAdpcmCode turns a 4-bit code into the next sample.
struct AdpcmChannel {
  std::int16_t predictor;
  std::uint8_t index;  // 0..88
};
std::int16_t DecodeAdpcmCode(AdpcmChannel* channel, int code);
