/*
 * Finds the format, data and fact chunks of a RIFF file through a reader the caller supplies, and
 * turns 4-bit IMA ADPCM codes into 16-bit samples. The walk only locates the sample data and never
 * loads it. The code decoder keeps its running state in the caller's AdpcmChannel, so each
 * channel's codes must be fed in order.
 */
#include "sound/wave_format.h"

#include <cstring>

namespace {

std::uint32_t Le32(const std::uint8_t* p) {
  // The top byte is widened to unsigned before the shift, as a value of 128 or more would
  // otherwise reach the sign bit of an int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

constexpr std::uint16_t kExtensibleTag = 0xFFFE;

// The fields of an fmt chunk of `bytes` bytes (at least 16; 40 or more for the extensible form,
// whose sub-format GUID starts with the tag).
bool ParseFormat(const std::uint8_t* p, std::uint32_t bytes, WaveFormatChunk* format) {
  format->fields = {Le16(p), Le16(p + 2), Le32(p + 4), Le32(p + 8), Le16(p + 12), Le16(p + 14)};
  format->subFormat = 0;
  if (format->fields.formatTag != kExtensibleTag) return true;
  // The caller caps the count at 40, so 40 here also stands for any longer chunk.
  if (bytes < 40) return false;
  format->subFormat = Le16(p + 24);
  return true;
}

constexpr std::int16_t kStepSizes[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// The sign bit (8) does not matter, so both halves match: small codes shrink the step, large ones
// grow it.
constexpr std::int8_t kIndexSteps[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

}  // namespace

WaveChunkResult FindWaveChunks(std::uint32_t riffSize, std::uint32_t fileBytes, WaveReader read,
                               void* context, WaveChunks* chunks) {
  // The RIFF size counts from byte 8 and so includes the four bytes of "WAVE".
  if (riffSize < 4) return kWaveBadRiffSize;
  std::memset(chunks, 0, sizeof *chunks);
  chunks->factFrames = kNoFactChunk;
  // A RIFF size past the file's end is common in files written as a stream; the file bounds it.
  std::uint64_t end = 8ull + riffSize;
  // With the end held to the file size, offsets that pass the checks below fit in 32 bits and
  // their casts lose nothing.
  if (end > fileBytes) end = fileBytes;
  bool haveFormat = false, haveData = false;
  // A fact chunk may follow the data: the walk goes on until it is found too, or the file ends.
  for (std::uint64_t at = 12;
       at + 8 <= end && !(haveFormat && haveData && chunks->factFrames != kNoFactChunk);) {
    std::uint8_t header[8];
    if (!read(context, static_cast<std::uint32_t>(at), header, 8)) break;
    const std::uint32_t size = Le32(header + 4);
    const std::uint64_t body = at + 8;
    if (std::memcmp(header, "fmt ", 4) == 0 && !haveFormat) {
      std::uint8_t bytes[40];
      const std::uint32_t want = size < 40 ? size : 40;
      // The size test comes first: ParseFormat reads 16 bytes unconditionally.
      if (size < 16 || body + size > end ||
          !read(context, static_cast<std::uint32_t>(body), bytes, want) ||
          !ParseFormat(bytes, want, &chunks->format))
        return kWaveBadFormatChunk;
      haveFormat = true;
    } else if (std::memcmp(header, "data", 4) == 0 && !haveData) {
      if (body + size > end) return kWaveDataPastEnd;
      chunks->dataOffset = static_cast<std::uint32_t>(body);
      chunks->dataBytes = size;
      haveData = true;
    } else if (std::memcmp(header, "fact", 4) == 0 && chunks->factFrames == kNoFactChunk &&
               size >= 4 && body + 4 <= end) {
      std::uint8_t frames[4];
      if (read(context, static_cast<std::uint32_t>(body), frames, 4))
        chunks->factFrames = Le32(frames);
    }
    // Chunks are padded to an even length: one at 36 with 5 bytes of data has its body at 44 and
    // the next chunk at 50. Unknown and repeated chunks are skipped this way too.
    at = body + size + (size & 1);
  }
  if (!haveFormat) return kWaveNoFormatChunk;
  if (!haveData) return kWaveNoDataChunk;
  return kWaveChunksFound;
}

const char* WaveChunkMessage(WaveChunkResult result) {
  switch (result) {
    case kWaveBadRiffSize:
      return "RIFF ヘッダの大きさが正しくありません\n";
    case kWaveBadFormatChunk:
      return "WAVE ファイルの fmt チャンクが壊れています\n";
    case kWaveNoFormatChunk:
      return "WAVE ファイルに fmt チャンクがありません\n";
    case kWaveNoDataChunk:
      return "WAVE ファイルに data チャンクがありません\n";
    case kWaveDataPastEnd:
      return "WAVE ファイルの data チャンクがファイルの終わりを越えています\n";
    default:
      return "";
  }
}

// From predictor 0 and index 0, code 7 uses step 7: 0 + 1 + 3 + 7 gives sample 11, and the index
// rises to 8 (step 16). Code 15 then subtracts 2 + 4 + 8 + 16, giving -19. Each shift truncates
// separately, so a single multiplication would not give the same samples.
std::int16_t DecodeAdpcmCode(AdpcmChannel* channel, int code) {
  // The index must already be 0..88 on entry; the clamps below keep it so for the next code.
  const int step = kStepSizes[channel->index];
  int difference = step >> 3;
  if (code & 1) difference += step >> 2;
  if (code & 2) difference += step >> 1;
  if (code & 4) difference += step;
  if (code & 8) difference = -difference;
  int sample = channel->predictor + difference;
  if (sample > 32767) sample = 32767;
  if (sample < -32768) sample = -32768;
  channel->predictor = static_cast<std::int16_t>(sample);
  int index = channel->index + kIndexSteps[code & 0xF];
  if (index < 0) index = 0;
  if (index > 88) index = 88;
  channel->index = static_cast<std::uint8_t>(index);
  return channel->predictor;
}
